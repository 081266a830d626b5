// Puts the tracker into the program: the component types' operations in the cell-type table, the
// simulation hooks (scatter data, one step of tracking), the run loop's score, the auto-save of a
// run's state and the merging of the apertures' per-thread output files.
#pragma once

#include "sim/RunOperations.h"

namespace trakona {

// Fills the solenoid, RF, particle, absorber and aperture rows of the cell-type table and the tracking hooks of simulation
// building; calling it again changes nothing.
void installTracking();

// installTracking(), the run loop's score of a finished simulation, saving and restoring a run and
// merging the thread output files after it.
void addTrackingOperations(RunOperations& ops);

} // namespace trakona
