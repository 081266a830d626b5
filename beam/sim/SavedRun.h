// The run state of the auto-save file after its version line: the run record, the queue state,
// the genome, the machine's cell tree and the beam. Restoring gives a simulation that continues
// the run where it was saved.
#pragma once

#include <memory>
#include <string>

#include "common/ByteStream.h"
#include "sim/RunOperations.h"
#include "sim/SimulationOperations.h"

namespace trakona {

std::string saveRunState(const Simulation& sim, const Design& design);

// Null (the reader may have failed) when the bytes do not hold a whole run. On success the design
// holds the saved genome and queue state and the machine's name as its lattice.
std::unique_ptr<SimulationRun> restoreRunState(ByteReader& in, Design& design);

} // namespace trakona
