/*
 * Builds the run record for one lattice and genome. buildSimulation copies the template record and
 * interprets the lattice. It then applies the "-param:" switches to the parsed cells, reads the
 * run settings from the parameters cell, and fixes the seed. Next come the lattice-specific
 * adjustments, the field-map hook on the last "BMagnet", automatic moments apertures and a size
 * check, before the machine is placed and the beam is normalised. Every helper edits the parsed
 * cell tree in place, so the order of these steps decides which value wins.
 */
#include "sim/BuildSimulation.h"

#include <cstdio>
#include <cstdlib>

#include "common/Ascii.h"
#include "common/MessageChannel.h"
#include "common/SettingsList.h"
#include "lattice/LatticeInterpreter.h"
#include "physics/ParticleTypes.h"
#include "physics/Proximity.h"
#include "platform/Clock.h"

namespace trakona {

namespace {

// Upper bound on the apertures one call of insertMomentsApertures adds, counted over the whole
// machine.
constexpr int kMaxAutoApertures = 100000;

// Only the settings the parameters cell holds are written, so every other field keeps the value it
// had in the template record.
void readRunSettings(const Cell& p, Simulation& sim) {
    auto number = [&](const char* name, double& field) {
        if (p.has(name)) field = p.number(name);
    };
    number("t_max", sim.tMax);
    number("dt", sim.dt);
    number("errrate", sim.errRate);
    number("twiss_interval", sim.twissInterval);
    // Whole numbers inside the int32 range are cut toward zero (3.9 gives 3, -3.9 gives -3);
    // anything outside that range, NaN included, gives 0.
    auto truncated = [](double v) {
        return v > -2147483648.0 && v < 2147483648.0 ? static_cast<long long>(v) : 0LL;
    };
    if (p.has("n_decays")) sim.nDecays = static_cast<std::int32_t>(truncated(p.number("n_decays")));
    if (p.has("decays_off")) sim.decaysOff = p.number("decays_off") != 0;
    if (p.has("scattering_off")) sim.scatteringOff = p.number("scattering_off") != 0;
    // Values in [0, 2^32) convert directly. Others pass through int64 and wrap modulo 2^32, so -1
    // gives 4294967295 and 4294967297 gives 1. Values beyond about ±9e18, and NaN, give 0.
    auto unsignedValue = [](double v) {
        return v >= 0 && v < 4294967296.0
                   ? static_cast<std::uint32_t>(v)
                   : static_cast<std::uint32_t>(static_cast<std::int64_t>(v > -9e18 && v < 9e18 ? v : 0));
    };
    if (p.has("seed")) sim.seed = unsignedValue(p.number("seed"));
    if (p.has("seedpitch")) sim.seedPitch = unsignedValue(p.number("seedpitch"));
    // Every attribute "allow_<species>" (prefix compared ignoring case, species name matched
    // exactly) sets that species' allowed flag from its truncated value; unknown species are
    // skipped.
    for (const auto& a : p.attributes) {
        if (a.name.size() <= 6 || !equalsIgnoringCase(std::string_view(a.name).substr(0, 6), "allow_"))
            continue;
        const int species = speciesByName(std::string_view(a.name).substr(6), NameMatch::Exact);
        if (species >= 0) setAllowed(sim.allow, species, truncated(p.number(a.name)) != 0);
    }
}

// Adjustments keyed on the lattice name: bores on Drift cells, tMax values, and two blockage cells
// placed at the front of the machine.
void latticeAdjustments(const std::string& lattice, Cell& m, Simulation& sim) {
    auto startsWith = [&](std::string_view prefix) {
        return lattice.size() >= prefix.size() &&
               equalsIgnoringCase(std::string_view(lattice).substr(0, prefix.size()), prefix);
    };
    // These two names must match whole, while the branches below only need the name to start with
    // the prefix.
    if (equalsIgnoringCase(lattice, "solenoidsonly") || equalsIgnoringCase(lattice, "solenoidsto15cm")) {
        for (auto& c : m.children)
            if (equalsIgnoringCase(c->type, "Drift")) c->setNumber("Bore", 0.5);
        sim.tMax = 2e-7;
    } else if (startsWith("chicanelinacb")) {
        for (auto& c : m.children)
            if (equalsIgnoringCase(c->type, "Drift") && !c->has("Bore")) c->setNumber("Bore", 1);
        sim.tMax = 1.2e-6;
    } else if (startsWith("chicanelattice2") ||
               (startsWith("v4.2best") && !containsIgnoringCase(lattice, "linac"))) {
        sim.tMax = 3e-7;
    }
    // This test is independent of the chain above, so "chicanelinacb" gets both the Drift bores
    // and the blockage cells.
    if (equalsIgnoringCase(lattice, "chicanelinacb") || equalsIgnoringCase(lattice, "decayrotb") ||
        equalsIgnoringCase(lattice, "phaserotc")) {
        auto annulus = Cell::element("dome_annulus", "Annulus-blockage");
        annulus->setNumber("Zsize", 0.2);
        annulus->setNumber("InnerRadius", 0.4);
        annulus->setNumber("OuterRadius", 0.5);
        annulus->setNumber("Z", -0.1);
        auto cylinder = Cell::element("dome_cylinder", "Cylinder-blockage");
        cylinder->setNumber("Zsize", 0.1);
        cylinder->setNumber("radius", 0.5);
        cylinder->setNumber("Z", -0.2);
        // Both cells go in at index 0, so the cylinder, inserted last, ends up first, followed by
        // the annulus and then the lattice's own cells.
        m.insertChild(0, annulus);
        m.insertChild(0, cylinder);
    }
}

} // namespace

// Only the first '=' and the first '.' split the text, so "a.b.c=1" sets attribute "b.c" on cell
// "a".
void applyParamSwitch(const std::string& param, Cell& machine, Cell& parameters) {
    const std::size_t eq = param.find('=');
    if (eq == std::string::npos) return;
    const std::string left = param.substr(0, eq), value = param.substr(eq + 1);
    const std::size_t dot = left.find('.');
    if (dot == std::string::npos) {
        // strtod yields 0 for a value that is not a number, so "x=abc" sets x to 0.
        parameters.setNumber(left, std::strtod(value.c_str(), nullptr));
        return;
    }
    Cell* child = machine.findChild(left.substr(0, dot));
    if (!child) {
        show("[WARNING] -param: the machine has no cell named " + left.substr(0, dot));
        return;
    }
    const std::string attr = left.substr(dot + 1);
    // A value starting with a quote becomes text with its first and last characters dropped, so a
    // value of a single quote character becomes empty text; any other value is stored as a number.
    if (!value.empty() && (value[0] == '\'' || value[0] == '"'))
        child->setText(attr, value.size() >= 2 ? value.substr(1, value.size() - 2) : std::string());
    else
        child->setNumber(attr, std::strtod(value.c_str(), nullptr));
}

// b is where the current cell starts along the machine and s the next aperture position. Each
// aperture goes before the cell containing it, with Z measured from that cell's start. With
// interval 0.5 and two cells of length 1, the first gets Z = 0, 0.5, 1 and the second Z = 0.5, 1.
void insertMomentsApertures(Cell& machine, double interval) {
    // A zero, negative or NaN interval inserts nothing.
    if (!(interval > 0)) return;
    double b = 0, s = 0;
    int inserted = 0;
    for (std::size_t i = 0; i < machine.children.size(); ++i) {
        const double length = machine.children[i]->number("Length");
        // Cells of zero length take no apertures, and neither do the inserted apertures
        // themselves.
        if (length == 0) continue;
        while (s <= b + length) {
            if (++inserted > kMaxAutoApertures) {
                show("[WARNING] twiss_interval is too small: no more than " +
                     std::to_string(kMaxAutoApertures) + " automatic moments apertures are inserted");
                return;
            }
            auto a = Cell::element("auto-twiss", "moments-aperture");
            a->setNumber("Z", s - b);
            machine.children.insert(machine.children.begin() + static_cast<std::ptrdiff_t>(i), std::move(a));
            // Moves i back onto the measured cell, which the insertion pushed one place on.
            ++i;
            s += interval;
        }
        b += length;
    }
}

// If interpretation fails or the machine is too large, the record is returned with a null machine;
// the caller tests for that.
Simulation buildSimulation(const std::string& lattice, Genome& genome, const BuildOptions& options,
                           std::vector<std::pair<std::string, double>>* parameterValues) {
    Simulation sim = options.templateRecord;
    // The template's own machine and beam are dropped, so each run starts from the lattice alone.
    sim.machine.reset();
    sim.beam = Beam{};
    InterpretOptions io;
    io.verbose = true;
    io.parseReport = options.parseReport;
    Interpretation in = interpretLattice(lattice, genome, io, options.latticeFolder);
    if (!in.machine) return sim;
    if (parameterValues) *parameterValues = in.parameterValues;
    Cell& parsed = *in.machine;
    // The clock seed is only a default; a "seed" setting in the parameters, or one set by
    // "-param:seed=...", replaces it in readRunSettings.
    sim.seed = platform::tickCount();
    // The switches are applied before the run settings are read, so "-param:" values override the
    // lattice's own parameters.
    for (const auto& p : options.params)
        applyParamSwitch(p, parsed, *in.parameters);
    readRunSettings(*in.parameters, sim);
    in.parameters.reset();

    char buf[160];
    if (sim.seedPitch != 0 && options.queuedRuns) {
        const int runs = *options.queuedRuns;
        // Unsigned arithmetic wraps modulo 2^32; for example, seed 5, pitch 3 and 2 previous runs
        // give 11.
        sim.effectiveSeed = sim.seed + sim.seedPitch * static_cast<std::uint32_t>(runs);
        std::snprintf(buf, sizeof buf, "Using seed %u+%u*%u = %d", sim.seed, sim.seedPitch,
                      static_cast<unsigned>(runs), static_cast<int>(sim.effectiveSeed));
    } else {
        sim.effectiveSeed = sim.seed;
        std::snprintf(buf, sizeof buf, "Using seed %u", sim.seed);
    }
    show(buf);

    latticeAdjustments(lattice, parsed, sim);
    // Searches from the end, so only the last "BMagnet" cell is handed to the field-map hook.
    for (auto it = parsed.children.rbegin(); it != parsed.children.rend(); ++it)
        if (equalsIgnoringCase((*it)->type, "BMagnet")) {
            if (options.hooks.loadFieldMaps) options.hooks.loadFieldMaps(sim, **it);
            break;
        }
    // Runs after the lattice adjustments and the field-map hook, so the apertures follow the final
    // cell list.
    insertMomentsApertures(parsed, sim.twissInterval);
    // Each placed element takes its run-time data and geometry besides the parsed cell: a lattice
    // whose machine would not fit is refused like one that cannot be built.
    if (const std::size_t bytes = machineBytes(parsed); bytes > kMaxMachineBytes) {
        show("[WARNING] Lattice '" + lattice + "' makes a machine of " + std::to_string(bytes >> 20) +
             " MB, more than the " + std::to_string(kMaxMachineBytes >> 20) + " MB the program allows");
        return sim;
    }
    sim.machine = mirrorTree(in.machine);
    BLfromcell(sim, Frame{}, options.hooks);
    // Without a composite machine the beam is neither scanned for nearby components nor
    // normalised.
    if (!sim.machine || !sim.machine->isComposite()) return sim;

    show("Determining nearby components...");
    nearbyThings(std::span<Particle>(sim.beam.particles));
    show("Normalising beam...");
    // Normalising makes the weights sum to 1; for example, weights 2 and 6 become 0.25 and 0.75.
    double total = 0;
    for (const auto& p : sim.beam.particles)
        total += p.weight;
    // A beam without weight stays as it is rather than becoming NaN.
    if (total > 0)
        for (auto& p : sim.beam.particles)
            p.weight /= total;
    // The run starts at the earliest particle time; an empty beam leaves it at 1e20.
    double t0 = 1e20;
    for (const auto& p : sim.beam.particles)
        t0 = std::min(t0, p.time);
    sim.t = sim.t0 = t0;
    return sim;
}

} // namespace trakona
