/*
 * Carries every message and prompt between the program and the user. Out routes text to the screen
 * and the global log by the controller's preferences, while the two unconditional writers always
 * write. The log is opened and closed for each message and capped at a size limit; a full log, or
 * one that can no longer be written, leaves a crash report and ends the process. Every Error and
 * Warning adds to the parameters list's Errors record, and more than 1000 of either kind also end
 * the process. The controller link pointer supplies the preferences, falling back to a default
 * link, and pobooProcessIsEnding keeps exit-time messages from starting a second exit.
 */
#include "SConsole.h"

#include "EGlobal.h"
#include "EWorld.h"
#include "M317Glob.h"
#include "M317WorldRatchet.h"
#include "SExceptions.h"
#include "SFileSystem.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iomanip>
#include <iostream>
#include <limits>
#include <sstream>

SConsole eConsole;

namespace {

const SConsoleControllerLink& linkDefaults() {
    // Built on first use, so it exists even when the console is used during static initialisation.
    static const SConsoleControllerLink loDefaults;
    return loDefaults;
}

const char* const pchaLogLimitNotice =
    "************ The simulation will thus no longer be continued due to potential shortage of diskspace. \n"
    "************ Increase MaximumLogFileSize making shure there is enough space on your hard disk \n"
    "************ or make shure fewer messages are recorded during evolution \n"
    "************ or decrease the number of simulations you put into a single run file.   \n";

// Kept outside eConsole and constant-initialised, so the controller can install it at any time.
constinit SConsoleControllerLink* ppControllerLink = nullptr;

// The process is ending (log limit, log failure, error limit): reports that would end it again
// are dropped, so that the exit handler can still run to its end.
bool pobooProcessIsEnding = false;

} // namespace

void voiCountErrorInParametersList() {
    // Every Error and Warning comes through here via voiCount, so the record counts both together.
    eParameter[enuErrors].Value += 1.0;
}

SConsole::SConsole() = default;
SConsole::~SConsole() = default;

void SConsole::voiSetControllerLink(SConsoleControllerLink* link) {
    ppControllerLink = link;
}
void voiSetConsoleControllerLink(SConsoleControllerLink* link) {
    ppControllerLink = link;
}
SConsoleControllerLink* SConsole::upGetControllerLink() {
    return ppControllerLink;
}

const SConsoleControllerLink& SConsole::uoLink() const {
    // Without an installed link, the default link's answers apply: no screen or file routing by
    // Out, a limit of 2000000 characters, and no front end.
    return ppControllerLink ? *ppControllerLink : linkDefaults();
}

// ---------------------------------------------------------------------------------------------
// Output

void SConsole::Out(const std::string& text) {
    // Each routed message counts as 1000 individuals of work for the interrupt checks, but only
    // once a link is installed.
    if (ppControllerLink) ppControllerLink->voiAddToInterruptCounters(1000);
    const SConsoleControllerLink& link = uoLink();
    // Screen and log are chosen separately, so a message can go to both, to either, or to neither.
    if (link.booInteractiveModeIsOn() || link.booPrefBatchOutputToScreen()) voiOutputToScreen(text);
    if (link.booPrefStandardOutputToFile()) voiOutputToGlobalLog(text);
}

void SConsole::voiOutputToScreen(const std::string& text) {
    // Probe: a shortage of memory surfaces here, in the out-of-memory handler, rather than in the
    // middle of a computation.
    char* volatile probe = new char[5000];
    delete[] probe;
    std::cout << text << std::flush;
    if (uoLink().booGUI_IsActive()) {
        // Truncated on every message, so the file holds only the latest text.
        std::ofstream last("eLastMessage.txt", std::ios::out | std::ios::trunc);
        last << text;
    }
}

