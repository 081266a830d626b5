// Particle sources: the rod's file layouts, copies, ids, particle divisor and random counters, its
// body (material, re-entry, box); the particle file's species codes, allow bits and frame; damaged
// lines of both kinds of file; the file-name rule.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "common/tests/CapturedMessages.h"
#include "physics/Constants.h"
#include "physics/Frames.h"
#include "physics/Kinematics.h"
#include "physics/Proximity.h"
#include "physics/Tracking.h"
#include "physics/components/ParticleFileSource.h"
#include "physics/components/RodSource.h"
#include "physics/components/SourceFiles.h"
#include "physics/tests/SetUpElement.h"

namespace trakona {
namespace {

namespace fs = std::filesystem;
using test::Attr;

// A fresh working folder with a datafiles/ folder, made the current folder while the test runs.
class DataFolder {
public:
    DataFolder() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() / ("trakona_sources_" + std::to_string(::getpid()) + "_" + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "datafiles");
        fs::current_path(dir_);
    }
    ~DataFolder() {
        fs::current_path(previous_);
        fs::remove_all(dir_);
    }
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(dir_ / "datafiles" / name, std::ios::binary) << text;
    }

private:
    fs::path previous_ = fs::current_path();
    fs::path dir_;
};

// A source element with numeric attributes and its file.
std::shared_ptr<Cell> source(const std::string& name, const std::string& type, std::initializer_list<Attr> numbers,
                             const std::string& file) {
    auto c = test::element(name, type, numbers);
    c->setText("file", file);
    return c;
}

// The machine of these cells, built (sources load their files) with the given seed and divisor.
Simulation built(std::vector<std::shared_ptr<Cell>> cells, int divisor = 1, std::uint32_t seed = 99,
                 const AllowBits& allow = kAllowAll) {
    installTracking();
    Simulation sim;
    sim.machine = test::machineOf(std::move(cells));
    sim.effectiveSeed = seed;
    sim.particleDivisor = divisor;
    sim.allow = allow;
    BLfromcell(sim);
    return sim;
}

bool shown(const CapturedMessages& m, const std::string& text) {
    return std::find(m.texts.begin(), m.texts.end(), text) != m.texts.end();
}

// A "k" layout file of n lines: line i (from 1) has kinetic energy 100 + i MeV, weight i/1000,
// position (1 mm, 0, 10 cm) in the rod's frame, direction +z and time i·0.1 ns.
std::string metresFile(int n) {
    std::string s = "k.e.(MeV),wt,x(m),y(m),z(m),dx,dy,dz,t(s)\n";
    for (int i = 1; i <= n; ++i)
        s += std::to_string(100 + i) + "," + std::to_string(i / 1000.0) + ",0.001,0,0.1,0,0,1," +
             std::to_string(i * 1e-10) + "\n";
    return s;
}

double kineticMeV(const Particle& p) {
    return kineticEnergy(p) / kJoulesPerMeV;
}

