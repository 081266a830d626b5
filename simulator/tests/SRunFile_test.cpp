// Run files and the position file: command extraction, the position file, the rotations.
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "M317TempFolder.h"
#include "SConsole.h"
#include "SRunFile.h"

namespace {
// One extraction case: the run-file text, the start position in characters, the expected outcome
// and command, and the total number of characters read through the closing "#", which becomes the
// next start position.
struct SExtractionCase {
    std::string strRunFile;
    int32_t i32Position;
    SRunFileCommand::EOutcome enuOutcome;
    std::string strCommand;
    int32_t i32Total; // checked for commands only
};

class RunFileExtraction : public ::testing::TestWithParam<SExtractionCase> {};

// Each case reads a single command from an in-memory stream, so no files or console state are
// involved.
TEST_P(RunFileExtraction, FollowsTheCharacterRules) {
    const SExtractionCase& c = GetParam();
    std::istringstream run(c.strRunFile);
    const SRunFileCommand read = uoReadNextCommand(run, c.i32Position);
    EXPECT_EQ(read.enuOutcome, c.enuOutcome);
    if (c.enuOutcome == SRunFileCommand::enuCommand) {
        EXPECT_EQ(read.strCommand, c.strCommand);
        EXPECT_EQ(read.i32CharsReadTotal, c.i32Total);
    }
}

using R = SRunFileCommand;
// "&" starts a command and a second "&" starts it over, "#" ends it except right after "&", and
// text outside a command is skipped. For example, "&a#&b#" read from 0 gives "a" with total 3,
// from 3 gives "b" with total 6, and from 6 the end. A position equal to the length is the end of
// the file, while anything past it is reported as beyond the end. A command with no closing "#" is
// never returned, and bytes such as NUL pass through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunFileExtraction,
    ::testing::Values(
        SExtractionCase{"&a &b#", 0, R::enuCommand, "b", 6}, // "&" discards what was collected
        SExtractionCase{"&#x#", 0, R::enuCommand, "#x", 4},  // "#" right after "&" is taken
        SExtractionCase{"x#&y#", 0, R::enuCommand, "y", 5},  // "#" outside a command is ignored
        SExtractionCase{"&a#&b#", 0, R::enuCommand, "a", 3},
        SExtractionCase{"&a#&b#", 3, R::enuCommand, "b", 6},
        SExtractionCase{"&a#&b#", 6, R::enuEndOfRunFile, "", 0},
        SExtractionCase{"note\n&simulate\n K 10 #\ntrailer", 0, R::enuCommand, "simulate\n K 10 ", 22},
        SExtractionCase{"&  quit #", 0, R::enuCommand, "  quit ", 9}, // leading blanks stay
        SExtractionCase{"&&x#", 0, R::enuCommand, "x", 4},
        SExtractionCase{"&last without end", 0, R::enuEndOfRunFile, "", 0},
        SExtractionCase{"only a comment #", 0, R::enuEndOfRunFile, "", 0},
        SExtractionCase{"", 0, R::enuEndOfRunFile, "", 0},
        SExtractionCase{std::string("&a\0\xff\x01#", 6), 0, R::enuCommand, std::string("a\0\xff\x01", 4), 6},
        SExtractionCase{"&a#", -5, R::enuCommand, "a", 3}, // a negative position is the start
        SExtractionCase{"12345", 5, R::enuEndOfRunFile, "", 0},
        SExtractionCase{"12345", 6, R::enuPositionBeyondEnd, "", 0}, // one past the end: another file
        SExtractionCase{"12345", 50, R::enuPositionBeyondEnd, "", 0}));

