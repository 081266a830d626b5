/*
 * Implements the process-wide controller eCEO. It fills its preference fields with defaults and
 * host data, prints the welcome banner and the summary boxes, and drives the batch loop. That loop
 * feeds each run-file command first to the controller's own command table and then to eWorld. The
 * console reaches the controller's output preferences and interrupt counters only through the link
 * object registered by voiLinkControllerToConsole. voiGoodbye folds the current run's individuals
 * into the preference totals before the summary box is built and the preferences are saved. The
 * GUI functions keep a file-based handshake with a front end by testing for and renaming marker
 * files in the simulators folder.
 */
#include "SController.h"

#include <fstream>
#include <sstream>
#include <sys/utsname.h>

#include "EEGeneralStringParameter.h"
#include "EGlobal.h"
#include "EGlobalProcess.h"
#include "EWorld.h"
#include "SConsole.h"
#include "SFileSystem.h"

// Global controller instance; the console link and the batch loop read and write its public fields
// directly.
SController eCEO;

// The same name is also written as literal text into the no-run-file message and the help texts,
// so those must change together with it.
const char* const pcstrResultsFileName = "M317_RESULTS.txt";
// Inserted into the user-facing texts of strNoRunFileMessage and the getting-started help.
const char* const pcstrProjectWebsite = "www.cladeworks.org/phylarium";
const char* const pcstrProjectResultsEMail = "results@cladeworks.org";

namespace {
// What the console needs of the controller, read from `eCEO`.
class SControllerConsoleLink : public SConsoleControllerLink {
public:
    // Each getter reads the field at call time, so later changes to eCEO's preferences reach the
    // console without linking again.
    bool booInteractiveModeIsOn() const override { return eCEO.uobooInteractiveModeIsOn; }
    bool booPrefBatchOutputToScreen() const override { return eCEO.uobooPrefBatchOutputToScreen; }
    bool booPrefStandardOutputToFile() const override { return eCEO.uobooPrefStandardOutputToFile; }
    int32_t i32PrefMaximumLogFileSize() const override { return eCEO.uoi32PrefMaximumLogFileSize; }
    bool booGUI_IsActive() const override { return eCEO.uobooGUI_IsActive; }
    // Adds the same count to both the fast and the slow interrupt counter, so each advances with
    // every individual the console reports.
    void voiAddToInterruptCounters(int32_t individuals) override {
        eCEO.uoi32IndividualsSinceInterruptCheckFast += individuals;
        eCEO.uoi32IndividualsSinceInterruptCheckSlow += individuals;
    }
};

// Plain substring test, so a word matches anywhere in the command; "reset" also contains "set",
// which is why callers exclude such cases explicitly.
bool booContains(const std::string& text, const char* word) {
    return text.find(word) != std::string::npos;
}

// The system strings go into every result record, whose end is the first "#" (Linux versions
// read "#1 SMP ..."), so the two framing characters are dropped from them.
std::string strWithoutFraming(std::string text) {
    // Example: "#1 SMP &x" becomes "1 SMP x"; all other characters keep their order.
    std::erase_if(text, [](char c) { return c == '#' || c == '&'; });
    return text;
}
} // namespace

// The link is a function-local static, so the pointer handed to the console stays valid for the
// whole program, and repeated calls register the same object.
void voiLinkControllerToConsole() {
    static SControllerConsoleLink link;
    eConsole.voiSetControllerLink(&link);
}

