// The single message channel of trakona: every status, warning and fatal text goes through
// show (a new line) or update (overwrite the current line). A text containing "[FATAL]" ends the
// program with exit code 1; one containing "[WARNING]" asks whether to continue.
#pragma once

#include <functional>
#include <string>

namespace trakona {

void show(const std::string& text);
void update(const std::string& text);

// Tests and embedders may divert the channel: the sink receives every text (isUpdate tells which
// operation) and replaces the whole default behaviour, including the exits. Returns the previous
// sink; an empty sink restores the default.
using MessageSink = std::function<void(const std::string& text, bool isUpdate)>;
MessageSink setMessageSink(MessageSink sink);

} // namespace trakona