// The last two arguments lower the command and file limits; exceeding either ends the file, and
// the returned message is checked only by a substring.
TEST(RunFileLimits, AnOverlongCommandOrRunFileEndsTheFileWithItsMessage) {
    std::istringstream longCommand("&1234567#&b#");
    // The first command holds seven characters, more than the command limit of 5.
    const SRunFileCommand command = uoReadNextCommand(longCommand, 0, 5, 1000);
    EXPECT_EQ(command.enuOutcome, SRunFileCommand::enuEndOfRunFile);
    EXPECT_NE(command.strLimitMessage.find("Command in default run file is to longer than 1000000"),
              std::string::npos);

    std::istringstream longFile("comment comment comment &a#");
    // With a file limit of 10, the limit is reached inside the leading comment, so the later "&a#"
    // is never returned.
    const SRunFileCommand file = uoReadNextCommand(longFile, 0, 5, 10);
    EXPECT_EQ(file.enuOutcome, SRunFileCommand::enuEndOfRunFile);
    EXPECT_NE(file.strLimitMessage.find("Default run file is to longer than 1000000000"), std::string::npos);
}

struct SPositionCase {
    std::string strText;
    bool booAccepted;
    int32_t i32Position;
};

class PositionFileParsing : public ::testing::TestWithParam<SPositionCase> {};

// The -99 start value shows that an accepted parse actually wrote the position.
TEST_P(PositionFileParsing, AcceptsOnlyAPlainNumberBetweenAmpersandAndHash) {
    std::istringstream in(GetParam().strText);
    int32_t position = -99;
    EXPECT_EQ(booParsePositionFile(in, position), GetParam().booAccepted) << GetParam().strText;
    if (GetParam().booAccepted) {
        EXPECT_EQ(position, GetParam().i32Position);
    }
}

// The accepted number lies between the last "&" and the "#", may have white space and a sign
// around it, must be at most ten characters and must fit in 32 bits (2147483648 is one past the
// largest value); a "&5#" found only after 10001 characters is past the scan limit.
INSTANTIATE_TEST_SUITE_P(
    Cases, PositionFileParsing,
    ::testing::Values(SPositionCase{strPositionFileText(3, "2007Nov28_14h05m33"), true, 3},
                      SPositionCase{"&1234567890#", true, 1234567890}, // 10 characters
                      SPositionCase{"&12345678901#", false, 0},        // 11 characters
                      SPositionCase{"&2147483648#", false, 0},         // beyond 32 bits
                      SPositionCase{"& \t42 \n#", true, 42},           // white space around it
                      SPositionCase{"&-7#", true, -7}, SPositionCase{"&+7#", true, 7},
                      SPositionCase{"&1&2#", true, 2}, // the last "&" starts it
                      SPositionCase{"&12a#", false, 0}, SPositionCase{"&#", false, 0},
                      SPositionCase{"&12", false, 0}, // truncated: no "#"
                      SPositionCase{"no number at all", false, 0}, SPositionCase{"", false, 0},
                      SPositionCase{std::string(10001, 'x') + "&5#", false, 0})); // scan limit

class RunFileInFolder : public M317TempFolder {};

// The first call saves position 3 (just after "&a#") before returning "a". The second returns "b"
// with position 6. The third reaches the end: it returns " failed!", moves "run" to
// completed_run_file.txt, removes the position file and leaves no run-file stream open.
TEST_F(RunFileInFolder, CommandsRunInOrderAndTheCompletedFileIsRetired) {
    voiWrite("run", "&a#&b#");
    EXPECT_EQ(eConsole.strGetNextCommandFromFile(), "a");
    int32_t position = 0;
    std::istringstream saved(strRead(pcstrPositionFileName));
    ASSERT_TRUE(booParsePositionFile(saved, position));
    EXPECT_EQ(position, 3);
    EXPECT_NE(strRead(pcstrPositionFileName).find("The current position is:      \t\t&3#\n"),
              std::string::npos);
    EXPECT_EQ(eConsole.strGetNextCommandFromFile(), "b");
    EXPECT_EQ(eConsole.i32GetCurrentPositionInRunFile(), 6);
    EXPECT_EQ(eConsole.strGetNextCommandFromFile(), " failed!");
    EXPECT_FALSE(booExists("run"));
    EXPECT_FALSE(booExists(pcstrPositionFileName));
    EXPECT_EQ(strRead("completed_run_file.txt"), "&a#&b#");
    EXPECT_EQ(eConsole.ppfilDefaultRun, nullptr);
    // Nothing left to do: no run file means " failed!" and nothing else.
    EXPECT_EQ(eConsole.strGetNextCommandFromFile(), " failed!");
}

