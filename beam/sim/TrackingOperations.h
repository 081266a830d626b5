// The program's run operations with the tracker and the optimiser in place: the component types
// and tracking hooks (registerComponentTypes, trackingHooks), the results operations, the score
// of a finished simulation and the merging of the apertures' per-thread output files after a run.
#pragma once

#include "sim/ResultOperations.h"

namespace trakona {

class TrackingOperations : public ResultOperations {
public:
    TrackingOperations();
    double score(const RunSimulation& run) override;
    void mergeThreadOutputs() override;
};

} // namespace trakona
