/*
 * Implements the solenoid cell type. setupOp reads length, radius, field, optional outer radius
 * and on/off times into a SolenoidData kept in slot 0 of the cell's run-time data, and every other
 * operation reloads it from there, so setup must run first. fieldOp evaluates an off-axis
 * expansion of a finite coil's field. materialOp and crossingOp treat the coil body between the
 * inner and outer radius as a solid that stops particles. boxOp bounds the region where the field
 * reaches, and registerSolenoid hooks all five operations into the cell-type row.
 */
#include "physics/components/Solenoid.h"

#include <cmath>

#include "physics/Constants.h"
#include "physics/Simulation.h"
#include "physics/Tracking.h"

namespace trakona {

namespace {

SolenoidData load(const RunTimeData& rtd) {
    return rtd.get<SolenoidData>(0);
}

// Position relative to the coil: axial position a, the radial vector w and its squared length ρ².
struct CoilPosition {
    double a;
    Vec3 w;
    double rho2;
};
// Splits pos − start into its part along the unit axis and the perpendicular rest, so a = 0 is the
// entry plane and a = length the exit plane. Example: axis z, start at the origin, pos (0.3, 0,
// 0.5) gives a = 0.5, w = (0.3, 0, 0), rho2 = 0.09.
CoilPosition coilPosition(const SolenoidData& s, const Vec3& pos) {
    const Vec3 p = pos - s.start;
    const double a = dot(p, s.axis);
    const Vec3 w = p - s.axis * a;
    return {a, w, norm2(w)};
}

void fieldOp(const RunTimeData& rtd, const Vec3& pos, double t, Vec3& e, Vec3& b) {
    solenoidField(load(rtd), pos, t, e, b);
}

bool materialOp(const RunTimeData& rtd, const Particle& p) {
    return insideSolenoidBody(load(rtd), p.pos, p.time);
}

// The four surfaces of the body: entry and exit planes (annuli r..R) and the inner and outer
// cylinders (between the planes). The earliest accepted crossing stops the particle there.
bool crossingOp(RunTimeData& rtd, const Particle& start, Particle& end, double ta, double tb, int,
                const ScatterData* scatter, Simulation&, double& tHit) {
    const SolenoidData s = load(rtd);
    // When the solenoid is off at the step's start time, its body stops nothing for the whole
    // step.
    if (!solenoidOn(s, ta)) return false;
    const auto move = [scatter](const Particle& from, double t, double dt) { return moveAlong(from, t, dt, scatter); };
    const Vec3 exitPoint = s.start + s.span;
    const double r2 = s.radius * s.radius, R2 = s.outerRadius * s.outerRadius;
    // A sentinel above any step time: if it is still there afterwards, no surface accepted a
    // crossing.
    double best = 9e99;
    Particle hit;
    // crossingSearch looks for the surface's distance changing sign over the moved step. The
    // crossing is kept only if the point lies on the finite part of the surface and is earlier
    // than every crossing kept so far.
    const auto consider = [&](const auto& surface, const auto& accept) {
        Particle at;
        double t;
        if (crossingSearch(surface, start, ta, end, tb, move, at, t) == Crossing::None) return;
        if (!accept(at.pos) || !(t < best)) return;
        best = t;
        hit = std::move(at);
    };
    // Points found on an end plane lie in that plane, so their distance from the axis point centre
    // is their radius; accepting r² ≤ d² ≤ R² limits the plane to the coil's annular face.
    const auto annulusAround = [&](const Vec3& centre) {
        return [&, centre](const Vec3& p) {
            const double d2 = norm2(p - centre);
            return r2 <= d2 && d2 <= R2;
        };
    };
    // Each cylinder counts only between the entry plane (a = 0) and the exit plane (a = length).
    const auto betweenPlanes = [&](const Vec3& p) {
        const double a = dot(p - s.start, s.axis);
        return 0 <= a && a <= s.length;
    };
    // The plane through start with the axis as normal; the offset −axis·start makes the distance
    // zero on it.
    consider([&](const Particle& q) { return planeDistance(s.axis, -dot(s.axis, s.start), q.pos); },
             annulusAround(s.start));
    consider([&](const Particle& q) { return planeDistance(s.axis, -dot(s.axis, exitPoint), q.pos); },
             annulusAround(exitPoint));
    consider([&](const Particle& q) { return cylinderDistance(s.start, s.axis, r2, q.pos); }, betweenPlanes);
    consider([&](const Particle& q) { return cylinderDistance(s.start, s.axis, R2, q.pos); }, betweenPlanes);
    if (best >= 9e99) return false;
    end = std::move(hit);
    // The particle ends at the earliest crossing, stopped on the body's surface, and tHit reports
    // that time.
    end.state = ParticleState::Stopped;
    tHit = best;
    return true;
}

// The coil's outer circle at both ends, extended by 13 coil radii of fringe field along the axis
// (single precision, as the boxes are only a proximity hint).
void boxOp(MachineCell& cell) {
    const SolenoidData s = load(cell.rtd);
    const float ax = static_cast<float>(s.axis.x), ay = static_cast<float>(s.axis.y),
                az = static_cast<float>(s.axis.z);
    // Fringe reach beyond each end; a 0.3 m radius gives 3.9 m.
    const float m = 13 * static_cast<float>(s.radius);
    float p1[3] = {0, 1, 0};
    // (1, −k, 0)/√(1+k²) with k = ax/ay is a unit vector with zero dot product with the axis. When
    // ay is 0 the axis lies in the xz plane and (0, 1, 0) is already perpendicular. p2 = p1 × axis
    // completes the frame.
    if (ay != 0) {
        const float k = ax / ay;
        const float g = 1 / std::sqrt(1 + k * k);
        p1[0] = g, p1[1] = -g * k, p1[2] = 0;
    }
    const float p2[3] = {p1[1] * az - p1[2] * ay, p1[2] * ax - p1[0] * az, p1[0] * ay - p1[1] * ax};
    const float R = static_cast<float>(s.outerRadius);
    const float a[3] = {ax, ay, az};
    const float st[3] = {static_cast<float>(s.start.x), static_cast<float>(s.start.y), static_cast<float>(s.start.z)};
    const float d[3] = {static_cast<float>(s.span.x), static_cast<float>(s.span.y), static_cast<float>(s.span.z)};
    // At each of 63 angles, the point on the outer circle is pushed m back from the entry end and
    // m past the exit end. The box thus covers the coil and its fringe on every side.
    for (float theta = 0; theta < 2 * static_cast<float>(kPi); theta += 0.1f) {
        const float c = std::cos(theta), sn = std::sin(theta);
        float q[3], lo[3], hi[3];
        for (int i = 0; i < 3; ++i) {
            q[i] = st[i] + R * (c * p1[i] + sn * p2[i]);
            lo[i] = q[i] - m * a[i];
            hi[i] = q[i] + d[i] + m * a[i];
        }
        cell.box.include(Vec3{lo[0], lo[1], lo[2]});
        cell.box.include(Vec3{hi[0], hi[1], hi[2]});
    }
}

void setupOp(MachineCell& cell, Simulation&) {
    SolenoidData s;
    s.length = cell.number("length");
    s.radius = cell.number("radius");
    s.field = cell.number("field");
    s.start = cell.component.origin;
    s.span = cell.component.column(2) * s.length;
    const double n = norm(s.span);
    // With zero length the span is zero, so the axis falls back to the frame's z column and stays
    // a unit vector.
    s.axis = n > 0 ? s.span / n : cell.component.column(2);
    s.outerRadius = cell.has("outerradius") ? cell.number("outerradius") : 5 * s.radius;
    if (cell.has("OffTime")) s.offTime = cell.number("OffTime");
    if (cell.has("OnTime")) s.onTime = cell.number("OnTime");
    cell.rtd.set(0, s);
}

} // namespace

bool solenoidOn(const SolenoidData& s, double t) {
    // Example with OnTime 0 and OffTime 1: at t = 0.5 the count is 0+1+1 = 2, so on. At t = 2 it
    // is 3, so off. At t = −1 it is 1, so off.
    const int count = (s.offTime < t) + (s.onTime < t) + (s.onTime < s.offTime);
    return count % 2 == 0;
}

void solenoidField(const SolenoidData& s, const Vec3& pos, double t, Vec3& e, Vec3& b) {
    e = b = Vec3{};
    if (s.field == 0 || !solenoidOn(s, t)) return;
    const CoilPosition c = coilPosition(s, pos);
    const double k = 1 / s.radius;
    const double rho = std::sqrt(c.rho2);
    // u and v are the distances from the entry and exit planes, and sr the distance from the axis,
    // all in coil radii.
    const double u = k * c.a, v = k * (s.length - c.a), sr = k * rho;
    // The negated test also returns zero field when sr is NaN.
    if (!(sr <= 1.2)) return;
    const double A = 1 / (1 + u * u), alpha = std::sqrt(A);
    const double B = 1 / (1 + v * v), beta = std::sqrt(B);
    const double P1 = alpha * u, Q1 = beta * v;
    const double s2 = sr * sr;
    // On the axis (s2 = 0) this is 0.5·(u/√(1+u²) + v/√(1+v²)). Example: length 1, radius 0.3,
    // centre a = 0.5: u = v ≈ 1.667, so axial ≈ 0.857, giving 1.71 T for a 2 T field.
    const double axial = 0.5 * (P1 + Q1 + 0.75 * s2 * (P1 * A * A + Q1 * B * B));
    // Leading term 0.25·sr·(B^1.5 − A^1.5) plus a third-order correction. At the coil's centre u =
    // v, so it vanishes.
    const double radial = 0.25 * sr *
                          ((B * beta - A * alpha) +
                           0.375 * s2 * ((4 * u * u - 1) * alpha * A * A * A - (4 * v * v - 1) * beta * B * B * B));
    b = s.axis * (s.field * axial);
    // w/rho is the unit radial direction. It is skipped on the axis, where rho is zero and the
    // radial term is zero too.
    if (rho > 0) b += c.w * (s.field * radial / rho);
}

bool insideSolenoidBody(const SolenoidData& s, const Vec3& pos, double t) {
    if (!solenoidOn(s, t)) return false;
    const CoilPosition c = coilPosition(s, pos);
    // Strict bounds: points exactly on a surface count as outside.
    return 0 < c.a && c.a < s.length && s.radius * s.radius < c.rho2 && c.rho2 < s.outerRadius * s.outerRadius;
}

void registerSolenoid(CellType& row) {
    row.setup = setupOp;
    row.field = fieldOp;
    row.crossing = crossingOp;
    row.material = materialOp;
    row.box = boxOp;
}

} // namespace trakona
