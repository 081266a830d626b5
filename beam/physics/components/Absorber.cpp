/*
 * Implements absorber elements, which stop particles inside a solid shape. Setup turns the
 * element's attributes into a packed AbsorberData record in the cell's run-time data, and the
 * crossing, material and box operations each read it back with AbsorberData::read. For one
 * tracking step, the crossing operation finds the earliest crossing of the shape's surfaces in the
 * element's local frame. It then uses a random draw from the particle's own stream to decide
 * whether the particle is absorbed before that point. insideAbsorber is the point test shared by
 * the material check and the absorption decision, and registerAbsorber wires the operations into a
 * cell-type row.
 */
#include "physics/components/Absorber.h"

#include <algorithm>
#include <cmath>

#include "common/Ascii.h"
#include "physics/Constants.h"
#include "physics/Simulation.h"
#include "physics/Tracking.h"

namespace trakona {

namespace {

// The offsets in read and write rely on this size: the frame starts at byte 44, and 44 + 96 = 140
// = kAbsorberDataSize.
static_assert(sizeof(Frame) == 96, "a frame is stored as 12 doubles");

// Sentinel for "no event yet": every real crossing time found in a step is smaller, so the first
// one found replaces it.
constexpr double kNoEvent = 9e99;

double sq(double v) {
    return v * v;
}

// The toroid's surface function: negative inside.
double toroidFunction(const AbsorberData& a, const Vec3& q) {
    // At height z the tube's half-width is s = r·sqrt(1 − (z/Z)²), so the point must lie outside
    // the ellipse with semi-axes X−s, Y−s and inside the one with X+s, Y+s; the product of the two
    // ellipse functions is negative only between them. Example: X = Y = 1, r = Z = 0.2, q = (1, 0,
    // 0) gives s = 0.2, factors (1/1.2)² − 1 < 0 and (1/0.8)² − 1 > 0, so the result is negative
    // and the point is inside.
    const double zz = sq(q.z / a.Z);
    // Beyond |z| = Z the point is outside; returning 1 keeps the sign positive there and avoids
    // the square root of a negative number.
    if (zz > 1) return 1;
    const double s = a.r * std::sqrt(1 - zz);
    return (sq(q.x / (a.X + s)) + sq(q.y / (a.Y + s)) - 1) * (sq(q.x / (a.X - s)) + sq(q.y / (a.Y - s)) - 1);
}

bool materialOp(const RunTimeData& rtd, const Particle& p) {
    const AbsorberData a = AbsorberData::read(rtd);
    return insideAbsorber(a, a.frame.toLocal(p.pos));
}

bool crossingOp(RunTimeData& rtd, const Particle& start, Particle& end, double ta, double tb, int,
                const ScatterData* scatter, Simulation&, double& tHit) {
    const AbsorberData a = AbsorberData::read(rtd);
    // Without an AbsorptionLength attribute the length stays −1, and the element reports neither
    // surface crossings nor absorption.
    if (a.absorptionLength < 0) return false;
    // The search moves the particle with the same scattering data as the tracking step, so
    // crossings are found on the path actually taken.
    const auto move = [scatter](const Particle& from, double t, double dt) { return moveAlong(from, t, dt, scatter); };
    const Frame& f = a.frame;
    double best = kNoEvent;
    Particle result; // the event's state, once best < kNoEvent
    // A surface given as a function of the local point; the crossing counts when `accept` holds at
    // the local crossing point and it is the earliest so far. The step is cut there.
    const auto consider = [&](const auto& surface, const auto& accept) {
        Particle at;
        double t;
        const auto g = [&](const Particle& q) { return surface(f.toLocal(q.pos)); };
        if (crossingSearch(g, start, ta, end, tb, move, at, t) == Crossing::None) return;
        // The !(t < best) form also rejects a NaN time; a crossing outside the face's bounds
        // leaves best and result unchanged.
        if (!(t < best) || !accept(f.toLocal(at.pos))) return;
        best = t;
        result = std::move(at);
    };
    // The plane at local coordinate `value` on `axis` (0 x, 1 y, 2 z).
    const auto plane = [](int axis, double value) {
        // Signed distance along one local axis: it changes sign exactly at the plane, which is
        // what crossingSearch looks for.
        return [axis, value](const Vec3& q) { return (axis == 0 ? q.x : axis == 1 ? q.y : q.z) - value; };
    };
    // Equals 1 on the ellipse with semi-axes X, Y, is below 1 inside it and above 1 outside.
    const auto ellipse = [](const Vec3& q, double X, double Y) { return sq(q.x / X) + sq(q.y / Y); };
    const auto alongZ = [&](const Vec3& q) { return 0 <= q.z && q.z <= a.Z; };
    const auto always = [](const Vec3&) { return true; };
    switch (a.shape) {
    case AbsorberShape::Cuboid: {
        const double size[3] = {a.X, a.Y, a.Z};
        // Each axis gives two faces, at 0 and at its size; a face counts only where the other two
        // coordinates lie within the box, with closed bounds so that edges count.
        for (int axis = 2; axis >= 0; --axis) {
            const auto within = [&, axis](const Vec3& q) {
                const double c[3] = {q.x, q.y, q.z};
                for (int k = 0; k < 3; ++k)
                    if (k != axis && !(0 <= c[k] && c[k] <= size[k])) return false;
                return true;
            };
            consider(plane(axis, size[axis]), within);
            consider(plane(axis, 0), within);
        }
        break;
    }
    case AbsorberShape::Cylinder: {
        const auto disc = [&](const Vec3& q) { return ellipse(q, a.X, a.Y) <= 1; };
        consider(plane(2, a.Z), disc);
        consider(plane(2, 0), disc);
        consider([&](const Vec3& q) { return ellipse(q, a.X, a.Y) - 1; }, alongZ);
        break;
    }
    case AbsorberShape::Spheroid:
        consider([&](const Vec3& q) { return ellipse(q, a.X, a.Y) + sq(q.z / a.Z) - 1; }, always);
        break;
    case AbsorberShape::Annulus: {
        // Scales the outer ellipse down to the bore, whose semi-axes are k·X and k·Y. Example: X =
        // 0.1, Y = 0.05, inner radius r = 0.02 gives k = 0.2 and a bore of 0.02 by 0.01; for X = Y
        // the bore is a circle of radius r.
        const double k = a.r / std::max(a.X, a.Y);
        const auto ring = [&](const Vec3& q) {
            const double e = ellipse(q, a.X, a.Y);
            return k * k <= e && e <= 1;
        };
        consider(plane(2, a.Z), ring);
        consider(plane(2, 0), ring);
        consider([&](const Vec3& q) { return ellipse(q, k * a.X, k * a.Y) - 1; }, alongZ);
        consider([&](const Vec3& q) { return ellipse(q, a.X, a.Y) - 1; }, alongZ);
        break;
    }
    case AbsorberShape::Toroid:
        consider([&](const Vec3& q) { return toroidFunction(a, q); }, always);
        break;
    case AbsorberShape::None:
        break;
    }
    // Absorption: a path drawn from the particle's own stream, when the step's middle lies inside.
    // It must end within the step, before any surface is reached; otherwise the draw is used up
    // all the same, so that the next step inside draws afresh. Redrawing in every step gives the
    // exponential path (the distribution has no memory) without carrying a path from step to step.
    const Vec3 mid = (start.pos + (best < kNoEvent ? result.pos : end.pos)) * 0.5;
    // When a surface was hit, mid is taken over the shortened step, so the test looks at the
    // middle of the part actually travelled.
    if (insideAbsorber(a, f.toLocal(mid))) {
        // Speed from the proper velocity u = γv: v = |u| / sqrt(|u|²/c² + 1). Example: |u| = c
        // gives v = c/√2.
        const double v = norm(start.u) / std::sqrt(norm2(start.u) / kSpeedOfLight2 + 1);
        // The draw advances the stream in this copy, and a stopped particle continues from the
        // copy, so its stream stays advanced.
        Particle drawing = start;
        // Inverse-transform sample of an exponential with mean absorptionLength; the clamp keeps
        // the logarithm finite and caps L at about 46 absorption lengths, since −ln(1e-20) ≈
        // 46.05.
        const double L = -std::log(std::max(drawUniform(drawing), 1e-20)) * a.absorptionLength;
        // At zero speed dt is 0, so the particle is stopped where it starts.
        const double dt = v > 0 ? L / v : 0;
        const double tAbs = ta + dt;
        // Absorption wins only if it comes before both the first surface crossing and the end of
        // the step.
        if (tAbs < std::min(best, tb)) {
            result = dt > 0 ? moveAlong(drawing, ta, dt, scatter) : drawing;
            result.state = ParticleState::Stopped;
            best = tAbs;
        } else if (best >= kNoEvent) {
            // With no surface crossing and no absorption, the step is kept whole (tHit = tb), and
            // end.draws is raised so that the consumed draw is not reused in the next step.
            end.draws = std::max(end.draws, start.draws + 1);
            tHit = tb;
            return true;
        }
    }
    // Neither a surface nor absorption: the step is left as the tracker computed it.
    if (!(best < kNoEvent)) return false;
    end = std::move(result);
    tHit = best;
    return true;
}

// The eight corners of the shape's local box.
void boxOp(MachineCell& cell) {
    // The local box is turned into world coordinates corner by corner, so rotated frames still get
    // an enclosing box.
    const AbsorberData a = AbsorberData::read(cell.rtd);
    Vec3 lo, hi;
    switch (a.shape) {
    case AbsorberShape::Cuboid: lo = {0, 0, 0}, hi = {a.X, a.Y, a.Z}; break;
    case AbsorberShape::Cylinder:
    case AbsorberShape::Annulus: lo = {-a.X, -a.Y, 0}, hi = {a.X, a.Y, a.Z}; break;
    case AbsorberShape::Spheroid: lo = {-a.X, -a.Y, -a.Z}, hi = {a.X, a.Y, a.Z}; break;
    // The toroid occupies −Z ≤ z ≤ Z; its box covers all of it.
    case AbsorberShape::Toroid: lo = {-(a.X + a.r), -(a.Y + a.r), -a.Z}, hi = {a.X + a.r, a.Y + a.r, a.Z}; break;
    case AbsorberShape::None: return;
    }
    // Bits 0, 1 and 2 of the corner pick hi or lo for x, y and z; for example, corner 5 (binary
    // 101) is (hi.x, lo.y, hi.z).
    for (int corner = 0; corner < 8; ++corner)
        cell.box.include(a.frame.toWorld({corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z}));
}

void setupOp(MachineCell& cell, Simulation&) {
    const std::string& typeName = cell.type();
    // When the type name has a dash, the part before it replaces the Type attribute that the shape
    // choice below reads.
    if (const auto dash = typeName.find('-'); dash != std::string::npos)
        cell.cell->setText("Type", typeName.substr(0, dash));
    AbsorberData a;
    a.X = cell.number("Xsize"), a.Y = cell.number("Ysize"), a.Z = cell.number("Zsize");
    a.r = cell.number("radius");
    const std::string type = cell.text("Type");
    if (equalsIgnoringCase(type, "cuboid")) {
        a.shape = AbsorberShape::Cuboid;
        // A nonzero radius makes a cube of side 2r; Length then fills in a zero Zsize.
        if (a.r != 0) a.X = a.Y = a.Z = 2 * a.r;
        if (a.Z == 0) a.Z = cell.number("Length");
    } else if (equalsIgnoringCase(type, "cylinder")) {
        a.shape = AbsorberShape::Cylinder;
        // A radius sets both semi-axes, giving a circular cylinder.
        if (a.r != 0) a.X = a.Y = a.r;
        if (a.Z == 0) a.Z = cell.number("Length");
    } else if (equalsIgnoringCase(type, "spheroid")) {
        a.shape = AbsorberShape::Spheroid;
        if (a.r != 0) a.X = a.Y = a.Z = a.r;
    } else if (equalsIgnoringCase(type, "annulus")) {
        a.shape = AbsorberShape::Annulus;
        // The outer radius comes from radius, or from OuterRadius when radius is zero; r is then
        // reused for the inner radius, so this order matters.
        if (a.r == 0) a.r = cell.number("OuterRadius");
        if (a.r != 0) a.X = a.Y = a.r;
        a.r = cell.number("InnerRadius");
        if (a.Z == 0) a.Z = cell.number("Length");
    } else if (equalsIgnoringCase(type, "toroid")) {
        a.shape = AbsorberShape::Toroid;
        // The major radius comes from radius or MajorRadius and sets X and Y; r becomes the minor
        // radius, and a zero Zsize makes the tube's cross-section circular (Z = r).
        if (a.r == 0) a.r = cell.number("MajorRadius");
        if (a.r != 0) a.X = a.Y = a.r;
        a.r = cell.number("MinorRadius");
        if (a.Z == 0) a.Z = a.r;
    }
    // If the attribute is absent, absorptionLength stays −1, which turns off the crossing
    // operation.
    if (cell.has("AbsorptionLength")) a.absorptionLength = cell.number("AbsorptionLength");
    a.frame = cell.component;
    a.write(cell.rtd);
}

} // namespace

// The layout mirrors write byte for byte: the shape as int32 at 0, five doubles from 4 to 43, and
// the frame from 44 to 139.
AbsorberData AbsorberData::read(const RunTimeData& rtd) {
    AbsorberData a;
    a.shape = static_cast<AbsorberShape>(rtd.i32(0));
    a.X = rtd.f64(4), a.Y = rtd.f64(12), a.Z = rtd.f64(20);
    a.r = rtd.f64(28);
    a.absorptionLength = rtd.f64(36);
    a.frame = rtd.get<Frame>(44);
    return a;
}

void AbsorberData::write(RunTimeData& rtd) const {
    rtd.set(0, static_cast<std::int32_t>(shape));
    rtd.set(4, X), rtd.set(12, Y), rtd.set(20, Z);
    rtd.set(28, r);
    rtd.set(36, absorptionLength);
    rtd.set(44, frame);
}

// ex is shared by the cylinder, spheroid and annulus cases. All tests are strict, so points on a
// surface count as outside.
bool insideAbsorber(const AbsorberData& a, const Vec3& q) {
    const double ex = sq(q.x / a.X) + sq(q.y / a.Y);
    switch (a.shape) {
    case AbsorberShape::Cuboid: return 0 < q.x && q.x < a.X && 0 < q.y && q.y < a.Y && 0 < q.z && q.z < a.Z;
    case AbsorberShape::Cylinder: return ex < 1 && 0 < q.z && q.z < a.Z;
    case AbsorberShape::Spheroid: return ex + sq(q.z / a.Z) < 1;
    case AbsorberShape::Annulus: {
        const double k = a.r / std::max(a.X, a.Y);
        return k * k < ex && ex < 1 && 0 < q.z && q.z < a.Z;
    }
    case AbsorberShape::Toroid: return toroidFunction(a, q) < 0;
    case AbsorberShape::None: return false;
    }
    // Reached only for a shape value that none of the enumerators matches.
    return false;
}

void registerAbsorber(CellType& row) {
    row.setup = setupOp;
    row.crossing = crossingOp;
    row.material = materialOp;
    row.box = boxOp;
}

} // namespace trakona
