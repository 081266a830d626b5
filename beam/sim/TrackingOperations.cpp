#include "sim/TrackingOperations.h"

#include "sim/SavedRun.h"
#include "sim/SimulationOperations.h"
#include "sim/Tracking.h"
#include "sim/components/Absorber.h"
#include "sim/components/Aperture.h"
#include "sim/components/ParticleElement.h"
#include "sim/components/RfGap.h"
#include "sim/components/Solenoid.h"

namespace trakona {

void installTracking() {
    registerSolenoid(*cellTypeRow("solenoid"));
    registerRfGap(*cellTypeRow("RF"));
    registerParticleElement(*cellTypeRow("particle"));
    registerAbsorber(*cellTypeRow("blockage"));
    registerAperture(*cellTypeRow("-aperture"));
    SimulationHooks& hooks = simulationHooks();
    hooks.loadScatterData = [](const std::string& path) { return loadScatterData(path); };
    hooks.trackStep = [](Simulation& sim, int threads) {
        setTrackingThreadCount(threads);
        trackOneStep(sim, true, TrackMethod::Normal, threads);
    };
}

void addTrackingOperations(RunOperations& ops) {
    installTracking();
    ops.score = [](const RunSimulation& run) {
        const auto* built = dynamic_cast<const SimulationRun*>(&run);
        return built ? score(built->simulation()) : 0.0;
    };
    ops.saveRun = [](const RunSimulation& run, const Design& design) {
        const auto* built = dynamic_cast<const SimulationRun*>(&run);
        return built ? saveRunState(built->simulation(), design) : std::string();
    };
    ops.restoreRun = [](const RunContext&, ByteReader& in, Design& design) -> std::unique_ptr<RunSimulation> {
        return restoreRunState(in, design);
    };
    ops.mergeThreadOutputs = [] { mergeThreadOutputs(); };
}

} // namespace trakona
