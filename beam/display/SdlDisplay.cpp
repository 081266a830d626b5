/*
 * Shows a run in an SDL window and answers its questions there. open creates the window, renderer
 * and fonts, and shutdown releases them. Each frame, handleKeyboard drains the event queue into
 * view changes and FrameControls, and drawStatus copies the run's status and its particles into
 * dots, building the machine's outlines once per run. present then draws the two views, status
 * bar, message band and overlay, and saves screenshots or recorded frames from that same picture
 * before showing it. waitKey and promptLine run their own event loops, and message boxes are
 * redirected into the band while the window is open.
 */
#include "display/SdlDisplay.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <unistd.h>

#include "display/TerminalDisplay.h"
#include "physics/ParticleTypes.h"
#include "physics/Simulation.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/MessageBox.h"
#include "platform/Process.h"

namespace trakona {

namespace {

// Tried in order; the first file that opens supplies both the normal and the small font.
constexpr const char* kFontFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
    "/usr/share/fonts/TTF/DejaVuSansMono.ttf",
    "/usr/share/fonts/dejavu/DejaVuSansMono.ttf",
};
constexpr int kNormalPoints = 15, kSmallPoints = 12;
constexpr double kPixelClamp = 1e6;  // projected coordinates beyond this are clamped
constexpr double kBandLineSeconds = 6; // how long a message line stays bright
constexpr Rgb kNoticeText{255, 230, 120};
constexpr double kAutoViewEase = 0.35; // fraction of the way to the beam per frame

// The help overlay's lines, built once on first use.
const std::vector<std::string>& keyLines() {
    static const std::vector<std::string> lines = {
        "Q, Escape         save the run and quit",
        "P                 pause or continue the simulation",
        "F / G             double / halve the steps per frame (1..128)",
        "R                 auto frame-rate on or off",
        "A                 auto view (follows the beam) on or off",
        "Arrows, drag      pan the views",
        "+ / -, wheel      zoom in / out (the wheel about the pointer)",
        "Home, 0           show the whole machine",
        "S                 screenshot (trakona-<date>-<time>.png)",
        "V                 start / stop recording numbered PNG frames",
        "C                 colours on or off",
        "F11               window or full screen",
        "H                 help, then legend, then neither",
    };
    return lines;
}

// Splits PATH at colons and skips empty entries; an unset PATH falls back to "/usr/bin:/bin". The
// loop condition `<=` lets the last entry be checked: for "/a:/b", it checks "/a" (end 2), then
// "/b" (end 5), then stops at start 6.
bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string dir = dirs.substr(start, end - start);
        if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// A file name from the date and time, made unique with a counter when taken.
std::string timedName(const std::string& prefix, const std::string& suffix) {
    // The counter starts at 2, so a second name taken within the same second gets "-2" before the
    // suffix.
    const std::string stem = prefix + platform::formatLocalTime("yyyy-MMM-dd-HH-mm-ss");
    std::string name = stem + suffix;
    for (int i = 2; std::filesystem::exists(name); ++i)
        name = stem + "-" + std::to_string(i) + suffix;
    return name;
}

std::string shortened(const std::string& text, std::size_t max) {
    // Keeps max − 3 characters plus "..." so the result is exactly max long; for example, a
    // 30-character genome shown at 28 becomes 25 characters and "...".
    return text.size() <= max ? text : text.substr(0, max - 3) + "...";
}

template <class... Args> std::string format(const char* fmt, Args... args) {
    // snprintf cuts output longer than the 512-byte buffer, so the result is at most 511
    // characters.
    char buf[512];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

SDL_FPoint clamped(Pixel p) {
    // Projected points of a deep zoom can be far outside the window; clamping them to ±1e6 keeps
    // the float values SDL draws with finite and bounded.
    return {static_cast<float>(std::clamp(p.x, -kPixelClamp, kPixelClamp)),
            static_cast<float>(std::clamp(p.y, -kPixelClamp, kPixelClamp))};
}

// A "nice" length (1, 2 or 5 times a power of ten) close to `metres`.
double roundLength(double metres) {
    // p is the power of ten at or below metres. The first of 1, 2 and 5 times p that reaches 70 %
    // of metres wins. For example, 0.3 gives p = 0.1: 0.1 and 0.2 fall short of 0.21, so the
    // result is 0.5. Similarly, 9 falls through to 10, while 1.3 gives 1.
    const double p = std::pow(10.0, std::floor(std::log10(metres)));
    for (const double k : {1.0, 2.0, 5.0})
        if (k * p >= metres * 0.7) return k * p;
    return 10 * p;
}

} // namespace

// Letters become their upper-case codes (for example, 'q' 113 gives 81, 'Q'), digits keep their
// own codes, and the named keys get fixed codes. Anything else gives 0, which handleEvent treats
// as no key for typed_.
int virtualKeyOf(int sym) {
    if (sym >= 'a' && sym <= 'z') return sym - 32;
    if (sym >= '0' && sym <= '9') return sym;
    switch (sym) {
    case SDLK_ESCAPE: return 27;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return 13;
    case SDLK_BACKSPACE: return 8;
    case SDLK_TAB: return 9;
    case SDLK_SPACE: return 32;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return 16;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return 17;
    case SDLK_LALT:
    case SDLK_RALT: return 18;
    case SDLK_PAGEUP: return 33;
    case SDLK_PAGEDOWN: return 34;
    case SDLK_END: return 35;
    case SDLK_HOME: return 36;
    case SDLK_LEFT: return 37;
    case SDLK_UP: return 38;
    case SDLK_RIGHT: return 39;
    case SDLK_DOWN: return 40;
    case SDLK_DELETE: return 46;
    case SDLK_PLUS:
    case SDLK_EQUALS: return 187;
    case SDLK_MINUS: return 189;
    case SDLK_KP_PLUS: return 107;
    case SDLK_KP_MINUS: return 109;
    default: break;
    }
    // Relies on SDLK_F1 to SDLK_F12 being consecutive: F1 gives 112 and F12 gives 123.
    if (sym >= SDLK_F1 && sym <= SDLK_F12) return 112 + (sym - SDLK_F1);
    return 0;
}

SdlDisplay::~SdlDisplay() {
    // Releases the window, renderer and fonts if shutdown was not already called.
    shutdown();
}

bool SdlDisplay::open(int width, int height, const std::string& title) {
    // A false return tells the caller that no window exists; the message says the run will be
    // shown as text instead.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "Cannot open a window (%s): showing the run as text\n", SDL_GetError());
        return false;
    }
    // The fonts are optional: without them the display still opens, and drawText and textWidth do
    // nothing.
    if (TTF_Init() == 0) {
        for (const char* f : kFontFiles) {
            font_ = TTF_OpenFont(f, kNormalPoints);
            if (font_) {
                small_ = TTF_OpenFont(f, kSmallPoints);
                break;
            }
        }
    }
    if (!font_) std::fprintf(stderr, "No DejaVu Sans Mono font (fonts-dejavu-core): the display shows no text\n");
    Uint32 flags = SDL_WINDOW_SHOWN;
    if (fullScreen_) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    } else {
        flags |= SDL_WINDOW_RESIZABLE;
        // With no size given, the window is 1280 × 800, reduced to 90 % of the desktop if that is
        // smaller. For example, a 1366 × 768 desktop gives 1229 × 691.
        if (width <= 0 || height <= 0) {
            // "auto": a large window that fits the desktop.
            SDL_DisplayMode mode;
            width = 1280, height = 800;
            if (SDL_GetDesktopDisplayMode(0, &mode) == 0)
                width = std::min(width, mode.w * 9 / 10), height = std::min(height, mode.h * 9 / 10);
        }
    }
    title_ = title;
    // The size is never below 320 × 240, even when the caller asks for less.
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, std::max(width, 320),
                               std::max(height, 240), flags);
    // Tries the default renderer first, then the software one if the default cannot be created.
    if (window_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (window_ && !renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
        std::fprintf(stderr, "Cannot open a window (%s): showing the run as text\n", SDL_GetError());
        // Undoes the partly finished setup: fonts, the window if it was made, and SDL.
        shutdown();
        return false;
    }
    // Without blending, the translucent fills (the bending magnet at 90, the overlay box at 225)
    // would be drawn opaque.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    if (font_) lineHeight_ = TTF_FontLineSkip(font_);
    // Sizes come from the renderer's output in pixels, which can differ from the window size that
    // screenSize reports in pointer units.
    updateSize();
    overlay_ = settings_.helpAtStart ? Overlay::Help : Overlay::None;
    // A message box is shown as a band line and drawn at once, because its caller may not return
    // to the frame loop soon. The lambda captures this, so shutdown removes the handler.
    platform::setMessageBoxHandler([this](const std::string& text, const std::string& boxTitle) {
        bandText(boxTitle + ": " + text, false);
        present();
    });
    return true;
}

