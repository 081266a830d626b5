/*
 * Formats a local time by scanning the pattern once, replacing each recognised token at the
 * current position and copying any other character unchanged.
 */
#include "platform/DateTime.h"

#include <cstdio>

namespace trakona::platform {

namespace {
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string twoDigits(int v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", v);
    return b;
}
} // namespace

std::string formatLocalTime(const std::string& pattern, std::time_t when) {
    std::tm t{};
    localtime_r(&when, &t);
    std::string out;
    // Longer tokens are tried first, so MMM wins over MM; only case tells month MM from minute mm.
    for (std::size_t i = 0; i < pattern.size();) {
        const auto at = [&](const char* token) {
            // compare clips the length at the end of the pattern, so a token cut short there
            // simply does not match.
            return pattern.compare(i, std::char_traits<char>::length(token), token) == 0;
        };
        if (at("yyyy")) {
            out += std::to_string(t.tm_year + 1900);
            i += 4;
        } else if (at("MMM")) {
            // tm_mon runs from 0 to 11, so March (2) gives "Mar".
            out += kMonths[t.tm_mon % 12];
            i += 3;
        } else if (at("MM")) {
            out += twoDigits(t.tm_mon + 1);
            i += 2;
        } else if (at("dd")) {
            out += twoDigits(t.tm_mday);
            i += 2;
        } else if (at("HH")) {
            out += twoDigits(t.tm_hour);
            i += 2;
        } else if (at("mm")) {
            out += twoDigits(t.tm_min);
            i += 2;
        } else if (at("ss")) {
            out += twoDigits(t.tm_sec);
            i += 2;
        } else {
            out += pattern[i++];
        }
    }
    return out;
}

std::string formatLocalTime(const std::string& pattern) {
    return formatLocalTime(pattern, std::time(nullptr));
}

} // namespace trakona::platform
