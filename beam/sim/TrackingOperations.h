// Puts the tracker into the program: the component types and tracking hooks (installTracking) and
// the run loop's score.
#pragma once

#include "sim/RunOperations.h"

namespace trakona {

// installTracking() and the run loop's score of a finished simulation.
void addTrackingOperations(RunOperations& ops);

} // namespace trakona