void SdlDisplay::shutdown() {
    // Ends a recording first so its frame count is reported in the band before anything is closed.
    if (recordDir_.size()) stopRecording();
    // An early return means a second call (for example, from the destructor after an explicit
    // shutdown) does nothing.
    if (!window_ && !font_) return;
    platform::setMessageBoxHandler({});
    if (small_) TTF_CloseFont(small_);
    if (font_) TTF_CloseFont(font_);
    small_ = font_ = nullptr;
    if (TTF_WasInit()) TTF_Quit();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    renderer_ = nullptr;
    window_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
}

void SdlDisplay::updateSize() {
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &width_, &height_);
}

ScreenLayout SdlDisplay::layout() const {
    return ScreenLayout::of(width_, height_, lineHeight_);
}

void SdlDisplay::loadSettings(const std::string& file) {
    settings_.load(file);
    overlay_ = settings_.helpAtStart ? Overlay::Help : Overlay::None;
}

// Clearing the shapes and viewFitted_ makes the next drawStatus rebuild the machine's outlines and
// fit the view to the new run.
void SdlDisplay::prepareRun(bool restored) {
    haveRun_ = false;
    viewFitted_ = false;
    shapes_[0].clear();
    shapes_[1].clear();
    dots_.clear();
    notice_.clear();
    if (restored) bandText("Continuing the saved run", false);
    // Screensaver mode ends when the pointer moves away from where it was at the start: put it in
    // the middle of the window.
    if (!window_) return;
    // Pumping events first brings the window's size and position up to date before the pointer is
    // warped.
    SDL_PumpEvents();
    updateSize();
    const auto [w, h] = screenSize();
    int x = 0, y = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    SDL_WarpMouseGlobal(x + w / 2, y + h / 2);
}

