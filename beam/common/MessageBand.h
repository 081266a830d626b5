// Where graphics mode draws the message channel's texts: the message band of the display. The
// display implements it; the channel needs no more of the display than this.
#pragma once

#include <string>

namespace trakona {

class MessageBand {
public:
    virtual ~MessageBand() = default;
    virtual bool isOpen() const = 0;
    // Text in the message band: show scrolls the band up by a line first, update redraws the
    // newest line in place.
    virtual void bandText(const std::string& text, bool update) = 0;
    virtual void present() = 0;
    // Processes pending window events; true when the user asked to close.
    virtual bool processMessages() = 0;
    // Waits for one key; Escape is 27. -1 when no key can come.
    virtual int waitKey() = 0;
};

} // namespace trakona
