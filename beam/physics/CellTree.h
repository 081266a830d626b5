// The stored forms of a machine: the binary cell tree and run record of the auto-save file
// (little-endian fields), and the text dump of "listcomponents.txt", which is itself lattice text.
#pragma once

#include <memory>
#include <string>

#include "common/ByteStream.h"
#include "physics/Machine.h"
#include "physics/Simulation.h"

namespace trakona {

// Name, kind, then type and attributes (last first) or children (last first), then arc position,
// entry frame, bounding box and the run-time data of the element's type.
void writeCellTree(ByteWriter& out, const MachineCell& machine);
// Reads a tree written by writeCellTree into new parsed cells and their machine cells: attributes
// come back in reverse order, children in their order; cell types and component frames are
// resolved again and the proximity grid of each composite is rebuilt. Null (and the reader
// failed) on damaged or cut-short data.
std::unique_ptr<MachineCell> readCellTree(ByteReader& in, int gridDivisions);

// The run record as its 124 bytes; machine and beam references are written as zero and the
// beam's counts as they are.
inline constexpr std::size_t kSimulationRecordSize = 124;
void writeSimulationRecord(ByteWriter& out, const Simulation& sim);
// Reads the settings of a record into sim; machine and beam are left as they are.
bool readSimulationRecord(ByteReader& in, Simulation& sim);

// The text dump of a cell tree; with coordinates, each element also shows where it starts and
// ends.
std::string dumpCellTree(const MachineCell& machine, bool coordinates = false);

} // namespace trakona
