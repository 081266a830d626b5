/*
 * Supplies seconds since first use from the steady clock, and milliseconds from CLOCK_MONOTONIC
 * cut to 32 bits.
 */
#include "platform/Clock.h"

#include <chrono>
#include <thread>
#include <time.h>

namespace trakona::platform {

double programClock() {
    using clock = std::chrono::steady_clock;
    // Initialised on the first call only, so that first call returns zero.
    static const clock::time_point start = clock::now();
    return std::chrono::duration<double>(clock::now() - start).count();
}

std::uint32_t tickCount() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const auto ms =
        static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
    // Keeping the low 32 bits makes the count wrap after 2^32 ms, about 49.7 days.
    return static_cast<std::uint32_t>(ms);
}

void sleepMilliseconds(long long ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace trakona::platform
