// Interpretation time of lattices that once cost far more than their size: lattices made mostly
// of comment lines (linear in their length) and a short text of repetitions and lists that the
// cell budget stops.
#include <benchmark/benchmark.h>

#include <string>

#include "common/MessageChannel.h"
#include "lattice/LatticeInterpreter.h"

namespace {

void quiet() {
    static const bool once = [] {
        trakona::setMessageSink([](const std::string&, bool) {});
        return true;
    }();
    (void)once;
}

void CommentLines(benchmark::State& state) {
    quiet();
    std::string text;
    for (int i = 0; i < state.range(0); ++i)
        text += "#// comment line " + std::to_string(i) + " of a well documented lattice\n";
    text += "D1 1\nline: D1;\n";
    for (auto _ : state) {
        trakona::Genome g;
        benchmark::DoNotOptimize(trakona::interpretText(text, g, "comments"));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(CommentLines)->RangeMultiplier(4)->Range(1000, 64000)->Complexity()->Unit(benchmark::kMillisecond);

void RepetitionsAndLists(benchmark::State& state) {
    quiet();
    const std::string text = "D1 1\nA: 49000*D1;\nB: A,D1;\nC: A,D1;\nD: A,D1;\nE: A,D1;\n";
    for (auto _ : state) {
        trakona::Genome g;
        benchmark::DoNotOptimize(trakona::interpretText(text, g, "hostile"));
    }
}
BENCHMARK(RepetitionsAndLists)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
