/*
 * Drives a full-screen text display on a terminal with ANSI escape sequences. open switches to the
 * alternate screen, hides the cursor, installs a raw keyboard and routes message boxes into the
 * band. Each frame, drawStatus fills status_ and bandText appends to a deque capped at the band
 * height. present then builds a rows_-line buffer, writes it in one go from the home position and
 * clears status_. readKeys decodes raw bytes and records them in typed_ for keyDown;
 * handleKeyboard clears typed_ and applies each key to the frame controls. restoreTerminal,
 * registered once with atexit, undoes the screen changes at most once per open.
 */
#include "display/TerminalDisplay.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "platform/Clock.h"
#include "platform/MessageBox.h"

namespace trakona {

namespace {
// Restores the terminal however the program ends (std::exit after a fatal text included).
bool gScreenTaken = false;
// Resets attributes, shows the cursor and leaves the alternate screen; clearing the flag first
// makes a later call, from shutdown and then atexit, do nothing.
void restoreTerminal() {
    if (!gScreenTaken) return;
    gScreenTaken = false;
    std::fputs("\x1b[0m\x1b[?25h\x1b[?1049l", stdout);
    std::fflush(stdout);
}

// Cuts or space-pads to exactly width characters so each row overwrites what the previous frame
// left; a negative width gives an empty string, and fit("abc", 5) is "abc" plus two spaces.
std::string fit(const std::string& s, int width) {
    std::string out = s.substr(0, static_cast<std::size_t>(std::max(0, width)));
    out.resize(static_cast<std::size_t>(std::max(0, width)), ' ');
    return out;
}

// Left padding is half the spare room rounded down: "abc" in 10 columns gets 3 leading spaces and
// 4 trailing ones from fit; text longer than width gets none and is cut.
std::string centred(const std::string& s, int width) {
    const int pad = std::max(0, (width - static_cast<int>(s.size())) / 2);
    return fit(std::string(static_cast<std::size_t>(pad), ' ') + s, width);
}
} // namespace

TerminalDisplay::~TerminalDisplay() {
    shutdown();
}

bool TerminalDisplay::open(int, int, const std::string& title) {
    // Both output and input must be a terminal for raw keys and escape codes; otherwise false is
    // returned and nothing is changed.
    if (!platform::console::isTerminal() || !platform::console::inputIsTerminal()) return false;
    title_ = title;
    std::tie(cols_, rows_) = platform::console::size();
    keyboard_ = std::make_unique<platform::console::RawKeyboard>();
    // The static flag keeps repeated opens from registering restoreTerminal more than once.
    static bool registered = false;
    if (!registered) {
        std::atexit(restoreTerminal);
        registered = true;
    }
    gScreenTaken = true;
    // Enters the alternate screen, hides the cursor and clears it; gScreenTaken is set just
    // before, so restoreTerminal undoes this even on std::exit.
    std::fputs("\x1b[?1049h\x1b[?25l\x1b[2J", stdout);
    std::fflush(stdout);
    // Message boxes become a band line drawn at once; the handler captures this, so shutdown
    // removes it before the object goes away.
    platform::setMessageBoxHandler([this](const std::string& text, const std::string& boxTitle) {
        bandText(boxTitle + ": " + text, false);
        present();
    });
    open_ = true;
    // help_ takes its start value from the settings both here and in loadSettings, whichever runs
    // last.
    help_ = settings_.helpAtStart;
    return true;
}

void TerminalDisplay::loadSettings(const std::string& file) {
    settings_.load(file);
    help_ = settings_.helpAtStart;
}

void TerminalDisplay::prepareRun(bool restored) {
    status_.clear();
    notice_.clear();
    if (restored) bandText("Continuing the saved run", false);
}

void TerminalDisplay::drawStatus(const RunStatus& s) {
    char buf[256];
    status_.clear();
    status_.push_back("Lattice: " + s.lattice + (s.restored ? "  (restored)" : ""));
    std::snprintf(buf, sizeof buf, "Time: %.3f ns", s.simulationTimeNs);
    status_.push_back(buf);
    std::snprintf(buf, sizeof buf, "Particles: %d active of %d", s.activeParticles, s.totalParticles);
    status_.push_back(buf);
    std::snprintf(buf, sizeof buf, "Work: %.1f Mpts in %.1f s of computing", s.workMpts, s.computeSeconds);
    status_.push_back(buf);
    std::snprintf(buf, sizeof buf, "Steps per frame: %d%s%s%s", s.stepsPerFrame,
                  s.autoFrameRate ? " (auto)" : "", s.autoView ? "  auto view" : "",
                  s.simulating ? "" : "  PAUSED");
    status_.push_back(buf);
}

void TerminalDisplay::bandText(const std::string& text, bool update) {
    // The band holds its height in rows, at least one: with 25 rows that is 17 - 7 = 10 lines;
    // capacity is recomputed each call, so a shrunk terminal trims it.
    const std::size_t capacity = static_cast<std::size_t>(std::max(1, bandBottom() - bandTop()));
    // update replaces the newest line instead of adding one; with an empty band it appends.
    if (update && !band_.empty())
        band_.back() = text;
    else
        band_.push_back(text);
    while (band_.size() > capacity)
        band_.pop_front();
}

std::vector<int> TerminalDisplay::decodeKeys(const std::string& bytes) {
    std::vector<int> keys;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c == 27) {
            // Only ESC followed by [ or O starts a sequence; a lone ESC, or ESC before any other
            // byte, is the Escape key and the next byte is decoded on its own.
            if (i + 1 < bytes.size() && (bytes[i + 1] == '[' || bytes[i + 1] == 'O')) {
                // A control sequence: parameters, then one final byte in '@'..'~'.
                std::size_t j = i + 2;
                // Skips the parameter bytes; for ESC [ 1 ; 5 A the final byte is A, giving
                // up-arrow 38.
                while (j < bytes.size() && !(bytes[j] >= '@' && bytes[j] <= '~'))
                    ++j;
                if (j < bytes.size()) {
                    switch (bytes[j]) {
                    case 'A':
                        keys.push_back(38);
                        break;
                    case 'B':
                        keys.push_back(40);
                        break;
                    case 'C':
                        keys.push_back(39);
                        break;
                    case 'D':
                        keys.push_back(37);
                        break;
                    default:
                        break;
                    }
                }
                // i moves to the final byte, or to the end if the sequence is cut short, so ++i
                // resumes after it; unmapped final bytes drop the whole sequence.
                i = j;
            } else {
                keys.push_back(27);
            }
        } else if (c == '\r' || c == '\n') {
            keys.push_back(13);
        } else if (c == 127 || c == 8) {
            keys.push_back(8);
        } else if (c >= 32) {
            keys.push_back(c);
        }
    }
    return keys;
}

