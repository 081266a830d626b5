#include <gtest/gtest.h>

#include <algorithm>

#include "common/tests/CapturedMessages.h"
#include "sim/BatteryWatch.h"

using namespace trakona;

namespace {

// A watch on a scripted machine: the clock moves only while the watch sleeps.
struct Machine {
    double clock = 0;
    int reads = 0;
    double mainsBackAt = 1e9; // seconds
    double closeAt = 1e9;     // seconds
    BatteryWatch watch{BatteryWatch::Hooks{
        [this] {
            ++reads;
            return clock >= mainsBackAt ? platform::AcLine::Online : platform::AcLine::Offline;
        },
        [this] { return clock; },
        [this](int ms) { clock += ms / 1000.0; },
        [this] { return clock >= closeAt; },
    }};
};

TEST(BatteryWatch, SleepEndsAtACloseRequestOrWhenTheMainsReturn) {
    const struct {
        double mainsBackAt, closeAt;
        bool closed;
        double endsBy;
    } cases[] = {
        {1e9, 0, false, 0},     // closed before sleeping
        {1e9, 95, false, 95.5}, // closed while sleeping: seen within a slice
        {40, 1e9, true, 45.5},  // mains back: seen within a reading period
        {0, 1e9, true, 0},      // never on battery
    };
    for (const auto& c : cases) {
        CapturedMessages m;
        Machine machine;
        machine.mainsBackAt = c.mainsBackAt;
        machine.closeAt = c.closeAt;
        EXPECT_EQ(machine.watch.sleepWhileOnBattery(), c.closed) << c.closeAt;
        EXPECT_LE(machine.clock, c.endsBy) << c.closeAt;
        // The power status is read once per reading period, not at every slice.
        EXPECT_LE(machine.reads, 1 + static_cast<int>(machine.clock / BatteryWatch::kReadPeriod))
            << c.closeAt;
        // The message comes at the start and every 30 s.
        const auto sleeping = std::count(m.texts.begin(), m.texts.end(), "On battery power, sleeping...");
        EXPECT_EQ(sleeping, c.mainsBackAt == 0 ? 0 : 1 + static_cast<int>(machine.clock / 30.0001))
            << c.closeAt;
    }
}

TEST(BatteryWatch, StatusIsReadEverySeveralSeconds) {
    Machine machine;
    machine.mainsBackAt = 0;
    for (int frame = 0; frame < 1000; ++frame) {
        EXPECT_FALSE(machine.watch.onBattery());
        machine.clock += 0.02; // 50 frames a second
    }
    EXPECT_EQ(machine.reads, 4); // 20 s of frames
}

} // namespace
