/*
 * Sends every text of the program through one process-wide channel. show and update take the lock
 * and hand the text to a sink when one is set; otherwise out writes it to the display's message
 * band, to the console or nowhere. After writing a shown text, show looks for the fatal and
 * warning markers, so fatal and askToContinue run with the lock held and end the program by
 * throwing ProgramExit through quit. Key and time waits go through the hooks when they are set,
 * else through the display or the platform. Answers to warnings stay in the channel until new
 * hooks are set.
 */
#include "common/MessageChannel.h"

#include <cctype>
#include <cstdio>
#include <mutex>
#include <set>
#include <utility>

#include "common/Ascii.h"
#include "common/MessageBand.h"
#include "platform/Clock.h"
#include "platform/Console.h"
#include "platform/MessageBox.h"

namespace trakona {
namespace {

// One per process. Every entry point holds the lock, so texts from worker threads stay whole and
// one warning question is asked at a time; it is recursive because asking shows texts itself.
struct Channel {
    std::recursive_mutex lock;
    MessageSink sink;
    RunMode mode = RunMode::Console;
    MessageBand* display = nullptr;
    MessageChannelHooks hooks;
    // Set by the All answer; every later warning then passes without a question.
    bool allWarningsAccepted = false;
    std::set<std::string> acceptedWarnings; // lower-cased texts answered with "These"
};

Channel& channel() {
    static Channel c;
    return c;
}

// False while no display is set or while it is closed, so graphics mode then prints to the console
// as console mode does.
bool drawsOnDisplay() {
    const Channel& c = channel();
    return c.mode == RunMode::Graphics && c.display && c.display->isOpen();
}

void out(const std::string& text, bool isUpdate) {
    Channel& c = channel();
    if (c.mode == RunMode::Background) return;
    if (drawsOnDisplay()) {
        c.display->bandText(text, isUpdate);
        c.display->present();
        // Pending window events are handled for each text, and the close request this returns is
        // not acted on here.
        c.display->processMessages();
        return;
    }
    // A new line starts with a line feed and leaves the cursor at the end of its text, so the next
    // update's carriage return overwrites just that line; clearing after it removes the tail of a
    // longer earlier line.
    if (isUpdate) {
        std::printf("\r%s", text.c_str());
        std::fflush(stdout);
        platform::console::clearToEndOfLine();
    } else {
        std::printf("\n%s", text.c_str());
        std::fflush(stdout);
    }
}

[[noreturn]] void quit(int code) {
    throw ProgramExit(code);
}

void pause(int ms) {
    Channel& c = channel();
    if (c.hooks.sleepMs)
        c.hooks.sleepMs(ms);
    else
        platform::sleepMilliseconds(ms);
}

int readKey() {
    Channel& c = channel();
    if (c.hooks.readKey) return c.hooks.readKey();
    if (drawsOnDisplay()) return c.display->waitKey();
    return platform::console::readKey();
}

// Called only after out has written the text, so console mode simply ends. Background mode printed
// nothing and shows the text in a box instead, and an open display keeps it on screen for 7 × 500
// ms = 3.5 s.
void fatal(const std::string& text) {
    Channel& c = channel();
    if (c.mode == RunMode::Background) {
        platform::messageBox(text, "Trakona Error");
    } else if (drawsOnDisplay()) {
        // Leave the text on screen for a while, keeping the window alive.
        for (int i = 0; i < 7; ++i) {
            pause(500);
            c.display->present();
            c.display->processMessages();
        }
    }
    quit(1);
}

void askToContinue(const std::string& text) {
    Channel& c = channel();
    // Repeats of a text answered with These match regardless of letter case, since the set holds
    // lowered texts.
    if (c.allWarningsAccepted || c.mode == RunMode::Background ||
        c.acceptedWarnings.count(asciiLowered(text)))
        return;
    const std::string question = "Continue (Y/N/These/All)? ";
    show(question);
    platform::console::discardTypeAhead(); // a line feed typed earlier is no answer
    int key = readKey();
    // In graphics mode Escape and q both mean no.
    if (c.mode == RunMode::Graphics && (key == 27 || key == 'q' || key == 'Q')) key = 'n';
    switch (std::tolower(key)) {
    case 'y':
        update(question + "Y");
        return;
    case 't':
        update(question + "These");
        c.acceptedWarnings.insert(asciiLowered(text));
        return;
    case 'a':
        update(question + "All");
        c.allWarningsAccepted = true;
        return;
    // Any other key, including -1 when no key can come, counts as no and ends the program with
    // code 2.
    default:
        update(question + "N");
        quit(2);
    }
}

} // namespace

MessageSink setMessageSink(MessageSink s) {
    const std::lock_guard hold(channel().lock);
    // std::exchange hands back the sink that was replaced, so the caller can restore it later.
    return std::exchange(channel().sink, std::move(s));
}

void configureMessageChannel(RunMode mode, MessageBand* display) {
    const std::lock_guard hold(channel().lock);
    channel().mode = mode;
    channel().display = display;
}

RunMode messageChannelMode() {
    const std::lock_guard hold(channel().lock);
    return channel().mode;
}

void setMessageChannelHooks(MessageChannelHooks hooks) {
    Channel& c = channel();
    const std::lock_guard hold(c.lock);
    c.hooks = std::move(hooks);
    c.allWarningsAccepted = false;
    c.acceptedWarnings.clear();
}

void show(const std::string& text) {
    const std::lock_guard hold(channel().lock);
    // With a sink set, nothing is printed and neither marker ends or pauses the program.
    if (channel().sink) return channel().sink(text, false);
    out(text, false);
    // Only shown texts are checked for markers; update never ends the program or asks a question.
    if (text.find("[FATAL]") != std::string::npos)
        fatal(text);
    else if (text.find("[WARNING]") != std::string::npos)
        askToContinue(text);
}

void update(const std::string& text) {
    const std::lock_guard hold(channel().lock);
    if (channel().sink) return channel().sink(text, true);
    out(text, true);
}

} // namespace trakona
