/*
 * A single handler for SIGINT, SIGTERM and SIGHUP only sets a sig_atomic_t flag, which the main
 * loop reads with closeRequested and resets with clearCloseRequest.
 */
#include "platform/Signals.h"

#include <csignal>
#include <initializer_list>

namespace trakona::platform {

namespace {
volatile std::sig_atomic_t gClose = 0;
extern "C" void onCloseSignal(int) {
    gClose = 1;
}
} // namespace

void catchCloseRequests() {
    struct sigaction sa {};
    // sa_flags stays 0, so without SA_RESTART interrupted system calls fail with EINTR.
    sa.sa_handler = onCloseSignal;
    sigemptyset(&sa.sa_mask);
    for (const int sig : {SIGINT, SIGTERM, SIGHUP})
        sigaction(sig, &sa, nullptr);
}

bool closeRequested() {
    return gClose != 0;
}
void clearCloseRequest() {
    gClose = 0;
}

} // namespace trakona::platform
