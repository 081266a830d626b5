// Check value shared by simulate commands and result records.
#pragma once

#include <cstdint>
#include <string>

// CRC-32 of the bytes of `text` (the common one: reflected polynomial 0xEDB88320, initial value and
// final XOR 0xFFFFFFFF, as zlib's crc32 and Python's zlib.crc32 compute it), returned as a signed
// 32-bit value: the unsigned CRC reinterpreted in two's complement. Whoever issues simulate
// commands and checks result records must compute exactly this.
int32_t i32CalculateCheckSum(const std::string& text);
