// How each kind of beamline element looks: a table of drawing operations in the order of the
// cell-type table, looked up by an element's row. An operation turns the element's frames and
// run-time data into outlines in world coordinates for one view (top: the element's local x
// across the beam; side: its local y); the renderer projects them. Tracking never draws.
#pragma once

#include <array>
#include <vector>

#include "display/ViewMaths.h"
#include "physics/CellTypes.h"
#include "physics/Machine.h"

namespace trakona {

// What a shape belongs to; it picks the colour and the legend entry.
enum class Part { Axis = 0, Solenoid, BendingMagnet, RfGap, Absorber, Aperture, Rod, Drift };
inline constexpr int kPartCount = 8;
const char* partName(Part part);

// A filled convex polygon (with its outline) or an open polyline, in world coordinates.
struct Shape {
    Part part = Part::Axis;
    bool filled = false;
    std::vector<Vec3> points;
};

using ElementDrawOp = void (*)(const MachineCell& element, Plane plane, std::vector<Shape>& out);

// One entry per row of the cell-type table, in its order; null for the rows that have nothing to
// show (the particle and MARS sources).
const std::array<ElementDrawOp, kCellTypeCount>& elementDrawingTable();
// The drawing operation of an element's row; null for no row or a row that shows nothing.
ElementDrawOp drawingFor(const CellType* row);

// Every element of the machine and the beamline axis through them, for one view.
std::vector<Shape> machineShapes(const MachineCell& machine, Plane plane);
// The box of the shapes' points (empty when there are none).
Box shapesBox(const std::vector<Shape>& shapes);

} // namespace trakona
