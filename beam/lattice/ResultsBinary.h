// Results lists in the compact binary form, the "MB01" file: a header naming the lattices
// ("optimisations"), their gene names and the record fields, then every record as its fields and
// its genome packed into b bits per gene (all b bits set: the genome lacks the gene). All
// integers are 32-bit little-endian, strings NUL-terminated.
//
// The reader takes nothing on trust: a header value out of range, a bad name or a header longer
// than the file gives an empty list; records stop at the end of the file whatever the count says.
#pragma once

#include <string>
#include <string_view>

#include "lattice/ResultsText.h"

namespace trakona {

inline constexpr char kBinaryResultsMagic[] = "MB01";

// The records of a binary file in text form with the given format (with more gene digits when
// the file's bits per gene hold larger levels); empty when the file cannot be read or is no
// valid binary results file.
ResultsList loadBinaryResults(const std::string& path, const ResultsFormat& format = {});
ResultsList parseBinaryResults(std::string_view bytes, const ResultsFormat& format = {});

// The binary form of a list, and saving it (replacing the file through a temporary file).
std::string binaryResults(const ResultsList& list);
bool saveBinaryResults(const ResultsList& list, const std::string& path, const WriteRetry& retry = {});

// Bits per gene for L levels and a largest level: the smallest b from 1 up with 2^b above both
// L and the largest level, at most 25.
int bitsPerGene(long long levels, long long largestLevel = 0);

} // namespace trakona