// Every preference starts at a default: names "anonymous", interrupt intervals 10000 and 500000, a
// log limit of 2000000 bytes, key RAM 0 to 10 MB and key time 0 hours to 7 days. These stay in
// force unless preferences are read over them.
SController::SController()
    : uobooGUI_IsActive(false), uobooGUI_FileInterfaceIsFree(true),
      uobooGUI_FileInterfaceHasBeenBlockedBySimulator(false), uobooStopOnCompletionOfEvolveLoop(false),
      uobooStopExecutingScriptOnCompletionOfThisCommand(false), uobooKeyIsRunning(false),
      uof64LastTimeIntermediateResultsWereRecorded(0), uof64LastTimeProgressFileWasRecorded(0),
      uof64LastTimeParametersListWasRecorded(0), uobooInteractiveModeIsOn(false),
      uof64IndividualsComputedDuringThisSingleRun(0), uof64ComputingTimeForThisSingleRunEndDate(0),
      uof64ComputingTimeForThisSingleRunStartDate(0), uof64ComputingTimeForThisSingleRun(0),
      uoi32IndividualsSinceInterruptCheckFast(0), uoi32IndividualsSinceInterruptCheckSlow(0),
      uoi32DateOfLastHelloMessage(0), uostrPrefFamilyName("anonymous"), uostrPrefPersonalName("anonymous"),
      uostrPrefGroupNameCheckPIN("anonymous"), uostrPrefPersonalNameCheckPIN("anonymous"),
      uostrPrefEMailWeb("anonymous"), uostrPrefNation("anonymous"), uostrPrefSysRAM_CachStructure("unknown"),
      uof64PrefEEPerformance(0), uof64PrefTotalEEComputingTimeDays(0), uof64PrefGigaIndividualsComputed(0),
      uof64PrefLocalRunID(0), uoi32PrefFastInterruptIntervall(10000), uoi32PrefSlowInterruptIntervall(500000),
      uoi32PrefClicksAndGenerationsToScreen(0), uobooPrefStandardOutputToFile(false),
      uobooPrefBatchOutputToScreen(false), uoi32PrefMaximumLogFileSize(2000000),
      uof64PrefRecordIntermediateResultsIntervallMin(60), uobooPrefGetTimeSeriesRequestsFromFile(false),
      uof64PrefWriteProgressFileIntervallSec(120), uof64PrefWriteLastParametersListFileIntervallMin(10),
      uof64PrefAcceptKeyRAMminimumMB(0), uof64PrefAcceptKeyRAMmaximumMB(10),
      uof64PrefAcceptKeyComputingTimeMinimumHours(0), uof64PrefAcceptKeyComputingTimeMaximumDays(7) {
    try {
        struct utsname machine {};
        // On failure of uname the CPU and OS strings stay empty. The OS string joins sysname,
        // release and version, e.g. "Linux", "R" and "#1 SMP" give "Linux R.1 SMP" after framing
        // removal.
        if (uname(&machine) == 0) {
            uostrPrefCPUInfo = strWithoutFraming(machine.machine);
            uostrPrefOSInfo = strWithoutFraming(std::string(machine.sysname) + " " + machine.release + "." +
                                                machine.version);
        }
    } catch (...) {
        // Any exception leaves the defaults already set in place and is only reported.
        eConsole.Error("Unspecified error in SController::SController()! ");
    }
}

SController::~SController() = default;

// The identity strings feed the banner, the help texts, the manual header and the preferences file
// name.
std::string SController::strSimulatorID() {
    return "M317";
}
std::string SController::strReleaseID() {
    return "6g";
}
std::string SController::strTargetID() {
    return std::string("International_") + "Windows_" + "Client";
}
std::string SController::strBuildDate() {
    return "Nov 28 2007";
}
std::string SController::strPreferencesFileName() {
    // Derived from the simulator ID, giving "M317_Preferences.txt"; the banner, the command help
    // and the manual all refer to this name.
    return strSimulatorID() + "_Preferences.txt";
}

