// Speed of the model317 generation step in MINDS (million individuals per second, counted as the
// engine counts them: parents reproduced), against the floor of the random numbers it draws. Times
// are CPU times.
#include "EERandom.h"
#include "M317BenchSupport.h"
#include "M317PopHumanMito.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <ctime>

using namespace m317bench;

namespace {

// CPU seconds of this thread: the machine is shared, so wall-clock time would count other programs.
double f64CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The performance test's population: 10 MB of preferences (K = 10 MB / 90 bytes), Ri = 10, no mutations.
RunInputs performanceTestInputs() {
    RunInputs in;
    in.K = 10.0 * 1024 * 1024 / 90;
    in.Ri = 10;
    in.Ur = 0;
    in.Ub = 0;
    in.Tend = 40;
    return in;
}

// The ratchet run: K = 100000, Ri = 2, Ur = 0.1, Sr = -0.01, Ub = 0, fixed seed, 300 generations.
RunInputs ratchetInputs() {
    return RunInputs{};
}

// What a ratchet run draws: uniform deviates and Poisson set-ups (one exp each).
struct DrawCounts {
    double uniforms = 0;
    double setups = 0;
};

// CPU seconds of one ratchet run, as measured by BM_RatchetRun and BM_RatchetRunPlainWalk (which run
// before the floor).
double mof64RatchetRunSeconds = 0;
double mof64PlainWalkSeconds = 0;

// Number of deviates drawn between two generator states (the generator stepped until it matches).
double f64DeviatesBetween(EERandom from, const EERandom& to) {
    double n = 0;
    while (!(from.poi32IntermediateTopQuality == to.poi32IntermediateTopQuality &&
             from.poi32TQ_idum2 == to.poi32TQ_idum2 && from.poi32TQ_iy == to.poi32TQ_iy)) {
        from.f64NextUniformRNDtopQuality();
        n += 1;
    }
    return n;
}

DrawCounts& ratchetCounts() {
    static DrawCounts counts = [] {
        DrawCounts c;
        theWorld();
        EERandom seeded;
        seeded.poi32InitialSeed = static_cast<std::int32_t>(ratchetInputs().rndseed);
        seeded.voiInitializeRNGsFromSeed();
        f64RunHistory(ratchetInputs());
        c.uniforms = f64DeviatesBetween(seeded, eRandom);
        // Parents reproduce from generation 2 on (the initial population and each later generation);
        // each parent draws its daughters, each daughter her ratchet and background mutations.
        const SParameterData& nt = eParameter[enuPopulationSizeTotal];
        const double sizes = nt.uof64ParameterValuesSumOfAllObservations;
        const double parents = sizes - nt.Value;
        const double daughters = sizes - ratchetInputs().K;
        c.setups = parents + 2 * daughters;
        return c;
    }();
    return counts;
}

void voiReportMINDS(benchmark::State& state, double individuals) {
    state.counters["MINDS"] = benchmark::Counter(individuals / 1e6, benchmark::Counter::kIsRate);
}

void BM_PerformanceTestPopulation(benchmark::State& state) {
    theWorld();
    double individuals = 0;
    for (auto _ : state)
        individuals += f64RunHistory(performanceTestInputs());
    voiReportMINDS(state, individuals);
}
BENCHMARK(BM_PerformanceTestPopulation)->Unit(benchmark::kMillisecond)->Iterations(5);

// One ratchet run with the walk by the population's row of parents or with the plain walk.
void voiRatchetRun(benchmark::State& state, bool byRow, double& seconds) {
    const DrawCounts& counts = ratchetCounts();
    M317PopHumanMito::lobooWalkByParentRow = byRow;
    double individuals = 0;
    const double t0 = f64CpuSeconds();
    for (auto _ : state)
        individuals += f64RunHistory(ratchetInputs());
    seconds = (f64CpuSeconds() - t0) / state.iterations();
    M317PopHumanMito::lobooWalkByParentRow = true;
    voiReportMINDS(state, individuals);
    const double perIndividual = individuals / state.iterations();
    state.counters["uniforms_per_ind"] = counts.uniforms / perIndividual;
    state.counters["setups_per_ind"] = counts.setups / perIndividual;
}

void BM_RatchetRun(benchmark::State& state) {
    voiRatchetRun(state, true, mof64RatchetRunSeconds);
}
BENCHMARK(BM_RatchetRun)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same run walking the old list link by link (prefetching only the parent after next).
void BM_RatchetRunPlainWalk(benchmark::State& state) {
    voiRatchetRun(state, false, mof64PlainWalkSeconds);
}
BENCHMARK(BM_RatchetRunPlainWalk)->Unit(benchmark::kMillisecond)->Iterations(3);

// The floor: as many uniform deviates and Poisson set-ups as the ratchet run draws, in a tight loop.
void BM_RatchetFloor(benchmark::State& state) {
    const DrawCounts& counts = ratchetCounts();
    const auto uniforms = static_cast<std::int64_t>(counts.uniforms);
    const auto setups = static_cast<std::int64_t>(counts.setups);
    double seconds = 0;
    for (auto _ : state) {
        const double t0 = f64CpuSeconds();
        double sink = 0;
        for (std::int64_t i = 0; i < uniforms; ++i)
            sink += eRandom.f64NextUniformRNDtopQuality();
        double mean = 0.1;
        for (std::int64_t i = 0; i < setups; ++i) {
            sink += std::exp(-mean);
            mean += 1e-9; // a fresh argument each time, as the parents' expectations are
        }
        benchmark::DoNotOptimize(sink);
        seconds += f64CpuSeconds() - t0;
    }
    const double floor = seconds / state.iterations();
    state.counters["ratio_engine_to_floor"] = mof64RatchetRunSeconds / floor;
    state.counters["ratio_plain_walk"] = mof64PlainWalkSeconds / floor;
}
BENCHMARK(BM_RatchetFloor)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