void SdlDisplay::fitMachine() {
    // Fits both the machine and the beam, so particles outside every element are still in view.
    Box all = machineBox_;
    all.include(beamBox_);
    view_ = View::fit(all, layout());
}

void SdlDisplay::drawStatus(const RunStatus& s) {
    status_ = s;
    // The pointer is used only during this call: the stored copy never dereferences it later.
    status_.simulation = nullptr; // not kept past this call
    haveRun_ = true;
    if (!s.simulation) return;
    const Simulation& sim = *s.simulation;
    // Built on the first status with a machine after prepareRun. A machine that yields no shapes
    // leaves shapes_[0] empty, so it is rebuilt on each call.
    if (shapes_[0].empty() && sim.machine) {
        shapes_[0] = machineShapes(*sim.machine, Plane::Top);
        shapes_[1] = machineShapes(*sim.machine, Plane::Side);
        machineBox_ = shapesBox(shapes_[0]);
        machineBox_.include(shapesBox(shapes_[1]));
    }
    dots_.clear();
    for (std::size_t i = 0; i < sim.beam.particles.size(); ++i) {
        const Particle& p = sim.beam.particles[i];
        // A particle is shown as active only while its index is below beam.active and it is still
        // active. Particles in the four listed end states are kept as lost markers at their last
        // position.
        const bool active = i < sim.beam.active && p.active();
        const bool lost = p.state == ParticleState::Stopped || p.state == ParticleState::Reimpact ||
                          p.state == ParticleState::BelowScatterData || p.state == ParticleState::AboveScatterData;
        if (active || lost) dots_.push_back({p.pos, p.species, !active});
    }
    beamBox_ = activeBeamBox(sim.beam);
    // The first status of a run fits the view and, with auto view on, jumps straight to the beam.
    // Later statuses move 35 % of the way each frame.
    if (!viewFitted_) {
        fitMachine();
        if (s.autoView) view_ = autoViewTarget(beamBox_, machineBox_, layout());
        viewFitted_ = true;
    } else if (s.autoView) {
        view_.approach(autoViewTarget(beamBox_, machineBox_, layout()), kAutoViewEase);
    }
}

void SdlDisplay::bandText(const std::string& text, bool update) {
    const double now = platform::programClock();
    // With update, the newest line is overwritten instead of adding a new one, so a progress
    // message does not fill the band.
    if (update && !band_.empty())
        band_.back() = {text, now};
    else
        band_.push_back({text, now});
    // The band keeps about 40 % of the window height in lines, and at least 3. For example, at 800
    // pixels with 18-pixel lines, it keeps 320 / 18 = 17.
    const std::size_t capacity = static_cast<std::size_t>(std::max(1, height_ * 2 / 5 / std::max(1, lineHeight_)));
    while (band_.size() > std::max<std::size_t>(capacity, 3))
        band_.pop_front();
}

void SdlDisplay::zoom(double factor, double px, double py, FrameControls& controls) {
    const ScreenLayout l = layout();
    // Zooms whichever view the point lies in, keeping the world point under it fixed, and turns
    // auto view off so the beam does not pull the view back.
    const Plane plane = l.side.contains(px, py) ? Plane::Side : Plane::Top;
    view_.zoomAbout(factor, px, py, plane, l.view(plane));
    controls.autoView = false;
}

