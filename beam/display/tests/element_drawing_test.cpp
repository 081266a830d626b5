// The drawing operations of the element types: one per row of the cell-type table, and the
// outlines they give in world coordinates from the elements' frames and run-time data.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "display/ElementDrawing.h"
#include "physics/tests/SetUpElement.h"

using namespace trakona;

namespace {

using test::Attr;
using test::element;

// A placed and set-up machine of these elements in beamline order.
Simulation machineOf(std::vector<std::shared_ptr<Cell>> elements) {
    installTracking();
    Simulation sim;
    sim.machine = test::machineOf(std::move(elements));
    BLfromcell(sim);
    return sim;
}

// The box of the shapes of one part.
Box partBox(const std::vector<Shape>& shapes, Part part) {
    Box b;
    for (const Shape& s : shapes)
        if (s.part == part)
            for (const Vec3& p : s.points)
                b.include(p);
    return b;
}

void expectBox(const Box& b, Vec3 lo, Vec3 hi, const std::string& what) {
    constexpr double eps = 1e-9;
    EXPECT_NEAR(b.min.x, lo.x, eps) << what;
    EXPECT_NEAR(b.min.y, lo.y, eps) << what;
    EXPECT_NEAR(b.min.z, lo.z, eps) << what;
    EXPECT_NEAR(b.max.x, hi.x, eps) << what;
    EXPECT_NEAR(b.max.y, hi.y, eps) << what;
    EXPECT_NEAR(b.max.z, hi.z, eps) << what;
}

TEST(ElementDrawingTable, OneOperationPerCellTypeRow) {
    const auto& rows = cellTypeTable();
    const auto& ops = elementDrawingTable();
    ASSERT_EQ(ops.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string name = rows[i].name;
        const bool shows = name != "marssource" && name != "particle";
        EXPECT_EQ(ops[i] != nullptr, shows) << name;
        EXPECT_EQ(drawingFor(&rows[i]), ops[i]) << name;
    }
    EXPECT_EQ(drawingFor(nullptr), nullptr);
    const CellType elsewhere{"solenoid", 0};
    EXPECT_EQ(drawingFor(&elsewhere), nullptr); // a row outside the table
    EXPECT_EQ(drawingFor(resolveCellType("Solenoid")), ops[3]);
}

// A quarter-circle bend of radius 1 m turns the beam from +z to −x; the solenoid after it lies
// along −x from (−1, 0, 1), its coil 0.2..0.4 m off the axis in z (top view) and y (side view).
TEST(ElementDrawing, ShapesFollowTheFramesThroughABend) {
    const double quarter = std::numbers::pi / 2;
    Simulation sim = machineOf({element("B", "Drift", {{"length", quarter}, {"angle", quarter}}),
                                element("S1", "Solenoid", {{"radius", 0.2}, {"outerradius", 0.4}, {"length", 1}, {"field", 1}})});
    const auto top = machineShapes(*sim.machine, Plane::Top);
    const auto side = machineShapes(*sim.machine, Plane::Side);
    expectBox(partBox(top, Part::Solenoid), {-2, 0, 0.6}, {-1, 0, 1.4}, "coil, top view");
    expectBox(partBox(side, Part::Solenoid), {-2, -0.4, 1}, {-1, 0.4, 1}, "coil, side view");
    int filled = 0;
    for (const Shape& s : top)
        filled += s.part == Part::Solenoid && s.filled && s.points.size() == 4;
    EXPECT_EQ(filled, 2); // the coil's two cross-sections
    // The axis follows the arc (1 m from its centre at (−1, 0, 0)), then the solenoid to (−2, 0, 1).
    ASSERT_FALSE(top.empty());
    ASSERT_EQ(top.front().part, Part::Axis);
    const auto& axis = top.front().points;
    EXPECT_NEAR(axis.back().x, -2, 1e-9);
    EXPECT_NEAR(axis.back().z, 1, 1e-9);
    for (std::size_t i = 0; i + 1 < axis.size(); ++i)
        EXPECT_NEAR(std::hypot(axis[i].x + 1, axis[i].z), 1, 1e-9) << i;
}

TEST(ElementDrawing, AbsorbersByShape) {
    struct Case {
        const char* type;
        std::initializer_list<Attr> attrs;
        Vec3 lo, hi;     // box of the top-view shapes (y 0) and the side-view ones (x 0) together
        double hole = 0; // nothing drawn nearer the axis than this (top view)
    };
    const Case cases[] = {
        {"cuboid-blockage", {{"Xsize", 0.2}, {"Ysize", 0.1}, {"Zsize", 0.3}}, {0, 0, 0}, {0.2, 0.1, 0.3}},
        {"cylinder-blockage", {{"radius", 0.1}, {"Length", 0.5}}, {-0.1, -0.1, 0}, {0.1, 0.1, 0.5}},
        {"spheroid-blockage", {{"radius", 0.2}}, {-0.2, -0.2, -0.2}, {0.2, 0.2, 0.2}},
        {"annulus-blockage", {{"InnerRadius", 0.05}, {"OuterRadius", 0.2}, {"Length", 0.4}}, {-0.2, -0.2, 0}, {0.2, 0.2, 0.4}, 0.05},
        {"toroid-blockage", {{"MajorRadius", 0.3}, {"MinorRadius", 0.05}}, {-0.35, -0.35, -0.05}, {0.35, 0.35, 0.05}, 0.25},
    };
    for (const Case& c : cases) {
        Simulation sim = machineOf({element("AB", c.type, c.attrs)});
        Box b = partBox(machineShapes(*sim.machine, Plane::Top), Part::Absorber);
        b.include(partBox(machineShapes(*sim.machine, Plane::Side), Part::Absorber));
        expectBox(b, c.lo, c.hi, c.type);
        for (const Shape& s : machineShapes(*sim.machine, Plane::Top)) {
            if (s.part != Part::Absorber) continue;
            for (const Vec3& p : s.points)
                EXPECT_GE(std::fabs(p.x), c.hole - 1e-9) << c.type;
        }
    }
}

TEST(ElementDrawing, AperturePlatesRfWallsDriftBores) {
    Simulation sim = machineOf({element("D1", "Drift", {{"length", 0.5}, {"Bore", 0.3}}),
                                element("A1", "circular-aperture", {{"radius", 0.1}}),
                                element("A2", "rectangular-aperture", {{"x1", -0.1}, {"x2", 0.2}, {"y1", -0.05}, {"y2", 0.05}}),
                                element("RF1", "RF", {{"Voltage", 1e6}, {"Frequency", 2e8}, {"Bore", 0.2}})});
    const auto top = machineShapes(*sim.machine, Plane::Top);
    const auto side = machineShapes(*sim.machine, Plane::Side);
    expectBox(partBox(top, Part::Drift), {-0.3, 0, 0}, {0.3, 0, 0.5}, "drift bore");
    // Both apertures stand at z = 0.5; a plate reaches as far beyond the opening as the opening is
    // wide: 0.2 m for the circular one, 0.3 m (x) and 0.1 m (y) for the rectangular one.
    expectBox(partBox(top, Part::Aperture), {-0.4, 0, 0.5}, {0.5, 0, 0.5}, "aperture plates, top");
    expectBox(partBox(side, Part::Aperture), {0, -0.3, 0.5}, {0, 0.3, 0.5}, "aperture plates, side");
    for (const Shape& s : top) {
        if (s.part != Part::Aperture) continue;
        for (const Vec3& p : s.points)
            EXPECT_TRUE(p.x <= -0.1 + 1e-9 || p.x >= 0.1 - 1e-9) << "a plate across the opening";
    }
    const Box rf = partBox(top, Part::RfGap);
    EXPECT_NEAR(rf.max.x, 0.3, 1e-9); // walls from the bore (0.2) out by half of it
    EXPECT_NEAR(rf.min.x, -0.3, 1e-9);
    EXPECT_NEAR((rf.min.z + rf.max.z) / 2, 0.5, 1e-9);
}

TEST(ElementDrawing, BendingMagnetFieldRegionAndRod) {
    // The magnet at the origin, beam along +z: its field map's grid is the diamond of the map's
    // u, w corners in the mid-plane, ±0.15 m high in the side view.
    Simulation sim = machineOf({element("BM", "BMagnet", {})});
    const auto top = machineShapes(*sim.machine, Plane::Top);
    expectBox(partBox(top, Part::BendingMagnet), {-2.05, 0, -2.25}, {2.45, 0, 2.25}, "magnet, top");
    const Box side = partBox(machineShapes(*sim.machine, Plane::Side), Part::BendingMagnet);
    EXPECT_NEAR(side.max.y, 0.15, 1e-12);
    EXPECT_NEAR(side.min.y, -0.15, 1e-12);

    // The target rod, 0.2 m long and 1 cm in radius, centred on z along its angle.
    MachineCell rod(element("T", "rodsource", {{"z", 0.5}, {"rodangle", 0}}));
    rod.row = cellTypeRow("rodsource");
    rod.rtd.resize(rod.row->rtdSize);
    std::vector<Shape> out;
    drawingFor(rod.row)(rod, Plane::Top, out);
    expectBox(partBox(out, Part::Rod), {-0.01, 0, 0.4}, {0.01, 0, 0.6}, "rod");
    out.clear();
    rod.rtd.set(0, 0.01), rod.rtd.set(8, 0.2), rod.rtd.set(16, 1.0), rod.rtd.set(24, std::numbers::pi / 2);
    drawingFor(rod.row)(rod, Plane::Top, out); // its run-time data: turned across the beam at z = 1
    expectBox(partBox(out, Part::Rod), {-0.1, 0, 0.99}, {0.1, 0, 1.01}, "turned rod");
}

} // namespace
