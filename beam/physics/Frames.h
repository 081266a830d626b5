// Placing cells in space: the beamline frame carried through a cell, the frame in which an
// element's own geometry is described, and the local coordinates of a point in a top-level cell.
#pragma once

#include "physics/Machine.h"

namespace trakona {

// The frame after an element of attributes angle θ, length L and twist ψ: the origin moves along
// the chord of the arc, the axes twist by ψ about z and bend by θ towards −x (the twist stays in
// the frame). A composite advances through its children in order.
Frame frameThrough(const Cell& cell, const Frame& frame);

// The element's component frame from its entry frame: flips (Xflip, Yflip, Zflip), rotations
// (rotXY, rotYZ, rotZX) and the offsets X, Y, Z (world axes) less Xhere, Yhere, Zhere (rotated
// local axes).
Frame componentFrame(const Cell& cell, const Frame& entry);

// A point in a top-level cell: distance along the cell and distance from its axis (for a bend,
// from the arc of radius length/angle), with the point's coordinates in the entry frame.
struct LocalPosition {
    double s = 0;
    double r = 0;
    Vec3 local;
};
LocalPosition localPosition(const MachineCell& cell, const Vec3& world);

} // namespace trakona
