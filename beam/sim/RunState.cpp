/*
 * Writes a run's state as simulation record, queue section, genome, cell tree and beam block, and
 * reads them back in that order.
 */
#include "sim/RunState.h"

#include <span>

#include "common/Ascii.h"
#include "physics/CellTree.h"
#include "physics/Proximity.h"
#include "physics/components/Aperture.h"

namespace trakona {

std::string writeRunState(const Simulation& sim, const Genome& genome, const QueueState& queue) {
    ByteWriter out;
    writeSimulationRecord(out, sim);
    writeQueueSection(out, queue);
    genome.write(out);
    if (sim.machine) writeCellTree(out, *sim.machine);
    writeBeamBlock(out, sim.beam);
    return out.data();
}

bool readRunState(ByteReader& in, Simulation& sim, Genome& genome, QueueState& queue,
                  const SimulationHooks& hooks) {
    // Cleared first, so a failed read leaves no machine and an empty beam rather than the previous
    // run's.
    sim.machine.reset();
    sim.beam = Beam{};
    if (!readSimulationRecord(in, sim) || !readQueueSection(in, queue)) return false;
    auto g = Genome::read(in);
    if (!g) {
        in.fail();
        return false;
    }
    genome = std::move(*g);
    std::shared_ptr<MachineCell> machine = readCellTree(in, sim.gridDivisions);
    // The beam block is read against the rebuilt machine, whose top cell must be composite;
    // otherwise the stream is marked failed.
    if (!machine || !machine->isComposite() || !readBeamBlock(in, sim.beam, machine.get())) {
        in.fail();
        return false;
    }
    sim.machine = std::move(machine);
    nearbyThings(std::span<Particle>(sim.beam.particles.data(), sim.beam.active));
    reattachApertureOutputs(*sim.machine);
    // Scanning from the end, only the last BMagnet child gets its field maps, and only when the
    // hook is set.
    for (auto it = sim.machine->children.rbegin(); it != sim.machine->children.rend(); ++it)
        if (equalsIgnoringCase((*it)->type(), "BMagnet")) {
            if (hooks.loadFieldMaps) hooks.loadFieldMaps(sim, *(*it)->cell);
            break;
        }
    return true;
}

} // namespace trakona
