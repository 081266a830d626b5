// Units with decimal prefixes, and numbers written with a unit ("3cm", "2.5 MeV" with a default
// unit, "10km/s"). All factors convert to SI.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace trakona {

// Factor of a unit text to SI: "a/b" divides, a table name matches directly, otherwise a
// one-letter decimal prefix in front of a table name. An unknown unit shows a warning and gives 1;
// an empty one shows a warning and gives 0.
double unit(std::string_view text);

struct NumberWithUnit {
    double value = 0;    // the number times its unit factor (SI)
    std::size_t end = 0; // position in the text after the number and its unit
    bool ok = false;     // false when the text does not start with a number (value 0, end 0)
};

// Reads a decimal number at the start of the text (leading blanks and tabs skipped, optional sign
// and exponent) and the unit written directly after it. The unit runs up to white space, end of
// text, a double quote, '#', '\'', ',', '-', '.', ']' or a digit. Without a unit the default unit,
// when one is given, applies.
NumberWithUnit readNumberWithUnit(std::string_view text,
                                  std::optional<std::string_view> defaultUnit = std::nullopt);

} // namespace trakona
