// The generator is pinned by deviates worked out independently from the published algorithm
// (combined generator, shuffle table, truncating 32-bit arithmetic), so that any change in the
// arithmetic shows.
#include "EERandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Turns a deviate back into the integer it was scaled from by dividing by EERandom::AM; rounding
// to nearest instead of truncating keeps a quotient that lands a hair below a whole number from
// losing one.
std::int32_t i32NextRaw(EERandom& r) {
    return static_cast<std::int32_t>(std::lround(r.f64NextUniformRNDtopQuality() / EERandom::AM));
}

// The seed field must be set before voiInitializeRNGsFromSeed, which reads it. The generator is
// returned by value, and the tests below copy whole generators to replay the same stream.
EERandom rngWithSeed(std::int32_t seed) {
    EERandom r;
    r.poi32InitialSeed = seed;
    r.voiInitializeRNGsFromSeed();
    return r;
}

} // namespace

// For each seed the first five deviates are checked both as the internal state poi32TQ_iy and as
// doubles compared bit for bit, and one deviate far down the stream is checked as well.
TEST(EERandom, FirstDeviatesOfSeveralSeeds) {
    struct Case {
        std::int32_t seed;
        std::vector<std::int32_t> iy;
        std::vector<double> u;
        std::int32_t iy10000;
    };
    const Case cases[] = {
        {1,
         {612850790, 544082547, 200722134, 1306737071, 1940080159},
         {0.2853808990946861, 0.2533581892659171, 0.09346853100919404, 0.6084968907396475, 0.90342026007861},
         1701364455},
        {12345,
         {58410101, 126600118, 513609066, 52290001, 246938288},
         {0.027199323900017204, 0.05895277625461388, 0.2391678683130391, 0.024349430142762866,
          0.11498960562707693},
         1819901241},
        // The largest seed: the second generator starts above its modulus.
        {2147483647,
         {99720574, 555977599, 466321658, 1362392663, 1565378076},
         {0.046436012697900216, 0.2588972547120725, 0.2171479521587379, 0.6344135463820544,
          0.7289359988456405},
         431774112},
    };
    for (const Case& c : cases) {
        EERandom r = rngWithSeed(c.seed);
        for (std::size_t i = 0; i < c.iy.size(); ++i) {
            const double u = r.f64NextUniformRNDtopQuality();
            EXPECT_EQ(r.poi32TQ_iy, c.iy[i]) << "seed " << c.seed << " deviate " << i;
            EXPECT_EQ(u, c.u[i]) << "seed " << c.seed << " deviate " << i; // bit for bit
        }
        // Deviates 6 to 9999 are drawn and thrown away (9994 calls after the first five), so the
        // draw inside i32NextRaw is the 10000th.
        for (int i = 5; i < 9999; ++i)
            r.f64NextUniformRNDtopQuality();
        EXPECT_EQ(i32NextRaw(r), c.iy10000) << "seed " << c.seed;
    }
}

// Zero, minus one and -2147483647 must all replay the stream of seed 1. A default-constructed
// generator, whose seed field is 0, draws that same stream without any explicit initialization.
TEST(EERandom, SeedsBelowOneBehaveLikeOneAndConstructionUsesSeedZero) {
    EERandom fresh;
    EXPECT_EQ(fresh.poi32InitialSeed, 0);
    for (std::int32_t seed : {0, -1, -2147483647}) {
        EERandom a = rngWithSeed(seed);
        EERandom one = rngWithSeed(1);
        EERandom constructed;
        for (int i = 0; i < 100; ++i) {
            const double u = one.f64NextUniformRNDtopQuality();
            EXPECT_EQ(a.f64NextUniformRNDtopQuality(), u);
            EXPECT_EQ(constructed.f64NextUniformRNDtopQuality(), u);
        }
    }
}

TEST(EERandom, DeviatesStayInsideTheOpenInterval) {
    EERandom r = rngWithSeed(2000000000);
    double sum = 0.0;
    const int n = 200000;
    for (int i = 0; i < n; ++i) {
        const double u = r.f64NextUniformRNDtopQuality();
        ASSERT_GT(u, 0.0);
        ASSERT_LT(u, 1.0);
        sum += u;
    }
    EXPECT_NEAR(sum / n, 0.5, 0.005);
}

