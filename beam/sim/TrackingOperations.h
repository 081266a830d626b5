// The program's run operations with the tracker in place: the component types and tracking hooks
// (registerComponentTypes, trackingHooks) and the score of a finished simulation.
#pragma once

#include "sim/SimulationOperations.h"

namespace trakona {

class TrackingOperations : public SimulationOperations {
public:
    TrackingOperations();
    double score(const RunSimulation& run) override;
};

} // namespace trakona
