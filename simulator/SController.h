// The controller: the single process-wide object `eCEO` that holds the run state, the stop
// flags, the work counters and the preferences, runs the batch loop over the run file, answers
// the controller's own commands and prints the welcome banner and the summary boxes.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "SSherlock.h"

class SController {
public:
    bool uobooGUI_IsActive;
    bool uobooGUI_FileInterfaceIsFree;
    bool uobooGUI_FileInterfaceHasBeenBlockedBySimulator;
    bool uobooStopOnCompletionOfEvolveLoop;
    bool uobooStopExecutingScriptOnCompletionOfThisCommand;
    bool uobooKeyIsRunning;
    double uof64LastTimeIntermediateResultsWereRecorded;
    double uof64LastTimeProgressFileWasRecorded;
    double uof64LastTimeParametersListWasRecorded;
    bool uobooInteractiveModeIsOn;
    SSherlock uoshlCurrentBookmark;
    double uof64IndividualsComputedDuringThisSingleRun;
    double uof64ComputingTimeForThisSingleRunEndDate;
    double uof64ComputingTimeForThisSingleRunStartDate;
    double uof64ComputingTimeForThisSingleRun;
    int32_t uoi32IndividualsSinceInterruptCheckFast;
    int32_t uoi32IndividualsSinceInterruptCheckSlow;
    int32_t uoi32DateOfLastHelloMessage;

    // Preferences (read from and written to the preferences file).
    std::string uostrPrefFamilyName;
    std::string uostrPrefPersonalName;
    std::string uostrPrefGroupNameCheckPIN;
    std::string uostrPrefPersonalNameCheckPIN;
    std::string uostrPrefEMailWeb;
    std::string uostrPrefNation;
    std::string uostrPrefCPUInfo;
    std::string uostrPrefOSInfo;
    std::string uostrPrefSysRAM_CachStructure;
    double uof64PrefEEPerformance;
    double uof64PrefTotalEEComputingTimeDays;
    double uof64PrefGigaIndividualsComputed;
    double uof64PrefLocalRunID;
    int32_t uoi32PrefFastInterruptIntervall;
    int32_t uoi32PrefSlowInterruptIntervall;
    int32_t uoi32PrefClicksAndGenerationsToScreen;
    bool uobooPrefStandardOutputToFile;
    bool uobooPrefBatchOutputToScreen;
    int32_t uoi32PrefMaximumLogFileSize;
    double uof64PrefRecordIntermediateResultsIntervallMin;
    bool uobooPrefGetTimeSeriesRequestsFromFile;
    double uof64PrefWriteProgressFileIntervallSec;
    double uof64PrefWriteLastParametersListFileIntervallMin;
    double uof64PrefAcceptKeyRAMminimumMB;
    double uof64PrefAcceptKeyRAMmaximumMB;
    double uof64PrefAcceptKeyComputingTimeMinimumHours;
    double uof64PrefAcceptKeyComputingTimeMaximumDays;

    SController();

    // Identity of the simulator ("M317", "6g", "International_Windows_Client").
    virtual std::string strSimulatorID();
    virtual std::string strReleaseID();
    virtual std::string strTargetID();
    virtual ~SController();
    // Help and licence texts (also written into the manual).
    virtual std::string strCmdHelp();
    virtual std::string strGettingStartedHelp();
    virtual std::string strSystemHelp();
    virtual std::string strLifeReportingHelp();
    virtual std::string strLicence();

    // Welcome banner; also fills the general string parameter table (once per process).
    void voiWellcome();
    // Folds this run's time and work into the preferences, prints the summary box, saves them.
    void voiGoodbye();
    // Works through the run file command by command (or handles a folder without one).
    std::string strBatchMode();
    // The controller's own commands; " failed!" when the command is not one of them.
    std::string strExecuteCommand(const std::string& command);

    // Preferences file.
    bool booReadPreferences();
    bool booSavePreferences();
    bool booGetPreferencesFromUser();
    std::string strMakeNiceTimeLabelFromDays(double days, bool longForm);
    // Stream halves of reading and writing, used by the two operations above and by tests.
    // `corrupt` reports a damaged structure; the fields are left as the read left them.
    bool booReadPreferencesFromStream(std::istream& in, bool& corrupt);
    void voiWritePreferencesToStream(std::ostream& out);
    std::string strPreferencesFileName();

    // Front-end file protocol.
    bool booGUI_IsActve();
    bool booGUI_FileInterfaceIsFree();
    void voiGUI_BlockFileInterface();
    void voiGUI_FreeFileInterface();

    // Texts shared by several operations.
    std::string strBuildDate();
    std::string strSummaryBox();
    std::string strPerformanceReport();
    void voiWriteManual();
    std::string strNoRunFileMessage();
};

extern SController eCEO;

// Lets the console read the output preferences, the log limit, the front-end flag and the
// interrupt counters of `eCEO`; called once at the start of main (and by tests).
void voiLinkControllerToConsole();

// Preferences-file and results-file names, the project's addresses used in texts.
extern const char* const pcstrResultsFileName; // "M317_RESULTS.txt"
extern const char* const pcstrProjectWebsite;
extern const char* const pcstrProjectResultsEMail;