// Builds the whole banner in one buffer and writes that same text to log and screen. The values
// shown are whatever the preference fields hold at call time, which are the constructor defaults
// if nothing has been read over them.
void SController::voiWellcome() {
    try {
        std::ostringstream b;
        b << "+------------------------------------------------------------------------------\n"
          << "| Wellcome to Phylarium \n"
          << "| simulator " << strSimulatorID() << " release " << strReleaseID() << " (" << strBuildDate()
          << ") " << strTargetID() << "\n"
          << "| simulating Mullers Ratchet in a single asexual Population \n";
        b << "+------------------------------------------------------------------------------\n\n"
             "  Thank you for participating in Phylarium!\n"
             "  This simulator helps uncover potential genetic causes of extinction of  \n"
             "  endangered and not-yet-endangered species by investigating Mullers Ratchet. \n"
             "  Your help to improve understanding of such genomic decay might one day be \n"
             "  used to fight it. Please don't forget to remove the results-file from the\n"
             "  simulators directory after submitting results via email.\n"
             "  We hope you enjoy the evolutionary research you are doing, and wish you a \n"
             "  pleasant computing experience.  \n"
          << "\n";
        b << "  Current universal time is " << eConsole.strGetTimeStamp()
          << ", current simulators folder is\n"
          << "  " << strCurrentDirectory() << "\n"
          << "\n";
        b << "Simulation results are personalized to : --------------------------------------\n";
        b << " Public family or group name ........................... :"
          << " " << uostrPrefFamilyName << "\n"
          << " Public personal or member name ........................ :"
          << " " << uostrPrefPersonalName << "\n"
          << " Check the preferences for the corresponding NameCheckPINs. "
          << "\n"
          << " Public email or homepage .............................. :"
          << " " << uostrPrefEMailWeb << "\n"
          << " Public nationality .................................... :"
          << " " << uostrPrefNation << "\n"
          << " ANSI CPU information .................................. :"
          << " " << uostrPrefCPUInfo << "\n"
          << " ANSI OS information ................................... :"
          << " " << uostrPrefOSInfo << "\n"
          << " Systemdetails known ................................... :"
          << " " << uostrPrefSysRAM_CachStructure << "\n"
          << " Worldhistory runs recorded in this preferences file ... :"
          << " " << uof64PrefLocalRunID << "\n"
          << " Total computing time (days) as recorded in preferences  :"
          << " " << uof64PrefTotalEEComputingTimeDays << "\n"
          << " Total workunits (in GigaIndividuals) as recorded ...... :"
          << " " << uof64PrefGigaIndividualsComputed;
        // The four branches cover every combination of BatchOutputToScreen and
        // StandardOutputToFile.
        if (uobooPrefBatchOutputToScreen && uobooPrefStandardOutputToFile)
            b << "\n All standard output is currently written to "
              << "\n SCREEN (uses RAM) and LOG-FILE (uses diskspace) ";
        else if (uobooPrefStandardOutputToFile)
            b << "\n All standard output is currently written ONLY to "
              << "\n LOG-FILE (uses diskspace) and not to screen (saves RAM) ";
        else if (uobooPrefBatchOutputToScreen)
            b << "\n All standard output is currently written ONLY to "
              << "\n SCREEN (uses RAM) and not to log-file (saves diskspace) ";
        else
            b << "\n All standard output is currently written NEITHER to "
              << "\n screen (saves RAM) nor to log-file (saves diskspace) ";
        b << "\n";
        // Integer division shows whole megabytes: the default 2000000 prints 2, and any limit
        // below 1000000 prints 0.
        b << " Maximal size of log-file in Megabytes ..................:"
          << " " << uoi32PrefMaximumLogFileSize / 1000000 << "\n";
        // Warnings appear only for settings that add output: life reports when N > 0, and
        // time-series requests evaluated every time step.
        if (uoi32PrefClicksAndGenerationsToScreen > 0)
            b << " WARNING: Every " << uoi32PrefClicksAndGenerationsToScreen
              << " generations and after each click of the Ratchet a message is recorded. This may cause "
                 "problems. "
              << "\n";
        if (uobooPrefGetTimeSeriesRequestsFromFile)
            b << " WARNING: The file \"TimeseriesRequests.txt\" is evaluated for every timestep.  This may "
                 "slow "
                 "runs down and fill your disk. "
              << "\n";
        b << " Write \"eProgress.txt\" to disk intervall (sec) ..........:"
          << " " << uof64PrefWriteProgressFileIntervallSec << "\n"
          << " Write \"eLastParametersList.txt\" to disk intervall (min).:"
          << " " << uof64PrefWriteLastParametersListFileIntervallMin << "\n"
          << " Write intermediate results to disk intervall (min) .....:"
          << " " << uof64PrefRecordIntermediateResultsIntervallMin << "\n"
          << " Accept only keys that need RAM in the range ............:"
          << " " << uof64PrefAcceptKeyRAMminimumMB << " MB - " << uof64PrefAcceptKeyRAMmaximumMB << " MB"
          << "\n"
          << " Accept only keys that need computing times in the range :"
          << " " << uof64PrefAcceptKeyComputingTimeMinimumHours << " hours - "
          << uof64PrefAcceptKeyComputingTimeMaximumDays << " days"
          << "\n"
          << " EE Performance of this system (MegaIndividuals/sec) ... :"
          << " " << uof64PrefEEPerformance << "\n";
        b << "(Data as stored in " << strPreferencesFileName() << ")-------------------------------------\n"
          << "\n";
        eConsole.voiOutputToGlobalLog(b.str());
        eConsole.voiOutputToScreen(b.str());
        // Runs after both outputs, so an exception here is caught by the same handler after the
        // banner has already been shown.
        voiAppendGeneralStringParameterTable(eGeneralStringParameter);
    } catch (...) {
        eConsole.Error("Unspecified error in SController::voiWellcome()! ");
    }
}

