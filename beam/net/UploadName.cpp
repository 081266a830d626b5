/*
 * Formats a UTC date and time and builds the upload name from them, five random characters and the
 * user name.
 */
#include "net/UploadName.h"

#include "lattice/Genome.h"
#include "platform/BasicRandom.h"

namespace trakona::net {

namespace {
std::string utcText(std::time_t when, const char* pattern) {
    std::tm tm{};
    gmtime_r(&when, &tm);
    char buf[32];
    // strftime returns 0 when the result does not fit, which would give an empty string.
    return std::string(buf, std::strftime(buf, sizeof buf, pattern, &tm));
}
} // namespace

std::string utcDate(std::time_t when) {
    return utcText(when, "%Y%m%d");
}

std::string utcTime(std::time_t when) {
    return utcText(when, "%H%M%S");
}

std::string uploadName(std::time_t utcNow, std::uint32_t tickMs, std::string_view userName) {
    // Reseeding on every call means two calls with the same tick get the same five characters.
    platform::seedBasicRandom(tickMs);
    std::string chars;
    for (int i = 0; i < 5; ++i) {
        const int r = randomBelow(62);
        // Values 0–25 give "A"–"Z", 26–51 give "a"–"z" and 52–61 give "0"–"9"; r = 30 gives "e".
        chars += static_cast<char>(r < 26 ? 'A' + r : r < 52 ? 'a' + (r - 26) : '0' + (r - 52));
    }
    std::string user(userName);
    for (char& c : user)
        if (c == ' ' || c == '\t') c = '_';
    return utcDate(utcNow) + "-" + utcTime(utcNow) + "-" + chars + "-" + user;
}

} // namespace trakona::net
