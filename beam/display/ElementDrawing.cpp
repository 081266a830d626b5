#include "display/ElementDrawing.h"

#include <algorithm>
#include <cmath>

#include "physics/components/Absorber.h"
#include "physics/components/Aperture.h"
#include "physics/components/BendingMagnet.h"
#include "physics/components/RfGap.h"
#include "physics/components/Solenoid.h"

namespace trakona {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kEllipseSegments = 36;
constexpr double kMapHalfHeight = 0.15; // m: the bending magnet's field region above and below the mid-plane

// A point of the element's local plane for a view: t across the beam (local x or y), z along it.
Vec3 local(Plane plane, double t, double z) {
    return plane == Plane::Top ? Vec3{t, 0, z} : Vec3{0, t, z};
}

Shape polygon(Part part, bool filled, std::vector<Vec3> points) {
    return Shape{part, filled, std::move(points)};
}

// The rectangle t in [t0, t1], z in [z0, z1] of a frame's local plane.
Shape rect(Part part, const Frame& f, Plane plane, double t0, double t1, double z0, double z1) {
    return polygon(part, true,
                   {f.toWorld(local(plane, t0, z0)), f.toWorld(local(plane, t1, z0)), f.toWorld(local(plane, t1, z1)),
                    f.toWorld(local(plane, t0, z1))});
}

// The ellipse of semi-axes a (across) and b (along z) centred at (t, z) of a frame's local plane.
Shape ellipse(Part part, const Frame& f, Plane plane, double t, double z, double a, double b) {
    Shape s{part, true, {}};
    for (int i = 0; i < kEllipseSegments; ++i) {
        const double phi = 2 * kPi * i / kEllipseSegments;
        s.points.push_back(f.toWorld(local(plane, t + a * std::cos(phi), z + b * std::sin(phi))));
    }
    return s;
}

// A line across the beam at local z (a plate seen edge-on), from t0 to t1.
Shape plate(Part part, const Frame& f, Plane plane, double t0, double t1, double z = 0) {
    return polygon(part, false, {f.toWorld(local(plane, t0, z)), f.toWorld(local(plane, t1, z))});
}

void drawSolenoid(const MachineCell& e, Plane plane, std::vector<Shape>& out) {
    double r = e.number("radius"), outer = e.has("outerradius") ? e.number("outerradius") : 5 * r;
    double length = e.number("length");
    if (e.rtd.size() >= static_cast<int>(sizeof(SolenoidData))) {
        const auto s = e.rtd.get<SolenoidData>(0);
        r = s.radius, outer = s.outerRadius, length = s.length;
    }
    r = std::fabs(r), outer = std::max(std::fabs(outer), r);
    out.push_back(rect(Part::Solenoid, e.component, plane, r, outer, 0, length));
    out.push_back(rect(Part::Solenoid, e.component, plane, -outer, -r, 0, length));
}

void drawBendingMagnet(const MachineCell& e, Plane plane, std::vector<Shape>& out) {
    if (e.rtd.size() < static_cast<int>(sizeof(BendingMagnetData))) return;
    const auto m = e.rtd.get<BendingMagnetData>(0);
    // The corners of the field map's grid (magnet-local u, w) in the mid-plane.
    std::vector<Vec3> corners;
    for (const auto& [i, j] : {std::pair{0, 0}, {0, kMapGrid - 1}, {kMapGrid - 1, kMapGrid - 1}, {kMapGrid - 1, 0}}) {
        const double u = 0.05 * (i + j) - 2.45, w = 0.05 * (i - j);
        corners.push_back({m.x0 + m.cosAngle * u - m.sinAngle * w, 0, m.z0 + m.sinAngle * u + m.cosAngle * w});
    }
    if (plane == Plane::Top) {
        out.push_back(polygon(Part::BendingMagnet, true, corners));
        return;
    }
    double z0 = 1e300, z1 = -1e300;
    for (const Vec3& c : corners)
        z0 = std::min(z0, c.z), z1 = std::max(z1, c.z);
    out.push_back(polygon(Part::BendingMagnet, true,
                          {{0, -kMapHalfHeight, z0}, {0, -kMapHalfHeight, z1}, {0, kMapHalfHeight, z1}, {0, kMapHalfHeight, z0}}));
}

void drawRfGap(const MachineCell& e, Plane plane, std::vector<Shape>& out) {
    double radius = e.number("Bore") + e.number("Radius");
    if (e.rtd.size() >= static_cast<int>(sizeof(RfGapData))) radius = e.rtd.get<RfGapData>(0).radius;
    radius = std::fabs(radius);
    // The cavity's walls around the bore, and the accelerating gap across it.
    const double wall = std::max(0.05, radius / 2), half = std::max(0.03, radius / 6);
    out.push_back(rect(Part::RfGap, e.component, plane, radius, radius + wall, -half, half));
    out.push_back(rect(Part::RfGap, e.component, plane, -radius - wall, -radius, -half, half));
    out.push_back(plate(Part::RfGap, e.component, plane, -radius, radius));
}

void drawAbsorber(const MachineCell& e, Plane plane, std::vector<Shape>& out) {
    if (e.rtd.size() < kAbsorberDataSize) return;
    const AbsorberData a = AbsorberData::read(e.rtd);
    const double t = plane == Plane::Top ? a.X : a.Y;
    const Frame& f = a.frame;
    switch (a.shape) {
    case AbsorberShape::Cuboid: out.push_back(rect(Part::Absorber, f, plane, 0, t, 0, a.Z)); break;
    case AbsorberShape::Cylinder: out.push_back(rect(Part::Absorber, f, plane, -t, t, 0, a.Z)); break;
    case AbsorberShape::Spheroid: out.push_back(ellipse(Part::Absorber, f, plane, 0, 0, t, a.Z)); break;
    case AbsorberShape::Annulus: {
        const double inner = t * a.r / std::max(a.X, a.Y);
        out.push_back(rect(Part::Absorber, f, plane, inner, t, 0, a.Z));
        out.push_back(rect(Part::Absorber, f, plane, -t, -inner, 0, a.Z));
        break;
    }
    case AbsorberShape::Toroid: // the tube cut through the axis: two ellipses around ±major radius
        out.push_back(ellipse(Part::Absorber, f, plane, t, 0, a.r, a.Z));
        out.push_back(ellipse(Part::Absorber, f, plane, -t, 0, a.r, a.Z));
        break;
    case AbsorberShape::None: break;
    }
}

void drawAperture(const MachineCell& e, Plane plane, std::vector<Shape>& out) {
    if (e.rtd.size() < kApertureDataSize) return;
    const ApertureData a = ApertureData::read(e.rtd, false);
    const bool top = plane == Plane::Top;
    double lo = 0, hi = 0;
    switch (a.kind) {
    case ApertureKind::Circular: {
        const double c = top ? a.p1 : a.p3;
        lo = c - std::fabs(a.p2), hi = c + std::fabs(a.p2);
        break;
    }
    case ApertureKind::Rectangular:
        lo = std::min(top ? a.p1 : a.p3, top ? a.p2 : a.p4);
        hi = std::max(top ? a.p1 : a.p3, top ? a.p2 : a.p4);
        break;
    case ApertureKind::Edge: { // no plate: the plane of the edge, dimmed by being a thin line
        const double reach = std::max(0.2, std::fabs(a.p1) * 2);
        out.push_back(plate(Part::Aperture, a.frame, plane, -reach, reach));
        return;
    }
    case ApertureKind::None: return;
    }
    // The plate around the opening, reaching as far beyond it as the opening is wide (at least
    // 10 cm).
    const double reach = std::max(0.1, hi - lo);
    out.push_back(plate(Part::Aperture, a.frame, plane, hi, hi + reach));
    out.push_back(plate(Part::Aperture, a.frame, plane, lo - reach, lo));
}

void drawRod(const MachineCell& e, Plane plane, std::vector<Shape>& out) {
    // Run-time data: radius, length, axial position, angle, cos, sin; before setup the same from
    // the attributes.
    double radius = 0.01, length = 0.2, zc = e.number("z"), angle = e.number("rodangle");
    if (e.rtd.size() >= 48 && e.rtd.f64(0) > 0)
        radius = e.rtd.f64(0), length = e.rtd.f64(8), zc = e.rtd.f64(16), angle = e.rtd.f64(24);
    const Vec3 centre{0, 0, zc};
    const Vec3 axis{std::sin(angle), 0, std::cos(angle)};
    const Vec3 across = plane == Plane::Top ? Vec3{std::cos(angle), 0, -std::sin(angle)} : Vec3{0, 1, 0};
    const Vec3 h = axis * (length / 2), w = across * radius;
    out.push_back(polygon(Part::Rod, true, {centre - h - w, centre + h - w, centre + h + w, centre - h + w}));
}

void drawDrift(const MachineCell& e, Plane plane, std::vector<Shape>& out) {
    const double bore = std::fabs(e.number("Bore")), length = e.number("length");
    if (bore == 0 || length == 0) return;
    for (const double t : {bore, -bore})
        out.push_back(polygon(Part::Drift, false, {e.entry.toWorld(local(plane, t, 0)), e.entry.toWorld(local(plane, t, length))}));
}

// The beamline axis through an element: a straight line, or the arc of a bend sampled.
void appendAxis(const MachineCell& e, std::vector<Vec3>& points) {
    const double theta = e.number("angle"), length = e.number("length"), psi = e.number("twist");
    if (length == 0) return;
    const int n = theta == 0 ? 1 : 24;
    for (int i = 1; i <= n; ++i) {
        const double f = static_cast<double>(i) / n;
        Vec3 p{0, 0, length * f};
        if (theta != 0) {
            const double rho = length / theta, phi = theta * f;
            const double x = -rho * (1 - std::cos(phi));
            p = {x * std::cos(psi), x * std::sin(psi), rho * std::sin(phi)};
        }
        points.push_back(e.entry.toWorld(p));
    }
}

} // namespace