void SdlDisplay::handleKey(int sym, int vk, FrameControls& c, bool& quit) {
    // While a join question is pending, the next key answers it: Y runs ffmpeg, and any other key
    // keeps the frames.
    if (!joinDir_.empty()) { // answering whether to join a recording
        if (vk == 'Y') joinRecording();
        else bandText("Frames kept in " + joinDir_, false);
        joinDir_.clear();
        return;
    }
    const ScreenLayout l = layout();
    // Arrow keys pan by a tenth of the top view's width or height.
    const double stepX = l.top.w / 10.0, stepY = l.top.h / 10.0;
    switch (sym) {
    case SDLK_h:
        overlay_ = overlay_ == Overlay::None ? Overlay::Help : overlay_ == Overlay::Help ? Overlay::Legend : Overlay::None;
        return;
    // Left and right pan only through the top view, while up and down move both views by the same
    // number of pixels.
    case SDLK_LEFT: view_.panPixels(stepX, 0, Plane::Top), c.autoView = false; return;
    case SDLK_RIGHT: view_.panPixels(-stepX, 0, Plane::Top), c.autoView = false; return;
    case SDLK_UP:
        view_.panPixels(0, stepY, Plane::Top), view_.panPixels(0, stepY, Plane::Side);
        c.autoView = false;
        return;
    case SDLK_DOWN:
        view_.panPixels(0, -stepY, Plane::Top), view_.panPixels(0, -stepY, Plane::Side);
        c.autoView = false;
        return;
    case SDLK_PLUS:
    case SDLK_EQUALS:
    case SDLK_KP_PLUS:
    // Keyboard zoom is centred on the middle of the top view.
    case SDLK_PAGEUP: zoom(1.25, width_ / 2.0, l.top.y + l.top.h / 2.0, c); return;
    case SDLK_MINUS:
    case SDLK_KP_MINUS:
    case SDLK_PAGEDOWN: zoom(0.8, width_ / 2.0, l.top.y + l.top.h / 2.0, c); return;
    case SDLK_HOME:
    case SDLK_0: fitMachine(), c.autoView = false; return;
    // Only marks the request: present saves the screenshot after the whole frame is drawn.
    case SDLK_s: shotPending_ = true; return;
    case SDLK_v:
        if (recordDir_.empty()) {
            // Each recording gets a new directory named after the time. If it cannot be created,
            // the name is cleared, so recording never starts.
            recordDir_ = timedName("trakona-recording-", "");
            std::error_code ec;
            std::filesystem::create_directory(recordDir_, ec);
            recordFrames_ = 0;
            if (ec) {
                bandText("Cannot record into " + recordDir_ + ": " + ec.message(), false);
                recordDir_.clear();
            } else {
                bandText("Recording frames into " + recordDir_ + " (V stops)", false);
            }
        } else {
            stopRecording();
        }
        return;
    case SDLK_c: settings_.colours = !settings_.colours; return;
    case SDLK_F11:
        fullScreen_ = !fullScreen_;
        SDL_SetWindowFullscreen(window_, fullScreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        updateSize();
        return;
    default: break;
    }
    // Q, Escape, F, G, P, A and R act as on the terminal display.
    bool help = false;
    // Keys not handled above go to the terminal display's handler if their code is between 1 and
    // 127; its help flag is ignored here. A true result asks to quit.
    if (vk > 0 && vk < 128 && TerminalDisplay::applyKey(vk, c, help)) quit = true;
}

void SdlDisplay::handleEvent(const SDL_Event& e, FrameControls& c, bool& quit) {
    switch (e.type) {
    // Closing the window sets closeRequested_ instead of quit, so processMessages and waitKey see
    // it too.
    case SDL_QUIT: closeRequested_ = true; break;
    case SDL_KEYDOWN: {
        const int vk = virtualKeyOf(e.key.keysym.sym);
        // Every key with a code is recorded in typed_ for this frame, whether or not handleKey
        // acts on it.
        if (vk) typed_.insert(vk);
        handleKey(e.key.keysym.sym, vk, c, quit);
        break;
    }
    case SDL_MOUSEWHEEL: {
        int mx = 0, my = 0;
        SDL_GetMouseState(&mx, &my);
        // Each wheel notch zooms by 1.2 about the pointer; for example, two notches up give 1.44,
        // and one down gives 1 / 1.2.
        if (e.wheel.y != 0) zoom(std::pow(1.2, e.wheel.y), mx, my, c);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT) dragging_ = true;
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT) dragging_ = false;
        break;
    case SDL_MOUSEMOTION:
        // A drag pans only while the left button is both recorded as pressed and still held, and
        // it pans the view under the pointer.
        if (dragging_ && (e.motion.state & SDL_BUTTON_LMASK)) {
            const ScreenLayout l = layout();
            const Plane plane = l.side.contains(e.motion.x, e.motion.y) ? Plane::Side : Plane::Top;
            view_.panPixels(e.motion.xrel, e.motion.yrel, plane);
            c.autoView = false;
        }
        break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) updateSize();
        break;
    default: break;
    }
}

bool SdlDisplay::handleKeyboard(FrameControls& controls) {
    // typed_ holds only the keys of the current frame.
    typed_.clear();
    bool quit = false;
    SDL_Event e;
    while (SDL_PollEvent(&e))
        handleEvent(e, controls, quit);
    // The controls are copied back at once, so the status bar and the saved settings show a change
    // before the next drawStatus.
    settings_.autoView = controls.autoView;
    status_.autoView = controls.autoView;
    status_.simulating = controls.simulating;
    status_.stepsPerFrame = controls.stepsPerFrame;
    status_.autoFrameRate = controls.autoFrameRate;
    return quit || closeRequested_;
}

bool SdlDisplay::processMessages() {
    SDL_PumpEvents();
    // Peeks for a quit request without removing any event, so keys stay queued for handleKeyboard.
    if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0) closeRequested_ = true;
    return closeRequested_;
}

std::pair<int, int> SdlDisplay::screenSize() const {
    int w = width_, h = height_;
    // Without a window, it falls back to the renderer's pixel size.
    if (window_) SDL_GetWindowSize(window_, &w, &h); // in the pointer's units
    return {w, h};
}

std::pair<int, int> SdlDisplay::mousePosition() const {
    int x = 0, y = 0;
    // Position on the desktop, not in the window.
    SDL_GetGlobalMouseState(&x, &y);
    return {x, y};
}

void SdlDisplay::waitForInput(double seconds) {
    // With a null event, the event that ends the wait stays queued for handleKeyboard.
    SDL_WaitEventTimeout(nullptr, static_cast<int>(seconds * 1000));
}

