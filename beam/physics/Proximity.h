// The proximity grid of a composite cell: a regular grid over its bounding box in which every grid
// cell lists the children whose boxes touch it, so that the tracker looks only at the components
// near a particle.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "physics/Machine.h"
#include "physics/Particle.h"

namespace trakona {

// At most 128³ grid cells: a damaged auto-save record cannot make a grid of hundreds of megabytes.
inline constexpr int kMaxGridDivisions = 128;

struct ProximityGrid {
    std::array<int, 3> n{1, 1, 1};                  // grid cells per axis, each at least 1
    Vec3 min;                                       // grid origin: the composite's box minimum
    Vec3 extent;                                    // the composite's box extents
    std::vector<std::vector<MachineCell*>> entries; // per grid cell (i + nx·(j + ny·k)), last child first

    const std::vector<MachineCell*>* at(const Vec3& p) const; // null outside the grid
};

// Builds the grid of a composite whose children's boxes are set: the longest side is divided into
// `divisions` grid cells and the others into cells of about the same size. Inactive children are
// left out.
void buildProximityGrid(MachineCell& composite, int divisions);

// The components whose boxes hold the particle's position, in the machine's child order. Reuses
// the particle's list (never shrinks it). A particle without machine is left unchanged with a
// warning.
void nearbyThings(Particle& p);
void nearbyThings(std::span<Particle> particles);

} // namespace trakona
