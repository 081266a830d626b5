// Results files of trakona: loading a database of 10000 records from text, converting it to the
// binary form and back, and signing records. Figures: records per second (items_per_second).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "common/MessageChannel.h"
#include "lattice/ResultSigning.h"
#include "lattice/ResultsBinary.h"

using namespace trakona;

namespace {

// Records per database; the load and round-trip benchmarks report iterations times this as items
// processed.
constexpr int kRecords = 10000;

// A database of kRecords records of 30 genes over 4 lattices.
ResultsList database() {
    ResultsList list;
    // Gene values follow (i*37 + k*101) % 1000; for example, record 1, gene 2 gives 37 + 202 =
    // 239. The lattice is i % 4, so records 0, 4, 8, … belong to Lattice0.
    for (int i = 0; i < kRecords; ++i) {
        Genome g;
        for (int k = 0; k < 30; ++k)
            g.set("S" + std::to_string(k) + "f", (i * 37 + k * 101) % 1000);
        g.set("#gen", i % 13);
        ResultFields f;
        f.scores = {(i % 977) / 7.0};
        f.work = i / 10.0;
        f.lattice = "Lattice" + std::to_string(i % 4);
        list.push_back(makeResult(g, f, {}));
    }
    return list;
}

// Installs a sink that drops every message and is not undone when the object goes out of scope.
struct Quiet {
    Quiet() { setMessageSink([](const std::string&, bool) {}); }
};

void LoadText(benchmark::State& state) {
    Quiet quiet;
    // The process id keeps parallel runs from sharing a file. The file is written once before the
    // timed loop, so only loadResults is timed.
    const std::string path = std::filesystem::temp_directory_path() / ("results_bench_" + std::to_string(getpid()));
    std::ofstream(path, std::ios::binary) << resultsText(database());
    for (auto _ : state)
        benchmark::DoNotOptimize(loadResults(path).size());
    std::filesystem::remove(path);
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(LoadText)->Unit(benchmark::kMillisecond);

void BinaryRoundTrip(benchmark::State& state) {
    Quiet quiet;
    const ResultsList list = database();
    std::size_t bytes = 0;
    // Each iteration times both the conversion to binary and its parse. The size of the last
    // binary form is kept for the counter, beside the size of the text form.
    for (auto _ : state) {
        const std::string binary = binaryResults(list);
        bytes = binary.size();
        benchmark::DoNotOptimize(parseBinaryResults(binary).size());
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
    state.counters["binary_bytes"] = static_cast<double>(bytes);
    state.counters["text_bytes"] = static_cast<double>(resultsText(list).size());
}
BENCHMARK(BinaryRoundTrip)->Unit(benchmark::kMillisecond);

// Builds a folder whose only lattice, Lattice0, names the 1 MB file rod.dat, so each code() call
// works over that data file.
void SignRecords(benchmark::State& state) {
    const auto folder = std::filesystem::temp_directory_path() / ("results_bench_sign_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder / "lattices");
    std::filesystem::create_directories(folder / "datafiles");
    std::ofstream(folder / "lattices" / "Lattice0.txt") << "R1 'rod.dat'\n";
    std::ofstream(folder / "datafiles" / "rod.dat") << std::string(1 << 20, 'x'); // 1 MB data file
    const ResultSigner signer("key", (folder / "lattices").string(), (folder / "datafiles").string());
    const ResultsList list = database();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(signer.code(list[i]));
        // Stepping by 4 keeps i a multiple of 4, and 10000 is divisible by 4, so the index always
        // stays on a Lattice0 record.
        i = (i + 4) % list.size(); // records of Lattice0
    }
    std::filesystem::remove_all(folder);
    // One record is signed per iteration.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SignRecords)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
