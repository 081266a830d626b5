// The progress file "eProgress.txt", read by a front end and by the BOINC task wrapper (line 7
// begins with the estimated percentage done, followed by " % of ").
#pragma once

#include <cstdint>
#include <string>

extern const char* const pcstrProgressFileName; // "eProgress.txt"

// The file's text from the current parameters list and preferences, for world time `worldTime`;
// `maximalDays` is the computing time of Tend*K individuals at the current performance.
std::string strProgressFileText(int32_t worldTime, double maximalDays, const std::string& timeStamp);

// Writes the progress file unless a front end holds the shared files: takes the file interface,
// brings the run's timing up to date (run time, GIo, minds, timwh, the stored performance),
// rewrites the file, gives the interface back and restarts the timing period.
void voiWriteProgressFile(int32_t worldTime);
