// The beam as the auto-save file stores it: the active and total counts (int32), then every
// particle of the beam array in order. An active particle is stored whole (102 bytes); an inactive
// one keeps weight, seed, species, state, its position and proper velocity in single precision and
// its cell index (42 bytes). All fields little-endian.
#pragma once

#include "common/ByteStream.h"
#include "sim/Simulation.h"

namespace trakona {

inline constexpr std::size_t kActiveRecordSize = 102;
inline constexpr std::size_t kInactiveRecordSize = 42;

void writeBeamBlock(ByteWriter& out, const Beam& beam);

// Replaces the simulation's beam with the one read; every particle moves in the simulation's
// machine and starts from the values of a particle created from (0, 0) for the fields not
// stored. Fails (the reader failed, the beam empty) on data that cannot be a beam: counts beyond
// the bytes left, an unknown species, a cell index outside the machine, an active particle
// outside the active prefix or an inactive one inside it.
bool readBeamBlock(ByteReader& in, Simulation& sim);

} // namespace trakona
