// Fuzzes the Cish tokenizer, reducer, evaluator and executor. The first byte chooses the flags (bits 0
// and 1) and the delimiters (bits 2 and 3); bit 4 makes the text handler ask to stop after the first
// piece. The rest is the text. Tight limits keep the time per input short; texts that hit a limit are
// stopped with a "[FATAL]" message, which the sink swallows instead of ending the process.
#include "common/MessageChannel.h"
#include "lattice/Cish.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static const bool quiet = [] {
        trakona::setMessageSink([](const std::string&, bool) {});
        return true;
    }();
    (void)quiet;
    static const char* const delimiters[4][2] = {{"#", "#"}, {"", ""}, {"<%", "%>"}, {"@", "@"}};
    const uint8_t mode = data[0];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    trakona::Cish env(delimiters[(mode >> 2) & 3][0], delimiters[(mode >> 2) & 3][1], mode & 3);
    trakona::CishLimits limits;
    limits.maxSteps = 20'000;
    limits.maxTokens = 50'000;
    limits.maxVariables = 10'000;
    env.setLimits(limits);
    size_t received = 0;
    const bool stopEarly = (mode & 16) != 0;
    env.setTextHandler([&](const std::string& piece) {
        received += piece.size();
        return stopEarly ? 1 : 0;
    });
    trakona::CishTree tree = env.parse(text);
    const std::string dump = trakona::cishDumpTree(env, tree.root());
    env.execute(tree.root());
    for (const auto& v : env.variables())
        received += v.value.printed().size();
    return dump.empty() && received == SIZE_MAX ? 1 : 0;
}
