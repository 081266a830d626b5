// The user's project name, kept in "user.txt": read, checked for characters that cannot be part
// of it, and asked for in the way the run mode allows when the file is missing or empty.
#pragma once

#include <optional>
#include <string>

#include "common/RunMode.h"

namespace trakona {

class Display;

inline constexpr const char* kUserNameFile = "user.txt";
inline constexpr const char* kForbiddenNameCharacters = "/\\:?*<>|";

struct UserNameResult {
    std::optional<std::string> name; // none: the program must end with exitCode
    int exitCode = 0;
};

// Reads the name from the file, asking for it while the file has none, and greets the user. A
// forbidden character shows the fatal message. display is used in graphics mode when it is open.
UserNameResult readUserName(RunMode mode, Display* display, const std::string& path = kUserNameFile);

} // namespace trakona