void SConsole::voiOutputToGlobalLog(const std::string& text) {
    if (postrLogFileGlobalNameForThisSession.empty())
        postrLogFileGlobalNameForThisSession = "LogFileNameMissing.txt";
    const int32_t limit = uoLink().i32PrefMaximumLogFileSize();
    // Once the process is ending and the limit is reached, messages are dropped silently.
    if (pobooProcessIsEnding && poi32CharsWrittenToLogFileGlobal >= limit) return;
    // Flags left by an earlier failure are cleared before reopening.
    ppfilLogFileGlobal.clear();
    ppfilLogFileGlobal.open(postrLogFileGlobalNameForThisSession, std::ios::out | std::ios::app);
    if (poi32CharsWrittenToLogFileGlobal < limit && ppfilLogFileGlobal.good()) {
        ppfilLogFileGlobal << text << std::flush;
        ppfilLogFileGlobal.close();
        // The sum is taken in 64 bits and capped at the int32 maximum, so the counter cannot wrap.
        // For example, 2147483000 plus 1000 stays at 2147483647.
        const int64_t total = int64_t(poi32CharsWrittenToLogFileGlobal) + int64_t(text.size());
        poi32CharsWrittenToLogFileGlobal =
            int32_t(std::min<int64_t>(total, std::numeric_limits<int32_t>::max()));
        return;
    }
    if (pobooProcessIsEnding) {
        ppfilLogFileGlobal.close();
        return;
    }
    pobooProcessIsEnding = true;
    const std::string stamp = strGetTimeStamp();
    // Still below the limit here means the file could not be opened or written, not that it was
    // full.
    if (poi32CharsWrittenToLogFileGlobal < limit) {
        // The log can no longer be written: the message goes to a substitute file.
        ppfilLogFileGlobal.close();
        std::ofstream substitute("LogSubstituteInCaseOfError.txt", std::ios::out | std::ios::app);
        substitute
            << "\n\n************ LogFile was no longer good at  " << stamp
            << ". The following message should have been written to it:\n"
            << text << "\n"
            << "************ The simulation will no longer be continued due to potential inconsistencies "
               "of documentation. \n************ Start the code again and make shure the log-file is not "
               "disturbed.   \n"
            << strCrashContext();
        substitute.close();
        voiEndProcess();
        return;
    }
    const std::string notice =
        std::string("************ LogFile has reached its maximum size. \n") + pchaLogLimitNotice + "\n";
    // The notice goes into the log itself past the limit, then to the screen and to a panic file
    // named by the time stamp, before the process ends.
    ppfilLogFileGlobal << notice << std::flush;
    ppfilLogFileGlobal.close();
    std::cout << notice << std::flush;
    std::ofstream panic("Panic_at_" + stamp + ".txt", std::ios::out | std::ios::app);
    panic << "************ LogFile has reached its maximum size at  " << stamp << "\n"
          << pchaLogLimitNotice << strCrashContext();
    panic.close();
    voiEndProcess();
}

bool SConsole::booOpenNewGlobalLogFile() {
    ppfilLogFileGlobal.close();
    ppfilLogFileGlobal.clear();
    // Without file output, a minimal log is started fresh each session. The previous one is kept
    // as last_minimal_log_file.txt, after the older copy is deleted to free that name.
    if (!uoLink().booPrefStandardOutputToFile()) {
        voiDeleteFile("last_minimal_log_file.txt");
        booRenameWithoutReplacing("minimal_log_file.txt", "last_minimal_log_file.txt");
        postrLogFileGlobalNameForThisSession = "minimal_log_file.txt";
        ppfilLogFileGlobal.open(postrLogFileGlobalNameForThisSession, std::ios::out | std::ios::trunc);
    } else {
        postrLogFileGlobalNameForThisSession = strGetTimeStamp() + ".log.txt";
        ppfilLogFileGlobal.open(postrLogFileGlobalNameForThisSession, std::ios::out | std::ios::app);
    }
    const bool good = ppfilLogFileGlobal.good();
    ppfilLogFileGlobal.close();
    poi32CharsWrittenToLogFileGlobal = 0;
    if (!good)
        Warning("LogFileGlobal.good() == false. Some file error had occurred in "
                "SConsole::booOpenNewGlobalLogFile()");
    // A failed open only produces a warning; the caller always gets true.
    return true;
}

