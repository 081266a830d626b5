#include "sim/TrackingOperations.h"

#include "physics/Tracking.h"

namespace trakona {

TrackingOperations::TrackingOperations() {
    installTracking(&hooks);
}

double TrackingOperations::score(const RunSimulation& run) {
    const auto* built = dynamic_cast<const SimulationRun*>(&run);
    return built ? trakona::score(built->simulation()) : 0.0;
}

} // namespace trakona