// Drawing.

void SdlDisplay::fillRect(const ScreenRect& r, Rgb c, int alpha) {
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, static_cast<Uint8>(alpha));
    const SDL_Rect rect{r.x, r.y, r.w, r.h};
    SDL_RenderFillRect(renderer_, &rect);
}

void SdlDisplay::fillPolygon(const std::vector<Pixel>& points, Rgb c, int alpha) {
    // Draws a triangle fan from the first point, which is correct only for convex polygons; for
    // example, four points give triangles (0,1,2) and (0,2,3). Two points make no triangle, so
    // only the outline is drawn.
    if (points.size() < 2) return;
    std::vector<SDL_Vertex> v;
    const SDL_Color colour{c.r, c.g, c.b, static_cast<Uint8>(alpha)};
    for (const Pixel& p : points)
        v.push_back({clamped(p), colour, {0, 0}});
    std::vector<int> index;
    for (std::size_t i = 1; i + 1 < v.size(); ++i)
        index.insert(index.end(), {0, static_cast<int>(i), static_cast<int>(i + 1)});
    if (!index.empty())
        SDL_RenderGeometry(renderer_, nullptr, v.data(), static_cast<int>(v.size()), index.data(),
                           static_cast<int>(index.size()));
    // The outline keeps shapes thinner than a pixel visible.
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, 255);
    std::vector<SDL_FPoint> line;
    for (const SDL_Vertex& p : v)
        line.push_back(p.position);
    // Repeating the first point closes the outline.
    line.push_back(v.front().position);
    SDL_RenderDrawLinesF(renderer_, line.data(), static_cast<int>(line.size()));
}

void SdlDisplay::thickLine(Pixel a, Pixel b, double width, Rgb c) {
    // Builds a rectangle of the given width around the segment, offset by half the width at right
    // angles to it. For example, (0,0) to (10,0) at width 4 gives corners (0,2), (10,2), (10,−2)
    // and (0,−2). A zero-length segment becomes a square of side width.
    const double dx = b.x - a.x, dy = b.y - a.y, n = std::hypot(dx, dy);
    if (n < 1e-9) {
        fillPolygon({{a.x - width / 2, a.y - width / 2}, {a.x + width / 2, a.y - width / 2},
                     {a.x + width / 2, a.y + width / 2}, {a.x - width / 2, a.y + width / 2}},
                    c, 255);
        return;
    }
    const double ox = -dy / n * width / 2, oy = dx / n * width / 2;
    fillPolygon({{a.x + ox, a.y + oy}, {b.x + ox, b.y + oy}, {b.x - ox, b.y - oy}, {a.x - ox, a.y - oy}}, c, 255);
}

void SdlDisplay::drawShapes(Plane plane) {
    const ScreenRect vp = layout().view(plane);
    const bool colours = settings_.colours;
    // Index 0 holds the top view and index 1 the side view, matching the order in which drawStatus
    // fills shapes_.
    for (const Shape& s : shapes_[static_cast<int>(plane)]) {
        std::vector<Pixel> px;
        for (const Vec3& p : s.points)
            px.push_back(view_.toScreen(p, plane, vp));
        const Rgb c = partColour(s.part, colours);
        if (s.filled) {
            // The bending magnet's field region is large and lies under other elements.
            fillPolygon(px, c, s.part == Part::BendingMagnet ? 90 : 255);
            continue;
        }
        // Open shapes are drawn segment by segment: aperture plates 4 pixels wide, RF gaps 2, and
        // everything else as 1-pixel lines.
        const double width = s.part == Part::Aperture ? 4 : s.part == Part::RfGap ? 2 : 1;
        for (std::size_t i = 0; i + 1 < px.size(); ++i) {
            if (width <= 1) {
                SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, 255);
                const SDL_FPoint a = clamped(px[i]), b = clamped(px[i + 1]);
                SDL_RenderDrawLineF(renderer_, a.x, a.y, b.x, b.y);
            } else {
                thickLine(px[i], px[i + 1], width, c);
            }
        }
    }
}

void SdlDisplay::drawParticles(Plane plane) {
    const ScreenRect vp = layout().view(plane);
    const bool colours = settings_.colours;
    // One batch per colour, so that a large beam costs one draw call per species: lost particles
    // first (crosses of 13 pixels where they were lost), then the active ones (3 × 3 dots) over them.
    std::map<int, std::vector<SDL_FPoint>> crosses;
    std::map<int, std::vector<SDL_FRect>> dots;
    for (const Dot& d : dots_) {
        const Pixel p = view_.toScreen(d.pos, plane, vp);
        // Particles outside the view are skipped before being batched.
        if (!vp.contains(p.x, p.y)) continue;
        // Snapping to pixel centres keeps the 3 × 3 dots and the crosses sharp.
        const float x = std::floor(static_cast<float>(p.x)) + 0.5f, y = std::floor(static_cast<float>(p.y)) + 0.5f;
        if (d.lost) {
            auto& points = crosses[d.species];
            // Seven points on each diagonal sharing the centre make the 13-point cross.
            for (int i = -3; i <= 3; ++i) {
                points.push_back({x + i, y + i});
                if (i != 0) points.push_back({x + i, y - i});
            }
        } else {
            dots[d.species].push_back({x - 1.5f, y - 1.5f, 3, 3});
        }
    }
    // Crosses are drawn before dots so active particles stay visible on top of lost ones.
    for (const auto& [species, points] : crosses) {
        const Rgb c = speciesColour(species, colours);
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, 255);
        SDL_RenderDrawPointsF(renderer_, points.data(), static_cast<int>(points.size()));
    }
    for (const auto& [species, rects] : dots) {
        const Rgb c = speciesColour(species, colours);
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, 255);
        SDL_RenderFillRectsF(renderer_, rects.data(), static_cast<int>(rects.size()));
    }
}

