// For fuzz targets: every text of the message channel goes nowhere, so that neither the screen
// nor a warning question stops the run. Called at the top of each input; acts once.
#pragma once

#include <string>

#include "common/MessageChannel.h"

namespace trakona::test {

inline void quietMessages() {
    static const bool quiet = [] {
        setMessageSink([](const std::string&, bool) {});
        return true;
    }();
    (void)quiet;
}

} // namespace trakona::test
