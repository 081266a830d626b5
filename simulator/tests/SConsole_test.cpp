/*
 * Tests the console singleton eConsole by driving it through a test controller link and checking
 * what reaches the screen and files in a scoped work folder. The areas covered are output routing,
 * log opening, rotation and limits, error and warning counting, the crash context, and the input
 * prompts. Every test starts from voiResetConsole, with the link's interactive, screen, file, gui
 * and limit fields acting as the run's preferences and standard output captured. Death tests run
 * the failing calls in a child process and then read the files that child left behind. eWorld is
 * cleared after each test because several tests point it at a world that lives only in the test
 * body.
 */
#include "EGlobal.h"
#include "EWorld.h"
#include "M317TestSupport.h"
#include "M317Glob.h"
#include "M317WorldRatchet.h"
#include "SConsole.h"
#include "SExceptions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

using namespace m317test;
namespace fs = std::filesystem;

namespace {
// A time stamp as the tests expect it: a four-digit year, a month abbreviation, a two-digit day,
// an underscore, then hours, minutes and seconds separated by h and m.
const char* const pchaStampPattern =
    "[0-9]{4}(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)[0-9]{2}_[0-9]{2}h[0-9]{2}m[0-9]{2}";

// Each search resumes one character after the previous hit, so overlapping occurrences count too:
// "aa" is found twice in "aaa".
std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}
} // namespace

// Members are built in declaration order, so the work folder exists before the link, the console
// state tied to that link, and the stdout capture; they are torn down in reverse. SetUp runs only
// after all of them exist.
class SConsoleTest : public ::testing::Test {
protected:
    void SetUp() override { voiResetConsole(); }
    void TearDown() override { eWorld = nullptr; }
    ScopedWorkFolder folder;
    TestControllerLink link;
    // Declared after link, so it is built from a link that already exists and is destroyed before
    // that link goes away.
    ScopedConsoleState linked{&link};
    CapturedStdout screen;
};
using SConsoleDeathTest = SConsoleTest;

// ---------------------------------------------------------------------------------------------
// Output routing and the log

TEST_F(SConsoleTest, OutFollowsInteractiveModeAndOutputPreferences) {
    struct Case {
        bool interactive, toScreen, toFile, expectScreen, expectLog;
    };
    // Interactive mode always reaches the screen whatever toScreen says, while the log depends on
    // toFile alone; e.g. {true, false, true} gives both screen and log.
    const Case cases[] = {
        {false, false, false, false, false}, {false, true, false, true, false},
        {false, false, true, false, true},   {false, true, true, true, true},
        {true, false, false, true, false},   {true, false, true, true, true},
    };
    for (const Case& c : cases) {
        link.interactive = c.interactive;
        link.screen = c.toScreen;
        link.file = c.toFile;
        // The log name is set again and the file removed for every case, so the log check sees
        // only this case's text.
        eConsole.postrLogFileGlobalNameForThisSession = "route.log";
        fs::remove("route.log");
        screen.clear();
        const int64_t before = link.fast;
        eConsole.Out("routed text");
        EXPECT_EQ(screen.str() == "routed text", c.expectScreen) << c.interactive << c.toScreen << c.toFile;
        EXPECT_EQ(strReadFile("route.log") == "routed text", c.expectLog)
            << c.interactive << c.toScreen << c.toFile;
        // Every Out call, whatever the routing, must advance the link's fast counter by exactly
        // 1000 and leave the slow counter equal to it.
        EXPECT_EQ(link.fast - before, 1000);
        EXPECT_EQ(link.slow, link.fast);
    }
    screen.clear();
    link.screen = true;
    link.interactive = false;
    // The free functions route like eConsole.Out; the Ln forms append a line feed and the last
    // call does not.
    OutLn("a");
    OutHotLn("b");
    Out("c");
    EXPECT_EQ(screen.str(), "a\nb\nc");
}

// eLastMessage.txt is only written once a front end is flagged, and it keeps just the latest
// message, while the screen still receives all three.
TEST_F(SConsoleTest, ScreenOutputIsMirroredToLastMessageWhileAFrontEndIsActive) {
    eConsole.voiOutputToScreen("first");
    EXPECT_FALSE(fs::exists("eLastMessage.txt"));
    link.gui = true;
    eConsole.voiOutputToScreen("second");
    eConsole.voiOutputToScreen("third");
    EXPECT_EQ(strReadFile("eLastMessage.txt"), "third");
    EXPECT_EQ(screen.str(), "firstsecondthird");
}