// Adds the current run's time and individuals to the stored totals, so the box includes an
// unfinished run. Performance is in mega-individuals per second: 8.64 giga over 1 day gives 8640 /
// 86400 = 0.1.
std::string SController::strSummaryBox() {
    const double days =
        uof64PrefTotalEEComputingTimeDays + f64ParameterEvoTimeInCurrentSingleRunSeconds() / 3600 / 24;
    const double giga = uof64PrefGigaIndividualsComputed + uof64IndividualsComputedDuringThisSingleRun / 1e9;
    // The run count is the stored local run ID and is not increased here.
    const double runs = uof64PrefLocalRunID;
    // Without any computing time there is no performance to show (instead of 0/0).
    const double performance = days > 0 ? giga * 1000 / (days * 24 * 3600) : 0.0;
    std::ostringstream b;
    // Fifteen significant digits keep small per-run fractions of days and giga visible next to
    // large totals.
    b.precision(15);
    // The error box is chosen when any global error, console error or console warning was counted;
    // otherwise the plain box is used.
    if (f64ParameterErrors() > 0 || eConsole.i32GetNumberOfErrors() > 0 ||
        eConsole.i32GetNumberOfWarnings() > 0) {
        b << "\n***************************************************************"
          << "\n* Some simulations conducted had ended with ERRORS"
          << "\n* Global errors in last simulation ............................:  \t" << f64ParameterErrors()
          << "\n* Total eConsole errorcounter .................................:  \t"
          << eConsole.i32GetNumberOfErrors()
          << "\n* Total eConsole warningcounter ...............................:  \t"
          << eConsole.i32GetNumberOfWarnings()
          << "\n* Total computing time (days, including count in preferences) .: "
          << "\t" << days << "\n* GigaIndividuals computed (including count in preferences) ...: "
          << "\t" << giga << "\n* Worldhistory runs (including count in preferences) ..........: "
          << "\t" << runs << "\n* Average performance (MegaIndividualsPerSecond) ..............: "
          << "\t" << performance << "\n* Current universal time is:  " << eConsole.strGetTimeStamp() << " "
          << "\n***************************************************************\n\n";
    } else {
        b << "\n+-------------------------------------------------------------"
          << "\n| The simulations conducted have ended with no apparent errors"
          << "\n| Total computing time (days, including count in preferences) : "
          << "\t" << days << "\n| GigaIndividuals computed (including count in preferences) ..: "
          << "\t" << giga << "\n| Worldhistory runs (including count in preferences) .........: "
          << "\t" << runs << "\n| Average performance (MegaIndividualsPerSecond) .............: "
          << "\t" << performance << "\n| Current universal time is:  " << eConsole.strGetTimeStamp() << " "
          << "\n+-------------------------------------------------------------\n\n";
    }
    return b.str();
}

// Moves the run's time and individuals into the preference totals before strSummaryBox, which adds
// the run values on top of the totals again. Clearing the individuals counter keeps that run from
// being counted twice in the box and in the saved file.
void SController::voiGoodbye() {
    try {
        uof64PrefTotalEEComputingTimeDays += f64ParameterEvoTimeInCurrentSingleRunSeconds() / 3600 / 24;
        voiResetParameterEvoTimeInCurrentSingleRun();
        uof64PrefGigaIndividualsComputed += uof64IndividualsComputedDuringThisSingleRun / 1e9;
        uof64IndividualsComputedDuringThisSingleRun = 0;
        const std::string box = strSummaryBox() + "\n";
        eConsole.voiOutputToGlobalLog(box);
        eConsole.voiOutputToScreen(box);
        // A failed save is reported as normal output, not as an error; the updated totals remain
        // in memory.
        if (!booSavePreferences())
            eConsole.Out(std::string("Could not save preferences file in simulators directory. ") + "\n");
    } catch (...) {
        eConsole.Error("Unspecified error in SController::voiGoodbye()! ");
    }
}

