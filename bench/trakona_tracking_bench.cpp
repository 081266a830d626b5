// Tracking speed: muons through a channel of solenoids and drifts, in particle-steps per second
// (fields of the nearby components, crossing searches at the coils, proximity refreshes).
#include <benchmark/benchmark.h>

#include <cmath>

#include "common/MessageChannel.h"
#include "physics/Constants.h"
#include "physics/Proximity.h"
#include "physics/Tracking.h"

namespace {

using namespace trakona;

Simulation channel(int muons) {
    installTracking();
    setMessageSink([](const std::string&, bool) {});
    auto machine = Cell::composite("channel");
    for (int i = 0; i < 10; ++i) {
        auto d = Cell::element("D" + std::to_string(i), "Drift");
        d->setNumber("length", 0.3);
        d->setNumber("Bore", 0.3);
        auto s = Cell::element("S" + std::to_string(i), "Solenoid");
        s->setNumber("length", 1);
        s->setNumber("radius", 0.2);
        s->setNumber("field", i % 2 ? 2 : -2);
        machine->insertChild(-1, d);
        machine->insertChild(-1, s);
    }
    Simulation sim;
    sim.machine = mirrorTree(machine);
    sim.decaysOff = true;
    BLfromcell(sim);
    sim.t = 0;
    for (int i = 0; i < muons; ++i) {
        Particle& p = addParticle(sim, MuPlus, static_cast<std::uint32_t>(i));
        const double a = 0.001 * i;
        p.pos = {0.1 * std::cos(a) * (i % 10) / 10, 0.1 * std::sin(a) * (i % 10) / 10, 0.01};
        p.u = {0.2 * kSpeedOfLight * std::sin(a), 0.2 * kSpeedOfLight * std::cos(a), 1.5 * kSpeedOfLight};
        nearbyThings(p);
    }
    return sim;
}

void BM_TrackSolenoidChannel(benchmark::State& state) {
    const int muons = static_cast<int>(state.range(0));
    std::int64_t particleSteps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Simulation sim = channel(muons);
        state.ResumeTiming();
        for (int step = 0; step < 200; ++step) {
            particleSteps += static_cast<std::int64_t>(sim.beam.active);
            trackOneStep(sim, false, TrackMethod::Normal, 1);
        }
    }
    state.counters["particle_steps/s"] =
        benchmark::Counter(static_cast<double>(particleSteps), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TrackSolenoidChannel)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
