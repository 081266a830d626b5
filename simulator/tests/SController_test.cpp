// Controller: its commands, the batch loop over a run file, the marker files and the front-end
// file lock, the general string parameter table.
#include "EEGeneralStringParameter.h"
#include "EGlobal.h"
#include "M317TempFolder.h"
#include "SConsole.h"
#include "booEEInterrupt.h"

namespace {
struct SCommandCase {
    std::string strCommand;
    std::string strReplyStart; // " failed!" for commands the controller leaves alone
};

class ControllerCommands : public ::testing::TestWithParam<SCommandCase> {};

// Only the start of each reply is compared, because long replies such as help or licence carry
// much text; a refused command must answer exactly " failed!".
TEST_P(ControllerCommands, AreRecognisedBySubstringInTheirOrder) {
    SController c;
    const std::string reply = c.strExecuteCommand(GetParam().strCommand);
    EXPECT_EQ(reply.substr(0, GetParam().strReplyStart.size()), GetParam().strReplyStart)
        << GetParam().strCommand;
    if (GetParam().strReplyStart == " failed!") {
        EXPECT_EQ(reply, " failed!");
    }
}

// "remark quit" answers like a remark, so "remark" is tested before "quit". "print help" fails
// while "print ParametersList help" is answered. The empty command, interactive mode and simulate
// are refused here.
INSTANTIATE_TEST_SUITE_P(
    Cases, ControllerCommands,
    ::testing::Values(
        SCommandCase{"remark all is well", "#"}, SCommandCase{"remark quit", "#"},
        SCommandCase{"help", "\n\n\n=======================================================\n=== "
                             "Commands from SController"},
        SCommandCase{"set help", " failed!"}, // "set" belongs to the world
        SCommandCase{"reset", " failed!"},    // passes the filter, not a command
        SCommandCase{"print help", " failed!"}, SCommandCase{"print ParametersList help", "\n\n\n"},
        SCommandCase{"systemexplain", "\n\n\n"}, SCommandCase{"licence", "\n\n\n"},
        SCommandCase{"quit", "\nOK, I'm leaving ..."}, SCommandCase{"exit", "\nOK, I'm leaving ..."},
        SCommandCase{"interactivemode", " failed!"}, SCommandCase{"simulate K 10", " failed!"},
        SCommandCase{"", " failed!"},
        SCommandCase{"measureMINDS", "#\nPerformance on this CPU currently reaches "}));

// A new controller marks the file interface as free, requests no stop, and holds the defaults that
// the preferences tests treat as a "not read" state.
TEST(ControllerConstruction, SetsTheDocumentedStartValues) {
    SController c;
    EXPECT_TRUE(c.uobooGUI_FileInterfaceIsFree);
    EXPECT_FALSE(c.uobooStopOnCompletionOfEvolveLoop || c.uobooStopExecutingScriptOnCompletionOfThisCommand);
    EXPECT_EQ(c.uostrPrefFamilyName, "anonymous");
    EXPECT_EQ(c.uostrPrefSysRAM_CachStructure, "unknown");
    EXPECT_EQ(c.uoi32PrefFastInterruptIntervall, 10000);
    EXPECT_EQ(c.uoi32PrefSlowInterruptIntervall, 500000);
    EXPECT_EQ(c.uoi32PrefMaximumLogFileSize, 2000000);
    EXPECT_EQ(c.uof64PrefAcceptKeyRAMmaximumMB, 10);
    EXPECT_EQ(c.uof64PrefAcceptKeyComputingTimeMaximumDays, 7);
    EXPECT_FALSE(c.uostrPrefCPUInfo.empty());
    // System strings end up inside result records, which a "#" would cut short.
    EXPECT_EQ(c.uostrPrefOSInfo.find_first_of("&#"), std::string::npos) << c.uostrPrefOSInfo;
    // The three identifiers joined without separators.
    EXPECT_EQ(c.strSimulatorID() + c.strReleaseID() + c.strTargetID(), "M3176gInternational_Windows_Client");
}

TEST(ControllerHelp, ListsTheDocumentedCommands) {
    SController c;
    const std::string help = c.strCmdHelp();
    // Each command word, and the identifying line with release and target, must appear somewhere
    // in the help text.
    for (const char* word : {"systemexplain", "licence", "measureMINDS", "remark", "quit",
                             "simulator M317 release 6g International_Windows_Client :"})
        EXPECT_NE(help.find(word), std::string::npos) << word;
}

// Clears eWorld so that commands reach only the controller, and restores it in TearDown so later
// tests see the world again. Batch output goes to the screen so that strRunBatch can capture it.
class BatchLoop : public M317TempFolder {
protected:
    void SetUp() override {
        M317TempFolder::SetUp();
        eCEO.uobooPrefBatchOutputToScreen = true;
        uoSavedWorld = eWorld;
        eWorld = nullptr; // the controller alone
    }
    void TearDown() override {
        eWorld = uoSavedWorld;
        M317TempFolder::TearDown();
    }
    std::string strRunBatch() {
        testing::internal::CaptureStdout();
        eCEO.strBatchMode();
        return testing::internal::GetCapturedStdout();
    }
    // Searching again from one past each match also counts overlapping occurrences.
    static int i32Count(const std::string& text, const std::string& word) {
        int n = 0;
        for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
            ++n;
        return n;
    }
    EWorld* uoSavedWorld = nullptr;
};

// Text before the first "&" is skipped, and each command lies between "&" and "#". The unknown
// command adds one console error, the blank one adds none, and quit ends the batch before "remark
// never". The run file therefore keeps its last command.
TEST_F(BatchLoop, EchoesEachCommandReportsUnknownOnesAndStopsAtQuit) {
    voiWrite("run", "Comment\n&remark hello#\n&   frobnicate#\n&   #\n&quit#\n&remark never#");
    const int32_t errors = eConsole.i32GetNumberOfErrors();
    const std::string screen = strRunBatch();
    EXPECT_NE(screen.find("----- Trying to \tremark hello\n----- Trying to \tremark hello&remark hello#\n"),
              std::string::npos);
    EXPECT_NE(screen.find("*** Command in batchfile is not known. This may have been a hot command affecting "
                          "subsequent evolution or output integrity. The command was \"frobnicate\""),
              std::string::npos);
    EXPECT_EQ(i32Count(screen, "----- Trying to \t   "), 0); // leading blanks are removed
    EXPECT_EQ(i32Count(screen, "\nOK, I'm leaving ..."), 1);
    EXPECT_EQ(screen.find("never"), std::string::npos);
    EXPECT_EQ(eConsole.i32GetNumberOfErrors(), errors + 1); // the blank command is no error
    EXPECT_EQ(i32Count(screen, "* Total eConsole errorcounter"), 1);
    EXPECT_EQ(strRead("run").find("&remark never#") != std::string::npos, true); // not completed yet
    // The position is saved right behind the "#" of the last command read.
    EXPECT_EQ(eConsole.i32GetCurrentPositionInRunFile(), int32_t(strRead("run").find("&remark never#")) - 1);
}

// When "run" is missing, "run.txt" is processed. Reaching its end prints neither the summary box
// nor the error box, and leaves a completed_run_file.txt.
TEST_F(BatchLoop, AnExhaustedRunFileEndsWithoutASummaryBox) {
    voiWrite("run.txt", "&remark one#&remark two#");
    const std::string screen = strRunBatch();
    EXPECT_NE(screen.find("Default script ('run' in programm folder) is being processed ... "),
              std::string::npos);
    EXPECT_EQ(i32Count(screen, "remark two&remark two#"), 1);
    EXPECT_EQ(i32Count(screen, "+-------------------------------------------------------------"), 0);
    EXPECT_EQ(i32Count(screen, "***************************************************************"), 0);
    EXPECT_TRUE(booExists("completed_run_file.txt"));
}

TEST_F(BatchLoop, AKillFileFoundAtACheckEndsTheBatchAfterTheCurrentCommand) {
    voiWrite("run", "&remark one#&remark two#");
    voiWrite("kill.txt", "stop");
    // A check during the first command (the engine checks while it simulates).
    EXPECT_EQ(eConsole.strGetNextCommandFromFile(), "remark one");
    testing::internal::CaptureStdout();
    // Finding kill.txt makes the slow interrupt return false, rename the file to the template name
    // with its content kept, and set both stop flags. The batch then runs only the current
    // command, prints its summary box once and leaves the run file in place.
    EXPECT_FALSE(booEEInterruptSlow());
    const std::string kill = testing::internal::GetCapturedStdout();
    EXPECT_NE(kill.find("\nThe simulator found kill.txt in its working directory at: "), std::string::npos);
    EXPECT_FALSE(booExists("kill.txt"));
    EXPECT_EQ(strRead("kill filetemplate.txt"), "stop");
    EXPECT_TRUE(eCEO.uobooStopOnCompletionOfEvolveLoop);
    EXPECT_TRUE(eCEO.uobooStopExecutingScriptOnCompletionOfThisCommand);
    const std::string screen = strRunBatch();
    EXPECT_EQ(i32Count(screen, "----- Trying to \tremark two\n"), 1);
    EXPECT_EQ(i32Count(screen, "Current universal time is:  "), 1); // the batch's summary box
    EXPECT_TRUE(booExists("run"));                                  // stopped, not completed
}

// Without "run" or "run.txt", the manual is written to "README manual.txt" with the preferences
// file's text at its end. std::cin is pointed at a stream holding one line feed so the wait for
// enter returns, and it is restored straight after.
TEST_F(BatchLoop, WithoutRunFileTheManualIsWrittenAndTheProgramWaitsForEnter) {
    voiWrite("M317_Preferences.txt", "copied into the manual");
    std::istringstream enter("\n");
    auto* old = std::cin.rdbuf(enter.rdbuf());
    const std::string screen = strRunBatch();
    std::cin.rdbuf(old);
    EXPECT_NE(screen.find("No run-file (\"run\" or \"run.txt\" in simulators folder) was found. "),
              std::string::npos);
    EXPECT_NE(screen.find("press enter to quit."), std::string::npos);
    const std::string manual = strRead("README manual.txt");
    EXPECT_EQ(manual.rfind("=======================================================\n", 0), 0u);
    EXPECT_NE(manual.find("  Manual for Phylarium \n  simulator M317 release 6g (Nov 28 2007) \n"),
              std::string::npos);
    // 22 is the length of "copied into the manual".
    EXPECT_EQ(manual.substr(manual.size() - 22), "copied into the manual");
}

// The marker for edited preferences is ignored while eGUI_IsActive.txt is absent: the value stays
// 456 and the marker remains. Once the front-end marker exists, the slow interrupt sets
// uobooGUI_IsActive, rereads the saved 123, removes the marker and requests no stop.
TEST_F(BatchLoop, OnlyAPresentFrontEndMakesTheSimulatorRereadEditedPreferences) {
    eCEO.uoi32PrefMaximumLogFileSize = 123;
    ASSERT_TRUE(eCEO.booSavePreferences());
    eCEO.uoi32PrefMaximumLogFileSize = 456;
    voiWrite("ePreferencesChanged.txt", "");
    booEEInterruptSlow();
    EXPECT_EQ(eCEO.uoi32PrefMaximumLogFileSize, 456);
    EXPECT_TRUE(booExists("ePreferencesChanged.txt"));
    voiWrite("eGUI_IsActive.txt", "");
    booEEInterruptSlow();
    EXPECT_TRUE(eCEO.uobooGUI_IsActive);
    EXPECT_EQ(eCEO.uoi32PrefMaximumLogFileSize, 123);
    EXPECT_FALSE(booExists("ePreferencesChanged.txt"));
    EXPECT_FALSE(eCEO.uobooStopOnCompletionOfEvolveLoop);
}

TEST_F(BatchLoop, TheFileInterfaceIsALockByRenaming) {
    // Without a front end the writes go ahead and no interface file appears.
    EXPECT_TRUE(eCEO.booGUI_FileInterfaceIsFree());
    eCEO.voiGUI_BlockFileInterface();
    eCEO.voiGUI_FreeFileInterface();
    EXPECT_FALSE(booExists("eFileInterfaceIsFree.txt"));
    EXPECT_FALSE(booExists("eFileInterfaceIsBlocked.txt"));

    // With a front end, the interface counts as free only while eFileInterfaceIsFree.txt exists.
    // Blocking swaps that marker for eFileInterfaceIsBlocked.txt, and the simulator still sees the
    // interface as free while it holds it. Freeing brings the free marker back and clears the
    // flag.
    voiWrite("eGUI_IsActive.txt", "");
    EXPECT_TRUE(eCEO.booGUI_IsActve());
    EXPECT_FALSE(eCEO.booGUI_FileInterfaceIsFree()); // the front end holds it (no free marker)
    voiWrite("eFileInterfaceIsFree.txt", "");
    EXPECT_TRUE(eCEO.booGUI_FileInterfaceIsFree());
    eCEO.voiGUI_BlockFileInterface();
    EXPECT_TRUE(booExists("eFileInterfaceIsBlocked.txt"));
    EXPECT_FALSE(booExists("eFileInterfaceIsFree.txt"));
    EXPECT_TRUE(eCEO.booGUI_FileInterfaceIsFree()); // held by the simulator itself
    eCEO.voiGUI_FreeFileInterface();
    EXPECT_TRUE(booExists("eFileInterfaceIsFree.txt"));
    EXPECT_FALSE(eCEO.uobooGUI_FileInterfaceHasBeenBlockedBySimulator);
}

TEST_F(BatchLoop, TemplatesAreWrittenAndABreakFileDoesNothing) {
    voiWriteTemplateFiles();
    EXPECT_EQ(strRead("break filetemplate.txt").substr(0, 20), "If you want to stop ");
    EXPECT_NE(
        strRead("kill filetemplate.txt").find("it is again renamed to \"kill filetemplate.txt, and  \n"),
        std::string::npos);
    // A break.txt is left in place and requests no stop.
    voiWrite("break.txt", "");
    booEEInterruptSlow();
    EXPECT_TRUE(booExists("break.txt"));
    EXPECT_FALSE(eCEO.uobooStopOnCompletionOfEvolveLoop);
}

// Codes equal the row index 0 to 18, and the first and last rows are the boundary markers.
TEST(GeneralStringParameters, HoldNineteenRowsBetweenTheirBoundaryMarkers) {
    std::vector<EEGeneralStringParameter> table;
    voiAppendGeneralStringParameterTable(table);
    ASSERT_EQ(table.size(), 19u);
    for (int i = 0; i < 19; ++i)
        EXPECT_EQ(table[i].uoi32CodeID, i);
    EXPECT_EQ(table[0].uostrName, "enuM317FirstGeneralStringParameterMinusOne");
    EXPECT_EQ(table[1].uostrValue, "M317");
    EXPECT_EQ(table[14].uostrTabID, "ManualCPU");
    EXPECT_EQ(table[14].uostrValue, "unknown");
    EXPECT_EQ(table[18].uostrName, "enuM317LastGeneralStringParameterPlusOne");
}
} // namespace
