// Local date and time as text, in the patterns the program prints and puts into file names.
#pragma once

#include <ctime>
#include <string>

namespace trakona::platform {

// Formats a local time with a pattern of the letters yyyy (year), MMM (month abbreviation in
// English), MM, dd, HH, mm, ss; every other character is copied. "yyyy-MMM-dd" gives
// "2024-Mar-07", "HH:mm:ss" "09:05:03", "HH-mm-ss" "09-05-03".
std::string formatLocalTime(const std::string& pattern, std::time_t when);
std::string formatLocalTime(const std::string& pattern);

} // namespace trakona::platform
