// Program clock and tick count: the time base of the main loop, the throttle and the auto-save.
#pragma once

#include <cstdint>

namespace trakona::platform {

// Seconds since the first call, from the monotonic high-resolution clock.
double programClock();

// Milliseconds since an arbitrary point (boot), wrapping at 2^32 like a tick counter.
std::uint32_t tickCount();

// Sleeps the calling thread; negative values do not sleep.
void sleepMilliseconds(long long ms);

} // namespace trakona::platform
