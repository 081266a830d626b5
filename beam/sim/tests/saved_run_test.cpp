// A run of the real tracker saved mid-way (auto-save run state) and restored must end as the same
// run uninterrupted: same particles, same score, same output lines, same moments.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/tests/TempFolder.h"
#include "common/tests/CapturedMessages.h"
#include "physics/Kinematics.h"
#include "physics/Proximity.h"
#include "physics/Tracking.h"
#include "physics/components/Aperture.h"
#include "sim/RunState.h"

namespace trakona {
namespace {

// A line of drifts with an absorber (λ = 0.3 m), a moments aperture, an output aperture and a
// finish aperture with an energy window; muons of several energies, some off the axis, with
// decays on.
Simulation windowRun() {
    installTracking();
    auto machine = Cell::composite("window");
    const auto add = [&](const char* name, const char* type, std::initializer_list<std::pair<const char*, double>> attrs) {
        auto c = Cell::element(name, type);
        for (const auto& [k, v] : attrs) c->setNumber(k, v);
        machine->insertChild(-1, c);
        return c;
    };
    add("D1", "Drift", {{"length", 0.4}, {"Bore", 0.4}});
    add("M1", "moments-aperture", {{"radius", 0.3}});
    add("AB", "Annulus-blockage", {{"InnerRadius", 0.03}, {"OuterRadius", 0.2}, {"Length", 0.4}, {"AbsorptionLength", 0.3}});
    add("D2", "Drift", {{"length", 0.4}, {"Bore", 0.4}});
    add("OUT", "output-aperture", {{"radius", 0.3}})->setText("outputfile", "saved_run.csv");
    add("D3", "Drift", {{"length", 0.4}, {"Bore", 0.4}});
    add("FIN", "finish-aperture", {{"radius", 0.3}, {"minenergy", 2.9e-11}, {"maxenergy", 3.5e-11}});
    add("D4", "Drift", {{"length", 0.4}, {"Bore", 0.4}});
    Simulation sim;
    sim.machine = mirrorTree(machine);
    sim.dt = 1e-11;
    sim.nDecays = 2;
    sim.effectiveSeed = 5;
    BLfromcell(sim);
    for (std::uint32_t i = 0; i < 40; ++i) {
        Particle& p = addParticle(sim, i % 2 ? MuPlus : MuMinus, i);
        const double e = (2.5 + 0.04 * i) * 1e-11;
        p.u = {0, 0, properSpeedOfKinetic(e, species(p.species).restEnergy)};
        p.pos = {0.005 * (i % 7), 0.004 * (i % 5), 0.01};
        p.weight = 1.0 / 40;
        nearbyThings(p);
    }
    return sim;
}

void finish(Simulation& sim) {
    while (sim.beam.active > 0 && sim.t < 2e-8) trackOneStep(sim, true, TrackMethod::Normal, 1);
}

TEST(SavedRun, ARunSavedMidwayAndRestoredEndsAsTheRunUninterrupted) {
    test::TempFolder folder;
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    CapturedMessages quiet;
    setTrackingThreadCount(1);

    Simulation whole = windowRun();
    finish(whole);
    const std::string wholeLines = folder.read("saved_run.csv");
    std::filesystem::remove(folder.file("saved_run.csv"));

    Simulation first = windowRun();
    for (int i = 0; i < 237; ++i) trackOneStep(first, true, TrackMethod::Normal, 1); // not a refresh step
    ASSERT_GT(first.beam.active, 0u);
    const std::string saved = writeRunState(first, Genome(), QueueState{});
    Simulation second;
    Genome genome;
    QueueState queue;
    ByteReader in(saved);
    ASSERT_TRUE(readRunState(in, second, genome, queue));
    EXPECT_EQ(in.remaining(), 0u);
    EXPECT_EQ(second.t, first.t);
    EXPECT_EQ(second.steps, first.steps);
    finish(second);

    EXPECT_EQ(score(second), score(whole));
    EXPECT_GT(score(whole), 0);
    EXPECT_EQ(folder.read("saved_run.csv"), wholeLines);
    EXPECT_NE(wholeLines.find("\n"), wholeLines.rfind("\n")); // some lines were written
    ASSERT_EQ(second.beam.particles.size(), whole.beam.particles.size());
    int stopped = 0;
    for (std::size_t i = 0; i < whole.beam.particles.size(); ++i) {
        const Particle& a = whole.beam.particles[i];
        const Particle& b = second.beam.particles[i];
        EXPECT_EQ(a.state, b.state) << i;
        // particles that had stopped before the save keep their position in single precision
        EXPECT_EQ(static_cast<float>(a.pos.z), static_cast<float>(b.pos.z)) << i;
        if (a.active()) {
            EXPECT_EQ(a.pos, b.pos) << i;
            EXPECT_EQ(a.draws, b.draws) << i;
        }
        stopped += a.state == ParticleState::Stopped;
    }
    EXPECT_GT(stopped, 0); // the absorber took some
    // the moments went on from where they were
    const auto moments = [](const Simulation& s) { return s.machine->children[1]->rtd.get<double>(156); };
    EXPECT_EQ(moments(second), moments(whole));
    std::filesystem::current_path(previous);
}

TEST(SavedRun, DamagedStateIsNoRun) {
    CapturedMessages quiet;
    Simulation sim = windowRun();
    const std::string saved = writeRunState(sim, Genome(), QueueState{});
    for (const std::size_t cut : {std::size_t(0), std::size_t(60), saved.size() / 2, saved.size() - 1}) {
        Simulation back;
        Genome genome;
        QueueState queue;
        ByteReader in(std::string_view(saved).substr(0, cut));
        EXPECT_FALSE(readRunState(in, back, genome, queue)) << cut;
    }
}

} // namespace
} // namespace trakona