// The current directory is read at call time, so the folder named is the one the program is
// running in.
std::string SController::strNoRunFileMessage() {
    return std::string("\n\nNo run-file (\"run\" or \"run.txt\" in simulators folder) was found. ") + "\n" +
           "\nQuickTip:" + "\nSelect a run-file that fits your computers RAM and time from " + "\n" +
           pcstrProjectWebsite + ", save it as a text-file " +
           "\n(not html) under the name \"run\" and move it to the simulators " + "\nfolder (currently \"" +
           strCurrentDirectory() + "\")." +
           "\nThen start the simulator again to compute results for that run-file." +
           "\nPlease do not forget to return results by occasionally removing the file " +
           "\n\"M317_RESULTS.txt\" from the simulators folder and emailing it as an " + "\nattachment to " +
           pcstrProjectResultsEMail + ". \n" + "\n" + "You may consult \n" +
           "  - \"README manual.txt\" for more information, \n" +
           "  - the log-file for a copy of all important output to this console and \n" +
           "  - \"eProgress.txt\" to monitor the state of the current simulation. \n" +
           "Put an link(alias) to the autostart(startup) folder of your operating \n" +
           "system to continue simulations automatically after rebooting.\n" + "\n";
}

// Returns the last command read, a notice when there is no run file, or " failed!" when the
// console delivers no further command.
std::string SController::strBatchMode() {
    std::string command;
    try {
        // Batch mode always starts non-interactive; the console reads this flag through the link.
        uobooInteractiveModeIsOn = false;
        // Only tests that "run" or "run.txt" opens for reading; the commands themselves come from
        // strGetNextCommandFromFile.
        const bool runFileExists = booFileOpensForReading("run") || booFileOpensForReading("run.txt");
        if (!runFileExists) {
            // Without a run file, the manual is rewritten, the quick tip goes to screen and log,
            // and the function waits for enter before returning.
            voiWriteManual();
            const std::string message = strNoRunFileMessage();
            eConsole.voiOutputToScreen(message);
            eConsole.voiOutputToGlobalLog(message);
            eConsole.strSimpleInput("Enjoy the evolutionary research you are doing and press enter to quit.");
            return "No automated script available ('run' file in program directory)! ";
        }
        const std::string start = "\n\n\nDefault script ('run' in programm folder) is being processed ... \n";
        eConsole.voiOutputToScreen(start);
        eConsole.voiOutputToGlobalLog(start);
        std::string echo;
        for (;;) {
            command = eConsole.strGetNextCommandFromFile();
            // " failed!" means no further command; the function returns at once and skips the
            // summary box.
            if (command == " failed!") return command;
            // Leading whitespace is stripped; an all-whitespace command becomes empty, echoes
            // nothing and raises no unknown-command error.
            const size_t first = command.find_first_not_of(" \t\n\r\v\f");
            command.erase(0, first == std::string::npos ? command.size() : first);
            if (!command.empty()) {
                echo = "----- Trying to \t" + command;
                eConsole.Out(echo + "\n");
            }
            bool handled = false;
            // Every command goes to the controller and then to the world; both may handle the same
            // command, and each success extends the echo line with its reply.
            std::string reply = strExecuteCommand(command);
            if (reply != " failed!") {
                echo = echo + "&" + command + reply;
                eConsole.Out(echo + "\n");
                handled = true;
            }
            if (eWorld != nullptr) {
                reply = eWorld->strExecuteCommand(command);
                if (reply != " failed!") {
                    echo = echo + "\t&" + command + "   " + reply;
                    eConsole.Out(echo + "\n");
                    handled = true;
                }
            }
            if (!handled && !command.empty())
                eConsole.Error(
                    "*** Command in batchfile is not known. This may have been a hot command affecting "
                    "subsequent evolution or output integrity. The command was \"" +
                    command + "\"");
            // A stop at the end of the evolve loop survives only together with a stop after this
            // command. After this step the break therefore depends on the stop-after-command flag
            // and the command words.
            if (uobooStopOnCompletionOfEvolveLoop && !uobooStopExecutingScriptOnCompletionOfThisCommand)
                uobooStopOnCompletionOfEvolveLoop = false;
            // Because matching is by substring, any command text containing quit, exit or
            // interactivemode ends the loop, after it has been executed.
            if (booContains(command, "quit") || booContains(command, "exit") ||
                booContains(command, "interactivemode") ||
                uobooStopExecutingScriptOnCompletionOfThisCommand || uobooStopOnCompletionOfEvolveLoop)
                break;
        }
        // The summary is printed only after a break, not on the sentinel return.
        const std::string box = strSummaryBox();
        eConsole.voiOutputToGlobalLog(box + "\n");
        eConsole.voiOutputToScreen(box + "\n");
    } catch (...) {
        // An exception ends batch mode and returns the command being processed.
        eConsole.Error("Unspecified error in SController::strBatchMode()! ");
    }
    return command;
}