void SdlDisplay::drawScaleBar(const ScreenRect& vp) {
    // Scale is in pixels per metre, and the bar aims at about 120 pixels. For example, at 400
    // px/m, 0.3 m rounds to 0.5 m, giving a 200-pixel bar labelled "500 mm".
    const double metres = roundLength(120 / view_.scale);
    const int px = static_cast<int>(metres * view_.scale);
    const int x = vp.x + vp.w - px - 16, y = vp.y + vp.h - 10;
    fillRect({x, y, px, 2}, kDimText);
    const std::string label = metres >= 1 ? format("%g m", metres) : metres >= 1e-3 ? format("%g mm", metres * 1e3)
                                                                                     : format("%g um", metres * 1e6);
    drawText(label, x + px / 2, y - lineHeight_, kDimText, true, true);
}

void SdlDisplay::drawViews() {
    const ScreenLayout l = layout();
    for (const Plane plane : {Plane::Top, Plane::Side}) {
        const ScreenRect vp = l.view(plane);
        fillRect({vp.x, vp.y, vp.w, vp.h - 1}, kViewBackground);
        // Clipping keeps shapes, particles and labels inside each view; it is reset after each
        // view so later drawing is not cut.
        const SDL_Rect clip{vp.x, vp.y, vp.w, vp.h - 1};
        SDL_RenderSetClipRect(renderer_, &clip);
        drawShapes(plane);
        drawParticles(plane);
        drawText(plane == Plane::Top ? "Top view (z right, x up)" : "Side view (z right, y up)", vp.x + 8, vp.y + 4,
                 kDimText, true);
        drawScaleBar(vp);
        SDL_RenderSetClipRect(renderer_, nullptr);
    }
}

void SdlDisplay::drawStatusBar() {
    const ScreenLayout l = layout();
    const RunStatus& s = status_;
    std::string line1 = title_ + "   Lattice: " + s.lattice;
    if (!s.genome.empty()) line1 += "   Genome: " + shortened(s.genome, 28);
    line1 += format("   t = %.3f ns", s.simulationTimeNs);
    // The second line shows the particle counts, work, score, steps per frame and smoothed frame
    // rate, followed by flags for auto view, viewing only or paused, and recording.
    std::string line2 = format("Particles %d / %d   Work %.2f Mpts   Score now %.3f   Steps/frame %d%s   %.1f fps",
                               s.activeParticles, s.totalParticles, s.workMpts, s.score, s.stepsPerFrame,
                               s.autoFrameRate ? " (auto)" : "", frameRate_);
    if (s.autoView) line2 += "   AUTO VIEW";
    if (s.viewOnly) line2 += "   VIEWING (not simulated)";
    else if (!s.simulating) line2 += "   PAUSED";
    if (!recordDir_.empty()) line2 += format("   REC %d", recordFrames_);
    drawText(line1, 8, l.status.y + 2, kText);
    drawText(line2, 8, l.status.y + 2 + lineHeight_, kText);
}

void SdlDisplay::drawBand() {
    const std::vector<std::string> notice = noticeLines();
    // Before a run, the message lines stack upward from 70 % of the height, and any line above 30
    // % is not drawn. For example, at 800 pixels with 18-pixel lines, 20 messages start at 200, so
    // the two above 240 are hidden. The notice lines sit above 30 %.
    if (!haveRun_) {
        // Nothing to cover yet: the band scrolls between 30 % and 70 % of the height.
        const int bottom = height_ * 7 / 10, top = height_ * 3 / 10;
        int y = bottom - static_cast<int>(band_.size()) * lineHeight_;
        for (const BandLine& b : band_) {
            if (y >= top) drawText(b.text, width_ / 2, y, kText, false, true);
            y += lineHeight_;
        }
        y = top - static_cast<int>(notice.size() + 1) * lineHeight_;
        for (const std::string& line : notice) {
            drawText(line, width_ / 2, y, kNoticeText, false, true);
            y += lineHeight_;
        }
        return;
    }
    // Over a run the band is the message strip under the views: the news first, then the newest
    // messages, the latest at the bottom; messages older than a few seconds are dimmed.
    const ScreenRect strip = layout().messages;
    const std::size_t rows = ScreenLayout::kMessageLines;
    // The news takes at most all rows but one, so at least one message row always remains.
    const std::size_t newsRows = std::min(notice.size(), rows - 1);
    const std::size_t messageRows = std::min(band_.size(), rows - newsRows);
    const double now = platform::programClock();
    int y = strip.y + 2;
    for (std::size_t i = 0; i < newsRows; ++i, y += lineHeight_)
        drawText(notice[i], width_ / 2, y, kNoticeText, false, true);
    // Messages are aligned to the bottom of the strip, with the newest last.
    y = strip.y + 2 + static_cast<int>(rows - messageRows) * lineHeight_;
    for (auto b = band_.end() - static_cast<std::ptrdiff_t>(messageRows); b != band_.end(); ++b, y += lineHeight_)
        drawText(b->text, width_ / 2, y, now - b->shownAt < kBandLineSeconds ? kText : kDimText, false, true);
}

