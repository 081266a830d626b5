/*
 * Wires the tracker into the run operations. The constructor registers the component types and
 * copies four of the tracking hooks. score evaluates built simulations, and mergeThreadOutputs
 * forwards the merge of per-thread outputs.
 */
#include "sim/TrackingOperations.h"

#include "physics/Tracking.h"
#include "physics/components/Aperture.h"

namespace trakona {

TrackingOperations::TrackingOperations() {
    registerComponentTypes();
    const SimulationHooks tracking = trackingHooks();
    hooks.loadScatterData = tracking.loadScatterData;
    hooks.trackStep = tracking.trackStep;
    hooks.setRfPhases = tracking.setRfPhases;
    hooks.loadFieldMaps = tracking.loadFieldMaps;
}

double TrackingOperations::score(const RunSimulation& run) {
    // Any RunSimulation that is not a SimulationRun scores 0.0.
    const auto* built = dynamic_cast<const SimulationRun*>(&run);
    return built ? trakona::score(built->simulation()) : 0.0;
}

void TrackingOperations::mergeThreadOutputs() {
    trakona::mergeThreadOutputs();
}

} // namespace trakona
