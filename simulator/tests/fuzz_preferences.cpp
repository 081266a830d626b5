// Fuzz target: the preferences reader on arbitrary bytes. Whatever it accepts is written again,
// and that file reads back to the same text.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "SController.h"

namespace {
// The written file without its last line (the time stamp of the writing).
std::string strWrittenWithoutStamp(SController& c) {
    std::ostringstream out;
    c.voiWritePreferencesToStream(out);
    std::string text = out.str();
    text.erase(text.rfind("Last change : "));
    return text;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    SController first;
    bool corrupt = false;
    const bool complete = first.booReadPreferencesFromStream(in, corrupt);
    if (complete && corrupt) std::abort();
    if (!complete) return 0;
    const std::string written = strWrittenWithoutStamp(first);
    std::istringstream again(written + "Last change : x\n");
    SController second;
    if (!second.booReadPreferencesFromStream(again, corrupt) || corrupt) std::abort();
    if (strWrittenWithoutStamp(second) != written) std::abort();
    return 0;
}