// Answers " failed!" for anything it does not own, so that strBatchMode passes the command on to
// the world.
std::string SController::strExecuteCommand(const std::string& command) {
    try {
        // Commands containing set (but not reset) or print (but not ParametersList) are left to
        // the world before any other word is checked, so "set help" is never treated as help.
        if ((booContains(command, "set") && !booContains(command, "reset")) ||
            (booContains(command, "print") && !booContains(command, "ParametersList")))
            return " failed!";
        // Order matters: remark is tested first, so a remark mentioning help or quit returns only
        // "#".
        if (booContains(command, "remark")) return "#";
        if (booContains(command, "help")) return strCmdHelp();
        if (booContains(command, "systemexplain")) return strSystemHelp();
        if (booContains(command, "licence")) return strLicence();
        if (booContains(command, "quit") || booContains(command, "exit")) return "\nOK, I'm leaving ...";
        if (booContains(command, "measureMINDS")) return strPerformanceReport();
    } catch (...) {
        eConsole.Error("Unspecified error in SController::strExecuteCommand()! ");
    }
    return " failed!";
}

std::string SController::strPerformanceReport() {
    // Without a world the MINDS figure is 0.
    const double minds = eWorld != nullptr ? eWorld->f64CurrentPerfomance() : 0.0;
    const double t0 = f64RelativeTimeInSeconds();
    double t;
    double n = 0;
    // Busy loop for at least 0.3 seconds of relative time, adding 100000 to n for each clock read.
    // n times 10, divided by the elapsed seconds and by 1e9, gives the GFLOPs figure reported.
    do {
        t = f64RelativeTimeInSeconds();
        n = n + 100000;
    } while (t - t0 < 0.3);
    const double gflops = n * 10 / (f64RelativeTimeInSeconds() - t0) / 1e9;
    std::ostringstream r;
    r << "#\nPerformance on this CPU currently reaches " << minds
      << " MINDS (= Million Individuals per Second) in the largest population allowed on this CPU ("
      << uof64PrefAcceptKeyRAMmaximumMB << " MB data). \nEach MINDS corresponds to " << gflops / minds
      << " 64 bit GFLOPs (= GigaFloatingOperationsPerSecond) at maximum speed. \nTheoretical maximum for 64 "
         "bit "
         "additions in unrolled loop is "
      << gflops * 1000 << " MFLOPs. \n"
      << "\n";
    return r.str();
}

// The front end counts as active whenever eGUI_IsActive.txt opens for reading; the result is
// stored for the other GUI functions.
bool SController::booGUI_IsActve() {
    uobooGUI_IsActive = booFileOpensForReading("eGUI_IsActive.txt");
    return uobooGUI_IsActive;
}

bool SController::booGUI_FileInterfaceIsFree() {
    // No disk check is made when no front end is active or the simulator itself holds the block;
    // the interface counts as free in both cases.
    if (!uobooGUI_IsActive || uobooGUI_FileInterfaceHasBeenBlockedBySimulator) return true;
    uobooGUI_FileInterfaceIsFree = booFileOpensForReading("eFileInterfaceIsFree.txt");
    return uobooGUI_FileInterfaceIsFree;
}

// Signals the block to the front end by renaming the free marker to the blocked marker. It records
// that the simulator holds the block, so booGUI_FileInterfaceIsFree stops checking the disk.
void SController::voiGUI_BlockFileInterface() {
    booRenameWithoutReplacing("eFileInterfaceIsFree.txt", "eFileInterfaceIsBlocked.txt");
    uobooGUI_FileInterfaceIsFree = true;
    uobooGUI_FileInterfaceHasBeenBlockedBySimulator = true;
}

// The reverse rename. Clearing the held-by-simulator flag makes booGUI_FileInterfaceIsFree test
// the marker file again while a front end is active.
void SController::voiGUI_FreeFileInterface() {
    booRenameWithoutReplacing("eFileInterfaceIsBlocked.txt", "eFileInterfaceIsFree.txt");
    uobooGUI_FileInterfaceIsFree = true;
    uobooGUI_FileInterfaceHasBeenBlockedBySimulator = false;
}
