// The "particle" element: places one particle of a named species into the beam (or, for types
// beginning "Synchronous-", describes the synchronous particle of the RF phasing) and then leaves
// the machine.
#pragma once

#include "physics/CellTypes.h"

namespace trakona {

// Fills in the particle row of the cell-type table.
void registerParticleElement(CellType& row);

} // namespace trakona
