/*
 * Routes texts to an installed sink, or else to stdout; without a sink, show exits with code 1 on
 * any "[FATAL]" text.
 */
#include "MessageChannel.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace trakona {
namespace {
MessageSink& sink() {
    static MessageSink s;
    return s;
}
} // namespace

MessageSink setMessageSink(MessageSink s) { return std::exchange(sink(), std::move(s)); }

void show(const std::string& text) {
    if (sink()) return sink()(text, false);
    std::printf("\n%s", text.c_str());
    std::fflush(stdout);
    if (text.find("[FATAL]") != std::string::npos) std::exit(1);
}

void update(const std::string& text) {
    if (sink()) return sink()(text, true);
    // The carriage return rewrites the current line, and ESC[K erases leftovers of a longer
    // earlier text.
    std::printf("\r%s\x1b[K", text.c_str());
    std::fflush(stdout);
}

} // namespace trakona
