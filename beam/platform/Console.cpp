/*
 * Drives a terminal through ANSI escape sequences and termios settings. Screen changes pass
 * through emit, which writes nothing unless standard output is a terminal, while write always
 * prints. One current attribute is kept so that a colour change can alter one half and keep the
 * other. Blocking reads set raw input only for their own duration; RawKeyboard keeps non-blocking
 * raw input for its lifetime, with an exit hook that restores the saved settings.
 */
#include "platform/Console.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace trakona::platform::console {

namespace {
// Current attribute: low nibble text colour, high nibble background; starts as 7, light grey on
// black.
int gAttribute = 7;

// Flushes after each sequence so the terminal acts on it at once, before any following read.
void emit(const std::string& s) {
    if (!isTerminal()) return;
    std::fputs(s.c_str(), stdout);
    std::fflush(stdout);
}

// Classic attribute colour (blue = 1, green = 2, red = 4) to the ANSI order (red = 1, green = 2,
// blue = 4).
int ansiColour(int c) {
    // Swaps bits 0 and 2 and keeps bit 1: classic blue 1 becomes 4, red 4 becomes 1, and 6 (red
    // and green) becomes 3.
    return ((c & 4) ? 1 : 0) | (c & 2) | ((c & 1) ? 4 : 0);
}

// Runs body with echo and line buffering off on a terminal input; plain reads otherwise.
template <class F> auto withRawInput(F body) {
    termios old{};
    // Raw mode is set only when the current settings could be read, so that they can be written
    // back afterwards.
    const bool tty = inputIsTerminal() && tcgetattr(0, &old) == 0;
    if (tty) {
        termios raw = old;
        raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        tcsetattr(0, TCSANOW, &raw);
    }
    auto result = body();
    if (tty) tcsetattr(0, TCSANOW, &old);
    return result;
}

int readByte() {
    unsigned char c;
    for (;;) {
        const ssize_t n = read(0, &c, 1);
        if (n == 1) return c;
        // A read interrupted by a signal is retried; end of input or any other error gives -1.
        if (n < 0 && errno == EINTR) continue;
        return -1;
    }
}
} // namespace

bool isTerminal() {
    return isatty(1) == 1;
}
bool inputIsTerminal() {
    return isatty(0) == 1;
}

void moveCursor(int column, int row) {
    emit("\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H");
}

std::optional<std::pair<int, int>> cursorPosition() {
    if (!isTerminal() || !inputIsTerminal()) return std::nullopt;
    return withRawInput([]() -> std::optional<std::pair<int, int>> {
        emit("\x1b[6n");
        std::string reply;
        pollfd p{0, POLLIN, 0};
        // Gathers the reply byte by byte, stopping after 200 ms of silence, at 32 bytes or at the
        // final 'R'.
        while (reply.size() < 32 && ::poll(&p, 1, 200) == 1) {
            const int c = readByte();
            if (c < 0) break;
            reply += static_cast<char>(c);
            if (c == 'R') break;
        }
        int row = 0, col = 0;
        // Bytes typed before the reply are skipped by searching for the escape; a reply ESC[12;40R
        // gives column 40, row 12, returned column first.
        const auto esc = reply.find('\x1b');
        if (esc == std::string::npos || std::sscanf(reply.c_str() + esc, "\x1b[%d;%dR", &row, &col) != 2)
            return std::nullopt;
        return std::make_pair(col, row);
    });
}

void clearToEndOfLine() {
    emit("\x1b[K");
}
void clearScreen() {
    emit("\x1b[2J\x1b[H");
}

void setAttribute(int attribute) {
    gAttribute = attribute & 0xff;
    const int fg = gAttribute & 15, bg = (gAttribute >> 4) & 15;
    // Bright colours use the 90 and 100 ranges: attribute 0x1E has text 14 (8 plus 6), sent as 93,
    // and background 1, sent as 44.
    emit("\x1b[0;" + std::to_string((fg & 8 ? 90 : 30) + ansiColour(fg)) + ";" +
         std::to_string((bg & 8 ? 100 : 40) + ansiColour(bg)) + "m");
}
void setTextColour(int colour) {
    setAttribute((gAttribute & 0xf0) | (colour & 15));
}
void setBackgroundColour(int colour) {
    setAttribute((gAttribute & 0x0f) | ((colour & 15) << 4));
}
void bright() {
    setAttribute(gAttribute | 8);
}
void normal() {
    gAttribute = 7;
    emit("\x1b[0m");
}

