#include "sim/UserName.h"

#include <cstdio>

#include "common/Ascii.h"
#include "common/MessageChannel.h"
#include "common/SettingsList.h"
#include "display/Display.h"
#include "platform/Console.h"
#include "platform/MessageBox.h"

namespace trakona {

namespace {
constexpr std::size_t kMaxNameLength = 999;

// The first line of the file without trailing white space; none when the file cannot be opened.
std::optional<std::string> readNameFile(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return std::nullopt;
    std::string line;
    for (int c; line.size() < kMaxNameLength && (c = std::fgetc(f)) != EOF && c != '\n';)
        line += static_cast<char>(c);
    std::fclose(f);
    while (!line.empty() && asciiSpace(line.back()))
        line.pop_back();
    return line;
}

// Asks for a name; none with the exit code when the user cancels.
UserNameResult ask(RunMode mode, Display* display) {
    const char* purpose = "This will identify your results in the Trakona statistics.";
    std::optional<std::string> typed;
    int cancelCode = 0;
    if (mode == RunMode::Background) {
        platform::messageBox(
            "Please create a file called 'user.txt' in your Trakona directory and write your "
            "desired project username in it.",
            "Trakona Error: No username specified");
        return {std::nullopt, 0};
    }
    if (mode == RunMode::Graphics && display && display->isOpen()) {
        display->selectFont("small");
        typed = display->promptLine(
            "Username: ", std::string(purpose) + "  Press Enter to accept or Escape to exit.", 199);
        cancelCode = 1;
        display->selectFont("normal");
    } else {
        namespace con = platform::console;
        // On a terminal the prompt goes above its explanation; redirected output reads top down.
        con::clearScreen(); // earlier output would show through the prompt's rows
        con::moveCursor(1, 2);
        if (!con::isTerminal()) con::write("\n");
        con::write(std::string(purpose) + "\nEnter nothing to cancel.");
        if (!con::isTerminal()) con::write("\n");
        con::moveCursor(1, 1);
        con::write("Username: ");
        typed = con::readLine(kMaxNameLength);
        con::clearScreen();
        if (typed) typed = trimWhite(*typed);
        if (typed && typed->empty()) typed.reset();
    }
    if (!typed) return {std::nullopt, cancelCode};
    return {typed, 0};
}
} // namespace

UserNameResult readUserName(RunMode mode, Display* display, const std::string& path) {
    for (;;) {
        if (const auto name = readNameFile(path)) {
            for (const char* bad = kForbiddenNameCharacters; *bad; ++bad)
                if (name->find(*bad) != std::string::npos) {
                    show("[FATAL] Bad character '" + std::string(1, *bad) + "' found in username '" + *name +
                         "'");
                    return {std::nullopt, 1};
                }
            if (!name->empty()) {
                show("Hello, " + *name);
                return {name, 0};
            }
        }
        UserNameResult asked = ask(mode, display);
        if (!asked.name) return asked;
        if (std::FILE* f = std::fopen(path.c_str(), "w")) {
            std::fputs(asked.name->c_str(), f);
            std::fclose(f);
        } else {
            // Without a file the question would come again for ever.
            show("[FATAL] Cannot write '" + path + "'");
            return {std::nullopt, 1};
        }
    }
}

} // namespace trakona
