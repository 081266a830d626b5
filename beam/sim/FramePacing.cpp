/*
 * Frame pacing arithmetic. For example, 10 steps in 0.1 s aim at 30 but are capped at 20, and a
 * 0.1 s slice at a 25 % throttle sleeps 300 ms.
 */
#include "sim/FramePacing.h"

#include <algorithm>
#include <cmath>

namespace trakona {

int adaptStepsPerFrame(int steps, double seconds) {
    // The added 1e-6 keeps a zero duration from dividing by zero.
    const double aimed = std::round(steps * 0.3 / (seconds + 1e-6));
    const double capped = std::min(2.0 * steps, aimed);
    return static_cast<int>(std::max(1.0, std::min(capped, 1e9)));
}

long long throttleSleepMs(double elapsed, int throttlePercent) {
    // A NaN or negative elapsed time also returns -1.
    if (!(elapsed >= 0.02)) return -1;
    if (elapsed >= 5 || throttlePercent >= 100 || throttlePercent < 1) return 0;
    return static_cast<long long>((100 - throttlePercent) * elapsed / throttlePercent * 1000.0);
}

} // namespace trakona
