// Building a simulation from a lattice file: run settings from the lattice's parameters and from
// -param: switches, lattice-specific adjustments, automatic moments apertures, the component
// listing of -l42.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/tests/CapturedMessages.h"
#include "physics/CellTypes.h"
#include "sim/BuildSimulation.h"
#include "sim/SimulationOperations.h"

namespace trakona {
namespace {

namespace fs = std::filesystem;

// A per-process temporary lattice folder, removed with everything in it when the object goes away.
// write adds the .txt extension.
struct LatticeFolder {
    fs::path dir = fs::temp_directory_path() / ("build_sim_test_" + std::to_string(::getpid()));
    LatticeFolder() { fs::create_directories(dir); }
    ~LatticeFolder() { fs::remove_all(dir); }
    BuildOptions options() const {
        BuildOptions o;
        o.latticeFolder = dir.string();
        return o;
    }
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(dir / (name + ".txt")) << text;
    }
};

TEST(BuildSimulation, RunSettingsAndParamSwitches) {
    CapturedMessages m;
    LatticeFolder f;
    f.write("line", "t_max=5e-8\ndt=2e-11\nn_decays=3\ndecays_off=1\nseed=77\nallow_nu_mu=0\nallow_e-=0\n"
                    "S1 0.2 2 1\nD1 0.5\nline: S1, D1;\n");
    Genome g;
    BuildOptions o = f.options();
    // Switches override t_max from 5e-8 to 1e-9 and set element attributes by name.attribute, with
    // quotes removed from text. A switch without '=' does not stop the build.
    o.params = {"t_max=1e-9", "S1.field=2.5", "S1.mode='x'", "D1.Length=0.75", "noequals"};
    Simulation sim = buildSimulation("line", g, o);
    ASSERT_TRUE(sim.machine);
    EXPECT_DOUBLE_EQ(sim.tMax, 1e-9);
    EXPECT_DOUBLE_EQ(sim.dt, 2e-11);
    EXPECT_EQ(sim.nDecays, 3);
    EXPECT_TRUE(sim.decaysOff);
    EXPECT_FALSE(sim.scatteringOff);
    EXPECT_EQ(sim.seed, 77u);
    EXPECT_EQ(sim.effectiveSeed, 77u);
    // allow_nu_mu=0 turns off only that species.
    EXPECT_FALSE(allowed(sim.allow, NuMu));
    EXPECT_TRUE(allowed(sim.allow, NuMuBar));
    EXPECT_TRUE(allowed(sim.allow, Electron)); // "e-" is not a name a parameter can have
    const Cell* s1 = sim.machine->cell->findChild("S1");
    ASSERT_TRUE(s1);
    EXPECT_DOUBLE_EQ(s1->number("field"), 2.5);
    EXPECT_EQ(s1->text("mode"), "x");
    EXPECT_DOUBLE_EQ(sim.machine->cell->findChild("D1")->number("Length"), 0.75);
    // A machine without particles starts at t = 1e20 and so ends at once.
    EXPECT_EQ(sim.t, 1e20);
    EXPECT_EQ(sim.t0, 1e20);
    // The queued seed pitch.
    f.write("pitched", "seed=10\nseedpitch=3\nD1 1\n");
    o.params.clear();
    // With seed 10 and seed pitch 3, two queued runs give 10 + 3*2 = 16.
    o.queuedRuns = 2;
    Simulation q = buildSimulation("pitched", g, o);
    EXPECT_EQ(q.effectiveSeed, 16u);
    EXPECT_NE(std::find(m.texts.begin(), m.texts.end(), "Using seed 10+3*2 = 16"), m.texts.end());
}

TEST(BuildSimulation, AllowParametersNameSpeciesAsTheSpeciesTableDoes) {
    // A case names one allow parameter with value 0 and the species it should turn off, or -1 when
    // none matches.
    struct Case {
        const char* parameter;
        int species; // -1: none changes
        const char* warning;
    };
    // Parameter names match species names regardless of case, and an unknown name only warns.
    const Case cases[] = {
        {"allow_nu_mu", NuMu, nullptr},
        {"allow_NU_MUBAR", NuMuBar, nullptr},
        {"allow_Muon", MuPlus, nullptr},
        {"ALLOW_pion", PiPlus, nullptr},
        {"allow_electron", Electron, nullptr},
        {"allow_Positron", Positron, nullptr},
        {"allow_gluon", -1, "[WARNING] Unrecognised particle species 'gluon'"},
    };
    LatticeFolder f;
    for (const auto& c : cases) {
        CapturedMessages m;
        f.write("allow", std::string(c.parameter) + "=0\nD1 1\n");
        Genome g;
        Simulation sim = buildSimulation("allow", g, f.options());
        ASSERT_TRUE(sim.machine) << c.parameter;
        // Every species except the named one stays allowed.
        for (int i = 0; i < kSpeciesCount; ++i)
            EXPECT_EQ(allowed(sim.allow, i), i != c.species) << c.parameter << " species " << i;
        if (c.warning) {
            EXPECT_NE(std::find(m.texts.begin(), m.texts.end(), c.warning), m.texts.end()) << c.parameter;
        }
    }
}

TEST(BuildSimulation, MomentsAperturesEveryInterval) {
    auto m = Cell::composite("m");
    // Three drifts of 0.5, 0 and 2 m with a 1 m interval gain three apertures, six children in
    // all.
    for (double len : {0.5, 0.0, 2.0}) {
        auto c = Cell::element("c", "Drift");
        c->setNumber("Length", len);
        m->children.push_back(c);
    }
    insertMomentsApertures(*m, 1);
    ASSERT_EQ(m->children.size(), 6u);
    const double z[] = {0, 0.5, 1.5};
    const int at[] = {0, 3, 4};
    for (int i = 0; i < 3; ++i) {
        const Cell& a = *m->children[static_cast<std::size_t>(at[i])];
        EXPECT_EQ(a.name, "auto-twiss");
        EXPECT_EQ(a.type, "moments-aperture");
        EXPECT_DOUBLE_EQ(a.number("Z"), z[i]);
    }
    CapturedMessages quiet;
    // A tiny interval would ask for a huge number of apertures, and the count stays within the
    // bound asserted below.
    insertMomentsApertures(*m, 1e-300); // bounded, not endless
    EXPECT_LE(m->children.size(), 100010u);
}

TEST(BuildSimulation, LatticeSpecificAdjustments) {
    CapturedMessages m;
    LatticeFolder f;
    // These lattice names trigger adjustments of their own: solenoidsonly gets tMax 2e-7 in place
    // of t_max=1 and a 0.5 bore on the drift only.
    f.write("solenoidsonly", "t_max=1\nD1 1\nS1 0.1 1 1\nx: D1, S1;\n");
    f.write("decayrotb", "D1 1\nD2 1 \nx: D1, D2;\n");
    Genome g;
    Simulation a = buildSimulation("solenoidsonly", g, f.options());
    ASSERT_TRUE(a.machine);
    EXPECT_DOUBLE_EQ(a.tMax, 2e-7);
    EXPECT_DOUBLE_EQ(a.machine->children[0]->number("Bore"), 0.5);
    EXPECT_FALSE(a.machine->children[1]->has("Bore"));
    // decayrotb gains two dome cells in front of its two drifts, the annulus with inner radius
    // 0.4.
    Simulation b = buildSimulation("decayrotb", g, f.options());
    ASSERT_TRUE(b.machine);
    ASSERT_EQ(b.machine->children.size(), 4u);
    EXPECT_EQ(b.machine->children[0]->name(), "dome_cylinder");
    EXPECT_EQ(b.machine->children[1]->name(), "dome_annulus");
    EXPECT_STREQ(b.machine->children[1]->row->name, "blockage");
    EXPECT_DOUBLE_EQ(b.machine->children[1]->number("InnerRadius"), 0.4);
}

TEST(BuildSimulation, ScatterDataNamesStayInDatafiles) {
    CapturedMessages m;
    LatticeFolder f;
    // A ScatterData name with directory parts is refused with a message. A plain name loads from
    // datafiles/.
    f.write("rod", "{Cylinder-blockage Zsize radius ScatterData}\nR1 0.1 0.5 '../../etc/passwd'\nR2 0.1 0.5 "
                   "'ta.dat'\nx: R1, R2;\n");
    std::vector<std::string> loaded;
    BuildOptions options = f.options();
    // The hook records the paths and returns no data, and the build still succeeds.
    options.hooks.loadScatterData = [&](const std::string& path) {
        loaded.push_back(path);
        return std::shared_ptr<const ScatterData>();
    };
    Genome g;
    Simulation s = buildSimulation("rod", g, options);
    ASSERT_TRUE(s.machine);
    EXPECT_EQ(loaded, (std::vector<std::string>{"datafiles/ta.dat"}));
    bool refused = false;
    for (const auto& t : m.texts)
        refused |= t.find("Refused file name '../../etc/passwd'") != std::string::npos;
    EXPECT_TRUE(refused);
}

TEST(BuildSimulation, OldLatticeListing) {
    // Attributes missing from the list print as zero with six decimals, as S2's length and radius
    // show.
    const std::string text = oldLatticeListing(
        {{"zsrc", 0.25}, {"rotsrc", 0.1}, {"S1f", 2}, {"S1l", 1}, {"S1r", 0.3}, {"S2f", 3}, {"D1l", 0.5}});
    EXPECT_EQ(text, "Z position of rod relative to centre of S1: 0.250000\nRod angle: 0.100000\n"
                    "S1: Field=2.000000 Length=1.000000 Radius=0.300000\n"
                    "S2: Field=3.000000 Length=0.000000 Radius=0.000000\nD1: Length=0.500000\n");
}

TEST(BuildSimulation, OperationsReportCellTypeSizesAndKeepTheGenome) {
    SimulationOperations ops;
    const auto sizes = ops.cellTypeDataSizes();
    ASSERT_EQ(sizes.size(), 9u);
    // Sixth entry of the nine cell types reported by the operations.
    EXPECT_EQ(sizes[5], (std::pair<std::string, int>("-aperture", 368)));
    Design d;
    Settings settings;
    CommandLine cmd;
    SimulationTemplate t;
    std::string user;
    RunContext ctx{settings, cmd, t, user, 1, nullptr};
    // Called with -2 and a fresh design, this leaves a genome with no entries.
    ops.makeGenome(ctx, d, -2);
    ASSERT_TRUE(d.genome); // an empty genome is a random design
    EXPECT_EQ(d.genome->size(), 0u);
}

} // namespace
} // namespace trakona
