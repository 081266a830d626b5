/*
 * Computes the header's CRC-32 one byte per step, using a 256-entry table built at compile time.
 */
#include "M317CheckSum.h"

#include <array>

namespace {

constexpr std::array<uint32_t, 256> MakeCrcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1U) ? 0xEDB88320U ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

constexpr std::array<uint32_t, 256> moCrcTable = MakeCrcTable();

} // namespace

int32_t i32CalculateCheckSum(const std::string& text) {
    // For empty text the register stays all ones, and the final XOR turns it into 0.
    uint32_t crc = 0xFFFFFFFFU;
    for (unsigned char byte : text)
        crc = moCrcTable[(crc ^ byte) & 0xFFU] ^ (crc >> 8);
    crc ^= 0xFFFFFFFFU;
    return static_cast<int32_t>(crc); // two's complement reinterpretation (well-defined in C++20)
}
