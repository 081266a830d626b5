/*
 * Unit tests for the terminal display's key decoding, its key handling and its help text, for the
 * settings file's round trip and its handling of damaged values, and for the text display's
 * console output. The terminal tests call TerminalDisplay's static functions directly, so no
 * terminal is needed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "display/DisplaySettings.h"
#include "display/TerminalDisplay.h"
#include "display/TextDisplay.h"

using namespace trakona;

namespace {

TEST(TerminalKeys, DecodesBytesIntoKeys) {
    EXPECT_EQ(TerminalDisplay::decodeKeys("qF"), (std::vector<int>{'q', 'F'}));
    EXPECT_EQ(TerminalDisplay::decodeKeys("\x1b"), std::vector<int>{27});
    // Arrow escape sequences, in both the ESC [ and the ESC O forms, map to key codes: up 38, left
    // 37, down 40; with a modifier, right still gives 39.
    EXPECT_EQ(TerminalDisplay::decodeKeys("\x1b[A\x1b[D\x1bOB"), (std::vector<int>{38, 37, 40}));
    EXPECT_EQ(TerminalDisplay::decodeKeys("\x1b[1;5C"), std::vector<int>{39});
    EXPECT_EQ(TerminalDisplay::decodeKeys("\x1b[15~x"), std::vector<int>{'x'}); // F5 is dropped
    // Return becomes 13, DEL becomes 8, and the control byte 0x01 yields no key.
    EXPECT_EQ(TerminalDisplay::decodeKeys("a\r\x7f\x01"), (std::vector<int>{'a', 13, 8}));
    EXPECT_EQ(TerminalDisplay::decodeKeys("\x1b["), std::vector<int>{}); // cut sequence
}

TEST(TerminalKeys, KeysChangeTheFrameControls) {
    FrameControls c;
    bool help = false;
    // A speed key returns false, meaning no quit, raises the steps per frame to 2 and turns off
    // the automatic frame rate.
    EXPECT_FALSE(TerminalDisplay::applyKey('f', c, help));
    EXPECT_EQ(c.stepsPerFrame, 2);
    EXPECT_FALSE(c.autoFrameRate);
    for (int i = 0; i < 10; ++i)
        TerminalDisplay::applyKey('F', c, help);
    // Ten more presses stop at 128, the upper limit.
    EXPECT_EQ(c.stepsPerFrame, 128);
    for (int i = 0; i < 10; ++i)
        TerminalDisplay::applyKey('g', c, help);
    // Ten decreases stop at 1, the lower limit.
    EXPECT_EQ(c.stepsPerFrame, 1);
    TerminalDisplay::applyKey('p', c, help);
    EXPECT_FALSE(c.simulating);
    TerminalDisplay::applyKey('P', c, help);
    EXPECT_TRUE(c.simulating);
    TerminalDisplay::applyKey('h', c, help);
    EXPECT_TRUE(help);
    TerminalDisplay::applyKey('a', c, help);
    EXPECT_FALSE(c.autoView);
    TerminalDisplay::applyKey('r', c, help);
    EXPECT_TRUE(c.autoFrameRate);
    // q, Q and Escape (27) ask to quit; an arrow key does not.
    EXPECT_TRUE(TerminalDisplay::applyKey('q', c, help));
    EXPECT_TRUE(TerminalDisplay::applyKey('Q', c, help));
    EXPECT_TRUE(TerminalDisplay::applyKey(27, c, help));
    EXPECT_FALSE(TerminalDisplay::applyKey(38, c, help));
}

TEST(TerminalKeys, HelpListsEveryKey) {
    std::string all;
    for (const auto& line : TerminalDisplay::helpLines())
        all += line + "\n";
    // Each key's label must appear somewhere in the joined help text; the trailing spaces keep a
    // single letter from matching inside another word.
    for (const char* key : {"Q, Escape", "F ", "G ", "P ", "H "})
        EXPECT_NE(all.find(key), std::string::npos) << key;
}

TEST(DisplaySettingsFile, RoundTripAndDamagedFiles) {
    // A per-process file name in the temp directory keeps test runs that happen at the same time
    // apart.
    const std::string file =
        (std::filesystem::temp_directory_path() / ("trakona_display_" + std::to_string(getpid()) + ".dat"))
            .string();
    DisplaySettings s;
    s.autoView = false;
    s.helpAtStart = true;
    s.recordFrameLimit = 25;
    ASSERT_TRUE(s.save(file));
    DisplaySettings back;
    back.load(file);
    EXPECT_FALSE(back.autoView);
    // colours, left at its default, comes back true.
    EXPECT_TRUE(back.colours);
    EXPECT_TRUE(back.helpAtStart);
    EXPECT_EQ(back.recordFrameLimit, 25);
    // The frame limit: numbers are brought into 1..kMaxRecordFrames, anything else is ignored.
    const struct {
        const char* value;
        int limit;
    } limits[] = {{"0", 1}, {"-5", 1}, {"7", 7}, {"99999999999999999999", 25}, {"12x", 25}, {"", 25},
                  {"1000000", DisplaySettings::kMaxRecordFrames}};
    for (const auto& c : limits) {
        std::ofstream(file) << "Recording frame limit: " << c.value << "\n";
        DisplaySettings d;
        d.recordFrameLimit = 25;
        d.load(file);
        EXPECT_EQ(d.recordFrameLimit, c.limit) << c.value;
    }
    // The explicit length of 22 keeps the leading NUL in the string; junk bytes followed by an
    // empty "Auto view:" line must leave autoView at its default.
    std::ofstream(file, std::ios::binary) << std::string("\0\xff garbage\nAuto view:\n", 22);
    DisplaySettings kept;
    kept.load(file);
    EXPECT_TRUE(kept.autoView);
    std::filesystem::remove(file);
    kept.load(file); // missing: defaults stay
    EXPECT_TRUE(kept.autoView);
}

TEST(TextDisplay, BandTextIsConsoleOutput) {
    TextDisplay d;
    ASSERT_TRUE(d.open(0, 0, "title"));
    ::testing::internal::CaptureStdout();
    d.bandText("one", false);
    d.bandText("two", true);
    // No newline is added at the end: the first text starts a new line and the update returns to
    // the start of that line.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "\none\rtwo");
    FrameControls c;
    // The text display handles no keys.
    EXPECT_FALSE(d.handleKeyboard(c));
}

} // namespace
