// Pions from the tantalum rod: the production parametrization, the sampled spectrum against its
// own integrals, the interaction points, the weights and the two CSV layouts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <vector>

#include "TrakonaData.h"
#include "physics/components/RodSource.h"

namespace trakona::data {
namespace {

// The Sanford–Wang p+Be fit (Phys. Rev. D 79 (2009) 072002) at pB = 8.89 GeV/c evaluated by hand
// from its formula and parameters, mb/(GeV/c sr).
TEST(TrakonaDataRod, SanfordWangValuesAtTheFitsBeamMomentum) {
    const struct {
        Pion pion;
        double p, theta, value;
    } cases[] = {{Pion::Plus, 1, 0.1, 157},
                 {Pion::Plus, 2, 0.1, 138},
                 {Pion::Minus, 1, 0.1, 112},
                 {Pion::Minus, 2, 0.1, 74}};
    for (const auto& c : cases)
        EXPECT_NEAR(sanfordWangBe(sanfordWang(c.pion), 8.89, c.p, c.theta) / c.value, 1, 0.01) << c.p;
    // nothing beyond the kinematic end or at negative momenta
    EXPECT_EQ(sanfordWangBe(sanfordWang(Pion::Plus), 8.89, 7.9, 0.1), 0);
    EXPECT_EQ(sanfordWangBe(sanfordWang(Pion::Plus), 8.89, -1, 0.1), 0);
    // the A-scaling exponent is near 0.75 for slow central pions and grows towards the target region
    EXPECT_NEAR(scalingExponent(8.89, 0.3, 0.8), 0.76, 0.03);
    EXPECT_GT(scalingExponent(8.89, 0.2, 1.4), scalingExponent(8.89, 2, 0.1));
}

// Midpoint-rule integrals of d²σ/dp dΩ over the settings' range: σ, mean p, mean θ.
SpectrumMoments midpointMoments(Pion pion, const RodSettings& s) {
    const int n = 300;
    const double p1 = s.pMax > 0 ? s.pMax : pionEndpoint(pion, s.beamMomentum);
    const double hp = (p1 - s.pMin) / n, ht = s.thetaMax / n;
    double sum = 0, sp = 0, st = 0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const double p = s.pMin + (i + 0.5) * hp, t = (j + 0.5) * ht;
            const double f = tantalumCrossSection(pion, s.beamMomentum, p, t) * 2 * kPi * std::sin(t);
            sum += f, sp += f * p, st += f * t;
        }
    return {sum * hp * ht, sp / sum, st / sum};
}

TEST(TrakonaDataRod, SampledMomentaAndAnglesFollowTheParametrizationsIntegrals) {
    RodSettings s;
    s.count = 40000;
    for (const Pion pion : {Pion::Plus, Pion::Minus}) {
        const SpectrumMoments exact = midpointMoments(pion, s);
        const SpectrumMoments tool = spectrumMoments(pion, s);
        EXPECT_NEAR(tool.sigma / exact.sigma, 1, 2e-3);
        EXPECT_NEAR(tool.meanP / exact.meanP, 1, 2e-3);
        EXPECT_NEAR(tool.meanTheta / exact.meanTheta, 1, 2e-3);

        const auto pions = generateRodPions(pion, s);
        ASSERT_EQ(pions.size(), 40000u);
        double sp = 0, sp2 = 0, st = 0, st2 = 0, weights = 0;
        for (const auto& r : pions) {
            sp += r.p, sp2 += r.p * r.p, st += r.theta, st2 += r.theta * r.theta, weights += r.weight;
        }
        const double n = static_cast<double>(pions.size());
        const double meanP = sp / n, meanT = st / n;
        const double errP = std::sqrt((sp2 / n - meanP * meanP) / n),
                     errT = std::sqrt((st2 / n - meanT * meanT) / n);
        EXPECT_NEAR(meanP, exact.meanP, 4 * errP);
        EXPECT_NEAR(meanT, exact.meanTheta, 4 * errT);
        // weights: pions of the range per proton = P(interaction) σ_range / σ_inel(Ta)
        const Material& ta = *findMaterial("Ta");
        const double inelastic = 180.94788 / (kAvogadro * ta.interactionLength) * 1e27;
        EXPECT_NEAR(weights,
                    (1 - std::exp(-20 * ta.density / ta.interactionLength)) * exact.sigma / inelastic,
                    1e-3 * weights);
        // a sensible yield: between 0.3 and 2 pions of each sign per 8.9 GeV/c proton
        EXPECT_GT(weights, 0.3);
        EXPECT_LT(weights, 2);
    }
}

TEST(TrakonaDataRod, InteractionPointsFollowTantalumsInteractionLengthInsideTheRod) {
    RodSettings s;
    s.count = 20000;
    const auto pions = generateRodPions(Pion::Plus, s);
    const Material& ta = *findMaterial("Ta");
    const double lambda = ta.interactionLength / ta.density / 100; // m
    double sz = 0;
    for (const auto& r : pions) {
        ASSERT_LT(std::hypot(r.x, r.y), 0.0099);
        ASSERT_GT(r.z, 0.001);
        ASSERT_LT(r.z, 0.199);
        ASSERT_NEAR(r.dx * r.dx + r.dy * r.dy + r.dz * r.dz, 1, 1e-12);
        ASSERT_NEAR(std::acos(r.dz), r.theta, 1e-9);
        const double e = std::hypot(r.p * 1000, kPionMass) - kPionMass;
        ASSERT_NEAR(r.kinetic, e, 1e-9 * e);
        ASSERT_NEAR(r.t * kSpeedOfLight, r.z / 0.99447, 1e-5 * r.z); // proton β at 8.89 GeV/c
        sz += r.z;
    }
    // mean of an exponential truncated to [a, b]: λ + (a e^(−a/λ) − b e^(−b/λ))/(e^(−a/λ) − e^(−b/λ))
    const double a = 0.0015, b = 0.1985, ea = std::exp(-a / lambda), eb = std::exp(-b / lambda);
    const double mean = lambda + (a * ea - b * eb) / (ea - eb);
    EXPECT_NEAR(sz / static_cast<double>(pions.size()), mean, 4 * 0.055 / std::sqrt(20000.0));
}

// Both layouts read back with the rod source's line formats, and with trakona's own reader, give
// the pions again.
TEST(TrakonaDataRod, CsvLayoutsReadBackWithTheRodSourcesFormats) {
    RodSettings s;
    s.count = 50;
    const auto pions = generateRodPions(Pion::Minus, s);
    for (const RodLayout layout : {RodLayout::Metres, RodLayout::Centimetres}) {
        std::istringstream in(rodCsv(pions, layout));
        std::string header, line;
        std::getline(in, header);
        EXPECT_EQ(header[0] == 'k', layout == RodLayout::Metres);
        for (const auto& r : pions) {
            ASSERT_TRUE(std::getline(in, line));
            ASSERT_LT(line.size() + 1, 200u); // the reader's line buffer
            // printed with 9 significant digits
            const bool metres = layout == RodLayout::Metres;
            const std::vector<double> expected =
                metres ? std::vector<double>{r.kinetic, r.weight, r.x, r.y, r.z, r.dx, r.dy, r.dz, r.t}
                       : std::vector<double>{r.kinetic, r.weight,  r.dx,      r.dy,
                                             r.dz,      r.x * 100, r.y * 100, r.z * 100};
            double v[9] = {};
            const int fields = std::sscanf(line.c_str(),
                                           metres ? "%lg,%lg,%lg,%lg,%lg,%lg,%lg,%lg,%lg"
                                                  : "%lg,%lg,%lg,%lg,%lg,%lg,%lg,%lg",
                                           &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8]);
            ASSERT_EQ(fields, static_cast<int>(expected.size()));
            for (std::size_t k = 0; k < expected.size(); ++k)
                EXPECT_NEAR(v[k], expected[k], 1e-8 * std::abs(expected[k])) << line;
            // and trakona's own reader takes every line, positions in metres
            const auto back = parseRodLine(line, rodFileLayout(header));
            ASSERT_TRUE(back) << line;
            EXPECT_NEAR(back->kineticMeV, r.kinetic, 1e-8 * r.kinetic);
            EXPECT_NEAR(back->pos.z, r.z, 1e-8 * r.z);
            EXPECT_NEAR(back->direction.z, r.dz, 1e-8);
            EXPECT_EQ(back->time, metres ? v[8] : 0);
        }
        EXPECT_FALSE(std::getline(in, line));
    }
}

} // namespace
} // namespace trakona::data
