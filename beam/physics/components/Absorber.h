// Absorbers: solid shapes (cuboid, elliptic cylinder, ellipsoid, annulus, toroid) that stop a
// particle after an exponentially distributed path inside them, drawn from the particle's own
// random stream. With "ScatterData" they are also a material the particle scatters in.
#pragma once

#include <cstdint>

#include "physics/CellTypes.h"
#include "physics/Machine.h"

namespace trakona {

enum class AbsorberShape : std::int32_t { None = 0, Cuboid = 1, Cylinder = 2, Spheroid = 3, Annulus = 4, Toroid = 5 };

// Run-time data: 140 packed little-endian bytes (shape, X, Y, Z, r, absorption length, frame).
struct AbsorberData {
    AbsorberShape shape = AbsorberShape::None;
    double X = 0, Y = 0, Z = 0; // sizes (m), meaning by shape
    double r = 0;               // inner radius (annulus) or minor radius (toroid) (m)
    double absorptionLength = -1; // mean path before absorption (m); negative: never absorbs
    Frame frame;                  // the element's component frame

    static AbsorberData read(const RunTimeData& rtd);
    void write(RunTimeData& rtd) const;
};
inline constexpr int kAbsorberDataSize = 140;

// Whether a local point (element frame) lies strictly inside the shape.
bool insideAbsorber(const AbsorberData& a, const Vec3& local);

// Fills in the "blockage" row of the cell-type table.
void registerAbsorber(CellType& row);

} // namespace trakona
