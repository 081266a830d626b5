// Message boxes: a titled text that needs the user's attention even when nothing else is shown.
// The text always goes to standard error; a display that is open can show it too.
#pragma once

#include <functional>
#include <string>

namespace trakona::platform {

void messageBox(const std::string& text, const std::string& title);

// A display installs a handler to show the box on screen as well; an empty one removes it.
void setMessageBoxHandler(std::function<void(const std::string& text, const std::string& title)> handler);

} // namespace trakona::platform
