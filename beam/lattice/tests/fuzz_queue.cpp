// Fuzz target: a queue file as the program finds it. The next queued result is taken (records
// tested, unusable ones dropped) and its run stored, so that rechecks, releases and removals all
// meet the damaged file. No input may crash, hang or leak, and the queue never grows by more than
// the one record written.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "common/tests/QuietMessages.h"
#include "lattice/ResultQueue.h"

using namespace trakona;
namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    test::quietMessages();
    static const fs::path folder = [] {
        const fs::path p = fs::temp_directory_path() / ("trakona_fuzz_queue_" + std::to_string(::getpid()));
        fs::create_directories(p / "lattices");
        std::ofstream(p / "lattices" / "Demo.txt") << "D1 [1m 2m]\n";
        return p;
    }();
    const std::string queueFile = (folder / "queue.txt").string();
    std::ofstream(queueFile, std::ios::binary).write(reinterpret_cast<const char*>(data),
                                                     static_cast<std::streamsize>(size));
    QueueState queue;
    queue.file = queueFile;
    queue.runsRequired = 2 + static_cast<int>(size % 4);
    std::string lattice;
    const SigningCallback sign = [](const ResultRecord& r) { return ResultCode(r.genome.size() % 3, 0xA5); };
    ResultFiles files{(folder / "results.dat").string(), (folder / "results.txt").string(),
                      (folder / "lattices").string()};
    ResultsList results;
    for (int run = 0; run < 3; ++run) {
        lattice.clear();
        auto genome = takeQueuedResult(queue, lattice, &sign, files.latticeFolder);
        if (!genome) break;
        storeResult(*genome, 1.5 * run, 0.25, lattice, &sign, results, ResultsFormat{}, queue, files);
    }
    std::error_code error;
    if (fs::exists(queueFile) && fs::file_size(queueFile) > size + 4096 + 64 * size) __builtin_trap();
    fs::remove(queueFile, error);
    fs::remove(files.database, error);
    fs::remove(files.outbox, error);
    return 0;
}