bool TerminalDisplay::applyKey(int key, FrameControls& c, bool& help) {
    // toupper lets lower-case letters act as capitals and leaves codes such as 37-40 unchanged.
    switch (std::toupper(key)) {
    case 27:
    case 'Q':
        return true;
    case 'F':
        // Doubling stops at 128 and halving at 1, so 100 becomes 128 and 3 becomes 1; either key
        // turns auto frame-rate off.
        c.stepsPerFrame = std::min(128, c.stepsPerFrame * 2);
        c.autoFrameRate = false;
        break;
    case 'G':
        c.stepsPerFrame = std::max(1, c.stepsPerFrame / 2);
        c.autoFrameRate = false;
        break;
    case 'P':
        c.simulating = !c.simulating;
        break;
    case 'A':
        c.autoView = !c.autoView;
        break;
    case 'R':
        c.autoFrameRate = !c.autoFrameRate;
        break;
    case 'H':
        help = !help;
        break;
    default:
        break;
    }
    return false;
}

const std::vector<std::string>& TerminalDisplay::helpLines() {
    static const std::vector<std::string> lines = {
        "Keys",
        "",
        "Q, Escape   save the run and quit",
        "F           double the steps per frame (at most 128)",
        "G           halve the steps per frame (at least 1)",
        "P           pause or continue the simulation",
        "A           auto view on or off",
        "R           auto frame-rate on or off",
        "H           this help on or off",
    };
    return lines;
}

std::vector<int> TerminalDisplay::readKeys() {
    std::vector<int> keys = keyboard_ ? decodeKeys(keyboard_->poll()) : std::vector<int>{};
    for (const int k : keys)
        typed_.insert(k >= 'a' && k <= 'z' ? k - 32 : k);
    return keys;
}

bool TerminalDisplay::handleKeyboard(FrameControls& controls) {
    // Cleared once per frame, so keyDown reports only keys read since the last handleKeyboard.
    typed_.clear();
    bool quit = false;
    for (const int k : readKeys())
        quit = applyKey(k, controls, help_) || quit;
    // Copies the auto view toggled by A into the settings so saveSettings keeps it.
    settings_.autoView = controls.autoView;
    return quit;
}

