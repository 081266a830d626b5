// Console, log and input prompts of model317: the only way the program talks to the user.
#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

// What the console reads from and writes to the controller (the output preferences, the log
// size limit, the front-end flag, the interrupt work counters). The controller installs its own
// link with voiSetConsoleControllerLink (also from its constructor: the link is kept outside
// eConsole, so the order of static initialisation does not matter); until then the defaults of a
// freshly constructed controller apply.
class SConsoleControllerLink {
public:
    virtual ~SConsoleControllerLink() = default;
    virtual bool booInteractiveModeIsOn() const { return false; }
    virtual bool booPrefBatchOutputToScreen() const { return false; }
    virtual bool booPrefStandardOutputToFile() const { return false; }
    virtual int32_t i32PrefMaximumLogFileSize() const { return 2000000; }
    virtual bool booGUI_IsActive() const { return false; }
    // Adds work to both interrupt counters (Out counts every message as 1000 individuals).
    virtual void voiAddToInterruptCounters(int32_t /*individuals*/) {}
};

class SConsole {
public:
    SConsole();
    virtual ~SConsole();
    SConsole(const SConsole&) = delete;
    SConsole& operator=(const SConsole&) = delete;

    // The controller's link; null restores the defaults. The link is not owned.
    static void voiSetControllerLink(SConsoleControllerLink* link);
    static SConsoleControllerLink* upGetControllerLink();
    const SConsoleControllerLink& uoLink() const;

    // Output -------------------------------------------------------------------------------
    // Routed output: follows the interactive mode and the output preferences.
    void Out(const std::string& text);
    void OutLn(const std::string& text) { Out(text + "\n"); }
    void OutHotLn(const std::string& text) { Out(text + "\n"); }
    // Unconditional screen output (mirrored to "eLastMessage.txt" while a front end is active).
    void voiOutputToScreen(const std::string& text);
    // Unconditional log output with the size limit and the crash reports.
    void voiOutputToGlobalLog(const std::string& text);
    // Chooses and creates the log file; always true.
    bool booOpenNewGlobalLogFile();
    // Current UTC time as "%Y%b%d_%Hh%Mm%S", or "noDateAndTimeAccess".
    std::string strGetTimeStamp();
    // The crash context written into "Panic_at_..." and the substitute log.
    std::string strCrashContext();

    // Errors and warnings ------------------------------------------------------------------
    void Error(const std::string& text);
    void Warning(const std::string& text);
    int32_t i32GetNumberOfErrors() const { return poi32OverallErrorCounter; }
    int32_t i32GetNumberOfWarnings() const { return poi32OverallWarningCounter; }

    // Input (standard input; prompts go to standard output only) ----------------------------
    void voiClearCIN();
    std::string strSimpleInput(const std::string& prompt);
    std::string strInput(const std::string& prompt, long minLength, long maxLength);
    double f64Input(const std::string& prompt, double min, double max, double defaultValue);
    long i32Input(const std::string& prompt, long min, long max, long defaultValue);

    // Run file (defined with the run-file and marker-file code, not in SConsole.cpp) ---------
    std::string strGetNextCommandFromFile();
    bool booSaveCurrentPositionInRunFile();
    int32_t i32GetCurrentPositionInRunFile();

    // Log state, for the controller and tests.
    const std::string& strLogFileName() const { return postrLogFileGlobalNameForThisSession; }
    int32_t i32CharsWrittenToLog() const { return poi32CharsWrittenToLogFileGlobal; }

    // Fields (declaration order as documented).
    std::ofstream ppfilLogFileGlobal;
    std::string postrLogFileGlobalNameForThisSession;
    std::ifstream* ppfilDefaultRun = nullptr;
    int32_t poi32CharsWrittenToLogFileGlobal = 0;
    int32_t poi32CharsReadFromDefaultRunTotal = 0;
    int32_t poi32CharsReadFromDefaultRunCurrentCommand = 0;
    int32_t poi32OverallErrorCounter = 0;
    int32_t poi32OverallWarningCounter = 0;

private:
    void voiCount(int32_t& counter, const char* limitText);
    void voiEndProcess(); // exit(0), once
};

extern SConsole eConsole;

// Same as SConsole::voiSetControllerLink.
void voiSetConsoleControllerLink(SConsoleControllerLink* link);

// Global forms used throughout the program.
void Error(const std::string& text);   // eConsole.Error("\n*** Error: " + text)
void Warning(const std::string& text); // eConsole.Warning("\n*** Warning: " + text)
void Out(const std::string& text);
void OutLn(const std::string& text);
void OutHotLn(const std::string& text);
std::string strGetTimeStamp();

// Adds 1 to the "Errors" record (position 14) of the parameters list for every console error
// and warning.
void voiCountErrorInParametersList();
