// A display that records what the program asks of it, for tests of graphics mode.
#pragma once

#include <deque>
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
    std::vector<Band> band;
    int presents = 0, messages = 0, statuses = 0, prepared = 0;
    std::deque<int> keys;      // keys waitKey returns, -1 when empty
    bool quitAfterFrames = false;
    int framesBeforeQuit = 0;
    bool opened = true;

    bool open(int, int, const std::string&) override { return opened; }
    bool isOpen() const override { return opened; }
    void loadFont(const std::string&, const std::string&) override {}
    void selectFont(const std::string&) override {}
    void setProfileFont(const std::string&) override {}
    void prepareRfLegend() override {}
    void loadSettings(const std::string&) override {}
    void saveSettings(const std::string&) const override {}
    void prepareRun(bool) override { ++prepared; }
    void drawStatus(const RunStatus&) override { ++statuses; }
    void drawNotice(const std::string&) override {}
    void bandText(const std::string& text, bool update) override { band.push_back({text, update}); }
    bool handleKeyboard(FrameControls&) override { return quitAfterFrames && --framesBeforeQuit < 0; }
    void present() override { ++presents; }
    void refreshPalette() override {}
    bool processMessages() override {
        ++messages;
        return false;
    }
    bool keyDown(int) override { return false; }
    std::pair<int, int> mousePosition() const override { return {40, 12}; }
    std::pair<int, int> screenSize() const override { return {80, 25}; }
    int waitKey() override {
        if (keys.empty()) return -1;
        const int k = keys.front();
        keys.pop_front();
        return k;
    }
    std::optional<std::string> promptLine(const std::string&, const std::string&, std::size_t) override {
        return std::nullopt;
    }
    void shutdown() override { opened = false; }
};

} // namespace trakona::test
