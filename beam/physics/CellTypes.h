// The cell-type table: the nine kinds of beamline component the tracker knows, each with the size
// of its run-time data and its operations. An element is bound to a row by its type name; the
// component parts fill in the operations of their rows at start-up.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "physics/Machine.h"
#include "physics/Particle.h"
#include "physics/Vec3.h"

namespace trakona {

struct Simulation;

// The operations of a type receive the element's run-time data (what its setup wrote) or the
// whole machine cell when they need its frames, box or attributes.
// Field at a point and time: E (V/m) and B (T).
using FieldOp = void (*)(const RunTimeData& rtd, const Vec3& pos, double t, Vec3& e, Vec3& b);
// Whether something happened to the particle within the step from ta (start) to tb (candidate
// end); if so `end` holds the particle's state at that moment and `tHit` the moment's time. An
// operation that returns false leaves `end` as it was (the tracker hands the same copy of the
// candidate to the next component).
using CrossingOp = bool (*)(RunTimeData& rtd, const Particle& start, Particle& end, double ta, double tb,
                            int thread, const ScatterData* scatter, Simulation& sim, double& tHit);
// Whether the particle is inside the element's material.
using MaterialOp = bool (*)(const RunTimeData& rtd, const Particle& p);
using DrawOp = void (*)(const MachineCell& element);
// Sets the element's bounding box.
using BoxOp = void (*)(MachineCell& element);
// Reads the element's attributes into its run-time data (already sized by the row and zero);
// sources also add particles to the beam.
using SetupOp = void (*)(MachineCell& element, Simulation& sim);

struct CellType {
    const char* name;
    int rtdSize; // bytes of run-time data; 0 = none
    FieldOp field = nullptr;
    CrossingOp crossing = nullptr;
    MaterialOp material = nullptr;
    DrawOp draw = nullptr;
    BoxOp box = nullptr;
    SetupOp setup = nullptr;
};

inline constexpr int kCellTypeCount = 9;

// The table in its fixed row order: "rodsource", "marssource", "blockage", "solenoid", "bmagnet",
// "-aperture", "RF", "particle", "drift". Rows whose type draws a box start with the generic box
// (a cylinder of the element's length and largest radius attribute in its component frame).
std::array<CellType, kCellTypeCount>& cellTypeTable();
// The row with exactly this name, or null.
CellType* cellTypeRow(std::string_view name);

// The row of an element type: searching from the last row to the first, the first whose name
// equals the type name ignoring case, else the first whose name the type name contains; null when
// none does.
const CellType* resolveCellType(std::string_view typeName);

// The generic box: the cylinder from z = 0 to the element's "Length" (or "Zsize") with the largest
// of its "OuterRadius", "Radius", "Bore" attributes, in its component frame.
void cylinderBox(MachineCell& element);

} // namespace trakona
