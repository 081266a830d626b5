// Numbers in the program's texts: reading them as the settings and lattice files write them, and
// the "%lg" form they are written in.
#pragma once

#include <string>
#include <string_view>

namespace trakona {

// Leading white space, then the longest number prefix; text that does not start with a number
// reads as 0. Integers beyond the int range are clamped.
int parseInt(std::string_view s);
double parseDouble(std::string_view s);

// "%lg": six significant digits, fixed or exponent notation, whichever is shorter.
std::string formatLg(double x);

} // namespace trakona