TEST(EERandom, ClockSeedFollowsTheDateFormula) {
    struct Case {
        long long time;
        std::int32_t seed;
    };
    // 2003-01-01 00:00:00, 2014-12-31 23:59:59, 2007-11-28 14:05:33, 2026-12-12 21:00:00, and a moment
    // of 2057 whose sum lies above 2000000000 and has that much taken off.
    const Case cases[] = {{1041379200, 305836544},
                          {1420070399, 683922943},
                          {1196258733, 460284077},
                          {1797109200, 1060702544},
                          {2759832000LL, 22993344}};
    // i32SeedFromTime is static and depends on its argument alone, so each case pins one input in
    // seconds to exactly one seed.
    for (const Case& c : cases)
        EXPECT_EQ(EERandom::i32SeedFromTime(c.time), c.seed) << c.time;

    // i32InitializeFromClock stores the seed it returns in poi32InitialSeed and also initializes
    // the generator, so its first draw equals that of a generator freshly seeded with that value.
    EERandom r;
    const std::int32_t seed = r.i32InitializeFromClock();
    EXPECT_EQ(r.poi32InitialSeed, seed);
    EXPECT_GT(seed, 0);
    EERandom same = rngWithSeed(seed);
    EXPECT_EQ(r.f64NextUniformRNDtopQuality(), same.f64NextUniformRNDtopQuality());
}

// The Poisson functions draw from the global eRandom. SetUp keeps a copy and reseeds with 12345,
// and TearDown restores the copy, so the draws of these tests neither depend on nor change the
// stream that other tests see.
class PoissonTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = eRandom;
        eRandom.poi32InitialSeed = 12345;
        eRandom.voiInitializeRNGsFromSeed();
    }
    void TearDown() override { eRandom = saved; }
    EERandom saved;
};

// Twenty draws at mean 3.5 from seed 12345 are pinned, so any change in how the uniform deviates
// are turned into counts shows.
TEST_F(PoissonTest, SequenceOfAFixedSeed) {
    const std::vector<std::int32_t> expected = {0, 1, 0, 3, 3, 6, 4, 4, 4, 1, 2, 3, 3, 3, 2, 5, 2, 2, 1, 3};
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(i32Poisson(3.5), expected[i]) << i;
}

// For zero, negative zero and a negative mean the result is 0, yet exactly one deviate is used. A
// copy advanced once must match both the global state and the next draw, which keeps later draws
// aligned whatever mean a caller passes.
TEST_F(PoissonTest, ZeroOrNegativeMeanGivesZeroAndConsumesOneDeviate) {
    for (double mean : {0.0, -0.0, -2.0}) {
        EERandom reference = eRandom;
        EXPECT_EQ(i32Poisson(mean), 0) << mean;
        reference.f64NextUniformRNDtopQuality();
        EXPECT_EQ(eRandom.poi32TQ_iy, reference.poi32TQ_iy) << mean;
        EXPECT_EQ(eRandom.f64NextUniformRNDtopQuality(), reference.f64NextUniformRNDtopQuality()) << mean;
    }
}

TEST_F(PoissonTest, HugeMeanHitsTheCap) {
    // exp(-800) is 0 in double precision: the product never falls below it.
    EXPECT_EQ(i32Poisson(800.0), 2000000);
}

// i32PoissonWithLimit takes exp(-mean) already computed and must give the same counts as
// i32Poisson. The stream is copied, five means are drawn, the stream is restored, and the limit
// form runs the same means in the same order.
TEST_F(PoissonTest, LimitFormDrawsTheSame) {
    EERandom copy = eRandom;
    std::vector<std::int32_t> direct;
    for (double mean : {0.1, 2.0, 0.1, 0.1, 7.5})
        direct.push_back(i32Poisson(mean));
    eRandom = copy;
    std::size_t i = 0;
    for (double mean : {0.1, 2.0, 0.1, 0.1, 7.5})
        EXPECT_EQ(i32PoissonWithLimit(std::exp(-mean)), direct[i++]);
}

// For each mean, 40000 draws give the sample mean, which must fall within five standard errors
// sqrt(mean/n) (for mean 10 that is 5·0.0158, about 0.079). They also give the population variance
// q/n − m², which must be within 5% of the mean, as a Poisson variance equals its mean.
TEST_F(PoissonTest, MeanAndVarianceMatchTheDistribution) {
    for (double mean : {0.1, 1.0, 10.0, 50.0}) {
        const int n = 40000;
        double s = 0.0, q = 0.0;
        for (int i = 0; i < n; ++i) {
            const double k = i32Poisson(mean);
            s += k;
            q += k * k;
        }
        const double m = s / n;
        const double var = q / n - m * m;
        EXPECT_NEAR(m, mean, 5.0 * std::sqrt(mean / n)) << mean;
        EXPECT_NEAR(var / mean, 1.0, 0.05) << mean;
    }
}
