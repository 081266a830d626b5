// The RF gap: a thin accelerating gap that kicks particles crossing its plane with the energy gain
// of the gap voltage at the phase of the moment, plus the transverse focusing of the time-varying
// field.
#pragma once

#include "physics/CellTypes.h"
#include "physics/Particle.h"
#include "physics/Vec3.h"

namespace trakona {

// Run-time data, stored raw in the auto-save file (10 little-endian doubles).
struct RfGapData {
    Vec3 origin; // a point of the gap plane (component frame origin)
    Vec3 normal; // unit normal of the gap plane (component frame z axis)
    double voltage = 0;
    double omega = 0; // 2π × frequency (rad/s)
    double phase = 0; // rad; shifted by the RF synchronisation
    double radius = 0.3;
};
static_assert(sizeof(RfGapData) == 80);

// The kick of a particle crossing the gap at time tc (its position on the plane): the proper
// velocity gets V·q·cos φ of energy along the normal and the focusing term. Returns false, leaving
// the particle unchanged, when the kick would reverse its passage through the gap.
bool rfKick(const RfGapData& gap, Particle& p, double tc);

// Fills in the RF row of the cell-type table.
void registerRfGap(CellType& row);

} // namespace trakona