// Without the file preference the log is minimal_log_file.txt; each opening moves its content to
// last_minimal_log_file.txt, replacing the older copy, and starts an empty log.
TEST_F(SConsoleTest, MinimalLogIsRotatedAtEveryOpening) {
    voiWriteFile("minimal_log_file.txt", "previous process");
    voiWriteFile("last_minimal_log_file.txt", "older process");
    EXPECT_TRUE(eConsole.booOpenNewGlobalLogFile());
    EXPECT_EQ(eConsole.strLogFileName(), "minimal_log_file.txt");
    EXPECT_EQ(strReadFile("last_minimal_log_file.txt"), "previous process");
    EXPECT_EQ(strReadFile("minimal_log_file.txt"), "");
    // Routed output does not reach the minimal log; unconditional writes do.
    Out("routed");
    eConsole.voiOutputToGlobalLog("between the two openings");
    // 24 is the length of "between the two openings"; "routed" adds nothing because the file
    // preference is off.
    EXPECT_EQ(eConsole.i32CharsWrittenToLog(), 24);
    EXPECT_TRUE(eConsole.booOpenNewGlobalLogFile());
    // Reopening also resets the character count that the size limit is checked against.
    EXPECT_EQ(eConsole.i32CharsWrittenToLog(), 0);
    EXPECT_EQ(strReadFile("last_minimal_log_file.txt"), "between the two openings");
    EXPECT_EQ(strReadFile("minimal_log_file.txt"), "");
}

// With the file preference on, the log gets a time-stamped name ending in .log.txt and receives
// both routed and unconditional output, and no minimal log is created.
TEST_F(SConsoleTest, FileOutputGetsALogPerStartNamedByTimeStamp) {
    link.file = true;
    EXPECT_TRUE(eConsole.booOpenNewGlobalLogFile());
    const std::string name = eConsole.strLogFileName();
    EXPECT_TRUE(std::regex_match(name, std::regex(std::string(pchaStampPattern) + "\\.log\\.txt"))) << name;
    Out("one ");
    eConsole.voiOutputToGlobalLog("two");
    EXPECT_EQ(strReadFile(name), "one two");
    EXPECT_FALSE(fs::exists("minimal_log_file.txt"));
}

// With no session log name set after the reset, unconditional output goes to
// LogFileNameMissing.txt.
TEST_F(SConsoleTest, MissingLogNameFallsBackToASubstituteName) {
    eConsole.voiOutputToGlobalLog("x");
    EXPECT_EQ(strReadFile("LogFileNameMissing.txt"), "x");
}

TEST_F(SConsoleTest, TimeStampHasTheFileNameForm) {
    EXPECT_TRUE(std::regex_match(strGetTimeStamp(), std::regex(pchaStampPattern))) << strGetTimeStamp();
}

// With a 100-character limit, the second 60-character write brings the total to 120 and is still
// written; the process ends with code 0 no later than the call carrying TRIGGER, which writes
// nothing. The trailing _Exit(3) would show up as the wrong exit code if no limit fired.
TEST_F(SConsoleDeathTest, LogSizeLimitEndsTheProcessWithAPanicReport) {
    link.limit = 100;
    eConsole.postrLogFileGlobalNameForThisSession = "limit.log";
    const std::string sixty(60, 'a');
    EXPECT_EXIT(
        {
            eConsole.voiOutputToGlobalLog(sixty);
            eConsole.voiOutputToGlobalLog(sixty); // 120 >= 100: written, the limit is reached
            eConsole.voiOutputToGlobalLog("TRIGGER");
            std::_Exit(3);
        },
        ::testing::ExitedWithCode(0), "");
    const std::string log = strReadFile("limit.log");
    EXPECT_EQ(log.substr(0, 120), sixty + sixty);
    EXPECT_NE(log.find("************ LogFile has reached its maximum size. \n"), std::string::npos);
    EXPECT_EQ(log.find("TRIGGER"), std::string::npos);
    std::string panic;
    // rfind with position 0 is a prefix test: this picks up the panic report, whose name starts
    // with Panic_at_.
    for (const auto& entry : fs::directory_iterator("."))
        if (entry.path().filename().string().rfind("Panic_at_", 0) == 0)
            panic = strReadFile(entry.path().string());
    EXPECT_NE(panic.find("************ LogFile has reached its maximum size at  "), std::string::npos);
    EXPECT_NE(panic.find("\nCurrently computing (old) individual 0 at current (new) generation 0"),
              std::string::npos);
    EXPECT_EQ(panic.find("TRIGGER"), std::string::npos);
}

