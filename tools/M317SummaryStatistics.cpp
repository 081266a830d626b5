#include "M317SummaryStatistics.h"

#include <cmath>
#include <limits>

namespace {

constexpr double f64NaN = std::numeric_limits<double>::quiet_NaN();

// Continued fraction of the regularised incomplete beta function (modified Lentz method).
double f64BetaContinuedFraction(double a, double b, double x) {
    constexpr double tiny = 1e-300;
    double c = 1.0;
    double d = 1.0 - (a + b) * x / (a + 1.0);
    if (std::fabs(d) < tiny) d = tiny;
    d = 1.0 / d;
    double h = d;
    for (int m = 1; m <= 300; ++m) {
        for (int half = 0; half < 2; ++half) {
            const double numerator = half == 0 ? m * (b - m) * x / ((a + 2 * m - 1) * (a + 2 * m))
                                               : -(a + m) * (a + b + m) * x / ((a + 2 * m) * (a + 2 * m + 1));
            d = 1.0 + numerator * d;
            if (std::fabs(d) < tiny) d = tiny;
            c = 1.0 + numerator / c;
            if (std::fabs(c) < tiny) c = tiny;
            d = 1.0 / d;
            h *= d * c;
            if (half == 1 && std::fabs(d * c - 1.0) < 1e-15) return h;
        }
    }
    return h;
}

// I_x(a, b), the regularised incomplete beta function.
double f64RegularisedBeta(double a, double b, double x) {
    if (x <= 0) return 0;
    if (x >= 1) return 1;
    const double front =
        std::exp(std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) + a * std::log(x) + b * std::log1p(-x));
    if (x < (a + 1) / (a + b + 2)) return front * f64BetaContinuedFraction(a, b, x) / a;
    return 1.0 - front * f64BetaContinuedFraction(b, a, 1.0 - x) / b;
}

// P(T <= t) for Student's t with nu degrees of freedom.
double f64StudentTDistribution(double t, double nu) {
    const double tail = 0.5 * f64RegularisedBeta(nu / 2, 0.5, nu / (nu + t * t));
    return t >= 0 ? 1.0 - tail : tail;
}

} // namespace

double f64StudentTQuantile(double p, double degreesOfFreedom) {
    if (!(p > 0 && p < 1) || !(degreesOfFreedom > 0)) return f64NaN;
    if (p < 0.5) return -f64StudentTQuantile(1 - p, degreesOfFreedom);
    // Bisection on the distribution function: the quantile lies between 0 and a bound that doubles
    // until it is passed.
    double low = 0, high = 1;
    while (f64StudentTDistribution(high, degreesOfFreedom) < p && high < 1e300)
        high *= 2;
    for (int i = 0; i < 200 && high - low > 1e-13 * high; ++i) {
        const double middle = 0.5 * (low + high);
        (f64StudentTDistribution(middle, degreesOfFreedom) < p ? low : high) = middle;
    }
    return 0.5 * (low + high);
}

M317MeanInterval MeanInterval(double count, double sum, double sumOfSquares, double level) {
    M317MeanInterval result{count, f64NaN, f64NaN, f64NaN, f64NaN};
    if (!(count >= 1)) return result;
    result.uof64Mean = sum / count;
    if (!(count >= 2)) return result;
    // A radicand below 0 can only come from rounding: the observations were equal.
    const double variance = std::fmax(0.0, (sumOfSquares - sum * sum / count) / (count - 1));
    result.uof64StdDev = std::sqrt(variance);
    const double half =
        f64StudentTQuantile(1 - (1 - level) / 2, count - 1) * result.uof64StdDev / std::sqrt(count);
    result.uof64Low = result.uof64Mean - half;
    result.uof64High = result.uof64Mean + half;
    return result;
}