void setCursorShape(CursorShape shape) {
    switch (shape) {
    case CursorShape::Hidden:
        emit("\x1b[?25l");
        break;
    case CursorShape::Block:
        emit("\x1b[?25h\x1b[2 q");
        break;
    case CursorShape::Normal:
        emit("\x1b[?25h\x1b[0 q");
        break;
    }
}

void insertLine() {
    emit("\x1b[L");
}
void deleteLine() {
    emit("\x1b[M");
}

void writeAt(int column, int row, const std::string& text) {
    if (!isTerminal()) return;
    moveCursor(column, row);
    emit(text);
}

void write(const std::string& text) {
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
}

std::pair<int, int> size() {
    winsize ws{};
    if (ioctl(1, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) return {ws.ws_col, ws.ws_row};
    return {80, 25};
}

int readKey() {
    std::fflush(stdout);
    return withRawInput([] { return readByte(); });
}

void discardTypeAhead() {
    if (inputIsTerminal()) tcflush(0, TCIFLUSH);
}

void waitForInput(int ms) {
    pollfd p{0, POLLIN, 0};
    const auto start = std::chrono::steady_clock::now();
    // Returns early only when there is data; a hang-up, error or invalid descriptor also wakes
    // poll but counts as nothing to wait for.
    if (poll(&p, 1, ms) == 1 && (p.revents & POLLIN) && !(p.revents & (POLLHUP | POLLERR | POLLNVAL))) return;
    // Nothing to wait for: sleep out the rest, so that callers keep their pace.
    const auto spent =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    if (spent.count() < ms) std::this_thread::sleep_for(std::chrono::milliseconds(ms) - spent);
}

std::string readLineNoEcho(const std::string& prompt, std::size_t maxChars) {
    write(prompt);
    return withRawInput([maxChars] {
        std::string line;
        // Reading goes on past maxChars, so the rest of the line is consumed rather than left for
        // the next read.
        for (int c; (c = readByte()) >= 0 && c != '\r' && c != '\n';)
            if (line.size() < maxChars) line += static_cast<char>(c);
        return line;
    });
}

std::optional<std::string> readLine(std::size_t maxChars) {
    std::fflush(stdout);
    std::string line;
    int c = -1;
    bool any = false;
    while ((c = readByte()) >= 0) {
        any = true;
        if (c == '\n') break;
        if (line.size() < maxChars) line += static_cast<char>(c);
    }
    // A lone line feed counts as read and gives an empty line; only end of input before any byte
    // gives none.
    if (!any) return std::nullopt;
    return line;
}

struct RawKeyboard::Saved {
    termios old{};
};

namespace {
// The terminal settings before the raw keyboard took over, put back however the program ends
// (std::exit after a fatal text does not run the keyboard's destructor).
termios gCookedInput{};
bool gRawInput = false;
void restoreCookedInput() {
    if (gRawInput) tcsetattr(0, TCSANOW, &gCookedInput);
    gRawInput = false;
}
} // namespace

RawKeyboard::RawKeyboard() {
    if (!inputIsTerminal()) return;
    saved_ = new Saved;
    if (tcgetattr(0, &saved_->old) != 0) return;
    termios raw = saved_->old;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    // VMIN 0 with VTIME 0 lets read return at once with zero bytes when nothing was typed, which
    // ends the loop in poll.
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    active_ = tcsetattr(0, TCSANOW, &raw) == 0;
    if (active_ && !gRawInput) {
        // The static registers the exit hook once however many keyboards are made; gCookedInput
        // takes the settings of the keyboard that turned raw input on.
        static const bool registered = (std::atexit(restoreCookedInput), true);
        (void)registered;
        gCookedInput = saved_->old;
        gRawInput = true;
    }
}

RawKeyboard::~RawKeyboard() {
    // Clearing the flag leaves the exit hook nothing to restore once the settings are back.
    if (active_) tcsetattr(0, TCSANOW, &saved_->old);
    gRawInput = false;
    delete saved_;
}

std::string RawKeyboard::poll() {
    std::string bytes;
    if (!active_) return bytes;
    char buf[64];
    for (;;) {
        const ssize_t n = read(0, buf, sizeof buf);
        if (n <= 0) break;
        bytes.append(buf, static_cast<std::size_t>(n));
    }
    return bytes;
}

} // namespace trakona::platform::console
