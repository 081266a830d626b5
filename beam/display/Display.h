// What the main loop needs of a display. Graphics mode draws through it; console and background
// modes do not use it. makeDisplay gives the graphical display when a display server is there,
// else the full-screen terminal display when a terminal is attached, else a plain-text stand-in.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "common/MessageBand.h"
#include "display/DisplaySettings.h"

namespace trakona {

struct Simulation;

// The figures of a running simulation that the status screen shows.
struct RunStatus {
    std::string lattice;
    double simulationTimeNs = 0;
    double tMaxNs = 0;
    int activeParticles = 0;
    int totalParticles = 0;
    double workMpts = 0;
    double computeSeconds = 0;
    int stepsPerFrame = 1;
    bool simulating = true;
    bool autoFrameRate = true;
    bool autoView = true;
    bool restored = false;
    bool viewOnly = false;  // the lattice is shown, never simulated
    std::string genome;     // the design's genome as text
    double score = 0;       // the score the beam would have if the run ended now
    // The run's record (machine and beam) to draw; read during drawStatus only.
    const Simulation* simulation = nullptr;
};

// Controls the keyboard changes between frames; the display edits them in handleKeyboard.
struct FrameControls {
    bool simulating = true;
    bool autoFrameRate = true;
    bool autoView = true;
    int stepsPerFrame = 1;
};

// The message band (isOpen, bandText, present, processMessages, waitKey) is the part the
// message channel draws on.
class Display : public MessageBand {
public:
    // Asks for the whole screen (screensaver mode) instead of a window; before open.
    virtual void setFullScreen(bool) {}
    // Opens the display at a resolution (0 x 0: the display chooses) with a title.
    virtual bool open(int width, int height, const std::string& title) = 0;
    virtual void loadFont(const std::string& file, const std::string& name) = 0;
    virtual void selectFont(const std::string& name) = 0;
    virtual void setProfileFont(const std::string& name) = 0;
    virtual void prepareRfLegend() = 0;
    virtual void loadSettings(const std::string& file) = 0;
    virtual void saveSettings(const std::string& file) const = 0;
    // The preferences as loaded (defaults before loading).
    virtual DisplaySettings preferences() const = 0;
    // Prepares the view of a new run; restored tells whether it continues an auto-saved one.
    virtual void prepareRun(bool restored) = 0;
    virtual void drawStatus(const RunStatus& status) = 0;
    virtual void drawNotice(const std::string& text) = 0;
    // Reads the keys typed since the last frame, applies them to controls and reports whether
    // the user asked to quit.
    virtual bool handleKeyboard(FrameControls& controls) = 0;
    // Waits up to `seconds` for the user, returning early when a key is typed: the pace of frames
    // that compute nothing.
    virtual void waitForInput(double seconds) = 0;
    virtual void refreshPalette() = 0;
    // Whether the key with this virtual-key code is held (or was typed since the last frame).
    virtual bool keyDown(int virtualKey) = 0;
    // Where the pointer is on the screen (not in the window, which may still move or change size
    // while it becomes full screen).
    virtual std::pair<int, int> mousePosition() const = 0;
    virtual std::pair<int, int> screenSize() const = 0;
    // Asks for a line of text (at most maxChars); none when the user cancels.
    virtual std::optional<std::string> promptLine(const std::string& label, const std::string& hint,
                                                  std::size_t maxChars) = 0;
    virtual void shutdown() = 0;
};

// The graphical display when DISPLAY or WAYLAND_DISPLAY names a display server; otherwise
// makeTerminalDisplay with one line saying why.
std::unique_ptr<Display> makeDisplay();
// The terminal display when standard input and output are terminals, else the text stand-in;
// a non-empty reason is its first line.
std::unique_ptr<Display> makeTerminalDisplay(const std::string& reason = {});

} // namespace trakona