const char* partName(Part part) {
    static const char* names[kPartCount] = {"beamline axis", "solenoid coil", "bending magnet", "RF gap",
                                            "absorber",      "aperture plate", "target rod",    "drift bore"};
    return names[static_cast<int>(part)];
}

const std::array<ElementDrawOp, kCellTypeCount>& elementDrawingTable() {
    // In the order of the cell-type table: rodsource, marssource, blockage, solenoid, bmagnet,
    // -aperture, RF, particle, drift.
    static const std::array<ElementDrawOp, kCellTypeCount> table = {
        drawRod, nullptr, drawAbsorber, drawSolenoid, drawBendingMagnet, drawAperture, drawRfGap, nullptr, drawDrift};
    return table;
}

ElementDrawOp drawingFor(const CellType* row) {
    const auto& types = cellTypeTable();
    if (!row || row < types.data() || row >= types.data() + types.size()) return nullptr;
    return elementDrawingTable()[static_cast<std::size_t>(row - types.data())];
}

std::vector<Shape> machineShapes(const MachineCell& machine, Plane plane) {
    std::vector<Shape> shapes;
    Shape axis{Part::Axis, false, {}};
    auto& m = const_cast<MachineCell&>(machine); // forEachElement visits mutable cells; nothing is changed
    bool first = true;
    forEachElement(m, [&](MachineCell& e) {
        if (first) axis.points.push_back(e.entry.origin);
        first = false;
        appendAxis(e, axis.points);
        if (const ElementDrawOp draw = drawingFor(e.row)) draw(e, plane, shapes);
    });
    if (axis.points.size() >= 2) shapes.insert(shapes.begin(), std::move(axis));
    return shapes;
}

Box shapesBox(const std::vector<Shape>& shapes) {
    Box b;
    for (const Shape& s : shapes)
        for (const Vec3& p : s.points)
            b.include(p);
    return b;
}

} // namespace trakona
