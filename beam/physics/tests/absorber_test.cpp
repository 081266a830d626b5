// Absorbers: the five shapes and their attributes, surfaces that cut the step, absorption after
// an exponential path drawn from the particle's own stream, absorbers that never absorb, and
// energy loss and scattering over exactly the path inside absorbers that are also a material.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "physics/Constants.h"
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

// A material with the same tables at 100, 200 and 300 MeV/c: mean loss a, loss variance v and kick
// variance k per metre, and the given discrete records.
std::shared_ptr<const ScatterData> uniformMaterial(double a, double v, double k,
                                                   const std::vector<InteractionRecord>& records = {}) {
    auto d = std::make_shared<ScatterData>();
    for (int i = 1; i <= 3; ++i) {
        ScatterBin b;
        b.p = 100.0 * i;
        b.meanLoss = a, b.lossVar = v, b.kickVar = k;
        b.records = records;
        finishBin(b);
        d->bins.push_back(std::move(b));
    }
    return d;
}

// Five slabs of 13 mm of the material (cylinders that absorb with a path of 1e9 m, so they cut the
// steps at their faces), 7 mm apart, behind 5 cm of drift: 65 mm of matter in all.
constexpr double kSlab = 0.013, kGap = 0.007, kMatter = 5 * kSlab;
void slabMachine(Simulation& sim, const std::shared_ptr<const ScatterData>& matter, double dt) {
    std::vector<std::shared_ptr<Cell>> cells{test::element("D0", "Drift", {{"length", 0.05}})};
    for (int i = 0; i < 5; ++i) {
        auto slab = test::element("S" + std::to_string(i), "Cylinder-blockage",
                                  {{"radius", 0.5}, {"length", kSlab}, {"AbsorptionLength", 1e9}});
        slab->setText("ScatterData", "slab%d.dat");
        cells.push_back(slab);
        cells.push_back(test::element("G" + std::to_string(i), "Drift", {{"length", kGap}}));
    }
    cells.push_back(test::element("D1", "Drift", {{"length", 0.3}}));
    sim.machine = test::machineOf(cells);
    sim.dt = dt; // before building: the component boxes are enlarged by the steps between refreshes
    sim.decaysOff = true;
    SimulationHooks hooks = trackingHooks();
    hooks.loadScatterData = [matter](const std::string&) { return matter; };
    BLfromcell(sim, Frame{}, hooks);
}

// Tracks 200 MeV/c muons along the axis from the given start points until all are past the slabs;
// returns them.
std::vector<Particle> throughSlabs(const std::shared_ptr<const ScatterData>& matter, double dt, bool scattering,
                                   const std::vector<double>& starts) {
    CapturedMessages quiet;
    installTracking();
    Simulation sim;
    slabMachine(sim, matter, dt);
    sim.scatteringOff = !scattering;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        Particle& p = addParticle(sim, MuPlus, static_cast<std::uint32_t>(i + 1));
        p.u = {0, 0, 200 * kMeVPerC / species(MuPlus).mass};
        p.pos = {0, 0, starts[i]};
        nearbyThings(p);
    }
    const auto past = [&] {
        for (const Particle& p : sim.beam.particles)
            if (p.active() && p.pos.z < 0.2) return false;
        return true;
    };
    for (int step = 0; step < 100000 && !past(); ++step)
        trackOneStep(sim, false, TrackMethod::Normal, 1);
    std::vector<Particle> out = sim.beam.particles;
    freeSimulation(sim);
    return out;
}

double momentumOf(const Particle& p) {
    return species(MuPlus).mass * norm(p.u) / kMeVPerC;
}

// Without random scattering the loss is the tables' loss per metre times the path inside matter,
// whatever the step and however the steps fall on the faces (a step that ends on a face and the
// remainder that starts there must count as inside).
TEST(AbsorberMaterial, MeanLossIsTheTablesLossTimesTheThicknessForEveryStep) {
    const double a = 50; // MeV/c per m
    const auto matter = uniformMaterial(a, 0, 0);
    std::vector<double> starts;
    for (int i = 0; i < 16; ++i)
        starts.push_back(0.003 * i);
    for (const double dt : {3e-12, 1e-11, 2e-11, 3.7e-11, 1.3e-10}) {
        SCOPED_TRACE(dt);
        for (const Particle& p : throughSlabs(matter, dt, false, starts)) {
            ASSERT_EQ(p.state, ParticleState::Active);
            EXPECT_NEAR((200 - momentumOf(p)) / (a * kMatter), 1, 1e-6) << "from z = " << starts[p.seed - 1];
        }
    }
}

// With straggling, kicks and discrete interactions (rate R, loss l, transverse momentum q) the
// momentum change and the transverse momentum have the mean and variance of the path L inside
// matter ((a + R·l)·L, (v + R·l²)·L, (2k + R·q²)·L), the same for short and long steps.
TEST(AbsorberMaterial, StragglingAndKicksScaleWithThePathInsideForEveryStep) {
    const double a = 50, v = 40, k = 30, R = 100, l = 0.5, q = 1;
    const auto matter = uniformMaterial(a, v, k, {{static_cast<float>(R), static_cast<float>(l), static_cast<float>(q), 5}});
    const double mean0 = (a + R * l) * kMatter, var0 = (v + R * l * l) * kMatter, pt20 = (2 * k + R * q * q) * kMatter;
    constexpr int n = 3000;
    const std::vector<double> starts(n, 0.01); // a beam in phase: every step falls alike on the faces
    for (const double dt : {4e-12, 4.3e-11}) {
        SCOPED_TRACE(dt);
        double sum = 0, sum2 = 0, pt2 = 0;
        for (const Particle& p : throughSlabs(matter, dt, true, starts)) {
            ASSERT_EQ(p.state, ParticleState::Active);
            const double dp = momentumOf(p) - 200;
            sum += dp, sum2 += dp * dp;
            pt2 += std::pow(species(MuPlus).mass * std::hypot(p.u.x, p.u.y) / kMeVPerC, 2);
        }
        const double mean = sum / n, var = sum2 / n - mean * mean;
        EXPECT_NEAR(mean, -mean0, 4 * std::sqrt(var0 / n));
        EXPECT_NEAR(var / var0, 1, 4 * std::sqrt(2.0 / n));
        EXPECT_NEAR(pt2 / n / pt20, 1, 4 * std::sqrt(1.0 / n));
    }
}

} // namespace
} // namespace trakona
