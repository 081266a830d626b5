// Process entry pieces: the exit handler, the out-of-memory report, the recovery of a left-over
// intermediate result, the clock.
#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "EGlobal.h"
#include "EGlobalProcess.h"
#include "M317Glob.h"
#include "M317TempFolder.h"
#include "M317WorldRatchet.h"

namespace {
// strPanicReport returns the contents of the first file in the current folder whose name starts
// with "Panic_at_" (rfind at position 0 is a prefix test), or an empty string if there is none.
// With several such files the directory order decides which one is read.
class ProcessEnd : public M317TempFolder {
protected:
    static std::string strPanicReport() {
        for (const auto& entry : std::filesystem::directory_iterator("."))
            if (entry.path().filename().string().rfind("Panic_at_", 0) == 0)
                return strRead(entry.path().string());
        return "";
    }
};

TEST_F(ProcessEnd, TheExitHandlerSavesALargeUnfinishedRunSaysGoodbyeAndDeletesTheIntermediateFile) {
    voiWrite(" IntermediateResult", "left over");
    EXPECT_EXIT(
        {
            eCEO.uobooKeyIsRunning = true;
            eParameter[enuGigaIndividualsInCurrentSingleRunObserved].Value = 1.5;
            eParameter[enuErrors].Value = 1;
            eCEO.uof64IndividualsComputedDuringThisSingleRun = 2e9;
            DeleteIntermediateResultsAtSuddenExitToAvoidMeaningLessIntermediates();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    const std::string results = strRead("M317_RESULTS.txt");
    EXPECT_NE(results.find("** There were errors during the processing of the following key! \n"),
              std::string::npos);
    EXPECT_NE(results.find("\n\n*** Computation of result from an unknown key  has ended PREMATURELY at "),
              std::string::npos);
    EXPECT_NE(results.find("DO NOT TOUCH the following text else results will have to be discarded!\n"),
              std::string::npos);
    EXPECT_FALSE(booExists(" IntermediateResult"));
    // voiGoodbye folded the work into the preferences and saved them.
    std::ifstream preferences("M317_Preferences.txt");
    // After 25 getline calls, line holds the 25th line of the preferences. If the file is shorter,
    // the failed read leaves it empty and the check fails.
    std::string line;
    for (int i = 0; i < 25; ++i)
        std::getline(preferences, line);
    EXPECT_EQ(line, "2");
}

// A key still running with only 1.0 giga-individuals observed, and a finished key with 1.5, must
// both leave no results file. The preferences are still written in both cases. The results file is
// removed before each case so that nothing left from the earlier case counts.
TEST_F(ProcessEnd, ASmallUnfinishedRunOrAFinishedRunIsNotSavedAgain) {
    struct Case {
        bool keyIsRunning;
        double gigaIndividuals;
    };
    for (const Case c : {Case{true, 1.0}, Case{false, 1.5}}) {
        std::filesystem::remove("M317_RESULTS.txt");
        EXPECT_EXIT(
            {
                eCEO.uobooKeyIsRunning = c.keyIsRunning;
                eParameter[enuGigaIndividualsInCurrentSingleRunObserved].Value = c.gigaIndividuals;
                DeleteIntermediateResultsAtSuddenExitToAvoidMeaningLessIntermediates();
                std::exit(0);
            },
            ::testing::ExitedWithCode(0), "");
        EXPECT_FALSE(booExists("M317_RESULTS.txt")) << c.keyIsRunning << " " << c.gigaIndividuals;
        EXPECT_TRUE(booExists("M317_Preferences.txt"));
    }
}

// SNewHandler is called directly, as the runtime would call it when an allocation fails. The child
// must exit with status 0 and leave a panic report that begins with the emergency header and names
// the individual being computed and the individual size.
TEST_F(ProcessEnd, OutOfMemoryReleasesTheReserveWritesACrashReportAndExitsWithZero) {
    EXPECT_EXIT(
        {
            voiInstallNewHandlerWithReserve();
            SNewHandler();
        },
        ::testing::ExitedWithCode(0), "");
    const std::string report = strPanicReport();
    EXPECT_EQ(report.rfind("************ Out_of_memory emergency has occurred at  ", 0), 0u);
    EXPECT_NE(report.find("\nCurrently computing (old) individual "), std::string::npos);
    EXPECT_NE(report.find("\n Size of general individuals in this engine : "), std::string::npos);
}

// A file that carries the record markers but fails the check is renamed to "Corrupt
// IntermediateResult", replacing the older file of that name, and nothing is appended to the
// results.
TEST_F(ProcessEnd, AnIntermediateResultThatFailsTheCheckIsSetAsideReplacingAnOlderOne) {
    voiWrite(" IntermediateResult", "header &ProcessResultM317 damaged# trailer");
    voiWrite("Corrupt IntermediateResult", "older");
    voiRecoverIntermediateResult();
    EXPECT_FALSE(booExists(" IntermediateResult"));
    EXPECT_EQ(strRead("Corrupt IntermediateResult"), "header &ProcessResultM317 damaged# trailer");
    EXPECT_FALSE(booExists("M317_RESULTS.txt"));
}

// A world whose current record passes the check as the record of an interrupted run.
class SoundRecord : public ProcessEnd {
protected:
    // eWorld is pointed at a local world so that the record built from the current parameters is
    // one the checker accepts. The result is marked as intermediate, with the error count the
    // checker corrects.
    void SetUp() override {
        ProcessEnd::SetUp();
        upSaved = eWorld;
        eWorld = &uoWorld;
        eParameter[enuResultIsIntermediate].Value = 1;
        eParameter[enuErrors].Value = 1; // the interruption: the checker corrects it
    }
    // eWorld is restored and the parameter table is reset from mocaM317InitialParameters before
    // the base folder teardown, so later tests start from the initial parameters.
    void TearDown() override {
        eWorld = upSaved;
        eParameter = mocaM317InitialParameters;
        ProcessEnd::TearDown();
    }
    std::string strRecord() { return uoWorld.strGenerateResultFromCurrentParametersList(); }

    M317WorldRatchet uoWorld;
    EWorld* upSaved = nullptr;
};

// A sound file is appended byte for byte, including the text around the record, and afterwards
// neither the intermediate file nor a corrupt copy remains.
TEST_F(SoundRecord, ASoundIntermediateResultIsAppendedInFullAndDeleted) {
    const std::string file = "\n\nIntermediate Results file\n" + strRecord() + "text after the record\n";
    voiWrite(" IntermediateResult", file);
    voiWrite("M317_RESULTS.txt", "earlier results\n");
    voiRecoverIntermediateResult();
    EXPECT_EQ(strRead("M317_RESULTS.txt"), "earlier results\n" + file);
    EXPECT_FALSE(booExists(" IntermediateResult"));
    EXPECT_FALSE(booExists("Corrupt IntermediateResult"));
}

// The child is set up through M317_TEST_KILL_AT to be killed with SIGKILL at the point named
// there, just after the handler appends. If the kill never came, std::_Exit(0) would end the child
// normally and fail KilledBySignal. The results then hold exactly the block still waiting in the
// intermediate file, and recovery at the next start must see that it is already appended, so it
// only deletes the file.
TEST_F(SoundRecord, AnExitHandlerKilledAfterItsAppendLeavesOneRecordOfTheRun) {
    eParameter[enuGigaIndividualsInCurrentSingleRunObserved].Value = 1.5;
    // The periodic intermediate result of the same run.
    voiWrite(" IntermediateResult", "\n\nIntermediate Results file\n" + strRecord());
    voiWrite("M317_RESULTS.txt", "earlier results\n");
    EXPECT_EXIT(
        {
            setenv("M317_TEST_KILL_AT", "appended: IntermediateResult", 1);
            eCEO.uobooKeyIsRunning = true;
            DeleteIntermediateResultsAtSuddenExitToAvoidMeaningLessIntermediates();
            std::_Exit(0);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    const std::string results = strRead("M317_RESULTS.txt");
    const std::string waiting = strRead(" IntermediateResult");
    ASSERT_EQ(results, "earlier results\n" + waiting); // the handler's block, in both files
    EXPECT_NE(waiting.find("has ended PREMATURELY"), std::string::npos);
    voiRecoverIntermediateResult(); // the next start
    EXPECT_EQ(strRead("M317_RESULTS.txt"), results);
    EXPECT_FALSE(booExists(" IntermediateResult"));
}

// Only order and size of the gap are checked: a second reading is never earlier than the first and
// lies less than one second after it.
TEST(Clock, CountsSecondsWithMillisecondSteps) {
    const double t0 = f64RelativeTimeInSeconds();
    const double t1 = f64RelativeTimeInSeconds();
    EXPECT_GE(t1, t0);
    EXPECT_LT(t1 - t0, 1.0);
}
} // namespace