namespace {
// An exit handler like the program's: it still logs and reports while the process ends.
void voiLoggingExitHandler() {
    // Runs during process exit, after a limit may already have ended the run, so these calls must
    // not end the process a second time before the marker file is written.
    eConsole.voiOutputToGlobalLog("written by the exit handler");
    Error("reported by the exit handler");
    std::ofstream("handler-finished.txt") << "yes";
}
} // namespace

TEST_F(SConsoleDeathTest, ExitHandlerThatLogsRunsToItsEndAfterTheLogLimitOrTheErrorLimit) {
    eConsole.postrLogFileGlobalNameForThisSession = "limit.log";
    for (const bool errorLimit : {false, true}) {
        fs::remove("handler-finished.txt");
        fs::remove("limit.log");
        // 2000000 keeps 1001 short error messages well under the size limit, so only the error
        // count can end the process; 10 lets the first 10-character write reach the size limit at
        // once.
        link.limit = errorLimit ? 2000000 : 10;
        EXPECT_EXIT(
            {
                std::atexit(voiLoggingExitHandler);
                if (errorLimit)
                    for (int i = 0; i < 1001; ++i)
                        Error("e");
                else
                    for (int i = 0; i < 3; ++i)
                        eConsole.voiOutputToGlobalLog("0123456789");
                std::_Exit(3);
            },
            ::testing::ExitedWithCode(0), "");
        // The handler must finish in both runs, as proven by the marker file it writes last.
        EXPECT_EQ(strReadFile("handler-finished.txt"), "yes") << errorLimit;
        // Past the size limit nothing more reaches the log; below it the handler's text does.
        EXPECT_EQ(strReadFile("limit.log").find("written by the exit handler") != std::string::npos,
                  errorLimit);
    }
}

// The failed append still ends the process with code 0, and the message that could not be logged
// goes to LogSubstituteInCaseOfError.txt together with an explanation.
TEST_F(SConsoleDeathTest, UnwritableLogEndsTheProcessThroughTheSubstituteFile) {
    // A log name that is a folder cannot be opened for appending.
    fs::create_directory("blocked.log");
    eConsole.postrLogFileGlobalNameForThisSession = "blocked.log";
    EXPECT_EXIT(
        {
            eConsole.voiOutputToGlobalLog("lost message");
            std::_Exit(3);
        },
        ::testing::ExitedWithCode(0), "");
    const std::string substitute = strReadFile("LogSubstituteInCaseOfError.txt");
    EXPECT_NE(substitute.find("************ LogFile was no longer good at  "), std::string::npos);
    EXPECT_NE(substitute.find("The following message should have been written to it:\nlost message\n"),
              std::string::npos);
    EXPECT_NE(substitute.find("Start the code again and make shure the log-file is not disturbed."),
              std::string::npos);
}

TEST_F(SConsoleDeathTest, LogThatCannotBeCreatedAtStartEndsTheProcess) {
    link.file = true;
    // Remove the working folder itself: nothing can be created in it any more.
    const fs::path gone = folder.path() / "gone";
    // The process changes into the new folder and then deletes it, so the current directory no
    // longer exists.
    fs::create_directory(gone);
    fs::current_path(gone);
    fs::remove(gone);
    EXPECT_EXIT(
        {
            eConsole.booOpenNewGlobalLogFile();
            std::_Exit(3);
        },
        ::testing::ExitedWithCode(0), "");
    // The current folder is restored so the scoped work folder and later tests operate on a
    // directory that exists.
    fs::current_path(folder.path());
}

// ---------------------------------------------------------------------------------------------
// Errors and warnings