// An unreadable position file is rotated into Bad_position_in_run_file.txt, pushing the older one
// to the "1" slot and leaving the "2" slot unused, and the run file is then read from position 0.
TEST_F(RunFileInFolder, ARejectedPositionFileIsRotatedOnceAndTheRunFileStartsAgain) {
    voiWrite("run.txt", "&first#&second#");
    voiWrite(pcstrPositionFileName, "no ampersand here");
    voiWrite("Bad_position_in_run_file.txt", "older");
    EXPECT_EQ(eConsole.strGetNextCommandFromFile(), "first");
    EXPECT_EQ(strRead("Bad_position_in_run_file.txt"), "no ampersand here");
    EXPECT_EQ(strRead("Bad_position_in_run_file1.txt"), "older");
    EXPECT_FALSE(booExists("Bad_position_in_run_file2.txt"));
    EXPECT_EQ(eConsole.strGetNextCommandFromFile(), "second");
}

// A saved position of 50 is past the end of a 21-character file: this call fails and sets the
// position file aside without retiring "run", and the next call starts at the top and returns
// "one".
TEST_F(RunFileInFolder, APositionBeyondTheEndEndsThisStartAndTheNextBeginsAtTheTop) {
    voiWrite("run", "&one#&two#  comments "); // 21 characters
    voiWrite(pcstrPositionFileName, strPositionFileText(50, "x"));
    EXPECT_EQ(eConsole.strGetNextCommandFromFile(), " failed!");
    EXPECT_TRUE(booExists("run")); // not retired: its commands were never run
    EXPECT_TRUE(booExists("Bad_position_in_run_file.txt"));
    EXPECT_EQ(eConsole.strGetNextCommandFromFile(), "one");
}

// "run" is taken first, and "run.txt" is left untouched until "run" is retired; only the call
// after that opens "run.txt".
TEST_F(RunFileInFolder, RunIsPreferredToRunTxtWhichWaitsForTheNextStart) {
    voiWrite("run", "&from run#");
    voiWrite("run.txt", "&from run.txt#");
    EXPECT_EQ(eConsole.strGetNextCommandFromFile(), "from run");
    EXPECT_EQ(eConsole.strGetNextCommandFromFile(), " failed!");
    EXPECT_EQ(strRead("completed_run_file.txt"), "&from run#");
    EXPECT_EQ(strRead("run.txt"), "&from run.txt#");
    EXPECT_EQ(eConsole.strGetNextCommandFromFile(), "from run.txt");
}

// Four retirements alternate between the two run-file names, and the completed rotation keeps the
// newest three (4, 3, 2), so "remark 1" is gone.
TEST_F(RunFileInFolder, CompletedRunFilesKeepThreeGenerations) {
    for (int i = 1; i <= 4; ++i) {
        const std::string text = "&remark " + std::to_string(i) + "#";
        voiWrite(i % 2 ? "run" : "run.txt", text);
        EXPECT_EQ(eConsole.strGetNextCommandFromFile(), "remark " + std::to_string(i));
        EXPECT_EQ(eConsole.strGetNextCommandFromFile(), " failed!");
    }
    EXPECT_EQ(strRead("completed_run_file.txt"), "&remark 4#");
    EXPECT_EQ(strRead("completed_run_file1.txt"), "&remark 3#");
    EXPECT_EQ(strRead("completed_run_file2.txt"), "&remark 2#");
}