std::vector<std::string> SdlDisplay::noticeLines() const {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < notice_.size()) {
        const std::size_t end = std::min(notice_.find('\n', start), notice_.size());
        // Empty lines are dropped, so "a\n\nb" gives just "a" and "b".
        if (end > start) lines.push_back(notice_.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

void SdlDisplay::drawOverlay() {
    const ScreenRect box{width_ / 8, height_ / 8, width_ * 3 / 4, height_ * 3 / 4};
    fillRect(box, {10, 10, 20}, 225);
    int y = box.y + 10;
    const int x = box.x + 16;
    if (overlay_ == Overlay::Help) {
        drawText("Keys", x, y, kNoticeText);
        y += lineHeight_ * 3 / 2;
        for (const std::string& line : keyLines()) {
            drawText(line, x, y, kText);
            y += lineHeight_;
        }
        return;
    }
    drawText("Legend", x, y, kNoticeText);
    y += lineHeight_ * 3 / 2;
    // Starts at 1, so the beamline axis has no legend entry.
    for (int i = 1; i < kPartCount; ++i) {
        fillRect({x, y + 3, 24, lineHeight_ - 6}, partColour(static_cast<Part>(i), settings_.colours));
        drawText(partName(static_cast<Part>(i)), x + 34, y, kText);
        y += lineHeight_;
    }
    y += lineHeight_ / 2;
    for (const int sp : {PiPlus, PiMinus, MuPlus, MuMinus, Proton, Electron, NuMu}) {
        fillRect({x + 9, y + lineHeight_ / 2 - 2, 5, 5}, speciesColour(sp, settings_.colours));
        std::string name = species(sp).name;
        // Electrons and positrons share a colour, as do the four neutrino kinds, so each pair or
        // group gets one legend line.
        if (sp == Electron) name += ", " + species(Positron).name;
        if (sp == NuMu) name = "neutrinos";
        drawText(name, x + 34, y, kText);
        y += lineHeight_;
    }
    drawText("A dot is an active particle, a cross marks where one was lost.", x, y + lineHeight_ / 2, kDimText);
}

int SdlDisplay::textWidth(const std::string& text, bool small) const {
    TTF_Font* f = small && small_ ? small_ : font_;
    int w = 0, h = 0;
    if (f && !text.empty()) TTF_SizeUTF8(f, text.c_str(), &w, &h);
    return w;
}

void SdlDisplay::drawText(const std::string& text, int x, int y, Rgb c, bool small, bool centred) {
    TTF_Font* f = small && small_ ? small_ : font_;
    if (!f || text.empty()) return;
    // A texture is made and destroyed for every call. When centred, x is the middle of the text.
    SDL_Surface* surface = TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{c.r, c.g, c.b, 255});
    if (!surface) return;
    if (SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, surface)) {
        const SDL_Rect dst{centred ? x - surface->w / 2 : x, y, surface->w, surface->h};
        SDL_RenderCopy(renderer_, t, nullptr, &dst);
        SDL_DestroyTexture(t);
    }
    SDL_FreeSurface(surface);
}

void SdlDisplay::present() {
    if (!renderer_) return;
    SDL_SetRenderDrawColor(renderer_, kBackground.r, kBackground.g, kBackground.b, 255);
    SDL_RenderClear(renderer_);
    const ScreenLayout l = layout();
    // Before the first status of a run, only the title is drawn in place of the views and status
    // bar.
    if (haveRun_) {
        drawViews();
        drawStatusBar();
    } else {
        drawText(title_, width_ / 2, l.status.y + 2, kText, false, true);
    }
    drawBand();
    if (overlay_ != Overlay::None) drawOverlay();
    drawText("H help  Q quit  P pause  F/G steps  A auto view  arrows/drag pan  +/-/wheel zoom  Home all  "
             "S shot  V record",
             8, l.hints.y + 2, kDimText, true);
    // Pixels are read before SDL_RenderPresent, so screenshots and recorded frames contain exactly
    // this frame.
    if (shotPending_) takeScreenshot();
    if (!recordDir_.empty()) recordFrame();
    SDL_RenderPresent(renderer_);
    const double now = platform::programClock();
    if (lastPresent_ > 0 && now > lastPresent_) {
        const double rate = 1 / (now - lastPresent_);
        // Smooths the rate with 80 % of the old value and 20 % of the new one; for example, 30 fps
        // followed by a 25 ms gap (40 fps) gives 32.
        frameRate_ = frameRate_ == 0 ? rate : 0.8 * frameRate_ + 0.2 * rate;
    }
    lastPresent_ = now;
}

