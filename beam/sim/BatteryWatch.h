// Sleeping while the machine runs on battery power. The power status comes from the file system,
// so it is read at most every few seconds; the sleep is cut into short slices so that a request
// to close the program ends it at once (the run is then saved).
#pragma once

#include <functional>

#include "platform/System.h"

namespace trakona {

class BatteryWatch {
public:
    // What the watch uses of the system; members left empty take the platform's own.
    struct Hooks {
        std::function<platform::AcLine()> acLine;
        std::function<double()> now; // seconds
        std::function<void(int ms)> sleepMs;
        std::function<bool()> closeRequested;
    };
    static constexpr double kReadPeriod = 5;     // seconds between readings of the power status
    static constexpr double kMessagePeriod = 30; // seconds between "On battery power, sleeping..."
    static constexpr int kSliceMs = 250;         // longest sleep before a close request is seen

    explicit BatteryWatch(Hooks hooks = {});

    // Whether the machine runs on battery power, as last read (read again when it is older than
    // the read period).
    bool onBattery();
    // Sleeps while the machine runs on battery power; false when a close request ended the sleep.
    bool sleepWhileOnBattery();

private:
    Hooks hooks_;
    bool known_ = false;
    bool battery_ = false;
    double readAt_ = 0;
};

} // namespace trakona
