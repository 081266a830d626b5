/*
 * Polls the power status through hooks that can be replaced, keeping each reading for kReadPeriod
 * seconds. While on battery it sleeps in kSliceMs slices, shows a message at most every
 * kMessagePeriod seconds and stops when a close is requested.
 */
#include "sim/BatteryWatch.h"

#include "platform/Clock.h"
#include "platform/Signals.h"
#include "common/MessageChannel.h"

namespace trakona {

BatteryWatch::BatteryWatch(Hooks hooks) : hooks_(std::move(hooks)) {
    // Empty hooks fall back to the platform calls, so callers can replace only some of them.
    if (!hooks_.acLine) hooks_.acLine = [] { return platform::acLineStatus(); };
    if (!hooks_.now) hooks_.now = [] { return platform::programClock(); };
    if (!hooks_.sleepMs) hooks_.sleepMs = [](int ms) { platform::sleepMilliseconds(ms); };
    if (!hooks_.closeRequested) hooks_.closeRequested = [] { return platform::closeRequested(); };
}

bool BatteryWatch::onBattery() {
    const double now = hooks_.now();
    // A clock that goes backwards also forces a new reading; Unknown counts as mains, since only
    // Offline sets battery_.
    if (!known_ || now - readAt_ >= kReadPeriod || now < readAt_) {
        battery_ = hooks_.acLine() == platform::AcLine::Offline;
        readAt_ = now;
        known_ = true;
    }
    return battery_;
}

bool BatteryWatch::sleepWhileOnBattery() {
    bool shown = false;
    double shownAt = 0;
    while (onBattery()) {
        const double now = hooks_.now();
        if (!shown || now - shownAt >= kMessagePeriod) {
            show("On battery power, sleeping...");
            shown = true;
            shownAt = now;
        }
        // The check runs before every slice, so a close request ends the sleep within 250 ms.
        if (hooks_.closeRequested()) return false;
        hooks_.sleepMs(kSliceMs);
    }
    return true;
}

} // namespace trakona
