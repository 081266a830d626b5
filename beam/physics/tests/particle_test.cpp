/*
 * Tests a particle's starting values, the counter that each random draw advances, the names of
 * particle states, and the conversions and boost of the kinematics helpers. The draw test ties
 * each draw helper on a particle to the stream function of the same kind at the particle's current
 * counter, so a draw's place in the sequence decides its value as much as its kind does. The
 * conversions are checked on one particle with γ = 2, where u = c√3 and v = c√0.75.
 */
#include "physics/Constants.h"
#include "physics/Kinematics.h"
#include "physics/Particle.h"

#include <gtest/gtest.h>

namespace trakona {
namespace {

// The particle from (17, 4) keeps 4 as its seed and hashes both numbers into its stream. A default
// particle gets the stream of (0, 0).
TEST(Particle, CreationValues) {
    Particle p(17, 4);
    EXPECT_EQ(p.seed, 4u);
    EXPECT_EQ(p.stream, streamHash(17, 4));
    EXPECT_EQ(p.draws, 0u);
    EXPECT_EQ(p.species, -1);
    EXPECT_EQ(p.state, ParticleState::Active);
    EXPECT_EQ(p.cellIndex, -1);
    EXPECT_EQ(p.weight, 1);
    EXPECT_EQ(p.decayTau, 1e20);
    EXPECT_EQ(p.tau, 0);
    EXPECT_EQ(p.time, 0);
    EXPECT_EQ(p.decaysLeft, 0);
    EXPECT_EQ(p.pos, Vec3{});
    EXPECT_EQ(p.u, Vec3{});
    EXPECT_EQ(p.machine, nullptr);
    EXPECT_TRUE(p.nearby.empty());
    EXPECT_EQ(Particle().stream, streamHash(0, 0));
}

// Each draw reads the stream at the counter and then advances it by one, so six draws use indices
// 0 to 5. drawUniform(p, 3) is three times the value at index 1, and the counter ends at 6.
TEST(Particle, DrawsAdvanceTheCounter) {
    Particle p(1, 2);
    double u0 = streamUniform(p.stream, 0), u1 = streamUniform(p.stream, 1);
    EXPECT_EQ(drawUniform(p), u0);
    EXPECT_EQ(drawUniform(p, 3), 3 * u1);
    EXPECT_EQ(drawHash(p), streamHash(p.stream, 2));
    EXPECT_EQ(drawExponential(p), streamExponential(p.stream, 3));
    EXPECT_EQ(drawNormal(p, 1, 2), streamNormal(p.stream, 4, 1, 2));
    EXPECT_EQ(drawBelow(p, 7), streamBelow(p.stream, 5, 7));
    EXPECT_EQ(p.draws, 6u);
}

TEST(Particle, StateNames) {
    // Values with no name of their own, here 2, 5, 6 and 99, all give the same fallback name.
    const std::pair<int, const char*> names[] = {
        {-1, "Finished"}, {0, "Active"},   {1, "Stopped"},  {3, "Reimpact"}, {4, "WrongEnergy"},
        {10, "Decayed"},  {2, "Mallards"}, {5, "Mallards"}, {6, "Mallards"}, {99, "Mallards"},
    };
    for (auto [value, name] : names)
        EXPECT_STREQ(stateName(static_cast<ParticleState>(value)), name);
}

TEST(Kinematics, Conversions) {
    const double c = kSpeedOfLight;
    // With γ = √(1 + u²/c²), u = c√3 gives γ = 2, and then v = u/γ = c√0.75.
    Vec3 u{0, 0, c * std::sqrt(3.0)}; // γ = 2
    EXPECT_DOUBLE_EQ(gammaOfU(u), 2);
    EXPECT_DOUBLE_EQ(invGammaOfU(u), 0.5);
    EXPECT_DOUBLE_EQ(gammaMinusOneOfU(u), 1);
    EXPECT_DOUBLE_EQ(velocityOfU(u).z, c * std::sqrt(0.75));
    EXPECT_DOUBLE_EQ(speedOfU(c * std::sqrt(3.0)), c * std::sqrt(0.75));
    EXPECT_DOUBLE_EQ(gammaOfSpeed(c * std::sqrt(0.75)), 2);
    EXPECT_DOUBLE_EQ(invGammaOfSpeed(c * std::sqrt(0.75)), 0.5);
    EXPECT_DOUBLE_EQ(betaOfGamma(2), std::sqrt(0.75));
    EXPECT_DOUBLE_EQ(properSpeedOfGamma(2), c * std::sqrt(3.0));
    // Kinetic energy equal to the rest energy, 5 and 5, is again γ = 2.
    EXPECT_DOUBLE_EQ(speedOfKinetic(5, 5), c * std::sqrt(0.75));
    EXPECT_DOUBLE_EQ(properSpeedOfKinetic(5, 5), c * std::sqrt(3.0));
    // With γ − 1 = 1, the kinetic energy equals the energy passed in, 7.
    EXPECT_DOUBLE_EQ(kineticOfU(u, 7), 7);
    EXPECT_DOUBLE_EQ(momentumOfU(u, 2), 2 * c * std::sqrt(3.0));
    // γ − 1 keeps its precision for slow particles where sqrt(1 + x) − 1 would not.
    Vec3 slow{1, 0, 0};
    // For u = 1 m/s, γ − 1 ≈ 5.6e-18, which is far below the rounding step of doubles near 1, so
    // forming 1 + x first would give 0.
    EXPECT_NEAR(gammaMinusOneOfU(slow), 0.5 / (c * c), 1e-30);

    Particle p;
    p.species = MuPlus;
    p.u = u;
    // With γ = 2 the kinetic energy (γ − 1)·mc² equals the rest energy.
    EXPECT_DOUBLE_EQ(kineticEnergy(p), species(MuPlus).restEnergy);
    EXPECT_DOUBLE_EQ(gammaMinusOne(p), 1);
}

TEST(Kinematics, Boost) {
    // A particle at rest in the moving frame gets m·w; an empty frame velocity changes nothing.
    Vec3 w{0.3, -0.4, 1.2};
    Vec3 rest = boost({}, 2, w);
    EXPECT_DOUBLE_EQ(rest.x, 0.6);
    EXPECT_DOUBLE_EQ(rest.y, -0.8);
    EXPECT_DOUBLE_EQ(rest.z, 2.4);
    Vec3 p{1, 2, 3};
    EXPECT_EQ(boost(p, 5, {}), p);
    // Boosting back with −w undoes the boost, and the invariant mass is kept.
    Vec3 q = boost(p, 5, w);
    Vec3 back = boost(q, 5, -w);
    EXPECT_NEAR(back.x, p.x, 1e-12);
    EXPECT_NEAR(back.y, p.y, 1e-12);
    EXPECT_NEAR(back.z, p.z, 1e-12);
    // Energy transforms as E' = γ_w E + w·p; then E'² − p'² = m².
    double E = std::sqrt(25 + norm2(p));
    double E2 = std::sqrt(1 + norm2(w)) * E + dot(w, p);
    EXPECT_NEAR(E2 * E2 - norm2(q), 25, 1e-10);
}

} // namespace
} // namespace trakona
