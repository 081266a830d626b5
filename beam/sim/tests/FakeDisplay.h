// A display that records what the program asks of it, for tests of graphics mode. The record is
// shared, so that a test can read it after the program has destroyed the display.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "display/Display.h"

namespace trakona::test {

class FakeDisplay : public Display {
public:
    struct Band {
        std::string text;
        bool update;
    };
    struct Log {
        std::vector<Band> band;
        std::vector<RunStatus> statuses;
        std::vector<std::string> notices;
        int presents = 0, messages = 0, prepared = 0, settingsSaved = 0, shutdowns = 0;
        std::deque<int> keys; // keys waitKey returns, -1 when empty
        int quitAtFrame = -1; // handleKeyboard asks to quit at this frame (counting from 0)
        int frames = 0;
        std::vector<FrameControls> controls; // as each frame saw them
        DisplaySettings preferences;         // what loadSettings gives
        bool loaded = false;
        // handleKeyboard turns auto frame-rate and auto view off at this frame, as R and A would.
        int toggleAtFrame = -1;
        std::vector<double> waits; // waitForInput, with the frame it followed
        std::vector<int> waitFrames;
        // Where the pointer is on the screen, and where it is from frame pointerMovesAtFrame on.
        std::pair<int, int> pointer{40, 12};
        int pointerMovesAtFrame = -1;
        std::pair<int, int> pointerMovedTo{40, 12};
    };
    std::shared_ptr<Log> log = std::make_shared<Log>();
    bool opened = true;

    bool open(int, int, const std::string&) override { return opened; }
    bool isOpen() const override { return opened; }
    void loadFont(const std::string&, const std::string&) override {}
    void selectFont(const std::string&) override {}
    void setProfileFont(const std::string&) override {}
    void prepareRfLegend() override {}
    void loadSettings(const std::string&) override { log->loaded = true; }
    DisplaySettings preferences() const override {
        return log->loaded ? log->preferences : DisplaySettings{};
    }
    void saveSettings(const std::string&) const override { ++log->settingsSaved; }
    void prepareRun(bool) override { ++log->prepared; }
    void drawStatus(const RunStatus& s) override { log->statuses.push_back(s); }
    void drawNotice(const std::string& text) override { log->notices.push_back(text); }
    void bandText(const std::string& text, bool update) override { log->band.push_back({text, update}); }
    bool handleKeyboard(FrameControls& c) override {
        log->controls.push_back(c);
        if (log->frames == log->toggleAtFrame) c.autoFrameRate = c.autoView = false;
        return log->frames++ == log->quitAtFrame;
    }
    void present() override { ++log->presents; }
    void waitForInput(double seconds) override {
        log->waits.push_back(seconds);
        log->waitFrames.push_back(log->frames - 1);
    }
    void refreshPalette() override {}
    bool processMessages() override {
        ++log->messages;
        return false;
    }
    bool keyDown(int) override { return false; }
    std::pair<int, int> mousePosition() const override {
        const bool moved = log->pointerMovesAtFrame >= 0 && log->frames >= log->pointerMovesAtFrame;
        return moved ? log->pointerMovedTo : log->pointer;
    }
    std::pair<int, int> screenSize() const override { return {80, 25}; }
    int waitKey() override {
        if (log->keys.empty()) return -1;
        const int k = log->keys.front();
        log->keys.pop_front();
        return k;
    }
    std::optional<std::string> promptLine(const std::string&, const std::string&, std::size_t) override {
        return std::nullopt;
    }
    void shutdown() override {
        opened = false;
        ++log->shutdowns;
    }
};

} // namespace trakona::test
