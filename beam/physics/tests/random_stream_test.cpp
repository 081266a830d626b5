/*
 * Checks the keyed random stream, in which each (key, index) pair always yields the same words,
 * uniform, exponential and normal values. A table of reference rows is compared directly, and
 * again from four threads at once, so any result that depended on which thread calls it would
 * fail. Derived variates are checked against the plain uniform they come from. Sample moments over
 * 200000 indices check the distributions' shapes.
 */
#include "physics/RandomStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

namespace trakona {
namespace {

// Reference values from an independent transcription of the hash with explicit 32-bit masks.
struct Vector {
    // k is the key and i the index passed to every stream call; x and y are the two expected hash
    // words.
    std::uint32_t k, i;
    std::uint32_t x, y;
    double uniform, exponential, normal01, normal25var4;
};

constexpr Vector kVectors[] = {
    {0, 0, 0xb688ecee, 0xae9faf88, 0.7130268175811796, 0.3382362469593466, -0.8224620684222784,
     0.8550758631554431},
    {0, 1, 0x8043de2a, 0x6fe536a1, 0.5010355809789829, 0.6910781605009376, -0.005351628279384134,
     2.4892967434412316},
    {1, 0, 0x8fd42d6e, 0xd8c46a87, 0.5618313212987843, 0.576553614177232, -0.5604253687535987,
     1.3791492624928026},
    {12345, 678, 0x1e9a1bbc, 0xde57c94b, 0.11953900681541464, 2.124112544007572, 0.04681613840465076,
     2.5936322768093016},
    {0xffffffff, 0xffffffff, 0xa8a384c7, 0xfde86023, 0.6587450969945237, 0.4174186220468271,
     -1.1432415126103759, 0.21351697477924825},
    {0xdeadbeef, 42, 0x406747ea, 0x8b7427f8, 0.2515759418124196, 1.3800103795051561, 1.6320822350870308,
     5.7641644701740615},
    // U(7, 121) < e^-5: the exponential continues 5 + E(7, 122 + 71268197).
    {7, 121, 0, 0, 0.004552531499531556, 5.7631988787361905, 0, 0},
};

static_assert(streamHash(0, 0) == 0xb688ecee, "the hash is a compile-time constant too");

void checkVector(const Vector& v) {
    // Rows whose x and y are both zero, like the last one, check only the uniform and the
    // exponential; their other fields are left unset.
    if (v.x || v.y) {
        EXPECT_EQ(streamWords(v.k, v.i).x, v.x);
        EXPECT_EQ(streamWords(v.k, v.i).y, v.y);
        EXPECT_EQ(streamHash(v.k, v.i), v.x);
        EXPECT_DOUBLE_EQ(streamNormal(v.k, v.i, 0, 1), v.normal01);
        EXPECT_DOUBLE_EQ(streamNormal(v.k, v.i, 2.5, 4), v.normal25var4);
    }
    EXPECT_DOUBLE_EQ(streamUniform(v.k, v.i), v.uniform);
    EXPECT_DOUBLE_EQ(streamExponential(v.k, v.i), v.exponential);
}

TEST(RandomStream, HandComputedVectors) {
    for (const Vector& v : kVectors) {
        SCOPED_TRACE(testing::Message() << "k=" << v.k << " i=" << v.i);
        checkVector(v);
    }
}

TEST(RandomStream, SameValuesInEveryThread) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (const Vector& v : kVectors)
                checkVector(v);
        });
    for (auto& t : threads)
        t.join();
}

TEST(RandomStream, DerivedVariates) {
    // Uniform on [0, a) and integers below n come from the same uniform.
    EXPECT_DOUBLE_EQ(streamUniform(0, 0, 10), 7.130268175811796);
    // The same uniforms scaled and floored: 0.713…·10 gives 7, 0.1195…·100 gives 11, and n = 1 can
    // only give 0.
    EXPECT_EQ(streamBelow(0, 0, 10), 7u);
    EXPECT_EQ(streamBelow(12345, 678, 100), 11u);
    EXPECT_EQ(streamBelow(0, 0, 1), 0u);
    // The two halves of a normal pair share their uniforms: cos and sin of one angle.
    double a = streamNormal(99, 10, 0, 1), b = streamNormal(99, 11, 0, 1);
    // Indices 10 and 11 form one pair, so cos² + sin² = 1 leaves a² + b² equal to the squared
    // radius 2·|ln u| taken from index 10's uniform; the 1e-20 keeps the log finite.
    double r2 = 2 * std::fabs(std::log(streamUniform(99, 10) + 1e-20));
    EXPECT_NEAR(a * a + b * b, r2, 1e-12);
    // A variance of 9 scales the standard draw by 3 and then adds the mean 1.
    EXPECT_DOUBLE_EQ(streamNormal(99, 10, 1, 9), 1 + 3 * a);
}

TEST(RandomStream, Distributions) {
    // Moments over many indices of one key; tolerances are many standard errors wide.
    const int n = 200000;
    double su = 0, se = 0, se2 = 0, sn = 0, sn2 = 0;
    int tail5 = 0, tail7 = 0;
    for (int i = 0; i < n; ++i) {
        auto idx = static_cast<std::uint32_t>(i);
        double u = streamUniform(2024, idx);
        ASSERT_GE(u, 0);
        ASSERT_LT(u, 1);
        su += u;
        double e = streamExponential(2024, idx);
        se += e, se2 += e * e;
        tail5 += e > 5, tail7 += e > 7;
        double g = streamNormal(2024, idx, 0, 1);
        sn += g, sn2 += g * g;
    }
    // One standard error of a uniform mean here is about sqrt(1/12/200000) ≈ 0.00065, so 0.005 is
    // roughly eight errors wide.
    EXPECT_NEAR(su / n, 0.5, 0.005);
    EXPECT_NEAR(se / n, 1, 0.01);
    // An exponential's second moment is 2, and its tail beyond t is e^-t.
    EXPECT_NEAR(se2 / n, 2, 0.05);
    EXPECT_NEAR(tail5 / double(n), std::exp(-5.0), 0.0008);
    EXPECT_NEAR(tail7 / double(n), std::exp(-7.0), 0.0003);
    EXPECT_NEAR(sn / n, 0, 0.01);
    EXPECT_NEAR(sn2 / n, 1, 0.015);
}

} // namespace
} // namespace trakona
