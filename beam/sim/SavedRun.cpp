/*
 * Writes and reads the run state that follows the auto-save version line. The sections are the
 * simulation record, the queue section, the genome, the machine's cell tree and the beam block, in
 * that order. restoreRunState reads those sections back in the same order into a fresh Simulation.
 * It then reattaches the aperture outputs, reloads the field maps and rebuilds the nearby lists.
 * Only then does the design receive its genome, queue state and lattice name.
 */
#include "sim/SavedRun.h"

#include <span>

#include "common/Ascii.h"
#include "sim/AutoSave.h"
#include "sim/BeamBlock.h"
#include "sim/CellTree.h"
#include "sim/Proximity.h"
#include "sim/components/Aperture.h"

namespace trakona {

std::string saveRunState(const Simulation& sim, const Design& design) {
    ByteWriter out;
    writeSimulationRecord(out, sim);
    const auto* queue = std::any_cast<SavedQueueState>(&design.queueState);
    writeQueueSection(out, queue ? *queue : SavedQueueState{});
    const auto genome = designGenome(design);
    (genome ? *genome : Genome()).write(out);
    if (sim.machine) writeCellTree(out, *sim.machine);
    writeBeamBlock(out, sim.beam);
    return out.data();
}

std::unique_ptr<SimulationRun> restoreRunState(ByteReader& in, Design& design) {
    Simulation sim;
    SavedQueueState queue;
    if (!readSimulationRecord(in, sim) || !readQueueSection(in, queue)) return nullptr;
    auto genome = Genome::read(in);
    if (!genome) return nullptr;
    std::shared_ptr<MachineCell> machine = readCellTree(in, sim.gridDivisions);
    // The root must be composite, because the field-map cell is searched for among its children
    // below.
    if (!machine || !machine->isComposite()) return nullptr;
    sim.machine = std::move(machine);
    if (!readBeamBlock(in, sim)) return nullptr;
    reattachApertureOutputs(*sim.machine);
    // The children are scanned from the back, so the last top-level "BMagnet" supplies the field
    // maps.
    for (auto it = sim.machine->children.rbegin(); it != sim.machine->children.rend(); ++it)
        if (equalsIgnoringCase((*it)->type(), "BMagnet")) {
            if (simulationHooks().loadFieldMaps) simulationHooks().loadFieldMaps(sim, *(*it)->cell);
            break;
        }
    // The nearby lists are not stored: each active particle gets its list for where it is now.
    nearbyThings(std::span<Particle>(sim.beam.particles.data(), sim.beam.active));
    design.genome = std::make_shared<Genome>(std::move(*genome));
    design.queueState = queue.inQueue ? std::any(queue) : std::any();
    design.lattice = sim.machine->name();
    return std::make_unique<SimulationRun>(std::move(sim));
}

} // namespace trakona
