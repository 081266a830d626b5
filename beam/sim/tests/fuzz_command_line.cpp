// Fuzz target for the command-line parser: any line must parse without fault, with the numbers
// of the switches inside their ranges.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "sim/CommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string line(reinterpret_cast<const char*>(data), size);
    const trakona::CommandLine c = trakona::parseCommandLine(line);
    if (c.boundsLoop < 1 || c.boundsLoop > 1000 || c.particleDivisor < 1) std::abort();
    (void)trakona::splitCommandLine(line);
    (void)trakona::replaceExtension(line, "txt");
    return 0;
}