TEST(SourceFiles, ExtensionIsReplacedInTheFileNameOnly) {
    const std::pair<const char*, const char*> cases[] = {
        {"pions.dat", "pions.csv"},       {"pions", "pions.csv"},           {"a.b.c", "a.b.csv"},
        {".pions", ".pions.csv"},         {"pions.", "pions.csv"},          {"datafiles/pions", "datafiles/pions.csv"},
        {"dir.v2/pions", "dir.v2/pions.csv"}, {"dir.v2\\pions.txt", "dir.v2\\pions.csv"}, {"dir/.hidden", "dir/.hidden.csv"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(replaceFileExtension(in, "csv"), out) << in;
}

TEST(SourceFiles, CopiesAndIdSteps) {
    struct Case {
        int timeSpread, axial;
        std::uint32_t copies, step;
    };
    const Case cases[] = {{0, 0, 1, 1},  {1, 0, 1, 1},   {0, 2, 2, 10},  {0, 3, 3, 10},   {2, 5, 10, 10},
                          {11, 0, 11, 100}, {-4, 3, 3, 10}, {100, 100, 10000, 10000}, {0, 1000000000, 1000000000, 1000000000}};
    for (const Case& c : cases) {
        const SourceCopies copies(c.timeSpread, c.axial);
        EXPECT_EQ(copies.count, c.copies) << c.timeSpread << " " << c.axial;
        EXPECT_EQ(copies.idStep, c.step) << c.timeSpread << " " << c.axial;
    }
    EXPECT_EQ(SourceCopies(0, 3).id(0, 0), 10u);
    EXPECT_EQ(SourceCopies(0, 3).id(1, 2), 22u);
}

TEST(RodSource, IdsWeightsAndProgressOfOneCopyAndOfAxialCopies) {
    DataFolder folder;
    folder.write("pions.csv", metresFile(10));
    {
        CapturedMessages m;
        // the extension of "file" becomes csv
        Simulation sim = built({source("ROD", "rodsource", {{"z", 0.5}}, "pions.dat")});
        ASSERT_EQ(sim.beam.particles.size(), 10u);
        for (std::uint32_t i = 0; i < 10; ++i) {
            const Particle& p = sim.beam.particles[i];
            EXPECT_EQ(p.seed, i + 1);
            EXPECT_EQ(p.species, PiPlus);
            EXPECT_DOUBLE_EQ(p.weight, (i + 1) / 1000.0);
            EXPECT_NEAR(kineticMeV(p), 101 + i, 1e-9);
        }
        for (const char* text : {"Loading tantalum rod source data...", "Counting particles... 10",
                                 "Reading CSV file... 0 / 10", "Tantalum rod source data loaded."})
            EXPECT_TRUE(shown(m, text)) << text;
    }
    CapturedMessages m;
    Simulation sim = built({source("ROD", "rodsource", {{"z", 0.5}, {"axial", 3}}, "pions")});
    ASSERT_EQ(sim.beam.particles.size(), 30u);
    std::vector<std::uint32_t> ids;
    for (const Particle& p : sim.beam.particles) {
        ids.push_back(p.seed);
        const std::uint32_t line = p.seed / 10;
        EXPECT_DOUBLE_EQ(p.weight, line / 1000.0 / 3) << p.seed;
        // a turn about the rod axis keeps the distance from it
        EXPECT_NEAR(std::hypot(p.pos.x, p.pos.y), 0.001, 1e-15);
    }
    std::sort(ids.begin(), ids.end());
    std::vector<std::uint32_t> expected;
    for (std::uint32_t i = 1; i <= 10; ++i)
        for (std::uint32_t k = 0; k < 3; ++k) expected.push_back(10 * i + k);
    EXPECT_EQ(ids, expected);
    EXPECT_TRUE(shown(m, "Reading CSV file... 10 / 30"));
}

TEST(RodSource, TheDivisorKeepsTheFirstLines) {
    DataFolder folder;
    folder.write("pions.csv", metresFile(10));
    CapturedMessages m;
    Simulation sim = built({source("ROD", "rodsource", {}, "pions.csv")}, 4);
    ASSERT_EQ(sim.beam.particles.size(), 2u);
    EXPECT_EQ(sim.beam.particles[0].seed, 1u);
    EXPECT_EQ(sim.beam.particles[1].seed, 2u);
    EXPECT_NEAR(kineticMeV(sim.beam.particles[1]), 102, 1e-9);
}

TEST(RodSource, LayoutsPlaceParticlesInTheTiltedRodAndTimeThem) {
    DataFolder folder;
    // the same particle in both layouts: 200 MeV, at (1 mm, 2 mm, 5 cm), direction (0.6, 0, 0.8)
    folder.write("k.csv", "k.e.(MeV),wt,x(m),y(m),z(m),dx,dy,dz,t(s)\n200,0.5,0.001,0.002,0.05,0.6,0,0.8,3e-10\n");
    folder.write("cm.csv", "E(MeV),wt,dx,dy,dz,x(cm),y(cm),z(cm)\n200,0.5,0.6,0,0.8,0.1,0.2,5\n");
    CapturedMessages m;
    const double zc = 0.7, alpha = 0.3;
    Simulation sim = built({source("K", "rodsource", {{"z", zc}, {"rodangle", alpha}}, "k.csv"),
                            source("CM", "rodsource", {{"z", zc}, {"rodangle", alpha}}, "cm.csv")});
    ASSERT_EQ(sim.beam.particles.size(), 2u);
    // rod frame z from the upstream end; the rod's centre (z = 0.1) lies at (0, 0, zc)
    const double x = 0.001, y = 0.002, z = 0.05 - 0.1;
    const Vec3 pos{std::cos(alpha) * x + std::sin(alpha) * z, y, std::cos(alpha) * z - std::sin(alpha) * x + zc};
    const Vec3 dir{std::cos(alpha) * 0.6 + std::sin(alpha) * 0.8, 0, std::cos(alpha) * 0.8 - std::sin(alpha) * 0.6};
    const double speed = properSpeedOfKinetic(200 * kJoulesPerMeV, species(PiPlus).restEnergy);
    for (const Particle& p : sim.beam.particles) {
        EXPECT_NEAR(norm(p.pos - pos), 0, 1e-15);
        EXPECT_NEAR(norm(p.u - dir * speed), 0, 1e-7 * speed);
        EXPECT_EQ(p.weight, 0.5);
    }
    EXPECT_DOUBLE_EQ(sim.beam.particles[0].time, 3e-10 + 5e-9); // "k": its own time plus 5 ns
    EXPECT_EQ(sim.beam.particles[1].time, 0);                   // centimetres: the start of the run
}

TEST(RodSource, TimeSpreadAndTurnsComeFromTheElementsOwnCounter) {
    DataFolder folder;
    folder.write("one.csv", "k\n150,1,0.005,0,0.1,0,0,1,0\n");
    CapturedMessages m;
    const std::uint32_t seed = 1234;
    // The rods are the machine's children 0 and 2: counters 0 and 2 × 7654321.
    Simulation sim = built({source("R1", "rodsource", {{"axial", 1}, {"timespread", 1}}, "one.csv"),
                            test::element("D1", "Drift", {{"length", 1}}),
                            source("R2", "rodsource", {{"axial", 1}, {"timespread", 1}, {"z", 2}}, "one.csv")},
                           1, seed);
    ASSERT_EQ(sim.beam.particles.size(), 2u);
    const std::uint32_t counters[] = {0, 2 * 7654321u};
    const double zcs[] = {0, 2};
    for (int r = 0; r < 2; ++r) {
        const Particle& p = sim.beam.particles[static_cast<std::size_t>(r)];
        const double beta = 2 * kPi * streamUniform(seed, counters[r]);
        EXPECT_NEAR(p.pos.x, std::cos(beta) * 0.005, 1e-15);
        EXPECT_NEAR(p.pos.y, -std::sin(beta) * 0.005, 1e-15);
        EXPECT_NEAR(p.pos.z, zcs[r], 1e-15);
        EXPECT_DOUBLE_EQ(p.time, 5e-9 + 1e-9 * streamNormal(seed, counters[r] + 1, 0, 1));
    }
    EXPECT_NE(sim.beam.particles[0].pos.x, sim.beam.particles[1].pos.x);
}

TEST(RodSource, DamagedLinesAreSkippedAndCounted) {
    DataFolder folder;
    const char* good = "100,1,0,0,0.1,0,0,1,0\n";
    std::string text = std::string("k.e.,wt,x,y,z,dx,dy,dz,t\n") + good;
    for (const char* bad : {
             "100,1,0,0,0.1,0,0,1",            // a field short
             "100,,0,0,0.1,0,0,1,0",           // an empty field
             "nan,1,0,0,0.1,0,0,1,0",          // not a number
             "100,1,0,0,0.1,0,0,1,inf",        // infinite
             "-5,1,0,0,0.1,0,0,1,0",           // negative energy
             "1e300,1,0,0,0.1,0,0,1,0",        // absurd energy
             "100,-1,0,0,0.1,0,0,1,0",         // negative weight
             "100,1e40,0,0,0.1,0,0,1,0",       // absurd weight
             "100,1,0,0,0.1,0,0,0,0",          // no direction
             "100,1,0,0,0.1,0,0,1,0,7",        // a field too many
             "100,1,0,0,0.1,0,0,1,5",          // a time of seconds
             "100,1,1e9,0,0.1,0,0,1,0",        // a position a million kilometres away
             "100,1,O,0,0.1,0,0,1,0",          // a letter
             "100 1 0 0 0.1 0 0 1 0",          // wrong separator
         })
        text += std::string(bad) + "\n";
    text += good;
    text += std::string(4500, '7') + "\n"; // longer than any line the reader keeps
    text += "100,1,0,0,0.1,0,0,1,1e-1";    // cut off before its line end (the time would be 1e-10)
    folder.write("damaged.csv", text);
    CapturedMessages m;
    Simulation sim = built({source("ROD", "rodsource", {}, "damaged.csv")});
    ASSERT_EQ(sim.beam.particles.size(), 2u);
    // ids follow the lines, so the beam does not depend on which lines were damaged
    EXPECT_EQ(sim.beam.particles[0].seed, 1u);
    EXPECT_EQ(sim.beam.particles[1].seed, 16u);
    for (const Particle& p : sim.beam.particles) EXPECT_TRUE(finiteState(p));
    EXPECT_TRUE(shown(m, "Tantalum rod source data loaded. Skipped 16 damaged lines.")) << m.texts.back();
}

TEST(RodSource, MissingFileSpeciesAndNamesOutsideTheFolderFail) {
    DataFolder folder;
    folder.write("one.csv", "k\n150,1,0.005,0,0.1,0,0,1,0\n");
    {
        CapturedMessages m;
        Simulation sim = built({source("ROD", "rodsource", {}, "missing.dat")});
        EXPECT_TRUE(sim.beam.particles.empty());
        EXPECT_TRUE(shown(m, "CSV read of datafiles/missing.dat failed, generating error box"));
        EXPECT_TRUE(shown(m, "[FATAL] ERROR: Failed to load pion data from file 'missing.dat'"));
    }
    {
        CapturedMessages m;
        Simulation sim = built({source("ROD", "rodsource", {}, "../one.csv")});
        EXPECT_TRUE(sim.beam.particles.empty());
        EXPECT_TRUE(shown(m, "[FATAL] ERROR: Failed to load pion data from file '../one.csv'"));
    }
    {
        CapturedMessages m;
        auto rod = source("ROD", "rodsource", {}, "one.csv");
        rod->setText("species", "pi-");
        Simulation sim = built({rod});
        ASSERT_EQ(sim.beam.particles.size(), 1u);
        EXPECT_EQ(sim.beam.particles[0].species, PiMinus);
        rod->setText("species", "pion-");
        Simulation unknown = built({rod});
        EXPECT_TRUE(unknown.beam.particles.empty());
        EXPECT_TRUE(shown(m, "[FATAL] Unrecognised particle species name in lattice file"));
    }
    {
        // copies beyond what a beam can hold
        CapturedMessages m;
        Simulation sim = built({source("ROD", "rodsource", {{"axial", 1e5}, {"timespread", 1e6}}, "one.csv")});
        EXPECT_TRUE(sim.beam.particles.empty());
        EXPECT_TRUE(shown(m, "[FATAL] ERROR: Failed to load pion data from file 'one.csv'"));
    }
}

// A pion of 200 MeV at a position and moving in a direction, one step of 20 ps from t = 0.
struct RodStep {
    bool event;
    Particle end;
    double t;
};
RodStep rodStep(MachineCell& rod, const Vec3& pos, const Vec3& dir) {
    Particle p(1, 2);
    p.species = PiPlus;
    p.pos = pos;
    p.u = dir * properSpeedOfKinetic(200 * kJoulesPerMeV, species(PiPlus).restEnergy);
    Simulation sim;
    Particle end = moveAlong(p, 0, 2e-11, nullptr);
    double t = 2e-11;
    const bool event = rod.row->crossing(rod.rtd, p, end, 0, 2e-11, 0, nullptr, sim, t);
    return {event, end, t};
}

TEST(RodSource, ParticlesLeaveTheRodFreelyAndStopWhenTheyComeBack) {
    CapturedMessages m;
    // no file: the body alone (the load fails, which does not matter here)
    auto rod = test::setUpElement("ROD", "rodsource", {{"z", 1}});
    const RodData data = rod->rtd.get<RodData>(0);
    EXPECT_EQ(data.radius, 0.01);
    EXPECT_EQ(data.length, 0.2);
    EXPECT_EQ(data.zc, 1);
    Particle inside;
    inside.pos = {0.009, 0, 1.09};
    EXPECT_TRUE(rod->row->material(rod->rtd, inside));
    inside.pos = {0.00996, 0, 1}; // beyond 0.99 of the squared radius
    EXPECT_FALSE(rod->row->material(rod->rtd, inside));
    inside.pos = {0, 0, 1.0991}; // beyond 0.495 of the length
    EXPECT_FALSE(rod->row->material(rod->rtd, inside));

    // out through the mantle and the downstream face: no event
    EXPECT_FALSE(rodStep(*rod, {0.008, 0, 1}, {1, 0, 0}).event);
    EXPECT_FALSE(rodStep(*rod, {0, 0, 1.097}, {0, 0, 1}).event);
    // back in through the mantle: stopped on it
    const RodStep side = rodStep(*rod, {0.012, 0, 1}, {-1, 0, 0});
    ASSERT_TRUE(side.event);
    EXPECT_EQ(side.end.state, ParticleState::Reimpact);
    EXPECT_NEAR(side.end.pos.x, std::sqrt(0.99) * 0.01, 1e-9);
    EXPECT_GT(side.t, 0);
    EXPECT_LT(side.t, 2e-11);
    // in through the upstream face
    const RodStep face = rodStep(*rod, {0.001, 0, 0.899}, {0, 0, 1});
    ASSERT_TRUE(face.event);
    EXPECT_EQ(face.end.state, ParticleState::Reimpact);
    EXPECT_NEAR(face.end.pos.z, 1 - 0.099, 1e-9);
    // past the rod, outside the face: nothing
    EXPECT_FALSE(rodStep(*rod, {0.02, 0, 0.899}, {0, 0, 1}).event);

    rod->box = Box{};
    rod->row->box(*rod);
    const double h = std::sqrt(0.1 * 0.1 + 0.01 * 0.01);
    EXPECT_NEAR(rod->box.min.x, -h, 1e-15);
    EXPECT_NEAR(rod->box.max.y, h, 1e-15);
    EXPECT_NEAR(rod->box.min.z, 1 - h, 1e-15);
    EXPECT_NEAR(rod->box.max.z, 1 + h, 1e-15);
}

// A particle file line: index, code, kinetic energy (GeV), weight, x, y, z (cm), direction, time.
std::string particleLine(int code, double gev, double weight, double x = 1, double t = 1e-9) {
    char s[200];
    std::snprintf(s, sizeof s, "7 %d %g %g %g 0 0  0.6 0 0.8 %g\n", code, gev, weight, x, t);
    return s;
}

TEST(ParticleFileSource, SpeciesAllowBitsFrameAndDivisor) {
    DataFolder folder;
    std::string text = "index code ke w x y z dx dy dz t\n";
    for (int code : {7, 8, 3, 18, 1}) text += particleLine(code, 0.1, 0.25);
    folder.write("beam.dat", text);
    CapturedMessages m;
    AllowBits allow = kAllowAll;
    setAllowed(allow, MuMinus, false);
    // the element's frame: moved 2 m along z and 0.5 m along x, turned by 90° about y
    auto element = source("SRC", "marssource", {{"Z", 2}, {"X", 0.5}, {"rotZX", kPi / 2}}, "beam.dat");
    Simulation sim = built({element, test::element("D1", "Drift", {{"length", 3}})}, 1, 99, allow);
    // mu+, pi+ and p; no mu- (not allowed), no nu_mu (massless)
    ASSERT_EQ(sim.beam.particles.size(), 3u);
    const int kinds[] = {MuPlus, PiPlus, Proton};
    const std::uint32_t ids[] = {1, 3, 5};
    for (int i = 0; i < 3; ++i) {
        const Particle& p = sim.beam.particles[static_cast<std::size_t>(i)];
        EXPECT_EQ(p.species, kinds[i]);
        EXPECT_EQ(p.seed, ids[i]);
        EXPECT_EQ(p.weight, 0.25);
        EXPECT_EQ(p.time, 1e-9);
        EXPECT_NEAR(kineticMeV(p), 100, 1e-9);
        // local (1 cm, 0, 0) and direction (0.6, 0, 0.8) in the turned frame
        const Frame f = componentFrame(*element, Frame{});
        EXPECT_NEAR(norm(p.pos - f.toWorld({0.01, 0, 0})), 0, 1e-15);
        const Vec3 dir = p.u / norm(p.u);
        EXPECT_NEAR(norm(dir - f.rotate({0.6, 0, 0.8})), 0, 1e-12);
    }
    // the element leaves the machine
    ASSERT_EQ(sim.machine->children.size(), 1u);
    EXPECT_EQ(sim.machine->children[0]->name(), "D1");
    for (const std::string text : {"Loading 'datafiles/beam.dat' particle data...",
                                   "Counting particles in 'datafiles/beam.dat'... 6",
                                   "Reading particle file 'datafiles/beam.dat'... 0 / 6",
                                   "'datafiles/beam.dat' particle data loaded."})
        EXPECT_TRUE(shown(m, text)) << text;

    // The first line counts: 6 lines / 4 = 1 particle.
    Simulation thin = built({source("SRC", "marssource", {}, "beam.dat")}, 4);
    ASSERT_EQ(thin.beam.particles.size(), 1u);
    EXPECT_EQ(thin.beam.particles[0].species, MuPlus);
}

TEST(ParticleFileSource, UnknownCodesWarnAndDamagedLinesAreSkipped) {
    DataFolder folder;
    std::string text = "header\n";
    text += particleLine(9, 0.1, 1);      // a photon: no species
    text += "7 7 0.1 1 0 0 0 0 0 1\n";    // ten fields
    text += "7 7.5 0.1 1 0 0 0 0 0 1 0\n"; // code not an integer
    text += particleLine(7, -0.1, 1);     // negative energy
    text += particleLine(7, 0.1, NAN);    // undefined weight
    text += particleLine(7, 0.1, 1, 1e12);  // absurd position
    text += particleLine(7, 0.2, 1);
    text += "7 7 0.1 1 0 0 0 0 0 1 1e-";  // cut off
    folder.write("odd.dat", text);
    CapturedMessages m;
    Simulation sim = built({source("SRC", "marssource", {{"timespread", 1}, {"sigma", 2e-9}, {"axial", 1}}, "odd.dat")});
    ASSERT_EQ(sim.beam.particles.size(), 1u);
    const Particle& p = sim.beam.particles[0];
    EXPECT_EQ(p.seed, 7u);
    EXPECT_NEAR(kineticMeV(p), 200, 1e-9);
    // the counter of an element at index 0 starts at 0: the turn, then the time
    const double beta = 2 * kPi * streamUniform(99, 0);
    EXPECT_NEAR(p.pos.x, std::cos(beta) * 0.01, 1e-15);
    EXPECT_NEAR(p.pos.y, -std::sin(beta) * 0.01, 1e-15);
    EXPECT_DOUBLE_EQ(p.time, 1e-9 + 2e-9 * streamNormal(99, 1, 0, 1));
    EXPECT_TRUE(shown(m, "[WARNING] Unrecognised MARS PID 9"));
    EXPECT_TRUE(shown(m, "'datafiles/odd.dat' particle data loaded. Skipped 6 damaged lines.")) << m.texts.back();

    CapturedMessages fatal;
    auto noFile = test::element("SRC", "marssource");
    Simulation none = built({noFile, test::element("D1", "Drift", {{"length", 1}})});
    EXPECT_TRUE(shown(fatal, "[FATAL] MARSsource component lacking 'file' attribute"));
    Simulation missing = built({source("SRC", "marssource", {}, "nothing.dat")});
    EXPECT_TRUE(shown(fatal, "CSV read of 'datafiles/nothing.dat' failed, generating error box"));
    EXPECT_TRUE(shown(fatal, "[FATAL] ERROR: Failed to load particle data from file 'nothing.dat'"));
}

} // namespace
} // namespace trakona
