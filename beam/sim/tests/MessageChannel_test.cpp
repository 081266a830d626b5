/*
 * Tests the process-wide message channel. show and update route text to the console, to stderr in
 * background mode, to a display band in graphics mode, or to a replacement sink. A "[FATAL]" text
 * ends with ProgramExit code 1, and a "[WARNING]" text asks Y/N/These/All, where No ends with code
 * 2. The fixture replaces key reading and sleeping with hooks, so answers and waits are scripted
 * and counted, and say turns the thrown exit into a recorded code. Mode and hooks are global, so
 * TearDown puts back console mode and empty hooks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include "FakeDisplay.h"
#include "common/MessageChannel.h"
#include "platform/Console.h"

using namespace trakona;
using ::testing::internal::CaptureStderr;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStderr;
using ::testing::internal::GetCapturedStdout;

namespace {

// Runs the real channel with scripted keys and sleeps; say records the exit a text raises.
class Channel : public ::testing::Test {
protected:
    void SetUp() override { use(RunMode::Console, nullptr); }
    void TearDown() override {
        configureMessageChannel(RunMode::Console, nullptr);
        setMessageChannelHooks({});
    }
    void use(RunMode mode, Display* display) {
        configureMessageChannel(mode, display);
        MessageChannelHooks hooks;
        // -1 once the script runs out, which the channel takes as end of input and so as No.
        hooks.readKey = [this] {
            ++keyReads;
            if (keys.empty()) return -1;
            const int k = keys.front();
            keys.pop_front();
            return k;
        };
        // Sleeps are added up instead of taken, so a graphics fatal's 3500 ms costs no real time.
        hooks.sleepMs = [this](int ms) { sleptMs += ms; };
        setMessageChannelHooks(hooks);
    }
    // Records the exit code instead of letting ProgramExit end the test.
    void say(const std::string& text) {
        try {
            show(text);
        } catch (const ProgramExit& e) {
            exits.push_back(e.code());
        }
    }
    std::string console(const std::function<void()>& body) {
        CaptureStdout();
        body();
        return GetCapturedStdout();
    }
    std::vector<int> exits;
    std::deque<int> keys;
    int keyReads = 0;
    int sleptMs = 0;
};

// show starts each text on a new line, while update returns to the line start with \r to overwrite
// it.
TEST_F(Channel, ConsoleShowsOnNewLinesAndUpdatesInPlace) {
    EXPECT_EQ(console([] {
                  show("one");
                  update("two");
                  show("three");
              }),
              "\none\rtwo\nthree");
    EXPECT_TRUE(exits.empty());
}

TEST_F(Channel, FatalEndsWithCodeOne) {
    EXPECT_THROW(show("[FATAL] Broken"), ProgramExit);
    EXPECT_EQ(console([this] { say("[FATAL] Broken"); }), "\n[FATAL] Broken");
    EXPECT_EQ(exits, std::vector<int>{1});
    EXPECT_EQ(sleptMs, 0);
    exits.clear();
    // Only show ends the program on the fatal marker; update passes it through.
    console([] { update("[FATAL] only on show"); });
    EXPECT_TRUE(exits.empty());
}

TEST_F(Channel, WarningAnswers) {
    keys = {'y', 'T', 'x'};
    const std::string out = console([this] {
        say("[WARNING] first");
        say("[WARNING] second");                     // answered These
        say("[warning] ignored case of the marker"); // not a warning: the marker is exact
        say("[WARNING] SECOND");                     // same text ignoring case: not asked again
        say("[WARNING] third");                      // any other key: no
    });
    EXPECT_EQ(keyReads, 3);
    // The prompt is printed, then rewritten in place with \r and the answer.
    EXPECT_NE(out.find("\nContinue (Y/N/These/All)? \rContinue (Y/N/These/All)? Y"), std::string::npos);
    EXPECT_NE(out.find("Continue (Y/N/These/All)? These"), std::string::npos);
    EXPECT_NE(out.find("Continue (Y/N/These/All)? N"), std::string::npos);
    // Keys 'y' and 'T' answer the first two warnings; "SECOND" matches "second" ignoring case and
    // is not asked, and 'x' answers the third as No, so exit 2 is the only one.
    EXPECT_EQ(exits, std::vector<int>{2});
}

// A terminal as standard input: a line feed typed before the question is no answer to it, the key
// pressed after it is.
TEST_F(Channel, TypeAheadDoesNotAnswerTheQuestion) {
    // A pseudo terminal in raw mode becomes standard input, so bytes written to master reach the
    // channel as typed keys without line buffering.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    termios raw{};
    tcgetattr(terminal, &raw);
    cfmakeraw(&raw);
    tcsetattr(terminal, TCSANOW, &raw);
    const int savedInput = dup(0);
    dup2(terminal, 0);

    // Line feed, 'n' and CR LF are each left queued before the question; the expected answer Y
    // shows they were discarded, not read as the answer.
    for (const char* typedBefore : {"\n", "n", "\r\n"}) {
        exits.clear();
        ASSERT_GT(write(master, typedBefore, std::strlen(typedBefore)), 0);
        usleep(20000); // the bytes reach the terminal's input queue
        MessageChannelHooks hooks;
        hooks.readKey = [master] {
            EXPECT_EQ(write(master, "y", 1), 1); // pressed once the question is there
            return platform::console::readKey();
        };
        setMessageChannelHooks(hooks);
        const std::string out = console([this] { say("[WARNING] Check this"); });
        EXPECT_TRUE(exits.empty()) << "typed before: " << typedBefore;
        EXPECT_NE(out.find("Continue (Y/N/These/All)? Y"), std::string::npos) << out;
    }

    // Puts back the original standard input before closing the terminal's descriptors.
    dup2(savedInput, 0);
    close(savedInput);
    close(terminal);
    close(master);
}

TEST_F(Channel, WarningAllStopsEveryQuestionAndEndOfInputMeansNo) {
    // 'a' answers All: one key read covers all three warnings, and none ends the program.
    keys = {'a'};
    console([this] {
        say("[WARNING] one");
        say("[WARNING] two");
        say("[WARNING] three");
    });
    EXPECT_EQ(keyReads, 1);
    EXPECT_TRUE(exits.empty());
    // Fresh hooks with no keys: readKey returns -1, read as No, giving exit code 2.
    setMessageChannelHooks({}); // forgets the answers
    use(RunMode::Console, nullptr);
    console([this] { say("[WARNING] one"); });
    EXPECT_EQ(exits, std::vector<int>{2});
}

TEST_F(Channel, BackgroundShowsNothingNeverAsksAndBoxesFatals) {
    use(RunMode::Background, nullptr);
    CaptureStderr();
    const std::string out = console([this] {
        say("hello");
        update("progress");
        say("[WARNING] never asked");
        say("[FATAL] Gone");
    });
    const std::string err = GetCapturedStderr();
    EXPECT_EQ(out, "");
    EXPECT_EQ(keyReads, 0);
    // Background mode prints nothing on stdout, asks nothing, and writes only the fatal text to
    // stderr with a prefix.
    EXPECT_EQ(err, "Trakona Error: [FATAL] Gone\n");
    EXPECT_EQ(exits, std::vector<int>{1});
}

// In graphics each text goes to the band with its update flag, and each is counted as a message
// and presented once.
TEST_F(Channel, GraphicsDrawsInTheBand) {
    test::FakeDisplay display;
    use(RunMode::Graphics, &display);
    const std::string out = console([] {
        show("line");
        update("again");
    });
    EXPECT_EQ(out, "");
    ASSERT_EQ(display.log->band.size(), 2u);
    EXPECT_EQ(display.log->band[0].text, "line");
    EXPECT_FALSE(display.log->band[0].update);
    EXPECT_TRUE(display.log->band[1].update);
    EXPECT_EQ(display.log->presents, 2);
    EXPECT_EQ(display.log->messages, 2);
}

TEST_F(Channel, GraphicsFatalStaysOnScreenThenEnds) {
    test::FakeDisplay display;
    use(RunMode::Graphics, &display);
    say("[FATAL] Gone");
    // 3500 ms in 500 ms sleeps is 7 sleeps; one present for the text plus one per sleep makes 8.
    EXPECT_EQ(sleptMs, 3500);
    EXPECT_EQ(display.log->presents, 8); // the text, then every 500 ms
    EXPECT_EQ(exits, std::vector<int>{1});
}

TEST_F(Channel, GraphicsWarningEscapeOrQMeansNo) {
    // Escape (27), q, Q and n all answer No, and the band shows the prompt completed with N.
    for (const int key : {27, int('q'), int('Q'), int('n')}) {
        test::FakeDisplay display;
        use(RunMode::Graphics, &display);
        exits.clear();
        keys = {key};
        say("[WARNING] careful");
        EXPECT_EQ(exits, std::vector<int>{2}) << key;
        EXPECT_EQ(display.log->band.back().text, "Continue (Y/N/These/All)? N");
    }
}

TEST_F(Channel, GraphicsWithoutOpenDisplayPrints) {
    use(RunMode::Graphics, nullptr);
    // With no display open, graphics mode falls back to printing on the console.
    EXPECT_EQ(console([] { show("early"); }), "\nearly");
}

TEST_F(Channel, SinkReplacesEverything) {
    std::vector<std::pair<std::string, bool>> seen;
    // setMessageSink returns the previous sink so it can be put back; while set, the sink gets
    // fatal texts too and no exit is raised.
    const auto previous = setMessageSink([&](const std::string& t, bool u) { seen.emplace_back(t, u); });
    const std::string out = console([this] {
        say("[FATAL] x");
        update("y");
    });
    setMessageSink(previous);
    EXPECT_EQ(out, "");
    EXPECT_TRUE(exits.empty());
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], std::make_pair(std::string("y"), true));
}

// Worker threads may show texts at once: each arrives whole, none is lost.
TEST_F(Channel, TextsFromManyThreadsArriveWhole) {
    std::vector<std::string> seen;
    const auto previous = setMessageSink([&](const std::string& t, bool) { seen.push_back(t); });
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w)
        workers.emplace_back([w] {
            for (int i = 0; i < 500; ++i)
                show("worker " + std::to_string(w) + " text " + std::to_string(i));
        });
    for (auto& t : workers)
        t.join();
    setMessageSink(previous);
    // 4 workers × 500 texts = 2000 whole texts, each exactly once.
    ASSERT_EQ(seen.size(), 2000u);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "worker 3 text 499"), 1);
}

} // namespace
