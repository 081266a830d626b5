// Statistics of the project summary: the mean of a series of observations with its Student-t
// confidence interval, computed from the count, sum and sum of squares that result records keep.
#pragma once

// Quantile of Student's t distribution with `degreesOfFreedom` (> 0) for probability p in (0, 1).
double f64StudentTQuantile(double p, double degreesOfFreedom);

// Mean, sample standard deviation and the two-sided confidence interval of the mean,
// mean -/+ t(1 - (1 - level)/2, n - 1) * sd / sqrt(n). Fields that need more observations than
// there are (the mean needs one, the rest two) are NaN.
struct M317MeanInterval {
    double uof64Count;
    double uof64Mean;
    double uof64StdDev;
    double uof64Low;
    double uof64High;
};
M317MeanInterval MeanInterval(double count, double sum, double sumOfSquares, double level = 0.95);