std::string SConsole::strGetTimeStamp() {
    static const char* const months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    static bool loInside = false; // a failing clock must not recurse through Error
    std::tm utc{};
    const std::time_t now = std::time(nullptr);
    // The month is range-checked before it indexes the table. The text is accepted only when
    // snprintf reports a length that fits the buffer.
    if (now != std::time_t(-1) && gmtime_r(&now, &utc) && utc.tm_mon >= 0 && utc.tm_mon < 12) {
        char buffer[100];
        const int n = std::snprintf(buffer, sizeof buffer, "%d%s%02d_%02dh%02dm%02d", utc.tm_year + 1900,
                                    months[utc.tm_mon], utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
        if (n > 0 && n < int(sizeof buffer)) return buffer;
    }
    if (!loInside) {
        loInside = true;
        ::Error("Unspecified error in SConsole::strGetTimeStamp()! ");
        loInside = false;
    }
    return "noDateAndTimeAccess";
}

std::string SConsole::strCrashContext() {
    std::ostringstream text;
    // Without a world, world time shows as 0 and the parameters list is left out; the population
    // info is added either way.
    text << "\nCurrently computing (old) individual " << eProgressInd << " at current (new) generation "
         << (eWorld ? eWorld->podatWorldtime : 0) << "\n\nParametersList at crashtime:"
         << (eWorld ? eWorld->strPrintParametersListNormal() : std::string())
         << "\n\nPopulation info at crashtime:" << strPopInfo();
    return text.str();
}

void SConsole::voiEndProcess() {
    pobooProcessIsEnding = true;
    static bool loExitCalled = false;
    // A second call, for example from a message logged during exit, returns instead of calling
    // exit again.
    if (loExitCalled) return; // already inside exit: let the exit handler finish
    loExitCalled = true;
    std::exit(0);
}

// ---------------------------------------------------------------------------------------------
// Errors and warnings

void SConsole::voiCount(int32_t& counter, const char* limitText) {
    // The Errors record is raised before the limit test, on every call.
    voiCountErrorInParametersList();
    ++counter;
    if (counter > 1000) {
        // This one flag serves both the error and the warning counter, so only the first counter
        // to pass 1000 reports and ends the process.
        static bool loLimitReported = false;
        if (loLimitReported) return;
        loLimitReported = true;
        voiOutputToGlobalLog(limitText);
        voiOutputToScreen(limitText);
        voiEndProcess();
    }
}

void SConsole::Error(const std::string& text) {
    // Errors and warnings bypass the Out preferences and always reach both the screen and the log.
    voiOutputToScreen(text + "\n\n");
    voiOutputToGlobalLog(text + "\n\n");
    voiCount(poi32OverallErrorCounter,
             "\nMore than 1000 Errors have occurred. This code is too insecure to allow it continue. Please "
             "correct the problematic statements. ");
}

void SConsole::Warning(const std::string& text) {
    voiOutputToScreen(text + "\n\n");
    voiOutputToGlobalLog(text + "\n\n");
    voiCount(
        poi32OverallWarningCounter,
        "\nMore than 1000 Warnings have occurred. This code is too insecure to allow it continue. Please "
        "correct the problematic statements. ");
}

// ---------------------------------------------------------------------------------------------
// Input

void SConsole::voiClearCIN() {
    std::cin.clear();
    // Only characters already buffered are discarded, up to and including the first line feed; a
    // pass with nothing waiting does nothing.
    for (int pass = 0; pass < 2; ++pass) {
        // Only characters the stream already holds are looked at, so this never blocks.
        const std::streamsize waiting = std::cin.rdbuf()->in_avail();
        if (waiting <= 0) continue;
        if (std::cin.rdbuf()->sgetc() != '\n') std::cin.ignore(waiting, '\n');
        std::cin.clear();
    }
}

namespace {
// Reads one line without its line feed; at the end of input what was read is the line.
std::string strReadLine() {
    std::string line;
    for (;;) {
        const int c = std::cin.get();
        if (c == std::char_traits<char>::eof() || c == '\n') break;
        line.push_back(char(c));
    }
    return line;
}
} // namespace

std::string SConsole::strSimpleInput(const std::string& prompt) {
    return eeGuard({"SConsole::strSimpleInput", nullptr, true}, std::string(), [&] {
        // Clearing before and after keeps earlier or trailing input out of this answer and the
        // next prompt.
        voiClearCIN();
        std::cout << prompt << std::flush;
        std::string line = strReadLine();
        voiClearCIN();
        return line;
    });
}

std::string SConsole::strInput(const std::string& prompt, long minLength, long maxLength) {
    return eeGuard({"SConsole::strInput", nullptr, true}, std::string(), [&] {
        voiClearCIN();
        // Together the two tests require 0 <= minLength <= maxLength <= 250.
        if (minLength < 0 || minLength > maxLength)
            throw EEErrorEngineSpecific("Minimal length is smaller than 0 or larger than maximum");
        if (maxLength > 250 || maxLength < minLength)
            throw EEErrorEngineSpecific("Maximal length is larger than 250 or smaller than minimum");
        std::cout << prompt << "\n"
                  << "Enter a string of length between " << minLength << " and " << maxLength << " : "
                  << std::flush;
        for (int attempts = 0;;) {
            std::string line = strReadLine();
            const long length = long(line.size());
            if (length >= minLength && length <= maxLength) {
                voiClearCIN();
                return line;
            }
            std::cout << "* Please correct * "
                      << "Expected length of input string is min: " << minLength << " and max: " << maxLength
                      << " instead of " << length << " : " << std::flush;
            // The eleventh line of wrong length throws, carrying that line's length as the bad
            // value.
            if (++attempts > 10) {
                std::cout << "Your attempts to type in a proper input string failed thus far!" << std::endl;
                throw EEErrorUserInput("User failed more than 10 times to type in a string of correct length",
                                       double(length));
            }
        }
    });
}

double SConsole::f64Input(const std::string& prompt, double min, double max, double defaultValue) {
    return eeGuard({"SConsole::f64Input", nullptr, true}, 0.0, [&] {
        voiClearCIN();
        if (std::cin.bad()) throw EEErrorHardwareSystem("The standard cin input stream is bad");
        std::cout << std::setprecision(15) << prompt << "\n"
                  << "Enter a number between " << min << " and " << max
                  << " or type 'd' to use default (= " << defaultValue << ") : " << std::setprecision(6)
                  << std::flush;
        for (int attempts = 0;;) {
            if (std::cin.bad()) throw EEErrorHardwareSystem("The standard cin input stream is bad");
            std::string line;
            for (;;) {
                const int c = std::cin.get();
                if (c == std::char_traits<char>::eof() || c == '\n') break;
                // A 'd' anywhere in the line returns the default and consumes one more character,
                // normally the line feed. For example, "12d" gives the default.
                if (c == 'd') {
                    std::cin.get();
                    return defaultValue;
                }
                line.push_back(char(c));
            }
            voiClearCIN();
            try {
                std::istringstream parse(line);
                double value = 0.0;
                std::string further;
                // Trailing text is rejected, so "3 x" fails while "3" passes. Both range bounds
                // are inclusive.
                if (!(parse >> value) || (parse >> further))
                    throw EEErrorUserInput("The input string stream is bad due to unexpected format", 0.0);
                if (value < min) throw EEErrorUserInput("This value is too small. ", value);
                if (value > max) throw EEErrorUserInput("This value is too large. ", value);
                voiClearCIN();
                return value;
            } catch (EEErrorUserInput& wrong) {
                std::cout << std::setprecision(15) << "* Please correct * " << prompt << "\n"
                          << "(Expected value min: " << min << " max: " << max << " instead of "
                          << wrong.hof64BadParameter << ") : " << std::setprecision(6) << std::flush;
                if (++attempts > 10) {
                    std::cout << "Your attempts to type in proper input failed thus far!" << std::endl;
                    throw EEErrorUserInput(
                        "User failed more than 10 times to type in a number in correct range");
                }
            }
        }
    });
}

long SConsole::i32Input(const std::string& prompt, long min, long max, long defaultValue) {
    return eeGuard({"SConsole::i32Input", nullptr, true}, 0L, [&] {
        const double value = f64Input(prompt, double(min), double(max), double(defaultValue));
        // The range is checked on the double before truncation. For example, with max 5, input 5.7
        // is rejected, and 4.9 becomes 4.
        return long(value); // truncation toward zero
    });
}

// ---------------------------------------------------------------------------------------------
// Global forms

void Error(const std::string& text) {
    // The prefix marks the message in the screen and log output.
    eConsole.Error("\n*** Error: " + text);
}
void Warning(const std::string& text) {
    eConsole.Warning("\n*** Warning: " + text);
}
void Out(const std::string& text) {
    eConsole.Out(text);
}
void OutLn(const std::string& text) {
    eConsole.OutLn(text);
}
void OutHotLn(const std::string& text) {
    eConsole.OutHotLn(text);
}
std::string strGetTimeStamp() {
    return eConsole.strGetTimeStamp();
}
