#include "EERandom.h"

#include <ctime>

constinit EERandom eRandom;

std::int32_t EERandom::i32SeedFromTime(long long secondsSinceEpoch) {
    const std::time_t now = static_cast<std::time_t>(secondsSinceEpoch);
    std::tm utc{};
    gmtime_r(&now, &utc);
    // 32-bit arithmetic that wraps on overflow (done unsigned, where wrapping is defined). The year
    // term counts from year 3900, so the sum wraps; the result is only a seed.
    const auto u = [](long long v) { return static_cast<std::uint32_t>(v); };
    const std::uint32_t sum = u(utc.tm_sec) + 60u * u(utc.tm_min) + 3600u * u(utc.tm_hour) +
                              86400u * u(utc.tm_mday) + 2592000u * u(utc.tm_mon) +
                              31536000u * u(static_cast<long long>(utc.tm_year) - 2000);
    std::int32_t seed = static_cast<std::int32_t>(sum);
    if (seed > 2000000000) seed -= 2000000000;
    return seed;
}

std::int32_t EERandom::i32InitializeFromClock() {
    poi32InitialSeed = i32SeedFromTime(static_cast<long long>(std::time(nullptr)));
    voiInitializeRNGsFromSeed();
    return poi32InitialSeed;
}
