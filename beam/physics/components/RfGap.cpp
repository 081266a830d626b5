/*
 * Implements the RF gap. setupOp stores the origin, unit normal, voltage, angular frequency, phase
 * and radius as RfGapData in the cell's run-time data. crossingOp and boxOp read that data back.
 * crossingOp locates where a tracking step crosses the gap plane and applies rfKick at that point
 * and time.
 */
#include "physics/components/RfGap.h"

#include <cmath>

#include "physics/Constants.h"
#include "physics/Simulation.h"
#include "physics/Tracking.h"

namespace trakona {

namespace {

RfGapData load(const RunTimeData& rtd) {
    return rtd.get<RfGapData>(0);
}

// A particle crossing the gap plane between ta and tb is kicked at the crossing; a kick that would
// send it back stops it there.
bool crossingOp(RunTimeData& rtd, const Particle& start, Particle& end, double ta, double tb, int,
                const ScatterData* scatter, Simulation&, double& tHit) {
    const RfGapData g = load(rtd);
    // The plane is n·x + d = 0 with d = −n·origin, so the searched distance is zero on the gap.
    const double d = -dot(g.normal, g.origin);
    Particle at;
    double tc;
    const Crossing found = crossingSearch([&](const Particle& q) { return planeDistance(g.normal, d, q.pos); },
                                          start, ta, end, tb,
                                          [scatter](const Particle& from, double t, double dt) {
                                              return moveAlong(from, t, dt, scatter);
                                          },
                                          at, tc);
    if (found == Crossing::None) return false;
    if (!rfKick(g, at, tc)) at.state = ParticleState::Stopped;
    end = std::move(at);
    tHit = tc;
    return true;
}

// The gap circle of the cavity's radius, in 17 points.
void boxOp(MachineCell& cell) {
    const RfGapData g = load(cell.rtd);
    const Vec3 n = g.normal;
    Vec3 p1{0, 1, 0};
    // p1 is a unit vector with no z part that is perpendicular to n. With k = nx/ny, n·p1 = s·nx −
    // s·k·ny = 0; when ny is 0, the y axis is already perpendicular.
    if (n.y != 0) {
        const double k = n.x / n.y;
        const double s = 1 / std::sqrt(1 + k * k);
        p1 = {s, -s * k, 0};
    }
    const Vec3 p2 = cross(n, p1);
    // Angles run down from just below 2π in steps of π/8, tracing the rim of radius g.radius in
    // the plane spanned by p1 and p2.
    for (double a = 2 * kPi - 1e-6; a >= 0; a -= kPi / 8)
        cell.box.include(g.origin + (p1 * std::cos(a) + p2 * std::sin(a)) * g.radius);
}

void setupOp(MachineCell& cell, Simulation&) {
    RfGapData g;
    g.origin = cell.component.origin;
    const Vec3 z = cell.component.column(2);
    const double zn = norm(z);
    g.normal = zn > 0 ? z / zn : Vec3{0, 0, 1};
    g.voltage = cell.number("Voltage");
    g.omega = 2 * kPi * cell.number("Frequency");
    g.phase = cell.number("Phase");
    g.radius = cell.number("Bore") + cell.number("Radius");
    // A gap with neither bore nor radius given falls back to 0.3 m.
    if (g.radius == 0) g.radius = 0.3;
    cell.rtd.set(0, g);
}

} // namespace

bool rfKick(const RfGapData& gap, Particle& p, double tc) {
    const Species& sp = p.kind();
    const Vec3 u = p.u;
    // From the proper velocity u, γ = sqrt(u² + c²)/c, so u/γ is the ordinary velocity and vn is
    // its component along the normal.
    const double gamma = std::sqrt(norm2(u) + kSpeedOfLight2) / kSpeedOfLight;
    const double vn = dot(gap.normal, u) / gamma;
    if (sp.mass == 0 || vn == 0) return true; // nothing to kick, or not passing through
    // vn is non-zero here; the normal term A·cos φ adds V·q·cos φ of energy divided by the normal
    // speed.
    const double A = gap.voltage * sp.chargeC / (vn * sp.mass);
    const double phi = gap.omega * tc + gap.phase;
    const Vec3 kicked = u + gap.normal * (A * std::cos(phi)) +
                        cross(u, cross(p.pos - gap.origin, gap.normal)) *
                            (A * gap.omega * std::sin(phi) / (2 * kSpeedOfLight2 * gamma));
    // The kick is refused when the normal component would change sign or become zero, which would
    // turn the particle back.
    if (!(dot(gap.normal, kicked) * vn > 0)) return false;
    p.u = kicked;
    return true;
}

void registerRfGap(CellType& row) {
    row.setup = setupOp;
    row.crossing = crossingOp;
    row.box = boxOp;
}

} // namespace trakona
