// The bending magnet: its field comes from four measured field-map planes (heights 0, 5, 10 and
// 13 cm above the mid-plane, mirrored below it) shared by every bending magnet of the process,
// placed and turned by each magnet's component frame and scaled by its "field" factor.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "physics/CellTypes.h"
#include "physics/Vec3.h"

namespace trakona {

// Run-time data, stored raw in the auto-save file (7 little-endian doubles).
struct BendingMagnetData {
    double x0 = 0, z0 = 0; // component frame origin (m)
    double angle = 0;      // rad
    double factor = 1;     // field scale; negative for a mirror image ("~" name)
    double reserved = 0;
    double cosAngle = 1, sinAngle = 0;
};
static_assert(sizeof(BendingMagnetData) == 56);

inline constexpr int kMapGrid = 46; // grid points along each axis of a plane
inline constexpr int kMapPlanes = 4;
inline constexpr std::array<double, kMapPlanes> kMapHeights = {0, 0.05, 0.10, 0.13}; // m

// One plane: field vectors (T) at grid point [i][j], at magnet-local u = 0.05·(i + j) − 2.45,
// w = 0.05·(i − j) (m).
using FieldMapPlane = std::array<std::array<Vec3, kMapGrid>, kMapGrid>;
using FieldMaps = std::array<FieldMapPlane, kMapPlanes>;

// Reads one plane from the text of its file: 8 header lines, then 46 × 46 lines (the first grid
// index running fastest) of six numbers of which the last three are the field's y, z and x
// components in gauss. Returns an empty text on success, else what is wrong.
std::string parseFieldMapPlane(std::string_view text, FieldMapPlane& plane);

// The maps of the process, or null before they are loaded.
const FieldMaps* fieldMaps();
// Loads the maps named by the element's "File1" to "File4" attributes (below datafiles/) unless
// they are already loaded; a missing or unreadable file is fatal and leaves them unloaded.
void loadFieldMaps(const Cell& element);
// Sets (or with null, clears) the maps of the process directly.
void setFieldMaps(std::unique_ptr<const FieldMaps> maps);

// The field of a magnet at a world point: zero without maps, outside the grid and at |y| ≥ 0.15 m.
void bendingMagnetField(const BendingMagnetData& m, const Vec3& pos, Vec3& b);

// Fills in the bmagnet row of the cell-type table.
void registerBendingMagnet(CellType& row);

} // namespace trakona