bool TerminalDisplay::processMessages() {
    const auto size = platform::console::size();
    // On a size change the screen is wiped so rows from the old layout do not stay; this never
    // asks to quit.
    if (size != std::make_pair(cols_, rows_)) {
        std::tie(cols_, rows_) = size;
        std::fputs("\x1b[2J", stdout);
    }
    return false;
}

void TerminalDisplay::present() {
    if (!open_) return;
    static const int kTitleColours[] = {36, 32, 33, 35, 34, 31};
    std::vector<std::string> screen(static_cast<std::size_t>(rows_));
    screen[0] = centred(title_, cols_);
    const std::vector<std::string>& top = help_ ? helpLines() : status_;
    // Status or help lines start at row 2 and stop before the band's first row.
    for (std::size_t i = 0; i < top.size() && 2 + i < static_cast<std::size_t>(bandTop()); ++i)
        screen[2 + i] = "  " + top[i];
    // Band lines are bottom-aligned: the newest sits just above bandBottom, and any that would
    // fall above bandTop are skipped.
    const int first = bandBottom() - static_cast<int>(band_.size());
    for (std::size_t i = 0; i < band_.size(); ++i)
        if (first + static_cast<int>(i) >= bandTop())
            screen[static_cast<std::size_t>(first) + i] = centred(band_[i], cols_);
    // The notice goes one row below the band, if that row exists.
    if (!notice_.empty() && bandBottom() + 1 < rows_)
        screen[static_cast<std::size_t>(bandBottom() + 1)] = centred(notice_, cols_);
    screen.back() = " Q quit  F/G steps per frame  P pause  H help";
    // Drawing starts at home without clearing; fit pads every row to full width, so each is
    // overwritten in place.
    std::string out = "\x1b[H";
    for (int r = 0; r < rows_; ++r) {
        const bool title = r == 0;
        // The title is bold in the current palette's ANSI colour when colours are on, else in
        // reverse video; refreshPalette cycles the index through 0-5.
        if (title && settings_.colours)
            out += "\x1b[1;" + std::to_string(kTitleColours[palette_]) + "m";
        else if (title)
            out += "\x1b[7m";
        out += fit(screen[static_cast<std::size_t>(r)], cols_);
        if (title) out += "\x1b[0m";
        if (r + 1 < rows_) out += "\r\n";
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    // The next frame starts from a cleared status area; the band keeps its lines.
    status_.clear();
}

void TerminalDisplay::waitForInput(double seconds) {
    platform::console::waitForInput(static_cast<int>(seconds * 1000));
}

int TerminalDisplay::waitKey() {
    for (;;) {
        const auto keys = readKeys();
        // Enter comes back as '\r'; otherwise the first key's code, and the rest of that batch is
        // dropped.
        if (!keys.empty()) return keys.front() == 13 ? '\r' : keys.front();
        platform::sleepMilliseconds(20);
    }
}

std::optional<std::string> TerminalDisplay::promptLine(const std::string& label, const std::string& hint,
                                                       std::size_t maxChars) {
    std::string text;
    const double start = platform::programClock();
    for (;;) {
        for (const int k : readKeys()) {
            // Escape cancels with no value and Enter returns the text so far; keys after them in
            // the same batch are ignored.
            if (k == 27) return std::nullopt;
            if (k == 13) return text;
            if (k == 8) {
                if (!text.empty()) text.pop_back();
            } else if (k >= 32 && k < 127 && text.size() < maxChars) {
                text += static_cast<char>(k);
            }
        }
        // The caret toggles every 0.1 s of program time; with the 50 ms sleep each state is drawn
        // about twice.
        const bool caret = static_cast<long long>((platform::programClock() - start) / 0.1) % 2 == 0;
        // Each pass clears and redraws the label line at half height and the hint two rows lower,
        // both a quarter of the way across.
        std::string out = "\x1b[2J";
        out += "\x1b[" + std::to_string(rows_ / 2) + ";" + std::to_string(cols_ / 4 + 1) + "H" + label +
               text + (caret ? "_" : " ");
        out += "\x1b[" + std::to_string(rows_ / 2 + 2) + ";" + std::to_string(cols_ / 4 + 1) + "H" + hint;
        std::fwrite(out.data(), 1, out.size(), stdout);
        std::fflush(stdout);
        platform::sleepMilliseconds(50);
    }
}

void TerminalDisplay::shutdown() {
    // open_ is cleared first, so the destructor's call after an explicit shutdown does nothing.
    if (!open_) return;
    open_ = false;
    platform::setMessageBoxHandler({});
    keyboard_.reset();
    restoreTerminal();
}

} // namespace trakona
