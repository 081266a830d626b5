/*
 * Writes each message box to standard error, then passes it on to the one handler a display may
 * have installed, held in a function-local static.
 */
#include "platform/MessageBox.h"

#include <cstdio>

namespace trakona::platform {

namespace {
std::function<void(const std::string&, const std::string&)>& handler() {
    static std::function<void(const std::string&, const std::string&)> h;
    return h;
}
} // namespace

void messageBox(const std::string& text, const std::string& title) {
    std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
    std::fflush(stderr);
    if (handler()) handler()(text, title);
}

void setMessageBoxHandler(std::function<void(const std::string&, const std::string&)> h) {
    handler() = std::move(h);
}

} // namespace trakona::platform
