#include "sim/SimulationOperations.h"

#include <cstdio>

#include "lattice/Lattices.h"
#include "common/Ascii.h"
#include "sim/BuildSimulation.h"
#include "sim/RunState.h"
#include "physics/CellTree.h"
#include "physics/CellTypes.h"
#include "common/MessageChannel.h"

namespace trakona {

std::shared_ptr<Genome> designGenome(Design& design) {
    if (auto g = designGenome(static_cast<const Design&>(design))) return g;
    auto g = std::make_shared<Genome>();
    design.genome = g;
    return g;
}

std::shared_ptr<Genome> designGenome(const Design& design) {
    if (const auto* p = std::any_cast<std::shared_ptr<Genome>>(&design.genome)) return *p;
    if (const auto* g = std::any_cast<Genome>(&design.genome)) return std::make_shared<Genome>(*g);
    return nullptr;
}

SavedQueueState designQueueState(const Design& design) {
    const auto* q = std::any_cast<SavedQueueState>(&design.queueState);
    return q ? *q : SavedQueueState{};
}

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
    if (!simulationHooks().trackStep) {
        show("[FATAL] Tracking is not available in this build");
        sim_.t = sim_.tMax; // the run ends should the channel return
        return;
    }
    simulationHooks().trackStep(sim_, threads);
}

namespace {

// prefix, number and rest as one name ("S3f").
std::string numbered(char prefix, int i, const char* rest) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%c%d%s", prefix, i, rest);
    return buf;
}

} // namespace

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

BuildOptions buildOptions(const RunContext& ctx) {
    BuildOptions o;
    o.templateRecord = simulationFromTemplate(ctx.simulationTemplate);
    o.params = ctx.commandLine.params;
    o.parseReport = ctx.commandLine.parseReport;
    return o;
}

} // namespace

void addSimulationOperations(RunOperations& ops) {
    ops.cellTypeDataSizes = [] {
        std::vector<std::pair<std::string, int>> sizes;
        for (const auto& row : cellTypeTable())
            sizes.emplace_back(row.name, row.rtdSize);
        return sizes;
    };
    ops.chooseLattice = [](const RunContext& ctx) { return chooseLattice(ctx.settings.preferredLattices); };
    ops.forgetLatticeCache = [] { latticePresent("forget"); };
    auto makeGenome = ops.makeGenome;
    ops.makeGenome = [makeGenome](const RunContext& ctx, Design& design, int mode) {
        if (makeGenome) makeGenome(ctx, design, mode);
        designGenome(design); // an empty genome is a random design
    };
    ops.buildSimulation = [](const RunContext& ctx, const Design& design) -> std::unique_ptr<RunSimulation> {
        auto genome = designGenome(design);
        if (!genome) genome = std::make_shared<Genome>();
        Simulation sim = buildSimulation(design.lattice, *genome, buildOptions(ctx));
        if (!sim.machine) return nullptr;
        return std::make_unique<SimulationRun>(std::move(sim));
    };
    ops.saveRun = [](const RunSimulation& run, const Design& design) {
        const auto* built = dynamic_cast<const SimulationRun*>(&run);
        if (!built) return std::string();
        const auto genome = designGenome(design);
        return writeRunState(built->simulation(), genome ? *genome : Genome(), designQueueState(design));
    };
    ops.restoreRun = [](const RunContext& ctx, ByteReader& in, Design& design) -> std::unique_ptr<RunSimulation> {
        Simulation sim = simulationFromTemplate(ctx.simulationTemplate);
        auto genome = std::make_shared<Genome>();
        SavedQueueState queue;
        if (!readRunState(in, sim, *genome, queue)) return nullptr;
        design.lattice = sim.machine->name();
        design.genome = genome;
        design.queueState = queue;
        return std::make_unique<SimulationRun>(std::move(sim));
    };
    auto lastLattice = ops.latticeOfLastResult;
    ops.listComponents = [lastLattice, makeGenome = ops.makeGenome](const RunContext& ctx,
                                                                    const std::string& named) {
        const bool old = ctx.commandLine.listOldLattice;
        Design design;
        design.lattice = named;
        if (design.lattice.empty() && lastLattice) design.lattice = lastLattice();
        if (design.lattice.empty() && old) design.lattice = "v4.2";
        if (design.lattice.empty()) {
            show("[FATAL] No result to list the components of: name a lattice on the command line");
            return;
        }
        makeGenome(ctx, design, -1);
        auto genome = designGenome(design);
        std::vector<std::pair<std::string, double>> values;
        Simulation sim = buildSimulation(design.lattice, *genome, buildOptions(ctx), &values);
        if (!sim.machine) return;
        const std::string text =
            old ? oldLatticeListing(values) : dumpCellTree(*sim.machine, ctx.commandLine.listWithCoordinates);
        std::FILE* f = std::fopen("listcomponents.txt", "wt");
        if (!f) {
            show("[WARNING] Cannot write listcomponents.txt");
            return;
        }
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    };
}

} // namespace trakona