TEST_F(SConsoleTest, ErrorsAndWarningsGoToScreenAndLogRegardlessOfPreferencesAndAreCounted) {
    // Errors and warnings ignore the screen and file preferences, both of which are off here.
    eConsole.postrLogFileGlobalNameForThisSession = "e.log";
    const double errorsBefore = eParameter[enuErrors].Value;
    Error("bad thing");
    Warning("odd thing");
    eConsole.Error("plain");
    // The free Error and Warning wrap the text in blank lines with a prefix, while eConsole.Error
    // writes the text bare followed by two line feeds.
    const std::string expected = "\n*** Error: bad thing\n\n\n*** Warning: odd thing\n\nplain\n\n";
    EXPECT_EQ(screen.str(), expected);
    EXPECT_EQ(strReadFile("e.log"), expected);
    // eConsole.Error counts as an error too, so two errors and one warning add up to the 3
    // recorded in the parameters list below.
    EXPECT_EQ(eConsole.i32GetNumberOfErrors(), 2);
    EXPECT_EQ(eConsole.i32GetNumberOfWarnings(), 1);
    // Every error and warning also counts in the "Errors" record of the parameters list.
    EXPECT_EQ(eParameter[enuErrors].Value - errorsBefore, 3.0);
}

TEST_F(SConsoleDeathTest, TheThousandAndFirstErrorOrWarningEndsTheProcess) {
    eConsole.postrLogFileGlobalNameForThisSession = "limit.log";
    for (const bool warnings : {false, true}) {
        fs::remove("limit.log");
        auto report = [warnings](int n) {
            for (int i = 0; i < n; ++i)
                warnings ? Warning("w") : Error("e");
        };
        // Exactly 1000 reports are tolerated: the child reaches _Exit(3).
        EXPECT_EXIT(
            {
                report(1000);
                std::_Exit(3);
            },
            ::testing::ExitedWithCode(3), "");
        // The 1001st report ends the process with code 0 and leaves the matching message in the
        // log; errors and warnings are checked in separate runs.
        EXPECT_EXIT(
            {
                report(1001);
                std::_Exit(3);
            },
            ::testing::ExitedWithCode(0), "");
        const std::string log = strReadFile("limit.log");
        EXPECT_NE(
            log.find(warnings
                         ? "\nMore than 1000 Warnings have occurred. This code is too insecure to allow it "
                           "continue. Please correct the problematic statements. "
                         : "\nMore than 1000 Errors have occurred. This code is too insecure to allow it "
                           "continue. Please correct the problematic statements. "),
            std::string::npos);
    }
}

// ---------------------------------------------------------------------------------------------
// Crash context

namespace {
class CrashWorld : public EWorld {
public:
    // Returns fixed text so the crash context can be compared exactly.
    std::string strPrintParametersListNormal() override { return "\nLIST"; }
};
} // namespace

TEST_F(SConsoleTest, CrashContextShowsProgressWorldTimeAndParametersList) {
    CrashWorld world;
    world.podatWorldtime = 77;
    eWorld = &world;
    eProgressInd = 5;
    // The progress indicator is reported as the individual and the world time as the generation;
    // the population section stays empty for this world.
    EXPECT_EQ(eConsole.strCrashContext(),
              "\nCurrently computing (old) individual 5 at current (new) generation 77"
              "\n\nParametersList at crashtime:\nLIST\n\nPopulation info at crashtime:");
    // eProgressInd is global, so it is put back to 0 for later tests such as the panic report,
    // which expects individual 0.
    eProgressInd = 0;
}

