// Console operations on a terminal through ANSI sequences and termios. Every operation that
// changes the screen does nothing when standard output is not a terminal, so that redirected
// output stays plain text. Colours follow the classic console attribute: the low four bits are
// the text colour, the high four bits the background (bit 0 blue, 1 green, 2 red, 3 bright).
#pragma once

#include <optional>
#include <string>

namespace trakona::platform::console {

bool isTerminal();      // standard output is a terminal
bool inputIsTerminal(); // standard input is a terminal

void moveCursor(int column, int row); // 1-based
// Cursor position (1-based column, row) as the terminal reports it; none when there is no
// terminal or it does not answer within 200 ms.
std::optional<std::pair<int, int>> cursorPosition();
void clearToEndOfLine();
void clearScreen();
void setAttribute(int attribute); // text colour in bits 0-3, background in bits 4-7
void setTextColour(int colour);   // keeps the background
void setBackgroundColour(int colour);
void bright(); // current attribute | 8
void normal(); // attribute 7: light grey on black
enum class CursorShape { Hidden, Block, Normal };
void setCursorShape(CursorShape shape);
void insertLine(); // at the cursor, the lines below move down
void deleteLine(); // at the cursor, the lines below move up
void writeAt(int column, int row, const std::string& text);
void write(const std::string& text); // plain text, written also when not a terminal
// Size of the terminal (columns, rows); 80 x 25 when unknown.
std::pair<int, int> size();

// Reads one key without echo; the key's byte, or -1 at the end of input.
int readKey();
// Drops what was typed on a terminal and not yet read, so that a question is answered only by
// keys pressed after it appeared. Input that is not a terminal is left alone.
void discardTypeAhead();
// Waits up to ms milliseconds for standard input to have something to read (the whole time when
// it cannot have: closed, or at its end).
void waitForInput(int ms);
// Writes the prompt and reads a line of at most maxChars characters without echo, ended by a
// carriage return or line feed (further characters are dropped).
std::string readLineNoEcho(const std::string& prompt, std::size_t maxChars = 8);
// Reads a line (with echo on a terminal) of at most maxChars characters; none at the end of
// input with nothing read.
std::optional<std::string> readLine(std::size_t maxChars);

// Raw keyboard for a full-screen display: no echo, no line buffering, reads never block.
class RawKeyboard {
public:
    RawKeyboard();
    ~RawKeyboard();
    RawKeyboard(const RawKeyboard&) = delete;
    RawKeyboard& operator=(const RawKeyboard&) = delete;
    // Bytes typed since the last call (empty when none).
    std::string poll();

private:
    bool active_ = false;
    struct Saved;
    Saved* saved_ = nullptr;
};

} // namespace trakona::platform::console
