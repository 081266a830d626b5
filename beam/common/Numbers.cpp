/*
 * Reads numbers with strtoll and strtod from a bounded copy of the text, and writes them with
 * snprintf.
 */
#include "common/Numbers.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace trakona {

int parseInt(std::string_view s) {
    // strtoll needs a NUL-terminated copy; only the first 64 characters are kept, so digits beyond
    // them are not read.
    const std::string t(s.substr(0, std::min<std::size_t>(s.size(), 64)));
    const long long v = std::strtoll(t.c_str(), nullptr, 10);
    // strtoll saturates at the long long range and the clamp narrows to int, so
    // "99999999999999999999" gives INT_MAX.
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

double parseDouble(std::string_view s) {
    const std::string t(s.substr(0, std::min<std::size_t>(s.size(), 256)));
    return std::strtod(t.c_str(), nullptr);
}

std::string formatLg(double x) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%lg", x);
    return buffer;
}

} // namespace trakona
