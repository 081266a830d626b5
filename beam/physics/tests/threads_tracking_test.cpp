// Tracking on several threads gives the results of one thread, bit for bit: the score, the final
// beam with its decay products, the cells' loss totals, the apertures' moments and the lines of the
// output files (after the thread files are merged), whatever the division of the beam.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "common/tests/CapturedMessages.h"
#include "physics/components/Aperture.h"
#include "physics/tests/ReferenceChannel.h"
#include "physics/tests/WorkFolder.h"

namespace trakona {
namespace {

// Appends the bytes of a value (so that doubles compare bit for bit).
template <class T> void bytesOf(std::string& out, const T& v) {
    char b[sizeof v];
    std::memcpy(b, &v, sizeof v);
    out.append(b, sizeof v);
}

std::string beamBytes(const Beam& beam) {
    std::string out;
    bytesOf(out, beam.active);
    for (const Particle& p : beam.particles) {
        bytesOf(out, p.pos), bytesOf(out, p.u), bytesOf(out, p.weight), bytesOf(out, p.tau);
        bytesOf(out, p.decayTau), bytesOf(out, p.time), bytesOf(out, p.decaysLeft), bytesOf(out, p.seed);
        bytesOf(out, p.stream), bytesOf(out, p.draws), bytesOf(out, p.species), bytesOf(out, p.state);
        bytesOf(out, p.cellIndex);
        for (const MachineCell* c : p.nearby)
            out += c->name() + ",";
        out += ";";
    }
    return out;
}

struct Outcome {
    double score = 0;
    std::string beam;   // every particle's fields, in array order
    std::string totals; // loss totals of every element, then the moments
    std::vector<std::string> lines; // output lines, sorted
    int muons = 0, finished = 0;
    double lost = 0, momentWeight = 0;
};

Outcome track(int threads) {
    test::WorkFolder folder;
    CapturedMessages quiet;
    test::ReferenceOptions o;
    o.particles = 160;
    o.dt = 2e-11;
    o.outputFile = "crossings.csv";
    Simulation sim = test::referenceChannel(o);
    StepThreading how;
    how.threads = threads;
    how.particlesPerExtraThread = 10;
    setTrackingThreadCount(threads);
    while (sim.beam.active > 0 && sim.t < 4e-8)
        trackOneStep(sim, true, TrackMethod::Normal, how);
    mergeThreadOutputs();
    setTrackingThreadCount(1);

    Outcome r;
    r.score = score(sim);
    r.beam = beamBytes(sim.beam);
    forEachElement(*sim.machine, [&](MachineCell& c) {
        for (const auto* total : {&c.loss.weight, &c.loss.energyEv, &c.loss.positive, &c.loss.negative})
            bytesOf(r.totals, total->load());
        r.lost += c.loss.weight.load();
        if (c.name() == "MOM") {
            r.totals.append(reinterpret_cast<const char*>(c.rtd.data()), static_cast<std::size_t>(c.rtd.size()));
            r.momentWeight = c.rtd.f64(kMomentsOffset); // Σw
        }
    });
    std::istringstream csv(folder.read("crossings.csv"));
    for (std::string line; std::getline(csv, line);)
        r.lines.push_back(line);
    std::sort(r.lines.begin(), r.lines.end());
    for (const Particle& p : sim.beam.particles) {
        r.muons += p.species == MuPlus;
        r.finished += p.species == MuPlus && p.state == ParticleState::Finished;
    }
    return r;
}

TEST(ThreadedTracking, ResultsDoNotDependOnTheNumberOfThreads) {
    const Outcome one = track(1);
    // the reference run exercises what threads share: decays, losses, moments, output lines
    EXPECT_GT(one.muons, 20);
    EXPECT_GT(one.finished, 5);
    EXPECT_GT(one.lost, 10);
    EXPECT_GT(one.momentWeight, 10);
    EXPECT_GT(one.lines.size(), 20u);
    EXPECT_EQ(std::count(one.lines.begin(), one.lines.end(), "x,y(m),t(s),Vx,Vy,Vz(gamma m/s),species,wt"), 1);
    for (const int threads : {2, 4}) {
        const Outcome many = track(threads);
        EXPECT_EQ(std::memcmp(&many.score, &one.score, sizeof one.score), 0) << threads << ": " << many.score;
        EXPECT_TRUE(many.beam == one.beam) << threads;
        EXPECT_TRUE(many.totals == one.totals) << threads;
        EXPECT_EQ(many.lines, one.lines) << threads;
    }
}

} // namespace
} // namespace trakona