// The position is saved before the command is returned: when the save fails, no command comes
// back, exactly one error is counted and "run" stays for the next start.
TEST_F(RunFileInFolder, AnUnwritablePositionFileStopsBeforeTheCommandRuns) {
    voiWrite("run", "&a#&b#");
    // A folder where the new position file is written before it replaces the old one: the
    // position cannot be saved (as root, permissions would not stop the write).
    std::filesystem::create_directory(std::string(pcstrPositionFileName) + ".tmp");
    const int32_t errors = eConsole.i32GetNumberOfErrors();
    testing::internal::CaptureStdout();
    EXPECT_EQ(eConsole.strGetNextCommandFromFile(), " failed!");
    const std::string screen = testing::internal::GetCapturedStdout();
    EXPECT_EQ(eConsole.i32GetNumberOfErrors(), errors + 1);
    EXPECT_NE(screen.find("Unspecified error in SConsole::strGetNextCommandFromFile()! "), std::string::npos);
    EXPECT_TRUE(booExists("run"));
}

// "&b" has no closing "#", so it is not a command; the file ends after "a" and is retired all the
// same.
TEST_F(RunFileInFolder, AMissingTrailingHashLeavesTheLastCommandUnrunAndRetiresTheFile) {
    voiWrite("run", "&a#&b");
    EXPECT_EQ(eConsole.strGetNextCommandFromFile(), "a");
    EXPECT_EQ(eConsole.strGetNextCommandFromFile(), " failed!");
    EXPECT_TRUE(booExists("completed_run_file.txt"));
}

// At either kill point the parent still finds "run". One more call then finishes the retirement:
// "run" and the position file are gone, the completed file holds the run text, and no extra
// rotation into completed_run_file1.txt happened. The completed file is removed at the start of
// each round so the check sees only this round's retirement.
TEST_F(RunFileInFolder, ARetirementKilledHalfwayIsFinishedAndANewRunFileStartsAtItsTop) {
    // Killed after the run file got its completed name, and again after the position file went.
    for (const char* point : {"retired:run", "retired:position_in_run_file.txt"}) {
        std::filesystem::remove("completed_run_file.txt");
        voiWrite("run", "&a#");
        EXPECT_EXIT(
            {
                setenv("M317_TEST_KILL_AT", point, 1);
                eConsole.strGetNextCommandFromFile();
                eConsole.strGetNextCommandFromFile(); // the end: retirement
                std::_Exit(0);
            },
            ::testing::KilledBySignal(SIGKILL), "")
            << point;
        ASSERT_TRUE(booExists("run")) << point;
        EXPECT_EQ(eConsole.strGetNextCommandFromFile(), " failed!") << point;
        EXPECT_FALSE(booExists("run")) << point;
        EXPECT_FALSE(booExists(pcstrPositionFileName)) << point;
        EXPECT_FALSE(booExists("completed_run_file1.txt")) << point;
        EXPECT_EQ(strRead("completed_run_file.txt"), "&a#") << point;
        // A new run file is read from its top, not from the old run file's position 3.
        voiWrite("run", "&new#");
        EXPECT_EQ(eConsole.strGetNextCommandFromFile(), "new") << point;
        std::filesystem::remove("run");
        std::filesystem::remove(pcstrPositionFileName);
    }
}

// The parent's first call saves position 3. The child is killed while replacing the position file
// after "b", so the saved position stays 3, and the parent's next call returns "b" once more.
TEST_F(RunFileInFolder, APositionSaveKilledHalfwayKeepsTheOldPosition) {
    voiWrite("run", "&a#&b#");
    EXPECT_EQ(eConsole.strGetNextCommandFromFile(), "a");
    EXPECT_EXIT(
        {
            setenv("M317_TEST_KILL_AT", "replace:position_in_run_file.txt", 1);
            eConsole.strGetNextCommandFromFile();
            std::_Exit(0);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    EXPECT_EQ(eConsole.strGetNextCommandFromFile(), "b"); // "a" is not repeated
}
} // namespace
