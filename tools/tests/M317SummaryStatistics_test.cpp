// The Student-t quantile against published table values, and the confidence interval of a mean
// against the textbook formula mean -/+ t(0.975, n - 1) * s / sqrt(n).
#include "M317SummaryStatistics.h"

#include <cmath>
#include <gtest/gtest.h>

TEST(M317SummaryStatistics, StudentTQuantileMatchesTables) {
    const struct {
        double p, nu, t;
    } table[] = {
        {0.975, 1, 12.7062047}, {0.975, 2, 4.3026527},  {0.975, 4, 2.7764451},    {0.975, 5, 2.5705818},
        {0.975, 10, 2.2281389}, {0.975, 30, 2.0422725}, {0.975, 1000, 1.9623391}, {0.995, 3, 5.8409093},
        {0.95, 20, 1.7247182},  {0.5, 7, 0.0},          {0.025, 4, -2.7764451}};
    for (const auto& row : table)
        EXPECT_NEAR(f64StudentTQuantile(row.p, row.nu), row.t, 1e-6)
            << "p = " << row.p << ", nu = " << row.nu;
    EXPECT_TRUE(std::isnan(f64StudentTQuantile(1.0, 3)));
    EXPECT_TRUE(std::isnan(f64StudentTQuantile(0.975, 0)));
}

TEST(M317SummaryStatistics, ConfidenceIntervalOfClickTimes) {
    // Click times 3, 5, 7, 9, 11: mean 7, s^2 = (16 + 4 + 0 + 4 + 16) / 4 = 10, and with
    // t(0.975, 4) = 2.7764451 the half width is 2.7764451 * sqrt(10) / sqrt(5) = 3.9264863.
    double sum = 0, squares = 0;
    for (double t : {3, 5, 7, 9, 11}) {
        sum += t;
        squares += t * t;
    }
    const M317MeanInterval ci = MeanInterval(5, sum, squares);
    EXPECT_DOUBLE_EQ(ci.uof64Mean, 7);
    EXPECT_NEAR(ci.uof64StdDev, std::sqrt(10.0), 1e-12);
    EXPECT_NEAR(ci.uof64Low, 7 - 3.9264863, 1e-6);
    EXPECT_NEAR(ci.uof64High, 7 + 3.9264863, 1e-6);

    // A 90 % interval of the same times uses t(0.95, 4) = 2.1318468.
    const M317MeanInterval ci90 = MeanInterval(5, sum, squares, 0.90);
    EXPECT_NEAR(ci90.uof64High - 7, 2.1318468 * std::sqrt(2.0), 1e-6);
}

TEST(M317SummaryStatistics, TooFewOrEqualObservations) {
    const M317MeanInterval none = MeanInterval(0, 0, 0);
    EXPECT_TRUE(std::isnan(none.uof64Mean) && std::isnan(none.uof64StdDev) && std::isnan(none.uof64Low));
    const M317MeanInterval one = MeanInterval(1, 42, 42 * 42);
    EXPECT_EQ(one.uof64Mean, 42);
    EXPECT_TRUE(std::isnan(one.uof64StdDev) && std::isnan(one.uof64Low) && std::isnan(one.uof64High));
    // Equal observations whose sums round to a slightly negative variance: sd 0, no NaN.
    const double x = 0.1;
    const M317MeanInterval equal = MeanInterval(3, 3 * x, 3 * x * x * (1 - 1e-16));
    EXPECT_EQ(equal.uof64StdDev, 0);
    EXPECT_DOUBLE_EQ(equal.uof64Low, equal.uof64Mean);
    EXPECT_DOUBLE_EQ(equal.uof64High, equal.uof64Mean);
}
