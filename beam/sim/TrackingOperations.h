// Puts the tracker into the program: the component types' operations in the cell-type table, the
// simulation hooks (scatter data, one step of tracking) and the run loop's score.
#pragma once

#include "sim/RunOperations.h"

namespace trakona {

// Fills the solenoid, RF and particle rows of the cell-type table and the tracking hooks of simulation
// building; calling it again changes nothing.
void installTracking();

// installTracking() and the run loop's score of a finished simulation.
void addTrackingOperations(RunOperations& ops);

} // namespace trakona
