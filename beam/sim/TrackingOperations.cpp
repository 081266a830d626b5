#include "sim/TrackingOperations.h"

#include "physics/Tracking.h"
#include "sim/SimulationOperations.h"

namespace trakona {

void addTrackingOperations(RunOperations& ops) {
    installTracking();
    ops.score = [](const RunSimulation& run) {
        const auto* built = dynamic_cast<const SimulationRun*>(&run);
        return built ? score(built->simulation()) : 0.0;
    };
}

} // namespace trakona
