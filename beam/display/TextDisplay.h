// The display's stand-in when no terminal is attached: texts and progress go to standard output
// as in console mode, and there are no keys.
#pragma once

#include "display/Display.h"
#include "display/DisplaySettings.h"

namespace trakona {

// Display with no window: open only sets a flag, the font, palette, notice and present calls do
// nothing, settings live in memory and go through DisplaySettings for loading and saving, and
// keyboard and message polling report nothing.
class TextDisplay : public Display {
public:
    bool open(int, int, const std::string&) override {
        open_ = true;
        return true;
    }
    bool isOpen() const override { return open_; }
    void loadFont(const std::string&, const std::string&) override {}
    void selectFont(const std::string&) override {}
    void setProfileFont(const std::string&) override {}
    void prepareRfLegend() override {}
    void loadSettings(const std::string& file) override { settings_.load(file); }
    void saveSettings(const std::string& file) const override { settings_.save(file); }
    DisplaySettings preferences() const override { return settings_; }
    void prepareRun(bool) override {}
    void drawStatus(const RunStatus& status) override;
    void drawNotice(const std::string&) override {}
    void bandText(const std::string& text, bool update) override;
    // Reports no key handled and leaves the frame controls as they are.
    bool handleKeyboard(FrameControls&) override { return false; }
    void present() override {}
    void waitForInput(double seconds) override;
    void refreshPalette() override {}
    // Always returns false without polling anything.
    bool processMessages() override { return false; }
    bool keyDown(int) override { return false; }
    // Fixed pairs: (40, 12) and an 80 × 25 size, of which it is the middle cell.
    std::pair<int, int> mousePosition() const override { return {40, 12}; }
    std::pair<int, int> screenSize() const override { return {80, 25}; }
    int waitKey() override;
    std::optional<std::string> promptLine(const std::string& label, const std::string& hint,
                                          std::size_t maxChars) override;
    // Only clears the flag, so isOpen reports false afterwards.
    void shutdown() override { open_ = false; }

private:
    bool open_ = false;
    // Program-clock time before which drawStatus skips redrawing.
    double nextProgress_ = 0;
    DisplaySettings settings_;
};

} // namespace trakona
