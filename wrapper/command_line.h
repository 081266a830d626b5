// Building and splitting a task's command line.
#pragma once

#include <string>
#include <vector>

// Appends the wrapper's own arguments (argv[1] on) to a task's command line: separated from each
// other by single blanks and placed directly after the existing text, with no blank before the
// first ("-a" with "x" "y" gives "-ax y").
std::string join_command_line(const std::string& base, int argc, const char* const* argv);

// Splits a command line into arguments as the BOINC library does (blanks separate, double quotes
// group); `program` becomes argument 0.
std::vector<std::string> split_command_line(const std::string& program, const std::string& line);
