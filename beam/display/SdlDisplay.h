// The graphical display (SDL2 with SDL2_ttf): a window (or the whole screen in screensaver mode)
// showing a status bar, a top view and a side view of the machine with its particles, the
// message band, the help and legend screens and a line of key hints. It writes screenshots and
// recordings as PNG files (see README for the keys).
#pragma once

#include <deque>
#include <set>
#include <string>
#include <vector>

#include "display/Display.h"
#include "display/DisplaySettings.h"
#include "display/ElementDrawing.h"
#include "display/Palette.h"
#include "display/PngFile.h"
#include "display/ViewMaths.h"

struct SDL_Window;
struct SDL_Renderer;
typedef struct _TTF_Font TTF_Font;
union SDL_Event;

namespace trakona {

class SdlDisplay : public Display {
public:
    SdlDisplay() = default;
    ~SdlDisplay() override;
    SdlDisplay(const SdlDisplay&) = delete;
    SdlDisplay& operator=(const SdlDisplay&) = delete;

    void setFullScreen(bool on) override { fullScreen_ = on; }
    bool open(int width, int height, const std::string& title) override;
    bool isOpen() const override { return window_ != nullptr; }
    // The fonts are DejaVu Sans Mono at two sizes: the named bitmap font files belong to another
    // platform's display and are not read.
    void loadFont(const std::string&, const std::string&) override {}
    void selectFont(const std::string&) override {}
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
    void refreshPalette() override {}
    bool processMessages() override;
    bool keyDown(int virtualKey) override { return typed_.count(virtualKey) > 0; }
    std::pair<int, int> mousePosition() const override;
    std::pair<int, int> screenSize() const override;
    int waitKey() override;
    std::optional<std::string> promptLine(const std::string& label, const std::string& hint,
                                          std::size_t maxChars) override;
    void shutdown() override;

private:
    // A particle as the last drawStatus saw it.
    struct Dot {
        Vec3 pos;
        int species = 0;
        bool lost = false;
    };
    struct BandLine {
        std::string text;
        double shownAt = 0;
    };
    enum class Overlay { None, Help, Legend };

    ScreenLayout layout() const;
    void fitMachine();
    void handleEvent(const SDL_Event& e, FrameControls& controls, bool& quit);
    void handleKey(int sym, int vk, FrameControls& controls, bool& quit);
    void zoom(double factor, double px, double py, FrameControls& controls);
    void drawViews();
    void drawShapes(Plane plane);
    void drawParticles(Plane plane);
    void drawScaleBar(const ScreenRect& vp);
    void drawStatusBar();
    void drawBand();
    // The news text's non-empty lines.
    std::vector<std::string> noticeLines() const;
    void drawOverlay();
    void drawText(const std::string& text, int x, int y, Rgb colour, bool small = false, bool centred = false);
    int textWidth(const std::string& text, bool small) const;
    void fillRect(const ScreenRect& r, Rgb c, int alpha = 255);
    void fillPolygon(const std::vector<Pixel>& points, Rgb c, int alpha);
    void thickLine(Pixel a, Pixel b, double width, Rgb c);
    RgbImage capture() const;
    void takeScreenshot();
    void recordFrame();
    void stopRecording();
    void joinRecording();
    void updateSize();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    TTF_Font* font_ = nullptr;
    TTF_Font* small_ = nullptr;
    bool fullScreen_ = false;
    int width_ = 0, height_ = 0;
    int lineHeight_ = 18;
    std::string title_;
    DisplaySettings settings_;

    // The scene of the run.
    bool haveRun_ = false;
    RunStatus status_;
    std::vector<Shape> shapes_[2]; // top, side
    Box machineBox_;
    Box beamBox_;
    std::vector<Dot> dots_;
    View view_;
    bool viewFitted_ = false;
    bool dragging_ = false;

    std::deque<BandLine> band_;
    std::string notice_;
    std::set<int> typed_;
    Overlay overlay_ = Overlay::None;
    bool closeRequested_ = false;
    double lastPresent_ = 0;
    double frameRate_ = 0;

    bool shotPending_ = false;
    std::string recordDir_; // non-empty while recording
    int recordFrames_ = 0;
    std::string joinDir_; // a finished recording waiting for the answer to joining it
    int joinFrames_ = 0;
};

// The Windows virtual-key code of an SDL key (letters as capitals, digits, Escape 27, Enter 13,
// arrows 37-40, ...); 0 for keys without one.
int virtualKeyOf(int sdlKey);

} // namespace trakona
