// Physics of the tracker: motion in a solenoid against the analytic helix, the solenoid's field
// and body, crossings on the curved path, the RF gap's energy gain and phase, and energy loss and
// straggling in a material.
#include <gtest/gtest.h>

#include <cmath>

#include "physics/Constants.h"
#include "physics/Kinematics.h"
#include "physics/Tracking.h"
#include "physics/components/RfGap.h"
#include "physics/components/Solenoid.h"

namespace trakona {
namespace {

// A solenoid of the given geometry along z, starting at z0.
SolenoidData solenoidAlongZ(double z0, double length, double radius, double field) {
    SolenoidData s;
    s.start = {0, 0, z0};
    s.span = {0, 0, length};
    s.axis = {0, 0, 1};
    s.length = length;
    s.radius = radius;
    s.field = field;
    s.outerRadius = 5 * radius;
    return s;
}

class SolenoidField final : public FieldSource {
public:
    explicit SolenoidField(const SolenoidData& s) : s_(s) {}
    void at(const Vec3& pos, double t, Vec3& e, Vec3& b) const override { solenoidField(s_, pos, t, e, b); }

private:
    SolenoidData s_;
};

Particle muon(const Vec3& pos, const Vec3& u) {
    Particle p;
    p.species = MuPlus;
    p.pos = pos;
    p.u = u;
    return p;
}

// An element of a component type whose run-time data is `data`, for a particle's nearby list.
template <class Data> std::unique_ptr<MachineCell> component(const char* row, const Data& data) {
    installTracking();
    auto cell = mirrorTree(Cell::element("c", row));
    cell->row = cellTypeRow(row);
    cell->rtd.resize(cell->row->rtdSize);
    cell->rtd.set(0, data);
    return cell;
}

TEST(SolenoidPhysics, HelixRadiusPeriodAndSpeedMatchTheAnalyticMotion) {
    // A 2 km solenoid of 1 m radius: at its middle the field is uniform to 1e-6.
    const SolenoidData s = solenoidAlongZ(-1000, 2000, 1, 2);
    Vec3 e, b;
    solenoidField(s, {0, 0, 0}, 0, e, b);
    EXPECT_NEAR(b.z / 2, 1, 1e-6);
    const SolenoidField field(s);
    const Species& mu = species(MuPlus);
    const Vec3 u0{0.5 * kSpeedOfLight, 0, 0.8 * kSpeedOfLight};
    Particle p = muon({0, 0, 0}, u0);
    const double B = b.z;
    const double gamma = gammaOfU(u0);
    const double radius = mu.mass * u0.x / (mu.chargeC * B); // p_T / qB
    const double period = 2 * kPi * gamma * mu.mass / (mu.chargeC * B);
    const double vz = u0.z / gamma;
    const int perTurn = 500, turns = 6;
    const double h = period / perTurn;
    const Vec3 centre{0, -radius, 0}; // a positive charge with v along x in B along z turns towards −y
    double t = 0;
    for (int turn = 0; turn < turns; ++turn) {
        for (int i = 0; i < perTurn; ++i) {
            integrateFields(p, t, h, field);
            t += h;
            const double rho = std::hypot(p.pos.x - centre.x, p.pos.y - centre.y);
            ASSERT_NEAR(rho / radius, 1, 1e-6) << "step " << i << " of turn " << turn;
        }
        // back at the start of the circle after every period, moved on by vz·T
        EXPECT_NEAR(p.pos.x / radius, 0, 1e-6);
        EXPECT_NEAR(p.pos.y / radius, 0, 1e-6);
        EXPECT_NEAR(p.pos.z / (vz * t), 1, 1e-6);
    }
    EXPECT_NEAR(norm(p.u) / norm(u0), 1, 1e-6); // |u| conserved over 3000 steps
    EXPECT_NEAR(p.u.z / u0.z, 1, 1e-9);
    EXPECT_NEAR(p.tau / (t / gamma), 1, 1e-9);
}

TEST(SolenoidPhysics, FieldAtTheEndsAndBeyondTheCutOff) {
    const SolenoidData s = solenoidAlongZ(0, 2000, 0.5, 3);
    Vec3 e, b;
    solenoidField(s, {0, 0, 0}, 0, e, b); // entry end, on the axis
    EXPECT_NEAR(b.z, 1.5, 1e-6);
    solenoidField(s, {0, 0, 2000}, 0, e, b); // exit end
    EXPECT_NEAR(b.z, 1.5, 1e-6);
    solenoidField(s, {0.1, 0, 0}, 0, e, b); // off the axis at the end: the fringe field spreads out
    EXPECT_LT(b.x, 0);
    solenoidField(s, {0.3, 0.2, 1000}, 0, e, b); // inside, near the middle
    EXPECT_NEAR(b.z, 3, 1e-5);
    EXPECT_NEAR(std::hypot(b.x, b.y), 0, 1e-5);
    for (const Vec3 beyond : {Vec3{0.61, 0, 1000}, Vec3{0, -0.61, 1}, Vec3{0.5, 0.5, 1000}}) {
        solenoidField(s, beyond, 0, e, b);
        EXPECT_EQ(b, Vec3{}) << beyond.x << "," << beyond.y;
    }
    EXPECT_EQ(e, Vec3{});
}

TEST(SolenoidPhysics, OnWindowSwitchesFieldAndBody) {
    struct Case {
        double on, off, t;
        bool expected;
    };
    for (const Case c : {Case{1e-9, 2e-9, 0.5e-9, false}, Case{1e-9, 2e-9, 1.5e-9, true}, Case{1e-9, 2e-9, 3e-9, false},
                         Case{1e-9, 2e-9, 2e-9, true}, Case{2e-9, 1e-9, 1.5e-9, false}, Case{2e-9, 1e-9, 3e-9, true},
                         Case{1e-9, 1e-9, 0, true}, Case{1e-9, 1e-9, 5e-9, true}}) {
        SolenoidData s = solenoidAlongZ(0, 1, 0.1, 2);
        s.onTime = c.on, s.offTime = c.off;
        EXPECT_EQ(solenoidOn(s, c.t), c.expected) << c.on << " " << c.off << " " << c.t;
        Vec3 e, b;
        solenoidField(s, {0, 0, 0.5}, c.t, e, b);
        EXPECT_EQ(b.z != 0, c.expected);
        EXPECT_EQ(insideSolenoidBody(s, {0.2, 0, 0.5}, c.t), c.expected);
    }
}

// Runs a crossing operation of the component for a particle moved over the step, as the tracker
// asks it.
struct CrossingRun {
    bool event = false;
    Particle start, end;
    double tHit = 0;
};
CrossingRun crossOnce(MachineCell& c, Particle p, double ta, double tb) {
    p.nearby = {&c};
    CrossingRun r;
    r.start = p;
    r.end = moveAlong(p, ta, tb - ta, nullptr);
    Simulation sim;
    r.event = c.row->crossing(c.rtd, r.start, r.end, ta, tb, 0, nullptr, sim, r.tHit);
    return r;
}

TEST(SolenoidPhysics, ParticlesHittingTheBodyStopAtItsSurfaceOnTheCurvedPath) {
    const SolenoidData s = solenoidAlongZ(0, 2, 0.2, 1.5);
    auto cell = component("solenoid", s);
    struct Case {
        const char* what;
        Vec3 pos, u;
        double dt;
        // the surface the particle stops on
        double (*surface)(const Vec3&);
    };
    const Case cases[] = {
        {"inner cylinder", {0.197, 0, 1}, {0.5 * kSpeedOfLight, 0.1 * kSpeedOfLight, 0.1 * kSpeedOfLight}, 5e-11,
         [](const Vec3& q) { return std::hypot(q.x, q.y) - 0.2; }},
        {"entry face", {0.5, 0, -0.005}, {0, 0.05 * kSpeedOfLight, 2 * kSpeedOfLight}, 5e-11,
         [](const Vec3& q) { return q.z; }},
        {"exit face, from behind", {0.4, 0.1, 2.005}, {0, 0, -2 * kSpeedOfLight}, 5e-11,
         [](const Vec3& q) { return q.z - 2; }},
        {"outer cylinder", {1.005, 0, 1}, {-1 * kSpeedOfLight, 0, 0}, 5e-11,
         [](const Vec3& q) { return std::hypot(q.x, q.y) - 1.0; }},
    };
    for (const Case& c : cases) {
        const CrossingRun r = crossOnce(*cell, muon(c.pos, c.u), 1e-9, 1e-9 + c.dt);
        ASSERT_TRUE(r.event) << c.what;
        EXPECT_EQ(r.end.state, ParticleState::Stopped) << c.what;
        EXPECT_GT(r.tHit, 1e-9) << c.what;
        EXPECT_LT(r.tHit, 1e-9 + c.dt) << c.what;
        EXPECT_NEAR(c.surface(r.end.pos), 0, 1e-9) << c.what;
        // the same point is reached by integrating along the path up to the crossing time
        const Particle along = moveAlong(r.start, 1e-9, r.tHit - 1e-9, nullptr);
        EXPECT_NEAR(norm(along.pos - r.end.pos), 0, 1e-9) << c.what;
    }
    // Through the bore and past the body: nothing happens.
    const CrossingRun through = crossOnce(*cell, muon({0.05, 0, -0.005}, {0, 0, 3 * kSpeedOfLight}), 0, 5e-11);
    EXPECT_FALSE(through.event);
    // Switched off: the body is not there.
    SolenoidData off = s;
    off.offTime = 0;
    auto offCell = component("solenoid", off);
    EXPECT_FALSE(crossOnce(*offCell, muon(cases[0].pos, cases[0].u), 1e-9, 1e-9 + cases[0].dt).event);
}

TEST(CrossingSearch, FindsThePlaneToMachinePrecisionAndIgnoresAStartOnTheSurface) {
    const NoField none;
    const auto move = [&](const Particle& from, double t, double dt) {
        Particle p = from;
        integrateFields(p, t, dt, none);
        return p;
    };
    const auto plane = [](const Particle& q) { return q.pos.z - 0.3; };
    Particle a = muon({0, 0, 0}, {0, 0, kSpeedOfLight});
    Particle b = move(a, 0, 2e-9);
    Particle out;
    double t = 0;
    ASSERT_EQ(crossingSearch(plane, a, 0, b, 2e-9, move, out, t), Crossing::Found);
    const double v = speedOfU(kSpeedOfLight);
    EXPECT_NEAR(t, 0.3 / v, 1e-18);
    EXPECT_GE(out.pos.z, 0.3); // the state just past the surface
    EXPECT_NEAR(out.pos.z, 0.3, 1e-12);
    // starting on the surface (an event already handled) and no sign change: nothing found
    EXPECT_EQ(crossingSearch(plane, out, t, move(out, t, 1e-9), t + 1e-9, move, out, t), Crossing::None);
    EXPECT_EQ(crossingSearch(plane, a, 0, move(a, 0, 5e-10), 5e-10, move, out, t), Crossing::None);
    EXPECT_EQ(t, 5e-10);
}

RfGapData gapAt(double z, double voltage, double frequency, double phase) {
    RfGapData g;
    g.origin = {0, 0, z};
    g.normal = {0, 0, 1};
    g.voltage = voltage;
    g.omega = 2 * kPi * frequency;
    g.phase = phase;
    return g;
}

TEST(RfGapPhysics, EnergyGainFollowsThePhaseOfTheCrossingMoment) {
    const Species& mu = species(MuPlus);
    const double V = 100, f = 200e6, phase = 0.3;
    const RfGapData g = gapAt(0.5, V, f, phase);
    const double gain = V * mu.chargeC;
    for (const double tc : {0.0, 0.7e-9, 2.1e-9}) {
        Particle p = muon({0, 0, 0.5}, {0, 0, 0.9 * kSpeedOfLight});
        const double before = kineticOfU(p.u, mu.restEnergy);
        ASSERT_TRUE(rfKick(g, p, tc));
        // the kick is impulsive: exact to first order in V/E (here 1e-6)
        EXPECT_NEAR((kineticOfU(p.u, mu.restEnergy) - before) / (gain * std::cos(phase + g.omega * tc)), 1, 1e-5)
            << tc;
    }
    // Through the crossing operation: the particle is kicked at the moment it reaches the plane.
    auto cell = component("RF", g);
    const Vec3 u{0, 0, 0.9 * kSpeedOfLight};
    const double v = speedOfU(norm(u));
    const CrossingRun r = crossOnce(*cell, muon({0, 0, 0}, u), 1e-9, 1e-9 + 1e-9 + 0.5 / v);
    ASSERT_TRUE(r.event);
    EXPECT_EQ(r.end.state, ParticleState::Active);
    EXPECT_NEAR(r.tHit, 1e-9 + 0.5 / v, 1e-18);
    EXPECT_NEAR((kineticOfU(r.end.u, mu.restEnergy) - kineticOfU(u, mu.restEnergy)) /
                    (gain * std::cos(phase + g.omega * r.tHit)),
                1, 1e-5);
}

TEST(RfGapPhysics, AKickThatWouldReverseTheParticleStopsItAtTheGap) {
    const RfGapData g = gapAt(0.5, -5e7, 200e6, 0);
    auto cell = component("RF", g);
    const Vec3 u{0.01 * kSpeedOfLight, 0, 0.05 * kSpeedOfLight};
    const CrossingRun r = crossOnce(*cell, muon({0, 0, 0.49}, u), 0, 1e-9);
    ASSERT_TRUE(r.event);
    EXPECT_EQ(r.end.state, ParticleState::Stopped);
    EXPECT_NEAR(r.end.pos.z, 0.5, 1e-12);
    EXPECT_EQ(r.end.u, u);
    Particle p = muon({0, 0, 0.5}, u);
    EXPECT_FALSE(rfKick(g, p, 0));
    EXPECT_EQ(p.u, u);
}

TEST(RfGapPhysics, TransverseTermFocusesOffAxisParticles) {
    // Off axis, with the field rising (sin φ < 0 after the crest for a positive voltage):
    // the transverse term points towards or away from the axis by the sign of sin φ.
    const RfGapData g = gapAt(0, 1e6, 200e6, -kPi / 2 + 0.2);
    Particle p = muon({0.01, 0, 0}, {0, 0, 0.9 * kSpeedOfLight});
    ASSERT_TRUE(rfKick(g, p, 0));
    EXPECT_NE(p.u.x, 0);
    EXPECT_EQ(p.u.y, 0);
    Particle onAxis = muon({0, 0, 0}, {0, 0, 0.9 * kSpeedOfLight});
    ASSERT_TRUE(rfKick(g, onAxis, 0));
    EXPECT_EQ(onAxis.u.x, 0);
}

} // namespace
} // namespace trakona
