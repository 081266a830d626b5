// The solenoid: a thick coil of inner radius r and outer radius R around a straight axis, with the
// closed-form field of a finite current sheet, a body that stops particles hitting it, and an
// on-window in time.
#pragma once

#include "physics/CellTypes.h"
#include "physics/Vec3.h"

namespace trakona {

// Run-time data, stored raw in the auto-save file (15 little-endian doubles).
struct SolenoidData {
    Vec3 start;   // component frame origin (m)
    Vec3 span;    // length × the component frame's z axis
    double radius = 0;
    double length = 0;
    double field = 0; // central field B0 (T)
    double outerRadius = 0;
    Vec3 axis;
    double offTime = 1e20;
    double onTime = -1e20;
};
static_assert(sizeof(SolenoidData) == 120);

// On when the count of true statements among (OffTime < t), (OnTime < t), (OnTime < OffTime) is
// even: on in (OnTime, OffTime] when OnTime < OffTime, off in (OffTime, OnTime] otherwise, always
// on when they are equal.
bool solenoidOn(const SolenoidData& s, double t);

// E = 0 and the solenoid's B at a point and time; zero when off or beyond 1.2 coil radii from the
// axis.
void solenoidField(const SolenoidData& s, const Vec3& pos, double t, Vec3& e, Vec3& b);

// Whether a point at time t lies inside the coil's body (strictly).
bool insideSolenoidBody(const SolenoidData& s, const Vec3& pos, double t);

// Fills in the solenoid row of the cell-type table.
void registerSolenoid(CellType& row);

} // namespace trakona
