/*
 * Console fallback for the display, with one behaviour per call: status lines overwrite themselves
 * through a carriage return, band texts either overwrite the current line or start a new one,
 * waits only sleep, and keys and prompted lines come from the platform console.
 */
#include "display/TextDisplay.h"

#include <cstdio>

#include "platform/Clock.h"
#include "platform/Console.h"

namespace trakona {

void TextDisplay::drawStatus(const RunStatus& s) {
    const double now = platform::programClock();
    // Throttles the status line to at most one redraw per 0.05 s of program clock; nextProgress_
    // starts at 0, so the first call after start-up draws.
    if (now < nextProgress_) return;
    nextProgress_ = now + 0.05;
    char line[160];
    // The leading \r returns to the start of the line so each status replaces the last one;
    // clearing after the write erases what a longer previous line left behind.
    std::snprintf(line, sizeof line, "\rt = %.2fns (%d/%d particles) %.1f Mpts", s.simulationTimeNs,
                  s.activeParticles, s.totalParticles, s.workMpts);
    platform::console::write(line);
    platform::console::clearToEndOfLine();
}

void TextDisplay::bandText(const std::string& text, bool update) {
    // An update rewrites the current line in place; otherwise the text starts on a new line and
    // the previous one stays visible.
    platform::console::write((update ? "\r" : "\n") + text);
    if (update) platform::console::clearToEndOfLine();
}

void TextDisplay::waitForInput(double seconds) {
    // The conversion truncates towards zero, so 0.0015 s sleeps 1 ms.
    platform::sleepMilliseconds(static_cast<long long>(seconds * 1000)); // there are no keys to wait for
}

int TextDisplay::waitKey() {
    return platform::console::readKey();
}

std::optional<std::string> TextDisplay::promptLine(const std::string& label, const std::string& hint,
                                                   std::size_t maxChars) {
    platform::console::write("\n" + hint + "\n" + label);
    auto line = platform::console::readLine(maxChars);
    // Strips one trailing carriage return so a CRLF-terminated line counts as its text; a line
    // that is empty after that, or no line at all, gives nullopt.
    if (line && !line->empty() && line->back() == '\r') line->pop_back();
    if (!line || line->empty()) return std::nullopt;
    return line;
}

} // namespace trakona
