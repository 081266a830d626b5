// Absorbers: the five shapes and their attributes, surfaces that cut the step, absorption after
// an exponential path drawn from the particle's own stream, and absorbers that never absorb.
#include <gtest/gtest.h>

#include <cmath>

#include "physics/Kinematics.h"
#include "physics/Proximity.h"
#include "physics/Tracking.h"
#include "physics/components/Absorber.h"
#include "common/tests/CapturedMessages.h"
#include "physics/tests/SetUpElement.h"

namespace trakona {
namespace {

using test::Attr;

std::unique_ptr<MachineCell> absorber(const std::string& type, std::initializer_list<Attr> attrs) {
    return test::setUpElement("AB", type, attrs);
}

TEST(Absorber, ShapesFromTypeAndAttributesWithStrictInsideTests) {
    struct Case {
        const char* type;
        std::initializer_list<Attr> attrs;
        AbsorberShape shape;
        double X, Y, Z, r;
        Vec3 inside, outside;
    };
    const Case cases[] = {
        {"Cuboid-blockage", {{"Xsize", 0.1}, {"Ysize", 0.2}, {"Length", 0.3}}, AbsorberShape::Cuboid, 0.1, 0.2, 0.3, 0,
         {0.05, 0.1, 0.1}, {-0.01, 0.1, 0.1}},
        {"cuboid-blockage", {{"radius", 0.1}}, AbsorberShape::Cuboid, 0.2, 0.2, 0.2, 0.1, {0.1, 0.1, 0.1}, {0.1, 0.1, 0.2}},
        {"Cylinder-blockage", {{"radius", 0.1}, {"Length", 0.5}}, AbsorberShape::Cylinder, 0.1, 0.1, 0.5, 0.1,
         {0.07, 0.07, 0.4}, {0.08, 0.08, 0.4}},
        {"Spheroid-blockage", {{"radius", 0.2}}, AbsorberShape::Spheroid, 0.2, 0.2, 0.2, 0.2, {0, 0.1, -0.1},
         {0, 0.15, -0.15}},
        {"Annulus-blockage", {{"OuterRadius", 0.2}, {"InnerRadius", 0.05}, {"Length", 1}}, AbsorberShape::Annulus, 0.2,
         0.2, 1, 0.05, {0.1, 0, 0.5}, {0.04, 0, 0.5}},
        {"Toroid-blockage", {{"MajorRadius", 0.3}, {"MinorRadius", 0.05}}, AbsorberShape::Toroid, 0.3, 0.3, 0.05, 0.05,
         {0.3, 0, 0.01}, {0.2, 0, 0}},
        {"Pyramid-blockage", {{"radius", 1}}, AbsorberShape::None, 0, 0, 0, 1, {9, 9, 9}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        auto cell = absorber(c.type, c.attrs);
        const AbsorberData a = AbsorberData::read(cell->rtd);
        EXPECT_EQ(a.shape, c.shape);
        EXPECT_DOUBLE_EQ(a.X, c.X);
        EXPECT_DOUBLE_EQ(a.Y, c.Y);
        EXPECT_DOUBLE_EQ(a.Z, c.Z);
        EXPECT_DOUBLE_EQ(a.r, c.r);
        EXPECT_EQ(a.absorptionLength, -1);
        EXPECT_EQ(insideAbsorber(a, c.inside), c.shape != AbsorberShape::None);
        EXPECT_FALSE(insideAbsorber(a, c.outside));
        EXPECT_EQ(cell->text("Type"), std::string(c.type).substr(0, std::string(c.type).find('-')));
    }
}

// A muon at the given local position moving along z over one step of 1e-11 s from t = 0.
Particle muonAt(const Vec3& pos) {
    Particle p(3, 4);
    p.species = MuPlus;
    p.u = {0, 0, properSpeedOfKinetic(3e-11, species(MuPlus).restEnergy)};
    p.pos = pos;
    return p;
}

struct Outcome {
    bool event;
    Particle p;
    double t;
};
Outcome step(MachineCell& cell, const Particle& start) {
    Simulation sim;
    Particle end = moveAlong(start, 0, 1e-11, nullptr);
    double t = 1e-11;
    const bool event = cell.row->crossing(cell.rtd, start, end, 0, 1e-11, 0, nullptr, sim, t);
    return {event, end, t};
}

TEST(Absorber, SurfacesCutTheStepAndZeroLengthAbsorbsAtTheStart) {
    auto cyl = absorber("Cylinder-blockage", {{"radius", 0.1}, {"Length", 0.5}, {"AbsorptionLength", 1e9}});
    // entering through the end plane z = 0: the step ends on it, still active
    const Outcome in = step(*cyl, muonAt({0, 0, -0.001}));
    ASSERT_TRUE(in.event);
    EXPECT_TRUE(in.p.active());
    EXPECT_NEAR(in.p.pos.z, 0, 1e-9);
    // leaving through the mantle
    Particle slanted = muonAt({0.0999, 0, 0.2});
    slanted.u.x = slanted.u.z;
    const Outcome out = step(*cyl, slanted);
    ASSERT_TRUE(out.event);
    EXPECT_NEAR(std::hypot(out.p.pos.x, out.p.pos.y), 0.1, 1e-9);

    auto zero = absorber("Cylinder-blockage", {{"radius", 0.1}, {"Length", 0.5}, {"AbsorptionLength", 0}});
    const Particle start = muonAt({0, 0, 0.2});
    const Outcome absorbed = step(*zero, start);
    ASSERT_TRUE(absorbed.event);
    EXPECT_EQ(absorbed.p.state, ParticleState::Stopped);
    EXPECT_EQ(absorbed.t, 0);
    EXPECT_EQ(absorbed.p.pos.z, 0.2);
    EXPECT_EQ(absorbed.p.draws, start.draws + 1);

    // without AbsorptionLength: never an event (it may still be a material)
    auto never = absorber("Cylinder-blockage", {{"radius", 0.1}, {"Length", 0.5}});
    EXPECT_FALSE(step(*never, start).event);
    EXPECT_FALSE(step(*never, muonAt({0, 0, -0.001})).event);
}

// Muons along the axis of a cylinder of length 1 m with absorption length λ: the fraction that
// comes out is exp(−1/λ), and the stopping points are spread through the whole length (a fresh
// draw in every step inside).
TEST(Absorber, PathsInsideAreExponential) {
    CapturedMessages quiet;
    installTracking();
    Simulation sim;
    sim.machine = test::machineOf(
        {test::element("D1", "Drift", {{"length", 0.1}}),
         test::element("AB", "Cylinder-blockage", {{"radius", 0.1}, {"length", 1}, {"AbsorptionLength", 0.5}}),
         test::element("D2", "Drift", {{"length", 0.2}})});
    sim.dt = 2e-11;
    sim.decaysOff = true;
    BLfromcell(sim);
    constexpr int n = 1000;
    for (int i = 0; i < n; ++i) {
        Particle& p = addParticle(sim, MuPlus, static_cast<std::uint32_t>(i));
        p.u = {0, 0, properSpeedOfKinetic(3e-11, species(MuPlus).restEnergy)};
        p.pos = {0, 0, 0.05};
        nearbyThings(p);
    }
    while (sim.t < 1.5 / speedOfU(sim.beam.particles[0].u.z) && sim.beam.active > 0)
        trackOneStep(sim, false, TrackMethod::Normal, 1);
    int through = 0, firstHalf = 0;
    for (const Particle& p : sim.beam.particles) {
        if (p.active()) {
            ++through;
            EXPECT_GT(p.pos.z, 1.1);
        } else {
            EXPECT_EQ(p.state, ParticleState::Stopped);
            firstHalf += p.pos.z < 0.6;
        }
    }
    EXPECT_NEAR(through / double(n), std::exp(-2.0), 0.035);
    EXPECT_NEAR(firstHalf / double(n - through), (1 - std::exp(-1.0)) / (1 - std::exp(-2.0)), 0.05);
}

} // namespace
} // namespace trakona
