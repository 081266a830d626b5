// Fuzz target: the position-file reader on arbitrary bytes; every number the writer produces
// reads back unchanged (positions are never negative).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "SRunFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream in(text);
    int32_t position = 0;
    booParsePositionFile(in, position);

    int32_t written = 0;
    std::memcpy(&written, data, size < sizeof written ? size : sizeof written);
    written &= 0x7fffffff; // positions count characters: never negative
    std::istringstream saved(strPositionFileText(written, "2007Nov28_14h05m33"));
    int32_t read = 0;
    if (!booParsePositionFile(saved, read) || read != written) std::abort();
    return 0;
}
