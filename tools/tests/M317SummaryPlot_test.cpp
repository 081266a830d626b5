// The figure: one measured marker per parameter set with a click rate, the abscissa chosen by
// what varies across the sets, and finite coordinates whatever the statistics hold.
#include "M317SummaryPlot.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace {

constexpr double f64NaN = std::numeric_limits<double>::quiet_NaN();

int i32Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

M317SetSummary Set(double K, double Ur, double Sr, double rate) {
    M317SetSummary s;
    s.uoSet = {K, 2, 0, 0, Ur, Sr, 20, 100000};
    s.uoi32Histories = 2;
    s.uof64Clicks = 40;
    s.uof64ClickRate = rate;
    s.uof64ClickRateLow = rate * 0.8;
    s.uof64ClickRateHigh = rate * 1.3;
    s.uof64PredictedClickRate = rate * 0.9;
    s.uof64FinalFitnessMean = f64NaN;
    return s;
}

M317Summary SummaryOf(std::initializer_list<M317SetSummary> sets) {
    M317Summary summary;
    summary.uovecSets = sets;
    return summary;
}

} // namespace

TEST(M317SummaryPlot, AbscissaIsWhatVaries) {
    const struct {
        M317Summary summary;
        int measured;
        std::string label;
    } cases[] = {
        // Only Ur varies: plotted against Ur, the predictions joined by a line.
        {SummaryOf({Set(2000, 0.1, -0.02, 0.01), Set(2000, 0.12, -0.02, 0.02), Set(2000, 0.14, -0.02, 0.05)}),
         3, "Ur (mutations per genome and generation)"},
        // K and Ur vary: Ur/|Sr|. A set without a rate has no marker.
        {SummaryOf({Set(2000, 0.1, -0.02, 0.01), Set(5000, 0.12, -0.02, 0.02), Set(200, 1, -0.2, f64NaN)}), 2,
         "Ur / |Sr|"},
        // One set: Ur/|Sr| as well.
        {SummaryOf({Set(2000, 0.1, -0.02, 0.01)}), 1, "Ur / |Sr|"},
        // Sr = 0 cannot be placed on Ur/|Sr|.
        {SummaryOf({Set(2000, 0.1, -0.02, 0.01), Set(3000, 0.1, 0, 0.2)}), 1, "Ur / |Sr|"},
        // Only Sr varies, through negative values: a linear axis of Sr.
        {SummaryOf({Set(2000, 0.1, -0.03, 0.004), Set(2000, 0.1, -0.02, 0.01)}), 2,
         "Sr (selection coefficient)"},
    };
    for (const auto& c : cases) {
        const std::string svg = strSummarySVG(c.summary);
        EXPECT_EQ(i32Count(svg, "class=\"measured\""), c.measured) << c.label;
        EXPECT_EQ(i32Count(svg, "class=\"predicted\""), c.measured) << c.label;
        EXPECT_NE(svg.find(">" + c.label), std::string::npos) << c.label;
        EXPECT_EQ(svg.find("nan"), std::string::npos) << c.label;
    }
}

TEST(M317SummaryPlot, DegenerateStatisticsStayInsideThePlot) {
    // No confidence interval (one click time), an interval without upper bound, a rate far off
    // its prediction, no prediction at all, and no set with a rate.
    M317SetSummary single = Set(2000, 0.1, -0.02, 0.01);
    single.uof64ClickRateLow = single.uof64ClickRateHigh = f64NaN;
    M317SetSummary unbounded = Set(2000, 0.2, -0.02, 0.5);
    unbounded.uof64ClickRateHigh = std::numeric_limits<double>::infinity();
    M317SetSummary unpredicted = Set(2000, 0.3, -0.02, 1e-7);
    unpredicted.uof64PredictedClickRate = f64NaN;
    for (const M317Summary& summary : {SummaryOf({single, unbounded, unpredicted}),
                                       SummaryOf({Set(200, 1, -0.2, f64NaN)}), SummaryOf({})}) {
        const std::string svg = strSummarySVG(summary);
        EXPECT_EQ(svg.find("nan"), std::string::npos);
        EXPECT_EQ(svg.find("=\"inf"), std::string::npos);
        EXPECT_EQ(svg.find("=\"-inf"), std::string::npos);
        // Every coordinate lies on the canvas.
        for (const char* attribute : {" cx=\"", " cy=\"", " y1=\"", " y2=\""})
            for (std::size_t at = svg.find(attribute); at != std::string::npos;
                 at = svg.find(attribute, at + 1)) {
                const double v = std::stod(svg.substr(at + std::string(attribute).size()));
                EXPECT_TRUE(v >= 0 && v <= 1280) << attribute << v;
            }
    }
}
