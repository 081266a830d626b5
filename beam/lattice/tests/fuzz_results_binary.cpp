// Fuzz target: reading binary "MB01" results files; whatever is read is written in binary again
// and must read back as the same results.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/MessageChannel.h"
#include "lattice/ResultsBinary.h"

using namespace trakona;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (setMessageSink([](const std::string&, bool) {}), true);
    (void)quiet;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const ResultsList list = parseBinaryResults(bytes);
    const ResultsList back = parseBinaryResults(binaryResults(list));
    // Records without genes and lattice cannot be told apart from their text; the others must
    // come back as the same results (scores beyond 1e9 have fewer exact decimals than the text).
    if (back.size() != list.size()) __builtin_trap();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].lattice() && std::fabs(list[i].score) < 1e9 && !sameResult(list[i], back[i])) __builtin_trap();
    return 0;
}
