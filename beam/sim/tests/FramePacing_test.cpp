#include <gtest/gtest.h>

#include "sim/FramePacing.h"

using namespace trakona;

TEST(FramePacing, StepsPerFrameAimAtThreeTenthsOfASecond) {
    struct {
        int steps;
        double seconds;
        int expected;
    } cases[] = {
        {1, 0.001, 2},   // fast frames at most double
        {64, 0.01, 128}, // still doubling
        {100, 0.6, 50},  // too slow: halve towards 0.3 s
        {100, 0.3, 100}, // on target
        {10, 100.0, 1},  // never below 1
        {1, 0.0, 2},     // a frame that took no measurable time
        {3, 0.2, 4},     // round(3 * 0.3 / 0.2) = round(4.49999)
    };
    for (const auto& c : cases)
        EXPECT_EQ(adaptStepsPerFrame(c.steps, c.seconds), c.expected)
            << c.steps << " steps in " << c.seconds << " s";
}

TEST(FramePacing, ThrottleSleepsInProportionToComputeTime) {
    struct {
        double elapsed;
        int throttle;
        long long ms;
    } cases[] = {
        {0.01, 50, -1},                                   // slice too short: keep accumulating
        {0.0199, 10, -1}, {0.02, 50, 20},                 // 50 %: sleep as long as computed
        {1.0, 25, 3000},                                  // 25 %: three times the compute time
        {1.0, 75, 333},                                   // whole milliseconds, truncated
        {2.0, 1, 198000}, {4.99, 50, 4990}, {5.0, 50, 0}, // a slice of 5 s or more is not slept for
        {60.0, 10, 0},    {1.0, 100, 0},                  // no throttling at 100 %
    };
    for (const auto& c : cases)
        EXPECT_EQ(throttleSleepMs(c.elapsed, c.throttle), c.ms)
            << c.elapsed << " s at " << c.throttle << " %";
}
