#include "SRunFile.h"

#include <cerrno>
#include <charconv>
#include <fstream>
#include <istream>
#include <memory>
#include <sstream>
#include <unistd.h>

#include "SConsole.h"
#include "SExceptions.h"
#include "SFileSystem.h"

const char* const pcstrPositionFileName = "position_in_run_file.txt";

namespace {
const char* const pcstrRunFileNames[] = {"run", "run.txt"};
constexpr int32_t i32MaxPositionDigits = 10;
constexpr int32_t i32MaxPositionFileScan = 10000;

bool booIsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
} // namespace

SRunFileCommand uoReadNextCommand(std::istream& run, int32_t position, int32_t maxCommandLength,
                                  int32_t maxRunFileCharacters) {
    SRunFileCommand result;
    int32_t& total = result.i32CharsReadTotal;
    // Skip what earlier commands consumed. Only characters the stream delivers count, so a
    // position one past the end is recognised as belonging to another run file.
    if (position > 0) {
        run.ignore(position);
        total = static_cast<int32_t>(run.gcount());
    }
    if (total < position) {
        result.enuOutcome = SRunFileCommand::enuPositionBeyondEnd;
        return result;
    }
    std::string& command = result.strCommand;
    int32_t& current = result.i32CharsInCurrentCommand;
    bool inside = false;
    for (;;) {
        const int c = run.get();
        ++total;
        if (c == '#' && !command.empty()) {
            current = 0;
            result.enuOutcome = SRunFileCommand::enuCommand;
            return result;
        }
        if (c == std::char_traits<char>::eof()) break;
        if (inside) {
            command += static_cast<char>(c);
            ++current;
        }
        if (c == '&') {
            current = 0;
            command.clear();
            inside = true;
        }
        if (current > maxCommandLength) {
            result.strLimitMessage =
                "Command in default run file is to longer than 1000000 characters The file "
                "may be corrupt or security code may need adjustment in "
                "SConsole::strGetNextCommandFromFile! ";
            break;
        }
        if (total > maxRunFileCharacters) {
            result.strLimitMessage = "Default run file is to longer than 1000000000 characters Code may need "
                                     "adjustment in SConsole::strGetNextCommandFromFile! ";
            break;
        }
        if (!run.good()) break;
    }
    result.enuOutcome = SRunFileCommand::enuEndOfRunFile;
    return result;
}

bool booParsePositionFile(std::istream& in, int32_t& position) {
    std::string number;
    bool inside = false;
    bool closed = false;
    int32_t digits = 0;
    int32_t scanned = 0;
    while (in.good()) {
        const int c = in.get();
        if (c == std::char_traits<char>::eof()) break;
        ++scanned;
        if (c == '#' && inside) {
            closed = true;
            break;
        }
        if (c == '&') {
            number.clear();
            digits = 0;
            inside = true;
            continue;
        }
        if (inside) {
            number += static_cast<char>(c);
            ++digits;
        }
        if (digits > i32MaxPositionDigits || scanned > i32MaxPositionFileScan) return false;
    }
    // A number without its closing "#" comes from a truncated file.
    if (!closed || number.empty()) return false;
    size_t start = 0;
    while (start < number.size() && booIsSpace(number[start]))
        ++start;
    const char* first = number.data() + start;
    const char* last = number.data() + number.size();
    // A leading "+" is accepted, as the stream's number extraction does.
    if (last - first > 1 && first[0] == '+' && first[1] >= '0' && first[1] <= '9') ++first;
    int32_t value = 0;
    auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc()) return false;
    for (const char* p = end; p < last; ++p)
        if (!booIsSpace(*p)) return false;
    position = value;
    return true;
}

std::string strPositionFileText(int32_t position, const std::string& timeStamp) {
    std::ostringstream text;
    text << "This file contains the current position of the e-simulation in the current run-file of the "
            "current directory. \nThe command before that position is the last one executed either "
            "successfully or unsuccessfully. \n\n"
         << "The current position is:      \t\t&" << position << "#\n"
         << "Date and time when this last command was read from the run-file: \t\t" << timeStamp << "\n\n";
    return text.str();
}

std::string strRunFileCompletedMessage() {
    return "Current run-file has been completed. Files are renamed and completed_run_file2.txt has been "
           "deleted, if it was in the simulators folder.";
}

void voiRotateRejectedPositionFile() {
    voiRotateIntoThreeGenerations(pcstrPositionFileName, "Bad_position_in_run_file.txt",
                                  "Bad_position_in_run_file1.txt", "Bad_position_in_run_file2.txt");
}

namespace {
const char* const pcstrCompletedRunFileNames[] = {"completed_run_file.txt", "completed_run_file1.txt",
                                                  "completed_run_file2.txt"};

// The last steps of a retirement, once the run file also bears the completed name: the position
// file goes first, then the run file's own name.
void voiFinishRetirement(const std::string& runFile) {
    voiKillPoint("retired", runFile);
    voiDeleteFileDurably(pcstrPositionFileName);
    voiKillPoint("retired", pcstrPositionFileName);
    voiDeleteFileDurably(runFile);
}
} // namespace

