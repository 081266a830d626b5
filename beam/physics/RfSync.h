// RF phasing: before tracking, the synchronous particle is tracked alone through the machine and
// every cavity's phase is shifted so that this particle meets each cavity at exactly the cavity's
// "Phase"; when that particle is lost, an estimate from the arc length along the beamline is made
// instead. With logging on (-rfsync) the steps go to "rfsync.log".
#pragma once

#include <string>

#include "physics/Simulation.h"

namespace trakona {

// Whether the RF phasing writes "rfsync.log" (the -rfsync switch).
bool& rfSyncLogging();
// Appends a record to "rfsync.log" when logging is on (the file is opened and closed each time),
// the run header first.
void rfSyncAppend(const std::string& text);
// Appends the run header "---------- Started <date> <time> ----------" when logging is on and it
// has not been written yet.
void rfSyncHeader();
// printf-style text for the log.
std::string rfSyncFormat(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Tracks the "Synchronous-particle" element's particle on a copy of the run record (sharing the
// machine) until it has crossed every cavity or t_max is reached; each crossing shifts that
// cavity's run-time phase. Falls back to syncrfphases_arclength when the particle is lost.
void syncrfphases_track(Simulation& sim);
// Walks the top-level elements from the synchronous-particle element on, timing the synchronous
// particle by arc length and energy gain, and shifts every cavity's "Phase" attribute.
void syncrfphases_arclength(MachineCell& machine);

// Cavities the synchronous particle has not yet crossed in the running synchronisation.
int& cavitiesLeft();

} // namespace trakona