TEST_F(SConsoleTest, CrashContextOfTheRatchetWorldDescribesItsPopulation) {
    M317WorldRatchet world;
    eWorld = &world;
    const std::string context = eConsole.strCrashContext();
    // The ratchet world appends its own population description directly after the population
    // header, starting with '#'.
    EXPECT_NE(context.find("\n\nPopulation info at crashtime:#\nInformation about population "),
              std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// Input

TEST_F(SConsoleTest, SimpleInputReturnsTheLineWithoutItsLineFeed) {
    // The prompt goes to the screen before reading; an empty prompt prints nothing.
    ScriptedStdin in("hello world\nnext\n");
    EXPECT_EQ(eConsole.strSimpleInput("Prompt? "), "hello world");
    EXPECT_EQ(eConsole.strSimpleInput(""), "next");
    EXPECT_EQ(screen.str(), "Prompt? ");
    // The end of the input gives what was read rather than waiting for ever.
    EXPECT_EQ(eConsole.strSimpleInput("more? "), "");
}

TEST_F(SConsoleTest, ClearCinDiscardsOnlyARestOfLineTheStreamAlreadyHolds) {
    std::string line;
    {
        std::istringstream buffered("rest of old line\n");
        std::streambuf* old = std::cin.rdbuf(buffered.rdbuf());
        // A failed state left from before must be cleared as well as the rest of the line
        // discarded, leaving the stream good and at its end.
        std::cin.setstate(std::ios::failbit);
        eConsole.voiClearCIN();
        EXPECT_TRUE(std::cin.good());
        EXPECT_EQ(std::cin.peek(), std::char_traits<char>::eof());
        std::cin.rdbuf(old);
        // peek hit the end and set eofbit, so the state is cleared before later reads use the real
        // stream.
        std::cin.clear();
    }
    {
        // A line feed first: nothing is discarded.
        std::istringstream buffered("\nkeep\n");
        std::streambuf* old = std::cin.rdbuf(buffered.rdbuf());
        eConsole.voiClearCIN();
        std::getline(std::cin, line);
        // The first getline reads the empty first line, which was kept, and the second gets
        // "keep".
        std::getline(std::cin, line);
        EXPECT_EQ(line, "keep");
        std::cin.rdbuf(old);
    }
    {
        // Input that arrives like a pipe counts as not yet waiting: scripted answers survive.
        ScriptedStdin piped("keep\n");
        eConsole.voiClearCIN();
        std::getline(std::cin, line);
        EXPECT_EQ(line, "keep");
    }
}

TEST_F(SConsoleTest, StringPromptAcceptsLengthsWithinBoundsAndRetries) {
    {
        ScriptedStdin in("\n");
        EXPECT_EQ(eConsole.strInput("Name", 0, 5), "");
        // The prompt text repeats the bounds in the form "between min and max".
        EXPECT_EQ(screen.str(), "Name\nEnter a string of length between 0 and 5 : ");
    }
    {
        screen.clear();
        ScriptedStdin in("toolong\n\t a b\n");
        // Length 7 is rejected with the actual length in the message; "\t a b" is accepted as
        // typed, tabs and spaces included, because it is exactly 5 characters.
        EXPECT_EQ(eConsole.strInput("Name", 1, 5), "\t a b");
        EXPECT_NE(screen.str().find(
                      "* Please correct * Expected length of input string is min: 1 and max: 5 instead "
                      "of 7 : "),
                  std::string::npos);
    }
    {
        // Ten wrong answers are corrected by the eleventh.
        std::string script;
        for (int i = 0; i < 10; ++i)
            script += "xxxxxxxx\n";
        ScriptedStdin in(script + "ok\n");
        EXPECT_EQ(eConsole.strInput("Name", 1, 5), "ok");
    }
}

TEST_F(SConsoleTest, StringPromptGivesUpAfterElevenWrongAnswers) {
    std::string script;
    for (int i = 0; i < 11; ++i)
        script += "123456\n";
    ScriptedStdin in(script + "ok\n");
    try {
        eConsole.strInput("Name", 1, 5);
        FAIL() << "no exception";
    } catch (EEErrorUserInput& e) {
        EXPECT_EQ(e.hostrExceptionsMessage,
                  "User failed more than 10 times to type in a string of correct length");
        // The bad parameter is the length of the last wrong answer, 6 for "123456".
        EXPECT_EQ(e.hof64BadParameter, 6);
        EXPECT_EQ(e.hostrFunction, "SConsole::strInput");
    }
    // All eleven wrong answers get a correction before the exception is thrown, so the trailing
    // "ok" is never read.
    EXPECT_EQ(count(screen.str(), "* Please correct *"), 11u);
    EXPECT_NE(screen.str().find("Your attempts to type in a proper input string failed thus far!\n"),
              std::string::npos);
}

TEST_F(SConsoleTest, StringPromptRejectsImpossibleBoundsBeforePrompting) {
    struct Case {
        long min, max;
        const char* message;
    };
    // {6, 5} fails on the minimum check first, so it gets the minimum message even though the
    // maximum is also below the minimum.
    const Case cases[] = {
        {-1, 5, "Minimal length is smaller than 0 or larger than maximum"},
        {6, 5, "Minimal length is smaller than 0 or larger than maximum"},
        {0, 251, "Maximal length is larger than 250 or smaller than minimum"},
    };
    for (const Case& c : cases) {
        ScriptedStdin in("abc\n");
        try {
            eConsole.strInput("P", c.min, c.max);
            ADD_FAILURE() << c.min << " " << c.max;
        } catch (EEErrorEngineSpecific& e) {
            EXPECT_EQ(e.hostrExceptionsMessage, c.message);
            EXPECT_EQ(e.hostrFunction, "SConsole::strInput");
        }
    }
    // The bounds are checked before anything is printed, so the screen stays empty.
    EXPECT_EQ(screen.str(), "");
}

TEST_F(SConsoleTest, NumberPromptAnswers) {
    struct Case {
        const char* script;
        double expected;
    };
    // Bounds are 2 and 10 and the default is 99. Any answer containing a d returns the default,
    // and answers with two numbers, trailing letters or no number at all are rejected and asked
    // again.
    const Case cases[] = {
        {"5\n", 5},         {"2\n", 2},      // bounds are inclusive
        {"10\n", 10},       {"1e1\n", 10},   // exponent notation is a number
        {"  7.5  \n", 7.5}, {"d\n", 99},     // the default, even outside the range
        {"xyzd\n", 99},                      // a d anywhere
        {"3 d\n", 99},      {"1 2\n4\n", 4}, // two numbers: format error, then a right answer
        {"abc\n4\n", 4},    {"12abc\n4\n", 4}, {"1\n11\n3\n", 3}, // too small, too large, right
        {"\n6\n", 6},
    };
    for (const Case& c : cases) {
        ScriptedStdin in(c.script);
        EXPECT_EQ(eConsole.f64Input("How many?", 2, 10, 99), c.expected) << c.script;
    }
}

TEST_F(SConsoleTest, NumberPromptTextsUseFifteenDigits) {
    ScriptedStdin in("0.25\n1\n");
    // Values are printed with 15 significant digits, so 1/3 appears as 0.333333333333333; 0.25 is
    // below that minimum, and the second answer, 1, is accepted.
    EXPECT_EQ(eConsole.f64Input("Ratio?", 1.0 / 3.0, 2, 1.25), 1);
    EXPECT_EQ(screen.str(),
              "Ratio?\nEnter a number between 0.333333333333333 and 2 or type 'd' to use default (= "
              "1.25) : * Please correct * Ratio?\n(Expected value min: 0.333333333333333 max: 2 "
              "instead of 0.25) : ");
}

TEST_F(SConsoleTest, NumberPromptGivesUpAfterElevenWrongAnswersAndAtTheEndOfInput) {
    std::string eleven;
    for (int i = 0; i < 11; ++i)
        eleven += "100\n";
    // Eleven out-of-range answers and an empty input both end in the same exception. At the end of
    // input each read fails, so the eleven attempts are used up without waiting.
    for (const std::string& script : {eleven + "5\n", std::string()}) {
        ScriptedStdin in(script);
        screen.clear();
        try {
            eConsole.f64Input("N", 0, 10, 1);
            ADD_FAILURE() << "no exception";
        } catch (EEErrorUserInput& e) {
            EXPECT_EQ(e.hostrExceptionsMessage,
                      "User failed more than 10 times to type in a number in correct range");
            EXPECT_EQ(e.hostrFunction, "SConsole::f64Input");
        }
        EXPECT_EQ(count(screen.str(), "* Please correct *"), 11u);
        EXPECT_NE(screen.str().find("Your attempts to type in proper input failed thus far!\n"),
                  std::string::npos);
    }
    // Ten wrong answers are corrected by the eleventh.
    ScriptedStdin in(eleven.substr(4) + "5\n");
    EXPECT_EQ(eConsole.f64Input("N", 0, 10, 1), 5);
}

TEST_F(SConsoleTest, NumberPromptResetsAStreamStateLeftFromBefore) {
    ScriptedStdin in("5\n");
    std::cin.setstate(std::ios::badbit);
    // voiClearCIN resets the state first, so a stream that recovers is read.
    EXPECT_EQ(eConsole.f64Input("N", 0, 10, 1), 5);
}

TEST_F(SConsoleTest, IntegerPromptTruncatesTowardZero) {
    struct Case {
        const char* script;
        long expected;
    };
    // The bounds -5 and 5 are inclusive, and the fractional part is cut off: 2.9 gives 2 and -2.9
    // gives -2; d returns the default 4.
    const Case cases[] = {{"2.9\n", 2}, {"-2.9\n", -2}, {"d\n", 4}, {"-5\n", -5}};
    for (const Case& c : cases) {
        ScriptedStdin in(c.script);
        EXPECT_EQ(eConsole.i32Input("I?", -5, 5, 4), c.expected) << c.script;
    }
}
