// Fuzz target: command extraction from arbitrary run-file bytes, command after command as the
// batch loop takes them, with the real limits and with small ones.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "SRunFile.h"

namespace {
void voiWalk(const std::string& text, int32_t maxCommand, int32_t maxFile) {
    int32_t position = 0;
    for (int guard = 0; guard <= static_cast<int>(text.size()) + 1; ++guard) {
        std::istringstream run(text);
        const SRunFileCommand read = uoReadNextCommand(run, position, maxCommand, maxFile);
        if (read.enuOutcome != SRunFileCommand::enuCommand) return;
        // A command is never empty, ends at a "#" and moves the position forward.
        if (read.strCommand.empty() || read.i32CharsReadTotal <= position ||
            read.i32CharsReadTotal > static_cast<int32_t>(text.size()) ||
            text[read.i32CharsReadTotal - 1] != '#' ||
            static_cast<int32_t>(read.strCommand.size()) > maxCommand)
            std::abort();
        position = read.i32CharsReadTotal;
    }
    std::abort(); // more commands than characters
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    voiWalk(text, i32MaxCommandLength, i32MaxRunFileCharacters);
    voiWalk(text, 7, 64);
    // A saved position anywhere in (or beyond) the file.
    std::istringstream run(text);
    const int32_t position = size > 0 ? data[0] : 0;
    const SRunFileCommand read = uoReadNextCommand(run, position);
    if ((read.enuOutcome == SRunFileCommand::enuPositionBeyondEnd) != (static_cast<size_t>(position) > size))
        std::abort();
    return 0;
}
