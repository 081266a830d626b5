/*
 * Connects the run operations to the simulation. It builds a Simulation from a lattice and genome,
 * steps it through the tracking hook, saves and restores it through writeRunState and
 * readRunState, and writes component listings. Built and restored runs both take their
 * StepThreading from the run context. The hooks member is passed into every build, restore and
 * run, so tracking and field-map loading depend on what it holds.
 */
#include "sim/SimulationOperations.h"

#include <cstdio>

#include "common/Ascii.h"
#include "common/MessageChannel.h"
#include "lattice/Lattices.h"
#include "physics/CellTree.h"
#include "physics/CellTypes.h"
#include "sim/BuildSimulation.h"
#include "sim/RunState.h"

namespace trakona {

// The decays and scattering switches are inverted into "off" flags, and proximityGrid becomes
// gridDivisions.
Simulation simulationFromTemplate(const SimulationTemplate& t) {
    Simulation sim;
    sim.tMax = t.tMax;
    sim.dt = t.dt;
    sim.errRate = t.errRate;
    sim.nDecays = t.nDecays;
    sim.particleDivisor = t.particleDivisor;
    sim.boundsLoop = t.boundsLoop;
    sim.gridDivisions = t.proximityGrid;
    sim.twissInterval = t.twissInterval;
    sim.decaysOff = !t.decays;
    sim.scatteringOff = !t.scattering;
    return sim;
}

void SimulationRun::trackStep(int threads) {
    if (!hooks_.trackStep) {
        show("[FATAL] Tracking is not available in this build");
        sim_.t = sim_.tMax; // the run ends should the channel return
        return;
    }
    // The thread count is set on every step, so it may change between steps while the other
    // threading fields stay as built.
    threading_.threads = threads;
    hooks_.trackStep(sim_, threading_);
}

StepThreading stepThreading(const RunContext& ctx) {
    StepThreading t;
    t.threads = ctx.threads;
    t.particlesPerExtraThread = ctx.settings.particlesPerExtraThread;
    // An explicit log stream comes first; failing that, the command-line flag sends the log to
    // stdout; otherwise there is no log.
    t.loadBalanceLog = ctx.loadBalanceLog ? ctx.loadBalanceLog : ctx.commandLine.loadBalancingLog ? stdout : nullptr;
    return t;
}

namespace {

// prefix, number and rest as one name ("S3f").
std::string numbered(char prefix, int i, const char* rest) {
    // For example, ('D', 2, "l") gives "D2l".
    char buf[32];
    std::snprintf(buf, sizeof buf, "%c%d%s", prefix, i, rest);
    return buf;
}

} // namespace

// Names are matched ignoring case, the last duplicate wins, and absent values print as 0. For
// example, S1f=2 and S2r=0.1 give an S1 line with Field=2.000000 and an S2 line with
// Radius=0.100000, and the listing stops at S3.
std::string oldLatticeListing(const std::vector<std::pair<std::string, double>>& values) {
    auto find = [&](const std::string& name) -> const double* {
        for (auto it = values.rbegin(); it != values.rend(); ++it)
            if (equalsIgnoringCase(it->first, name)) return &it->second;
        return nullptr;
    };
    auto value = [&](const std::string& name) {
        const double* v = find(name);
        return v ? *v : 0.0;
    };
    std::string out;
    char buf[256];
    std::snprintf(buf, sizeof buf, "Z position of rod relative to centre of S1: %lf\n", value("zsrc"));
    out += buf;
    std::snprintf(buf, sizeof buf, "Rod angle: %lf\n", value("rotsrc"));
    out += buf;
    for (int i = 1;; ++i) {
        const std::string s = numbered('S', i, "");
        // Numbering stops at the first gap: with no S3 entries, any S4 is not listed.
        if (!find(s + "f") && !find(s + "r") && !find(s + "l")) break;
        std::snprintf(buf, sizeof buf, "S%d: Field=%lf Length=%lf Radius=%lf\n", i, value(s + "f"),
                      value(s + "l"), value(s + "r"));
        out += buf;
    }
    for (int i = 1;; ++i) {
        const std::string d = numbered('D', i, "l");
        if (!find(d)) break;
        std::snprintf(buf, sizeof buf, "D%d: Length=%lf\n", i, value(d));
        out += buf;
    }
    return out;
}

namespace {

BuildOptions buildOptions(const RunContext& ctx, const SimulationHooks& hooks) {
    BuildOptions o;
    o.hooks = hooks;
    o.templateRecord = simulationFromTemplate(ctx.simulationTemplate);
    o.params = ctx.commandLine.params;
    o.parseReport = ctx.commandLine.parseReport;
    return o;
}

} // namespace

std::vector<std::pair<std::string, int>> SimulationOperations::cellTypeDataSizes() {
    std::vector<std::pair<std::string, int>> sizes;
    for (const auto& row : cellTypeTable())
        sizes.emplace_back(row.name, row.rtdSize);
    return sizes;
}

std::string SimulationOperations::chooseLattice(const RunContext& ctx) {
    return trakona::chooseLattice(ctx.settings.preferredLattices);
}

void SimulationOperations::forgetLatticeCache() {
    latticePresent("forget");
}

void SimulationOperations::makeGenome(const RunContext& ctx, Design& design, int mode) {
    RunOperations::makeGenome(ctx, design, mode);
    // Guarantees a genome even if the base operation leaves none, so buildSimulation and
    // listComponents can dereference it.
    if (!design.genome) design.genome = std::make_shared<Genome>();
}

std::unique_ptr<RunSimulation> SimulationOperations::buildSimulation(const RunContext& ctx,
                                                                     const Design& design) {
    const auto genome = design.genome ? design.genome : std::make_shared<Genome>();
    BuildOptions options = buildOptions(ctx, hooks);
    // a quarantined result under recheck may step its seed by the runs it has had
    if (design.queue.inQueue) options.queuedRuns = static_cast<int>(design.queue.scores.size());
    Simulation sim = trakona::buildSimulation(design.lattice, *genome, options);
    // A lattice that builds no machine gives a null run.
    if (!sim.machine) return nullptr;
    return std::make_unique<SimulationRun>(std::move(sim), hooks, stepThreading(ctx));
}

std::string SimulationOperations::saveRun(const RunSimulation& run, const Design& design) {
    // Only a SimulationRun can be saved; any other run gives an empty string.
    const auto* built = dynamic_cast<const SimulationRun*>(&run);
    if (!built) return {};
    return writeRunState(built->simulation(), design.genome ? *design.genome : Genome(), design.queue);
}

std::unique_ptr<RunSimulation> SimulationOperations::restoreRun(const RunContext& ctx, ByteReader& in,
                                                                Design& design) {
    // The template values seed sim, and the record read from the file overwrites what it stores.
    Simulation sim = simulationFromTemplate(ctx.simulationTemplate);
    auto genome = std::make_shared<Genome>();
    QueueState queue;
    if (!readRunState(in, sim, *genome, queue, hooks)) return nullptr;
    design.lattice = sim.machine->name();
    design.genome = std::move(genome);
    // The queue file and the required run count come from the current command line and settings,
    // so a changed "Rechecks" setting applies to a restored run.
    queue.file = ctx.commandLine.queueFile();
    queue.runsRequired = ctx.settings.rechecks;
    design.queue = std::move(queue);
    return std::make_unique<SimulationRun>(std::move(sim), hooks, stepThreading(ctx));
}

void SimulationOperations::listComponents(const RunContext& ctx, const std::string& named) {
    const bool old = ctx.commandLine.listOldLattice;
    Design design;
    design.lattice = named;
    // The lattice comes from the named argument first, then from the last result, then "v4.2" for
    // an old-style listing only.
    if (design.lattice.empty()) design.lattice = latticeOfLastResult();
    if (design.lattice.empty() && old) design.lattice = "v4.2";
    if (design.lattice.empty()) {
        show("[FATAL] No result to list the components of: name a lattice on the command line");
        return;
    }
    // A listing of an earlier run must not pass for this one's.
    std::remove("listcomponents.txt");
    // makeGenome guarantees design.genome, so the dereference below is valid. The build also fills
    // values, which the old-style listing reads.
    makeGenome(ctx, design, -1);
    std::vector<std::pair<std::string, double>> values;
    Simulation sim =
        trakona::buildSimulation(design.lattice, *design.genome, buildOptions(ctx, hooks), &values);
    if (!sim.machine) {
        show("[FATAL] Lattice " + design.lattice + " gave no machine: listcomponents.txt not written");
        return;
    }
    const std::string text =
        old ? oldLatticeListing(values) : dumpCellTree(*sim.machine, ctx.commandLine.listWithCoordinates);
    std::FILE* f = std::fopen("listcomponents.txt", "wt");
    if (!f) {
        show("[WARNING] Cannot write listcomponents.txt");
        return;
    }
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

} // namespace trakona
