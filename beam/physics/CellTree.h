// The stored forms of a run: the binary cell tree, run record and beam block of the auto-save file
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

// The beam: active count, total count (int32), then every particle of the array in order. A
// particle record holds weight, seed, species, state (bytes; Finished is 0xFF), position and
// proper velocity (doubles when the state is Active, else floats) and cell index; an active one
// then also its proper time, time, decay proper time, decays left, stream and draws (102 bytes;
// an inactive one takes 42).
void writeBeamBlock(ByteWriter& out, const Beam& beam);
// Replaces the beam: the first `active` particles of the block are the active prefix; fields a
// record does not hold keep the values of a particle created from (0, 0); every particle moves in
// `machine`. False (the reader failed, the beam empty) on damaged or cut-short data: counts the
// bytes cannot hold, a species the table lacks, a cell index outside the machine, an active
// particle outside the active prefix or an inactive one inside it.
bool readBeamBlock(ByteReader& in, Beam& beam, MachineCell* machine);

// The text dump of a cell tree; with coordinates, each element also shows where it starts and
// ends.
std::string dumpCellTree(const MachineCell& machine, bool coordinates = false);

} // namespace trakona
