// Fuzzes the console prompts with arbitrary standard input: every answer either lies within the
// bounds (or is the default), or the prompt gives up with a user-input error; it never hangs.
#include "M317TestSupport.h"
#include "SConsole.h"
#include "SExceptions.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int mode = data[0] % 3;
    const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
    m317test::CapturedStdout screen;
    m317test::ScriptedStdin in(input);
    try {
        switch (mode) {
        case 0: {
            const double v = eConsole.f64Input("N", -10.5, 1e6, 42);
            if (v != 42 && (v < -10.5 || v > 1e6)) std::abort();
            break;
        }
        case 1: {
            const long v = eConsole.i32Input("I", -3, 70000, -7);
            if (v != -7 && (v < -3 || v > 70000)) std::abort();
            break;
        }
        default: {
            const std::string s = eConsole.strInput("S", 2, 20);
            if (s.size() < 2 || s.size() > 20 || s.find('\n') != std::string::npos) std::abort();
            break;
        }
        }
    } catch (const EEErrorUserInput&) {
    }
    return 0;
}