void voiRetireCompletedRunFile() {
    // "run" is read when both exist; "run.txt" then waits for the next start.
    const std::string runFile =
        booFileOpensForReading(pcstrRunFileNames[0]) ? pcstrRunFileNames[0] : pcstrRunFileNames[1];
    const std::string completed = pcstrCompletedRunFileNames[0];
    voiShiftGenerations(completed, pcstrCompletedRunFileNames[1], pcstrCompletedRunFileNames[2]);
    // The run file gets its completed name as a second link before the position file is deleted:
    // a kill in between leaves two names of one file, which the next start recognises and
    // finishes. (A plain rename would leave a position file without its run file, and a new run
    // file would start at that stale position.)
    if (link(runFile.c_str(), completed.c_str()) == 0) {
        voiFinishRetirement(runFile);
    } else if (errno != EEXIST && booRenameWithoutReplacing(runFile, completed)) {
        // A file system without hard links: rename, then delete the position file (a kill between
        // the two leaves a position file without its run file).
        voiDeleteFileDurably(pcstrPositionFileName);
    }
    // When the completed name could not be freed, the run file and its position stay: the next
    // start reaches the end again and retires it then, without running anything twice.
}

bool booFinishInterruptedRetirement() {
    for (const char* runFile : pcstrRunFileNames)
        if (booSameFile(runFile, pcstrCompletedRunFileNames[0])) {
            voiFinishRetirement(runFile);
            return true;
        }
    return false;
}

int32_t SConsole::i32GetCurrentPositionInRunFile() {
    return eeGuard(EEGuardSite("SConsole::i32GetCurrentPositionInRunFile",
                               "Unspecified error in SConsole::i32GetCurrentPositionInRunFile! "),
                   int32_t(0), [&] {
                       int32_t position = 0;
                       bool accepted;
                       {
                           std::ifstream in(pcstrPositionFileName, std::ios::binary);
                           if (!in.is_open()) return int32_t(0);
                           accepted = booParsePositionFile(in, position);
                       }
                       if (accepted) return position;
                       voiRotateRejectedPositionFile();
                       Out(std::string("Position file was corrupt! (Files are renamed and "
                                       "Bad_position_in_run_file2.txt is deleted, if existent)") +
                           "\n");
                       return int32_t(0);
                   });
}

bool SConsole::booSaveCurrentPositionInRunFile() {
    return eeGuard(EEGuardSite("SConsole::booSaveCurrentPositionInRunFile",
                               "Unspecified error in SConsole::booSaveCurrentPositionInRunFile! "),
                   false, [&] {
                       // Replaced whole: a kill while saving leaves the old position or the new
                       // one, never an empty file that would restart the run file from the top.
                       if (!booReplaceFileAtomically(
                               pcstrPositionFileName,
                               strPositionFileText(poi32CharsReadFromDefaultRunTotal, strGetTimeStamp())))
                           throw EEWarnHardwareSystem(
                               "position_in_run_file.txt-file could not be written in current directory");
                       return true;
                   });
}

std::string SConsole::strGetNextCommandFromFile() {
    // The run file is open only within this call.
    struct SRunFileHolder {
        std::ifstream*& field;
        std::unique_ptr<std::ifstream> stream;
        ~SRunFileHolder() { field = nullptr; }
    } holder{ppfilDefaultRun, nullptr};
    try {
        poi32CharsReadFromDefaultRunTotal = 0;
        if (booFinishInterruptedRetirement()) {
            Out(strRunFileCompletedMessage() + "\n");
            return " failed!";
        }
        for (const char* name : pcstrRunFileNames) {
            holder.stream = std::make_unique<std::ifstream>(name, std::ios::binary);
            if (holder.stream->is_open()) break;
            holder.stream.reset();
        }
        ppfilDefaultRun = holder.stream.get();
        if (ppfilDefaultRun == nullptr) return " failed!";

        const int32_t position = i32GetCurrentPositionInRunFile();
        const SRunFileCommand read = uoReadNextCommand(*ppfilDefaultRun, position);
        poi32CharsReadFromDefaultRunTotal = read.i32CharsReadTotal;
        poi32CharsReadFromDefaultRunCurrentCommand = read.i32CharsInCurrentCommand;
        holder.stream.reset();
        ppfilDefaultRun = nullptr;

        switch (read.enuOutcome) {
        case SRunFileCommand::enuCommand:
            // Saved before the command runs: an interrupted command is not repeated.
            booSaveCurrentPositionInRunFile();
            return read.strCommand;
        case SRunFileCommand::enuPositionBeyondEnd:
            voiRotateRejectedPositionFile();
            Out(std::string("Position file was corrupt! (Bad_position_in_run_file2.txt was deleted, if it "
                            "existed)") +
                "\n");
            return " failed!";
        case SRunFileCommand::enuEndOfRunFile:
            if (!read.strLimitMessage.empty()) Out(read.strLimitMessage + "\n");
            voiRetireCompletedRunFile(); // deletes the position file, too
            Out(strRunFileCompletedMessage() + "\n");
            return " failed!";
        }
    } catch (...) {
        Error("Unspecified error in SConsole::strGetNextCommandFromFile()! ");
    }
    return " failed!";
}
