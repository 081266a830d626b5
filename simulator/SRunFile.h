// Run files and the position file: command extraction from a character stream, the layout and
// the reader of "position_in_run_file.txt", and the file names of the two rotations. The
// SConsole members that use them (strGetNextCommandFromFile, booSaveCurrentPositionInRunFile,
// i32GetCurrentPositionInRunFile) are defined in SRunFile.cpp.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

extern const char* const pcstrPositionFileName; // "position_in_run_file.txt"

// Limits of one command and of the characters consumed from one run file.
constexpr int32_t i32MaxCommandLength = 1000000;
constexpr int32_t i32MaxRunFileCharacters = 1000000000;

// What reading the next command from a run-file stream gave.
struct SRunFileCommand {
    enum EOutcome {
        enuCommand,          // a command ended by "#": save the position, run the command
        enuEndOfRunFile,     // end of file or a limit: retire the run file as completed
        enuPositionBeyondEnd // the file ended before the saved position: reject the position file
    };
    EOutcome enuOutcome = enuEndOfRunFile;
    std::string strCommand;
    int32_t i32CharsReadTotal = 0; // characters consumed from the start of the file
    int32_t i32CharsInCurrentCommand = 0;
    std::string strLimitMessage; // set when a length limit ended the reading
};

// Skips `position` characters and collects the next command by the run-file rules: "&" starts
// a command (discarding what was collected), "#" ends it when it is not empty, everything else
// after an "&" belongs to it. Limits are parameters so tests can use small ones.
SRunFileCommand uoReadNextCommand(std::istream& run, int32_t position,
                                  int32_t maxCommandLength = i32MaxCommandLength,
                                  int32_t maxRunFileCharacters = i32MaxRunFileCharacters);

// The number between the first "&" and the "#" after it; false when the text is rejected (no
// number, more than 10 characters in it, more than 10000 characters scanned, not a 32-bit
// decimal number, or anything but white space after it).
bool booParsePositionFile(std::istream& in, int32_t& position);

// The complete position file for `position`, stamped with `timeStamp`.
std::string strPositionFileText(int32_t position, const std::string& timeStamp);

// Rotations: rejected position files and completed run files, newest first. Retiring the run
// file that was read ("run" when both exist) also deletes the position file.
void voiRotateRejectedPositionFile();
void voiRetireCompletedRunFile();
// A retirement that a kill cut short (the run file and "completed_run_file.txt" are one file) is
// finished: true when there was one.
bool booFinishInterruptedRetirement();
// "Current run-file has been completed. ..."
std::string strRunFileCompletedMessage();
