// Fuzzes the reader of simulate commands: the input as a whole command and as the parameter text
// of a correctly signed command, which must always pass its check.
#include "M317CheckSum.h"
#include "M317SimulateKey.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const M317KeyCheck check = CheckSimulateCommand(text);
    ReadKeyParameters(check.uostrParameterText);

    const std::string command = "simulate " + std::to_string(i32CalculateCheckSum(text)) + ":" + text;
    const M317KeyCheck signedCheck = CheckSimulateCommand(command);
    if (!signedCheck.uostrErrors.empty() || signedCheck.uostrParameterText != text) std::abort();
    const M317KeyParameters read = ReadKeyParameters(text);
    for (int i = 1; i < i32KeyParameterCount; ++i)
        if (read.uoabooRead[i] && !read.uoabooRead[i - 1]) std::abort(); // a failed read stays failed
    return 0;
}
