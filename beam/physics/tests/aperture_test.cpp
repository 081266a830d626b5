// Apertures: the plate of each kind, the energy window with action and altaction and the energy
// ratios of WrongEnergy particles, crossings on a curved path, output lines and their thread
// files, and the moments shared by threads.
#include <gtest/gtest.h>

#include <thread>

#include "physics/Constants.h"
#include "physics/Kinematics.h"
#include "physics/Proximity.h"
#include "physics/Tracking.h"
#include "physics/Tracking.h"
#include "physics/components/Aperture.h"
#include "common/tests/CapturedMessages.h"
#include "physics/tests/SetUpElement.h"
#include "physics/tests/WorkFolder.h"

namespace trakona {
namespace {

using test::Attr;

// An aperture "A1" of the given type at the world origin (plane z = 0).
std::unique_ptr<MachineCell> element(const std::string& type, std::initializer_list<Attr> attrs,
                                     const char* outputFile = nullptr) {
    if (!outputFile) return test::setUpElement("A1", type, attrs);
    return test::setUpElement("A1", type, attrs, {{"outputfile", outputFile}});
}

// A muon of kinetic energy E (J) moving along z through the plane at (x, y) at t = 1e-11.
Particle muonAt(double x, double y, double energy = 3e-11) {
    Particle p(1, 2);
    p.species = MuPlus;
    p.u = {0, 0, properSpeedOfKinetic(energy, species(MuPlus).restEnergy)};
    p.pos = {x, y, -speedOfU(norm(p.u)) * 1e-11};
    p.weight = 0.5;
    return p;
}

// Whether a text starting with `start` was shown.
bool said(const CapturedMessages& m, const std::string& start) {
    for (const auto& t : m.texts)
        if (t.rfind(start, 0) == 0) return true;
    return false;
}

struct Outcome {
    bool event;
    Particle p;
    double t;
};
Outcome cross(MachineCell& cell, const Particle& start, int thread = 0) {
    Simulation sim;
    Particle end = moveAlong(start, 0, 2e-11, nullptr);
    double t = 2e-11;
    const bool event = cell.row->crossing(cell.rtd, start, end, 0, 2e-11, thread, nullptr, sim, t);
    return {event, end, t};
}

TEST(Aperture, PlatesStopParticlesOnTheirSurfaceAndOpeningsLetThemPass) {
    struct Case {
        const char* type;
        std::initializer_list<Attr> attrs;
        double x;
        ParticleState expected;
    };
    const Case cases[] = {
        {"circular-aperture", {{"radius", 0.1}}, 0.05, ParticleState::Active},
        {"circular-aperture", {{"radius", 0.1}}, 0.5, ParticleState::Stopped},
        {"circular-aperture", {{"radius", 0.1}}, 1.2, ParticleState::Active}, // beyond the plate
        // the opening is open and the plate closed at the boundary
        {"rectangular-aperture", {{"x1", -0.1}, {"x2", 0.1}, {"y1", -0.1}, {"y2", 0.1}}, 0.1, ParticleState::Stopped},
        {"rectangular-aperture", {{"x1", -0.1}, {"x2", 0.1}, {"y1", -0.1}, {"y2", 0.1}}, 0.05, ParticleState::Active},
        {"rectangular-aperture", {{"x1", -0.1}, {"x2", 0.1}, {"y1", -0.1}, {"y2", 0.1}}, 1.2, ParticleState::Active},
        {"edge-aperture", {{"distance", 0.1}, {"normalx", 1}}, 0.5, ParticleState::Active},
        {"moments-aperture", {}, 0.5, ParticleState::Active},  // radius 1 by default
        {"finish-aperture", {{"radius", 0.3}, {"stopping", 1}}, 0, ParticleState::Stopped},
        {"slit-aperture", {{"radius", 0.1}}, 0.5, ParticleState::Active}, // unknown kind: no plate
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " x=" + std::to_string(c.x));
        auto cell = element(c.type, c.attrs);
        const Outcome o = cross(*cell, muonAt(c.x, 0));
        EXPECT_TRUE(o.event);
        EXPECT_EQ(o.p.state, c.expected);
        if (c.expected == ParticleState::Stopped) {
            EXPECT_NEAR(o.p.pos.z, 0, 1e-9);
            EXPECT_NEAR(o.t, 1e-11, 1e-19);
        } else {
            EXPECT_EQ(o.t, 2e-11); // nothing changed: the step goes on to its end
            EXPECT_NEAR(o.p.pos.z, speedOfU(norm(o.p.u)) * 1e-11, 1e-12);
        }
    }
    // Missing the plane altogether is no event.
    auto cell = element("circular-aperture", {{"radius", 0.1}});
    Particle far = muonAt(0, 0);
    far.pos.z -= 1;
    EXPECT_FALSE(cross(*cell, far).event);
}

TEST(Aperture, EnergyWindowGivesActionInsideAndWrongEnergyWithRatiosOutside) {
    auto finish = element("finish-aperture", {{"radius", 0.3}, {"minenergy", 1.6e-11}, {"maxenergy", 3.2e-11}});
    const Outcome in = cross(*finish, muonAt(0, 0, 2.0e-11));
    EXPECT_EQ(in.p.state, ParticleState::Finished);
    EXPECT_NEAR(in.t, 1e-11, 1e-19);
    EXPECT_DOUBLE_EQ(in.p.tau, in.t);
    const Outcome high = cross(*finish, muonAt(0, 0, 4.0e-11));
    EXPECT_EQ(high.p.state, ParticleState::WrongEnergy);
    EXPECT_NEAR(high.p.time, 1.25, 1e-9);    // high ratio
    EXPECT_NEAR(high.p.decayTau, 2.5, 1e-9); // low ratio
    const Outcome low = cross(*finish, muonAt(0, 0, 0.8e-11));
    EXPECT_NEAR(low.p.decayTau, 0.5, 1e-9);
    EXPECT_NEAR(low.p.time, 0.25, 1e-9);

    // Only one bound: the other ratio is 0. An altaction of 0 lets the particle pass.
    auto onlyMin = element("circular-aperture", {{"radius", 0.3}, {"minenergy", 1.6e-11}});
    const Outcome slow = cross(*onlyMin, muonAt(0, 0, 0.8e-11));
    EXPECT_EQ(slow.p.state, ParticleState::WrongEnergy);
    EXPECT_EQ(slow.p.time, 0);
    auto lenient = element("circular-aperture", {{"radius", 0.3}, {"minenergy", 1.6e-11}, {"altaction", 0}, {"action", 3}});
    EXPECT_EQ(cross(*lenient, muonAt(0, 0, 0.8e-11)).p.state, ParticleState::Active);
    EXPECT_EQ(cross(*lenient, muonAt(0, 0, 2e-11)).p.state, ParticleState::Reimpact);

    // The ratios survive the tracking loop: a stopped particle keeps the time field it was given.
    CapturedMessages quiet;
    Simulation sim;
    sim.machine = test::machineOf(
        {test::element("D1", "Drift", {{"length", 0.5}}),
         test::element("FIN", "finish-aperture", {{"radius", 0.3}, {"minenergy", 1.6e-11}, {"maxenergy", 3.2e-11}}),
         test::element("D2", "Drift", {{"length", 0.5}})});
    BLfromcell(sim);
    for (const double e : {2.0e-11, 4.0e-11}) {
        Particle& p = addParticle(sim, MuPlus, static_cast<std::uint32_t>(e * 1e12));
        p.u = {0, 0, properSpeedOfKinetic(e, species(MuPlus).restEnergy)};
        p.pos = {0, 0, 0.1};
        p.weight = 0.5;
        nearbyThings(p);
    }
    sim.decaysOff = true;
    while (sim.beam.active > 0 && sim.t < 1e-8) trackOneStep(sim, false, TrackMethod::Normal, 1);
    ASSERT_EQ(sim.beam.active, 0u);
    for (const Particle& p : sim.beam.particles) {
        if (p.state == ParticleState::WrongEnergy) {
            EXPECT_NEAR(p.time, 1.25, 1e-9);
        } else {
            EXPECT_EQ(p.state, ParticleState::Finished);
        }
    }
    EXPECT_NEAR(score(sim), 50, 1e-9); // half the beam finished
}

TEST(Aperture, CrossingPointLiesOnTheCurvedPath) {
    installTracking();
    // a solenoid around the plane bends the particle on a helix
    auto sol = Cell::element("S1", "Solenoid");
    sol->setNumber("length", 2);
    sol->setNumber("radius", 0.5);
    sol->setNumber("field", 3);
    MachineCell coil(sol);
    coil.row = resolveCellType("Solenoid");
    coil.rtd.resize(coil.row->rtdSize);
    coil.component.origin = {0, 0, -1};
    Simulation sim;
    coil.row->setup(coil, sim);
    auto plate = element("circular-aperture", {{"radius", 0.01}});
    Particle p = muonAt(0.1, 0);
    p.u.x = 0.8 * p.u.z;
    p.nearby = {&coil};
    const Outcome o = cross(*plate, p);
    ASSERT_EQ(o.p.state, ParticleState::Stopped);
    EXPECT_NEAR(o.p.pos.z, 0, 1e-9);
    const Particle along = moveAlong(p, 0, o.t, nullptr);
    EXPECT_NEAR(norm(along.pos - o.p.pos), 0, 1e-9);
    EXPECT_GT(std::fabs(o.p.pos.y), 1e-6); // the path did curve (a straight one keeps y = 0)
}

TEST(Aperture, OutputLinesGoToTheFileOrToThreadFilesThatAreMergedAfterTheRun) {
    test::WorkFolder folder;
    auto out = element("output-aperture", {{"radius", 0.3}}, "beam.csv");
    setTrackingThreadCount(1);
    cross(*out, muonAt(0.01, -0.02));
    const std::string header = "x,y(m),t(s),Vx,Vy,Vz(gamma m/s),species,wt\n";
    const std::string line = folder.read("beam.csv").substr(header.size());
    EXPECT_EQ(folder.read("beam.csv").substr(0, header.size()), header);
    EXPECT_EQ(line.substr(0, 21), "0.01,-0.02,1e-11,0,0,");
    EXPECT_EQ(line.substr(line.size() - 9), ",mu+,0.5\n");

    // With two tracking threads each writes its own file; merging appends them in name order
    // and removes them. A target that does not exist yet starts with the header.
    setTrackingThreadCount(2);
    cross(*out, muonAt(0.01, -0.02), 1);
    cross(*out, muonAt(0.01, -0.02), 0);
    auto fresh = element("output-aperture", {{"radius", 0.3}}, "fresh.csv");
    cross(*fresh, muonAt(0.01, -0.02), 1);
    EXPECT_EQ(folder.read("beam.csv$thread$1"), line);
    EXPECT_EQ(folder.read("fresh.csv$thread$1"), line);
    mergeThreadOutputs();
    setTrackingThreadCount(1);
    EXPECT_EQ(folder.read("beam.csv"), header + line + line + line);
    EXPECT_EQ(folder.read("fresh.csv"), header + line);
    EXPECT_FALSE(folder.exists("beam.csv$thread$0"));
    EXPECT_FALSE(folder.exists("beam.csv$thread$1"));

    // Outside the window nothing is written; a default name comes from the element, date and time.
    auto windowed = element("output-aperture", {{"radius", 0.3}, {"minenergy", 1e-10}}, "windowed.csv");
    cross(*windowed, muonAt(0, 0));
    EXPECT_FALSE(folder.exists("windowed.csv"));
    auto unnamed = element("output-aperture", {{"radius", 0.3}});
    cross(*unnamed, muonAt(0, 0));
    bool found = false;
    for (const auto& e : std::filesystem::directory_iterator(folder.path()))
        found = found || e.path().filename().string().rfind("output_A1_", 0) == 0;
    EXPECT_TRUE(found);

    // A lattice cannot send the file elsewhere: such names are refused and nothing is written.
    for (const char* name : {"../evil.csv", "/tmp/evil.csv", "sub/evil.csv", "evil.csv$thread$0"}) {
        SCOPED_TRACE(name);
        CapturedMessages messages;
        auto sneaky = element("output-aperture", {{"radius", 0.3}}, name);
        EXPECT_TRUE(said(messages, std::string("[WARNING] Refused file name '") + name + "'"));
        EXPECT_EQ(ApertureData::read(sneaky->rtd).outputFile, 0);
        cross(*sneaky, muonAt(0, 0));
    }
    EXPECT_FALSE(std::filesystem::exists(folder.path().parent_path() / "evil.csv"));
    EXPECT_FALSE(folder.exists("evil.csv"));
}

TEST(Aperture, MomentsSumWeightedCrossingsFromSeveralThreads) {
    auto moments = element("moments-aperture", {{"radius", 0.5}});
    const Particle p = muonAt(0.02, -0.01);
    constexpr int kThreads = 4, kEach = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) cross(*moments, p, t);
        });
    for (auto& t : threads) t.join();
    const auto m = ApertureData::read(moments->rtd).moments;
    const double w = 0.5 * kThreads * kEach;
    EXPECT_NEAR(m[0], w, 1e-9);
    EXPECT_NEAR(m[1], w * 0.02, 1e-9);
    EXPECT_NEAR(m[2], w * -0.01, 1e-9);
    EXPECT_NEAR(m[5 + 1], w * 0.02 * -0.01, 1e-12); // Σw·x·y
    EXPECT_NEAR(m[21] / w, 3e-11 / kElementaryCharge, 1e-3);
    EXPECT_NEAR(m[22] / w, 1e-11, 1e-18);
    // other apertures keep none
    EXPECT_EQ(ApertureData::read(element("circular-aperture", {{"radius", 0.5}})->rtd).moments[0], -1);
}

TEST(Aperture, BadAttributeValuesWarnAndFallBack) {
    CapturedMessages messages;
    auto cell = element("circular-aperture", {{"radius", 0.1}, {"action", 1e12}, {"altaction", std::nan("")}});
    EXPECT_TRUE(said(messages, "[WARNING] Aperture A1: action"));
    EXPECT_TRUE(said(messages, "[WARNING] Aperture A1: altaction"));
    const ApertureData a = ApertureData::read(cell->rtd);
    EXPECT_EQ(a.action, 0);
    EXPECT_EQ(a.altaction, 4);
    auto nan = element("rectangular-aperture", {{"x1", std::nan("")}, {"x2", 1e308}});
    const Outcome o = cross(*nan, muonAt(0, 0));
    EXPECT_TRUE(o.p.active());
}

} // namespace
} // namespace trakona
