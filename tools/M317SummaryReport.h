// Text forms of a summary: the CSV table (one row per parameter set, every column named with its
// unit) and the short table and account printed on the terminal.
#pragma once

#include "M317Summary.h"

#include <string>

std::string strSummaryCSV(const M317Summary& summary);
std::string strSummaryTerminalTable(const M317Summary& summary);
// Records found, histories kept and every reason a record was set aside, one per line.
std::string strSummaryAccount(const M317Summary& summary);
// A number in at most `digits` significant digits ("" for NaN, "inf" for infinity).
std::string strSummaryNumber(double value, int digits = 6);