// Pictures.

RgbImage SdlDisplay::capture() const {
    RgbImage image;
    image.width = width_;
    image.height = height_;
    image.pixels.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 3);
    // A failed read leaves no pixels, so writePng rejects the image and the caller reports the
    // failure.
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB24, image.pixels.data(), width_ * 3) != 0)
        image.pixels.clear();
    return image;
}

void SdlDisplay::takeScreenshot() {
    shotPending_ = false;
    const std::string name = timedName("trakona-", ".png");
    if (writePng(name, capture()))
        bandText("Screenshot saved as " + name, false);
    else
        bandText("Cannot save the screenshot " + name, false);
}

void SdlDisplay::recordFrame() {
    // Frames are numbered from 1 with five digits (frame00001.png), matching the pattern
    // joinRecording passes to ffmpeg.
    const std::string name = recordDir_ + format("/frame%05d.png", recordFrames_ + 1);
    if (!writePng(name, capture())) {
        bandText("Cannot write " + name + ": recording stopped", false);
        stopRecording();
        return;
    }
    // Recording stops by itself once the settings' frame limit is reached.
    if (++recordFrames_ >= settings_.recordFrameLimit) stopRecording();
}

void SdlDisplay::stopRecording() {
    const std::string dir = recordDir_;
    // recordDir_ is cleared first, so present stops recording frames immediately.
    recordDir_.clear();
    bandText(format("Recorded %d frames in %s", recordFrames_, dir.c_str()), false);
    // Joining is offered only if frames were written, a window exists to answer in, and ffmpeg is
    // on PATH.
    if (recordFrames_ > 0 && window_ && onPath("ffmpeg")) {
        joinDir_ = dir;
        joinFrames_ = recordFrames_;
        bandText("Join them into " + dir + ".mp4 with ffmpeg? (Y/N)", false);
    }
}

void SdlDisplay::joinRecording() {
    const std::string video = joinDir_ + ".mp4";
    bandText(format("Joining %d frames into %s...", joinFrames_, video.c_str()), false);
    // Draws the message before the blocking ffmpeg run, so the window shows what is happening.
    present();
    // The names are the display's own; no shell is involved.
    const auto r = platform::runHidden({"ffmpeg", "-y", "-loglevel", "error", "-framerate", "10", "-i",
                                        joinDir_ + "/frame%05d.png", "-vf", "pad=ceil(iw/2)*2:ceil(ih/2)*2",
                                        "-pix_fmt", "yuv420p", video},
                                       600);
    bandText(r.started && r.exitCode == 0 ? "Video saved as " + video : "ffmpeg could not make " + video, false);
}

// Questions.

int SdlDisplay::waitKey() {
    // Redraws at least every 500 ms while waiting. It returns '\r' for Enter, 27 for Escape or a
    // window close, and the key code for other keys below 128; every other event is ignored.
    for (;;) {
        present();
        SDL_Event e;
        if (!SDL_WaitEventTimeout(&e, 500)) continue;
        if (e.type == SDL_QUIT) {
            closeRequested_ = true;
            return 27;
        }
        if (e.type != SDL_KEYDOWN) continue;
        const int sym = e.key.keysym.sym;
        if (sym == SDLK_RETURN || sym == SDLK_KP_ENTER) return '\r';
        if (sym == SDLK_ESCAPE) return 27;
        if (sym > 0 && sym < 128) return sym;
    }
}

std::optional<std::string> SdlDisplay::promptLine(const std::string& label, const std::string& hint,
                                                  std::size_t maxChars) {
    if (!renderer_) return std::nullopt;
    std::string text;
    const double start = platform::programClock();
    SDL_StartTextInput();
    std::optional<std::string> answer;
    for (bool done = false; !done;) {
        SDL_Event e;
        // Only printable ASCII from text input is taken, up to maxChars. Escape or a window close
        // gives no answer, while Enter returns the text, which may be empty.
        while (!done && SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) {
                closeRequested_ = true;
                done = true;
            } else if (e.type == SDL_TEXTINPUT) {
                for (const char* c = e.text.text; *c; ++c)
                    if (*c >= 32 && *c < 127 && text.size() < maxChars) text += *c;
            } else if (e.type == SDL_KEYDOWN) {
                const int sym = e.key.keysym.sym;
                if (sym == SDLK_ESCAPE) done = true;
                if (sym == SDLK_RETURN || sym == SDLK_KP_ENTER) answer = text, done = true;
                if (sym == SDLK_BACKSPACE && !text.empty()) text.pop_back();
            }
        }
        // The caret blinks every 0.1 s, and the 20 ms delay caps the loop at about 50 frames per
        // second.
        const bool caret = static_cast<long long>((platform::programClock() - start) / 0.1) % 2 == 0;
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        drawText(label + text + (caret ? "_" : " "), width_ / 4, height_ / 2, kText, true);
        drawText(hint, width_ / 4, height_ / 2 + 2 * lineHeight_, kDimText, true);
        SDL_RenderPresent(renderer_);
        SDL_Delay(20);
    }
    SDL_StopTextInput();
    return answer;
}

} // namespace trakona
