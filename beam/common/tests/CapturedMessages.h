// Diverts the message channel for the lifetime of the object and keeps every text shown.
#pragma once

#include "common/MessageChannel.h"

#include <string>
#include <vector>

namespace trakona {

class CapturedMessages {
public:
    CapturedMessages()
        : previous_(setMessageSink([this](const std::string& text, bool) { texts.push_back(text); })) {}
    ~CapturedMessages() { setMessageSink(previous_); }
    CapturedMessages(const CapturedMessages&) = delete;
    CapturedMessages& operator=(const CapturedMessages&) = delete;

    std::vector<std::string> texts;

private:
    MessageSink previous_;
};

} // namespace trakona
