// The main routine of trakona: start-up in the program's folder, settings, command line,
// initialisation, and the endless sequence of runs with their frame loop, auto-save, throttle and
// sleep on battery power.
#pragma once

#include <string>

#include "sim/RunOperations.h"

namespace trakona {

// Runs the program for a whole command line (first token the program path) and returns its exit
// code; fatal texts and some answers raise ProgramExit with codes 1 and 2 (see MessageChannel.h).
int runProgram(const std::string& commandLine, RunOperations& ops);

// Applies a predefined configuration set ("net" or "nonet") to the settings file; returns the
// message to show ("Unknown configuration set" for any other name, the file then unchanged).
std::string applyConfigurationSet(const std::string& set, const std::string& path = kSettingsFile);

} // namespace trakona
