// The command line of trakona: switches are found anywhere in the line as " -name" (letters
// compared ignoring case unless a switch says otherwise) and applied in a fixed order, a later
// switch overriding an earlier one.
#pragma once

#include <string>
#include <vector>

#include "common/RunMode.h"

namespace trakona {

inline constexpr const char* kVersion = "v4.44d";

// What the program does instead of the run loop, in the order the switches take precedence.
enum class ImmediateAction { None, Version, BinToTxt, TxtToBin, ApplyConfigSet, Help };

struct CommandLine {
    std::string text; // the whole line, first token the program path
    RunMode mode = RunMode::Graphics;
    bool signing = true; // results are signed; cleared by debugging and view switches
    bool sendAndQuit = false;
    bool queueOnly = false;
    bool listComponents = false;      // -l, -L
    bool listWithCoordinates = false; // -L
    bool listOldLattice = false;      // -l42
    int runsLeft = -1;                // -1: forever
    bool recheck = false;
    bool parseReport = false;
    std::string parseReportFile; // "PARSEreport.log" with -parse
    bool outerLoop = false;
    bool rfsyncLog = false;
    bool loadBalancingLog = false;
    bool haltAfterInit = false;
    bool viewMode = false;
    bool screensaver = false;
    bool autoView = true;
    bool autoFrameRate = true;
    bool singleThread = false;
    int particleDivisor = 1;
    int boundsLoop = 10;
    std::vector<std::string> params; // the text after each "-param:"
    std::string lattice;             // first token after the program that does not begin with '-'

    ImmediateAction action = ImmediateAction::None;
    std::string configSet;    // word after -cfg:
    std::string convertInput; // empty: usage is shown
    std::string convertOutput;

    std::string autoSaveFile() const;
    std::string queueFile() const;
};

CommandLine parseCommandLine(const std::string& line);

// Tokens split at white space; a token in double quotes may hold white space and loses them.
std::vector<std::string> splitCommandLine(const std::string& line);
// Joins program arguments into one line, quoting those that hold white space.
std::string joinArguments(int argc, const char* const* argv);
// input with its extension (after the last '.') replaced by ext; "." and ext appended when the
// name has no '.'.
std::string replaceExtension(const std::string& input, const std::string& ext);

extern const char* const kHelpText;

} // namespace trakona
