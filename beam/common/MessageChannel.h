// The single message channel of trakona: every status, warning and fatal text goes through
// show (a new line) or update (overwrite the current line). A text containing "[FATAL]" ends the
// program with exit code 1; one containing "[WARNING]" asks whether to continue and ends it with
// code 2 when the answer is no. Ending raises ProgramExit, which unwinds to main: destructors
// run, files being written are flushed and the terminal is restored.
//
// Console mode prints the texts; graphics mode draws them in the display's message band (plain
// console output while no display is open); background mode shows nothing, gives a fatal text
// in a message box and never asks about warnings.
#pragma once

#include <functional>
#include <string>

#include "common/RunMode.h"

namespace trakona {

class MessageBand;

// Raised by the channel to end the program with a code. Only main catches it; it derives from no
// standard exception, so handlers of those let it pass.
class ProgramExit {
public:
    explicit ProgramExit(int code) : code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};

void show(const std::string& text);
void update(const std::string& text);

// Tests and embedders may divert the channel: the sink receives every text (isUpdate tells which
// operation) and replaces the whole default behaviour, including ending the program. Returns the previous
// sink; an empty sink restores the default.
using MessageSink = std::function<void(const std::string& text, bool isUpdate)>;
MessageSink setMessageSink(MessageSink sink);

// Chooses where the default channel writes. The display is used in graphics mode only and must
// outlive its use (pass nullptr before shutting it down). Console mode is the initial state.
void configureMessageChannel(RunMode mode, MessageBand* display);
RunMode messageChannelMode();

// The channel's waits, replaceable for tests: readKey waits for one key without echo (default:
// the display's key in graphics mode, the console's otherwise; -1 at the end of input), sleepMs
// waits. Members left empty keep the default. Forgets earlier answers to warnings.
struct MessageChannelHooks {
    std::function<int()> readKey;
    std::function<void(int ms)> sleepMs;
};
void setMessageChannelHooks(MessageChannelHooks hooks);

} // namespace trakona
