// The name under which results are uploaded: "yyyyMMdd-HHmmss-XXXXX-user" from the UTC date and
// time, five characters of [A-Za-z0-9] and the user name with every blank made "_". The five
// characters come from the platform's basic generator, seeded with the millisecond tick first.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace trakona::net {

std::string uploadName(std::time_t utcNow, std::uint32_t tickMs, std::string_view userName);

// The UTC date "yyyyMMdd" and time "HHmmss" of a moment.
std::string utcDate(std::time_t when);
std::string utcTime(std::time_t when);

} // namespace trakona::net
