/*
 * Chooses the display implementation from the environment variables and the terminals at hand.
 */
#include "display/Display.h"

#include <cstdlib>

#include "display/SdlDisplay.h"
#include "display/TerminalDisplay.h"
#include "display/TextDisplay.h"
#include "platform/Console.h"

namespace trakona {

namespace {
// A variable counts only when it is set to a non-empty value.
bool named(const char* variable) {
    const char* v = std::getenv(variable);
    return v && *v;
}
} // namespace

std::unique_ptr<Display> makeDisplay() {
    if (named("DISPLAY") || named("WAYLAND_DISPLAY")) return std::make_unique<SdlDisplay>();
    return makeTerminalDisplay("No display server (DISPLAY and WAYLAND_DISPLAY are not set): showing the run as text");
}

std::unique_ptr<Display> makeTerminalDisplay(const std::string& reason) {
    std::unique_ptr<Display> d;
    // Output and input must both be terminals to get the full-screen terminal display.
    if (platform::console::isTerminal() && platform::console::inputIsTerminal())
        d = std::make_unique<TerminalDisplay>();
    else
        d = std::make_unique<TextDisplay>();
    // The reason goes into the band before the display is opened, so it becomes the first line.
    if (!reason.empty()) d->bandText(reason, false);
    return d;
}

} // namespace trakona
