// The state of an unfinished run as the auto-save file holds it after the version line: the run
// record (124 bytes), the queue state, the genome, the machine's cell tree and the beam block.
#pragma once

#include <string>

#include "common/ByteStream.h"
#include "lattice/Genome.h"
#include "physics/Simulation.h"
#include "sim/AutoSave.h"

namespace trakona {

std::string writeRunState(const Simulation& sim, const Genome& genome, const QueueState& queue);

// Reads what writeRunState wrote into sim (its machine and beam replaced), genome and queue; every
// particle moves in the restored machine with its nearby list rebuilt, the field maps of the last
// top-level "BMagnet" cell are loaded again (hooks.loadFieldMaps) and the apertures find their
// output files again. False (the reader failed) when the bytes are damaged or cut short.
bool readRunState(ByteReader& in, Simulation& sim, Genome& genome, QueueState& queue,
                  const SimulationHooks& hooks = {});

} // namespace trakona
