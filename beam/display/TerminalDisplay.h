// Full-screen display on a terminal: a title line, the status of the running simulation, a
// scrolling message band between 30 % and 70 % of the screen height, and a line of key hints.
// Keys: Q or Escape quit, F/G double/halve the steps per frame, P pauses, A toggles auto view,
// R toggles auto frame-rate, H shows the help screen.
#pragma once

#include <deque>
#include <memory>
#include <set>
#include <vector>

#include "display/Display.h"
#include "display/DisplaySettings.h"
#include "platform/Console.h"

namespace trakona {

class TerminalDisplay : public Display {
public:
    TerminalDisplay() = default;
    ~TerminalDisplay() override;

    bool open(int width, int height, const std::string& title) override;
    bool isOpen() const override { return open_; }
    void loadFont(const std::string&, const std::string&) override {} // terminal text has its own font
    void selectFont(const std::string& name) override { font_ = name; }
    void setProfileFont(const std::string&) override {}
    void prepareRfLegend() override {}
    void loadSettings(const std::string& file) override;
    void saveSettings(const std::string& file) const override { settings_.save(file); }
    DisplaySettings preferences() const override { return settings_; }
    void prepareRun(bool restored) override;
    void drawStatus(const RunStatus& status) override;
    void drawNotice(const std::string& text) override { notice_ = text; }
    void bandText(const std::string& text, bool update) override;
    bool handleKeyboard(FrameControls& controls) override;
    void present() override;
    void waitForInput(double seconds) override;
    void refreshPalette() override { palette_ = (palette_ + 1) % 6; }
    bool processMessages() override;
    bool keyDown(int virtualKey) override { return typed_.count(virtualKey) > 0; }
    std::pair<int, int> mousePosition() const override { return {cols_ / 2, rows_ / 2}; }
    std::pair<int, int> screenSize() const override { return {cols_, rows_}; }
    int waitKey() override;
    std::optional<std::string> promptLine(const std::string& label, const std::string& hint,
                                          std::size_t maxChars) override;
    void shutdown() override;

    // Turns the bytes a terminal sends into key codes: printable characters as themselves,
    // Escape alone as 27, Enter as 13, Backspace as 8, arrows as 37-40; other sequences dropped.
    static std::vector<int> decodeKeys(const std::string& bytes);
    // Applies one key to the frame controls; true when it asks to quit.
    static bool applyKey(int key, FrameControls& controls, bool& help);
    // Lines of the help screen.
    static const std::vector<std::string>& helpLines();

private:
    std::vector<int> readKeys();
    int bandTop() const { return rows_ * 3 / 10; }
    int bandBottom() const { return rows_ * 7 / 10; }

    bool open_ = false;
    int cols_ = 80, rows_ = 25;
    std::string title_;
    std::string font_ = "normal";
    std::vector<std::string> status_;
    std::deque<std::string> band_;
    std::string notice_;
    std::set<int> typed_;
    bool help_ = false;
    int palette_ = 0;
    DisplaySettings settings_;
    std::unique_ptr<platform::console::RawKeyboard> keyboard_;
};

} // namespace trakona
