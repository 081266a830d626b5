/*
 * Renders an M317Summary as one standalone SVG image: a left panel of ratchet click rate per
 * parameter set and a right panel of the fitness steps of one history, with notes underneath.
 * strSummarySVG writes the document header, then calls voiRatePanel, which also appends notes, and
 * voiFitnessPanel, then prepends two fixed notes. In each panel, MakeAxis turns the plotted values
 * into an Axis. SVG::voiAxes draws that axis, and every point is then placed through f64Pixel or
 * f64ClampedPixel. All markup builds up in one SVG object's stream. Text taken from the data
 * passes through strXML, while tick labels go in raw because they may hold a tspan.
 */
#include "M317SummaryPlot.h"

#include "M317SummaryReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <sstream>
#include <vector>

namespace {

// The canvas size and the pixel rows shared by both panels. Each y axis is built with
// f64PlotBottom as its low pixel, so larger values are drawn higher up.
constexpr double f64Width = 1280, f64Height = 640;
constexpr double f64PlotTop = 110, f64PlotBottom = 480;
const char* const pcstrMeasuredColour = "#1f5fa8";
const char* const pcstrPredictedColour = "#d2691e";
const char* const pcstrFont = "DejaVu Sans, Arial, Helvetica, sans-serif";

// Escapes the characters that would end element content or a double-quoted attribute, e.g. "a<b"
// becomes "a&lt;b". Apostrophes pass unchanged, which holds up because every attribute this file
// writes is double-quoted.
std::string strXML(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Pixel coordinate with one decimal.
std::string strPx(double value) {
    char text[32];
    // Rounds to one decimal with %.1f, e.g. 123.456 becomes "123.5".
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// A number for labels: few digits, a true minus sign.
std::string strLabel(double value, int digits = 4) {
    std::string text = strSummaryNumber(value, digits);
    // Swaps a leading ASCII hyphen from strSummaryNumber for U+2212, e.g. "-0.5" becomes "−0.5".
    // Other text is left as it is.
    if (!text.empty() && text[0] == '-') text = "\u2212" + text.substr(1);
    return text;
}

struct Tick {
    double uof64Value;
    // Written unescaped by voiAxes, so any markup here must already be well formed.
    std::string uostrLabel; // SVG text content (may hold a tspan)
};

// One axis: a value range mapped onto a pixel range, linear or logarithmic, with its ticks.
struct Axis {
    double uof64Low = 0, uof64High = 1;
    bool uobooLog = false;
    double uof64PixelLow = 0, uof64PixelHigh = 1;
    std::vector<Tick> uovecTicks;

    double f64Pixel(double value) const {
        // Finds the fraction along the value range, in log10 on a log axis, and interpolates the
        // pixel from it. E.g. a log axis of 1..100 on pixels 480..110 puts 10 at f = 0.5, pixel
        // 295. There is no clamping, so values outside the range land outside the frame.
        const double f = uobooLog ? (std::log10(value) - std::log10(uof64Low)) /
                                        (std::log10(uof64High) - std::log10(uof64Low))
                                  : (value - uof64Low) / (uof64High - uof64Low);
        return uof64PixelLow + f * (uof64PixelHigh - uof64PixelLow);
    }
    // The pixel of a value, held inside the axis (values beyond it, infinite ones included).
    double f64ClampedPixel(double value) const {
        // On a log axis, NaN and values ≤ 0 go to the low end, since log10 of them has no pixel.
        // +infinity clamps to the high end, so an unbounded interval top is drawn at the frame
        // edge.
        if (std::isnan(value) || (uobooLog && value <= 0)) value = uof64Low;
        value = std::clamp(value, uof64Low, uof64High);
        return f64Pixel(value);
    }
};

std::string strDecadeLabel(int exponent) {
    // Exponents −3..4 are written as plain numbers (0.001 up to 10000). Others become "10" with
    // the exponent as a superscript tspan raised 8 px, e.g. −5 gives 10 and a raised "−5".
    if (exponent >= -3 && exponent <= 4) return strLabel(std::pow(10.0, exponent));
    return "10<tspan dy=\"-8\" font-size=\"12\">" + strLabel(exponent) + "</tspan>";
}

// Axis over the finite values given; logarithmic when `allowLog`, all values are positive and
// they span a factor of 20 or more.
Axis MakeAxis(std::vector<double> values, bool allowLog, double pixelLow, double pixelHigh) {
    Axis axis;
    axis.uof64PixelLow = pixelLow;
    axis.uof64PixelHigh = pixelHigh;
    // Infinite and NaN values are dropped. If none remain, the range 0..1 is used so the axis
    // still gets ticks.
    std::erase_if(values, [](double v) { return !std::isfinite(v); });
    if (values.empty()) values = {0, 1};
    const auto [minIt, maxIt] = std::minmax_element(values.begin(), values.end());
    double low = *minIt, high = *maxIt;
    // Example: 0.02..0.5 has a ratio of 25, so the axis is log with first = −2 and last = 0. The
    // axis runs 0.01..1 with ticks at 0.01, 0.02, 0.05, 0.1, 0.2, 0.5 and 1.
    if (allowLog && low > 0 && high / low >= 20) {
        axis.uobooLog = true;
        const int first = static_cast<int>(std::floor(std::log10(low)));
        const int last = static_cast<int>(std::ceil(std::log10(high)));
        axis.uof64Low = std::pow(10.0, first);
        axis.uof64High = std::pow(10.0, last);
        for (int e = first; e <= last; ++e) {
            axis.uovecTicks.push_back({std::pow(10.0, e), strDecadeLabel(e)});
            // The 2× and 5× ticks are added only when the axis spans two decades or fewer, and
            // never above the last decade, where the axis ends.
            if (last - first <= 2 && e < last)
                for (double m : {2.0, 5.0})
                    axis.uovecTicks.push_back({m * std::pow(10.0, e), strLabel(m * std::pow(10.0, e))});
        }
        return axis;
    }
    // When all values are equal to a relative 1e−12, the range is widened by 10% of the value, or
    // by 1 around zero. E.g. all 0.04 gives 0.036..0.044.
    if (high - low <= std::fabs(high) * 1e-12) {
        const double pad = low == 0 ? 1 : std::fabs(low) * 0.1;
        low -= pad;
        high += pad;
    }
    // A margin on both sides, but none below 0 when no value is negative.
    const double pad = (high - low) * 0.06;
    low = low >= 0 ? std::max(0.0, low - pad) : low - pad;
    high += pad;
    // Steps of 1, 2 or 5 times a power of ten, about six ticks.
    const double rough = (high - low) / 6;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = power;
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= rough) {
            step = m * power;
            break;
        }
    axis.uof64Low = std::floor(low / step) * step;
    axis.uof64High = std::ceil(high / step) * step;
    // The tolerance of step·1e−9 keeps the top tick when repeated addition lands just above
    // uof64High.
    for (double v = axis.uof64Low; v <= axis.uof64High + step * 1e-9; v += step) {
        // Snaps an accumulated near-zero value to exact 0, so its label reads "0" rather than a
        // tiny leftover.
        const double tick = std::fabs(v) < step * 1e-9 ? 0 : v;
        axis.uovecTicks.push_back({tick, strLabel(tick, 6)});
    }
    return axis;
}

// Builds the SVG markup in uoOut, one element per line. voiText inserts its content raw, so
// callers escape it. Any `extra` or `style` text must begin with, or be separated by, a space.
class SVG {
public:
    std::ostringstream uoOut;

    void voiText(double x, double y, const std::string& content, int size, const std::string& extra = "") {
        uoOut << "<text x=\"" << strPx(x) << "\" y=\"" << strPx(y) << "\" font-size=\"" << size << "\""
              << extra << ">" << content << "</text>\n";
    }
    void voiLine(double x1, double y1, double x2, double y2, const std::string& style) {
        uoOut << "<line x1=\"" << strPx(x1) << "\" y1=\"" << strPx(y1) << "\" x2=\"" << strPx(x2)
              << "\" y2=\"" << strPx(y2) << "\" " << style << "/>\n";
    }
    void voiCircle(double x, double y, double r, const std::string& cls, const std::string& style,
                   const std::string& title) {
        uoOut << "<circle class=\"" << cls << "\" cx=\"" << strPx(x) << "\" cy=\"" << strPx(y) << "\" r=\""
              << strPx(r) << "\" " << style << "><title>" << strXML(title) << "</title></circle>\n";
    }
    // A diamond with half-diagonal r, always drawn with a white fill and a predicted-colour
    // outline.
    void voiDiamond(double x, double y, double r, const std::string& cls, const std::string& title) {
        uoOut << "<path class=\"" << cls << "\" d=\"M" << strPx(x) << " " << strPx(y - r) << " L"
              << strPx(x + r) << " " << strPx(y) << " L" << strPx(x) << " " << strPx(y + r) << " L"
              << strPx(x - r) << " " << strPx(y) << " Z\" fill=\"white\" stroke=\"" << pcstrPredictedColour
              << "\" stroke-width=\"2.5\"><title>" << strXML(title) << "</title></path>\n";
    }
    void voiPolyline(const std::vector<std::pair<double, double>>& points, const std::string& style) {
        // With fewer than two points nothing is written, so an empty prediction series leaves no
        // element.
        if (points.size() < 2) return;
        uoOut << "<polyline fill=\"none\" " << style << " points=\"";
        for (const auto& [x, y] : points)
            uoOut << strPx(x) << "," << strPx(y) << " ";
        uoOut << "\"/>\n";
    }

    // Frame, grid, ticks and labels of a plot area.
    void voiAxes(const Axis& x, const Axis& y, const std::string& xLabel, const std::string& yLabel) {
        // The y axis was built with the bottom row as its low pixel, so uof64PixelLow is the
        // bottom edge.
        const double left = x.uof64PixelLow, right = x.uof64PixelHigh, bottom = y.uof64PixelLow,
                     top = y.uof64PixelHigh;
        uoOut << "<rect x=\"" << strPx(left) << "\" y=\"" << strPx(top) << "\" width=\""
              << strPx(right - left) << "\" height=\"" << strPx(bottom - top)
              << "\" fill=\"white\" stroke=\"#444\" stroke-width=\"1.5\"/>\n";
        for (const Tick& t : x.uovecTicks) {
            const double px = x.f64Pixel(t.uof64Value);
            voiLine(px, top, px, bottom, "stroke=\"#e3e3e3\" stroke-width=\"1\"");
            voiLine(px, bottom, px, bottom + 6, "stroke=\"#444\" stroke-width=\"1.5\"");
            voiText(px, bottom + 26, t.uostrLabel, 15, " text-anchor=\"middle\"");
        }
        for (const Tick& t : y.uovecTicks) {
            const double py = y.f64Pixel(t.uof64Value);
            voiLine(left, py, right, py, "stroke=\"#e3e3e3\" stroke-width=\"1\"");
            voiLine(left - 6, py, left, py, "stroke=\"#444\" stroke-width=\"1.5\"");
            voiText(left - 10, py + 5, t.uostrLabel, 15, " text-anchor=\"end\"");
        }
        uoOut << "<rect x=\"" << strPx(left) << "\" y=\"" << strPx(top) << "\" width=\""
              << strPx(right - left) << "\" height=\"" << strPx(bottom - top)
              << "\" fill=\"none\" stroke=\"#444\" stroke-width=\"1.5\"/>\n";
        voiText((left + right) / 2, bottom + 58, strXML(xLabel), 17, " text-anchor=\"middle\"");
        const double yMiddle = (top + bottom) / 2;
        // The y label is rotated −90° about its own anchor, 72 px left of the frame, so it reads
        // bottom to top.
        voiText(left - 72, yMiddle, strXML(yLabel), 17,
                " text-anchor=\"middle\" transform=\"rotate(-90 " + strPx(left - 72) + " " + strPx(yMiddle) +
                    ")\"");
    }
};

struct RatePoint {
    double uof64X;
    // Points into summary.uovecSets, so it stays valid only while that summary lives.
    const M317SetSummary* upSet;
};

// The x value of every plotted set and the axis label: the one parameter that varies among the
// sets, or Ur/|Sr|.
struct RateAbscissa {
    std::string uostrLabel;
    std::vector<RatePoint> uovecPoints;
    bool uobooOneParameter = false;
    int uoi32Skipped = 0; // sets with a rate that cannot be placed (Sr = 0 on the Ur/|Sr| axis)
};

// Needs a non-empty `sets`, because each set is compared with sets.front(). A parameter varies
// when any set differs from the first one. With exactly one varying parameter, its value is the x
// value. With none (e.g. a single set) or several, Ur/|Sr| is used instead, and sets with Sr = 0
// are counted in uoi32Skipped rather than placed.
RateAbscissa ChooseAbscissa(const std::vector<const M317SetSummary*>& sets) {
    RateAbscissa result;
    std::vector<int> varying;
    for (int i = 0; i < i32SetParameterCount; ++i)
        if (std::any_of(sets.begin(), sets.end(),
                        [&](const M317SetSummary* s) { return s->uoSet[i] != sets.front()->uoSet[i]; }))
            varying.push_back(i);
    if (varying.size() == 1) {
        const int i = varying.front();
        result.uobooOneParameter = true;
        result.uostrLabel = std::string(pcaSetSymbols[i]) + " (" + pcaSetUnits[i] + ")";
        for (const M317SetSummary* s : sets)
            result.uovecPoints.push_back({s->uoSet[i], s});
        return result;
    }
    result.uostrLabel = "Ur / |Sr| (ratchet mutation rate over selection coefficient)";
    for (const M317SetSummary* s : sets) {
        if (s->uoSet[i32SetSr] == 0) {
            ++result.uoi32Skipped;
            continue;
        }
        result.uovecPoints.push_back({s->uoSet[i32SetUr] / std::fabs(s->uoSet[i32SetSr]), s});
    }
    return result;
}

// Tooltip text: all eight inputs in parameter-set order, then the counts and rate. The prediction
// is appended only when it is not NaN.
std::string strSetTitle(const M317SetSummary& s) {
    std::string title;
    for (int i = 0; i < i32SetParameterCount; ++i)
        title += std::string(i ? ", " : "") + pcaSetSymbols[i] + " = " + strSummaryNumber(s.uoSet[i]);
    title += ": " + std::to_string(s.uoi32Histories) + " histories, " + strSummaryNumber(s.uof64Clicks) +
             " click times, rate " + strSummaryNumber(s.uof64ClickRate, 4) + " per generation";
    if (!std::isnan(s.uof64PredictedClickRate))
        title += " (predicted " + strSummaryNumber(s.uof64PredictedClickRate, 4) + ")";
    return title;
}

void voiLegendEntry(SVG& svg, double x, double y, const std::string& marker, const std::string& text) {
    // The marker markup goes in raw at coordinates the caller chooses. The label sits 22 px to the
    // right and 5 px lower, so it lines up with a marker centred on y.
    svg.uoOut << marker;
    svg.voiText(x + 22, y + 5, strXML(text), 15);
}

// Left panel: click rate against the varying parameter.
void voiRatePanel(SVG& svg, const M317Summary& summary, std::vector<std::string>& notes) {
    // The panel spans x = 110..590, leaving room at the left for the rotated y label and the tick
    // labels.
    const double left = 110, right = 590;
    std::vector<const M317SetSummary*> sets;
    for (const M317SetSummary& s : summary.uovecSets)
        if (std::isfinite(s.uof64ClickRate) && s.uof64ClickRate > 0) sets.push_back(&s);
    svg.voiText((left + right) / 2, 36, "Speed of Muller\u2019s ratchet", 22,
                " text-anchor=\"middle\" font-weight=\"bold\"");
    // Never negative, because `sets` is a subset of uovecSets.
    const int withoutRate = static_cast<int>(summary.uovecSets.size() - sets.size());
    if (withoutRate > 0)
        notes.push_back(
            std::to_string(withoutRate) + " parameter set" + (withoutRate == 1 ? "" : "s") +
            " without a measured click time (fewer than two ratchet clicks before meltdown) not shown.");
    if (sets.empty()) {
        svg.voiText((left + right) / 2, 290, "no parameter set with a measured click rate", 17,
                    " text-anchor=\"middle\"");
        return;
    }
    // Reached only with a non-empty `sets`, as ChooseAbscissa requires.
    const RateAbscissa abscissa = ChooseAbscissa(sets);
    if (abscissa.uoi32Skipped > 0)
        notes.push_back(std::to_string(abscissa.uoi32Skipped) +
                        " parameter set(s) with Sr = 0 not placed on the Ur/|Sr| axis.");
    std::vector<double> xs, ys;
    for (const RatePoint& p : abscissa.uovecPoints) {
        xs.push_back(p.uof64X);
        // The y range covers the rate, both interval ends and the prediction. NaN and values ≤ 0
        // fail the test, and an infinite high end passes it but MakeAxis drops it.
        for (double v : {p.upSet->uof64ClickRate, p.upSet->uof64ClickRateLow, p.upSet->uof64ClickRateHigh,
                         p.upSet->uof64PredictedClickRate})
            if (v > 0) ys.push_back(v);
    }
    // Both axes may turn logarithmic, but each does so only when its values span a factor of 20 or
    // more.
    Axis x = MakeAxis(xs, true, left, right);
    Axis y = MakeAxis(ys, true, f64PlotBottom, f64PlotTop);
    svg.voiAxes(x, y, abscissa.uostrLabel, "ratchet click rate (clicks per generation)");

    // Legend between title and plot.
    voiLegendEntry(svg, left + 10, 72,
                   "<circle cx=\"" + strPx(left + 20) + "\" cy=\"72\" r=\"6\" fill=\"" + pcstrMeasuredColour +
                       "\"/>\n" + "<line x1=\"" + strPx(left + 20) + "\" y1=\"62\" x2=\"" + strPx(left + 20) +
                       "\" y2=\"82\" stroke=\"" + pcstrMeasuredColour + "\" stroke-width=\"2\"/>\n",
                   "measured (95% CI)");
    voiLegendEntry(svg, left + 250, 72,
                   "<path d=\"M" + strPx(left + 260) + " 65 L" + strPx(left + 267) + " 72 L" +
                       strPx(left + 260) + " 79 L" + strPx(left + 253) + " 72 Z\" fill=\"white\" stroke=\"" +
                       pcstrPredictedColour + "\" stroke-width=\"2.5\"/>\n",
                   "predicted (1 / tcrpr)");

    // A copy sorted by x, so that the predicted polyline runs left to right.
    std::vector<RatePoint> ordered = abscissa.uovecPoints;
    std::sort(ordered.begin(), ordered.end(),
              [](const RatePoint& a, const RatePoint& b) { return a.uof64X < b.uof64X; });
    // The predicted points are joined by a dashed line only when x is a single input, where
    // neighbouring sets differ in that input alone.
    if (abscissa.uobooOneParameter) {
        std::vector<std::pair<double, double>> line;
        for (const RatePoint& p : ordered)
            if (p.upSet->uof64PredictedClickRate > 0)
                line.emplace_back(x.f64Pixel(p.uof64X), y.f64ClampedPixel(p.upSet->uof64PredictedClickRate));
        svg.voiPolyline(line, std::string("stroke=\"") + pcstrPredictedColour +
                                  "\" stroke-width=\"2\" stroke-dasharray=\"7 5\"");
    }
    for (const RatePoint& p : ordered) {
        const M317SetSummary& s = *p.upSet;
        const double px = x.f64Pixel(p.uof64X);
        // The interval is drawn only when its low end is known. With an infinite high end, the bar
        // runs to the top of the frame and gets no cap, which marks it as open-ended.
        if (!std::isnan(s.uof64ClickRateLow)) {
            const double low = y.f64ClampedPixel(s.uof64ClickRateLow),
                         high = y.f64ClampedPixel(s.uof64ClickRateHigh);
            const std::string style =
                std::string("stroke=\"") + pcstrMeasuredColour + "\" stroke-width=\"2\"";
            svg.voiLine(px, low, px, high, style);
            svg.voiLine(px - 6, low, px + 6, low, style);
            if (std::isfinite(s.uof64ClickRateHigh)) svg.voiLine(px - 6, high, px + 6, high, style);
        }
        // The diamond is drawn before the circle, so the measured point sits on top of its
        // prediction.
        if (s.uof64PredictedClickRate > 0)
            svg.voiDiamond(px, y.f64ClampedPixel(s.uof64PredictedClickRate), 8, "predicted", strSetTitle(s));
        svg.voiCircle(px, y.f64ClampedPixel(s.uof64ClickRate), 6.5, "measured",
                      std::string("fill=\"") + pcstrMeasuredColour + "\" stroke=\"white\" stroke-width=\"1\"",
                      strSetTitle(s));
    }
}

// Multiplier of fitness per mutation of coefficient s.
double f64FitnessFactor(double s) {
    // For s ≤ 0 the factor is 1 + s, e.g. −0.01 gives 0.99. For s > 0 it is 1/(1 − s), e.g. 0.01
    // gives about 1.0101.
    return s <= 0 ? 1 + s : 1 / (1 - s);
}

// Right panel: the fitness clicks of the history with the longest series whose direction is
// known (all effects deleterious: the fittest class falls; all advantageous: the least fit rises).
void voiFitnessPanel(SVG& svg, const M317Summary& summary) {
    const double left = 770, right = 1240;
    svg.voiText((left + right) / 2, 36, "Fitness clicks of one history", 22,
                " text-anchor=\"middle\" font-weight=\"bold\"");
    const M317History* shown = nullptr;
    for (const M317History& h : summary.uovecHistories) {
        const double sr = h.uoSet[i32SetSr], sb = h.uoSet[i32SetSb];
        // Both coefficients having the same sign (zero counts as either) fixes whether clicks
        // lower the fittest class or raise the least fit one.
        const bool known = (sr <= 0 && sb <= 0) || (sr >= 0 && sb >= 0);
        if (known && !h.uovecFitnessClicks.empty() &&
            (!shown || h.uovecFitnessClicks.size() > shown->uovecFitnessClicks.size()))
            shown = &h;
    }
    if (!shown) {
        svg.voiText((left + right) / 2, 290, "no history with fitness clicks", 17, " text-anchor=\"middle\"");
        return;
    }
    // When both coefficients are 0, the history counts as falling.
    const bool falling = shown->uoSet[i32SetSr] <= 0 && shown->uoSet[i32SetSb] <= 0;
    // Steps: generation of each click (the series holds the generations since the previous click,
    // counted from the analysis one generation after the birth) and the fitness after it.
    std::vector<std::pair<double, double>> clicks;
    // Example for a falling history: durations 120 and 80 with sizes 0.01 and 0.02 give the points
    // (119, 0.99) and (199, 0.9702).
    double t = 0, w = 1;
    for (const M317FitnessClickStream& c : shown->uovecFitnessClicks) {
        t += c.uof64AbsoluteClickDuration;
        w *= falling ? 1 - c.uof64ClickSizeFitness : 1 + c.uof64ClickSizeFitness;
        clicks.emplace_back(t - 1, w);
    }
    // The end is at least the last click, so the measured line reaches its last step. clicks is
    // non-empty because `shown` was chosen with a non-empty series.
    const double end = std::max(shown->uof64WorldTime, clicks.back().first);
    // The fitness the predicted click times lead to: one mutation class lost per click time.
    std::vector<std::pair<double, double>> expected;
    const struct {
        double s, tc;
    } kinds[] = {{shown->uoSet[i32SetSr], shown->uof64PredictedClickTime},
                 {shown->uoSet[i32SetSb], shown->uof64PredictedBackgroundClickTime}};
    // The exponents of both mutation kinds add up. E.g. Sr = −0.01 with tcrpr = 200 gives
    // ln(0.99)/200 ≈ −5.03e−5 per generation. A kind is skipped when its s is 0 or ≤ −1, or its
    // click time is ≤ 0 or ≥ 1e80.
    double logRate = 0;
    bool anyPrediction = false;
    for (const auto& k : kinds)
        if (k.s != 0 && k.s > -1 && k.tc > 0 && k.tc < 1e80) {
            logRate += std::log(f64FitnessFactor(k.s)) / k.tc;
            anyPrediction = true;
        }
    // The y range comes only from 1 and the measured fitness values, so the expected curve is
    // clamped at the frame if it runs further.
    std::vector<double> ys = {1.0};
    for (const auto& [ct, cw] : clicks)
        ys.push_back(cw);
    // 61 evenly spaced samples from generation 0 to `end` draw the exponential curve.
    const int samples = 60;
    if (anyPrediction)
        for (int i = 0; i <= samples; ++i) {
            const double g = end * i / samples;
            expected.emplace_back(g, std::exp(logRate * g));
        }
    // Both axes are linear, since allowLog is false for each.
    Axis x = MakeAxis({0.0, end}, false, left, right);
    Axis y = MakeAxis(ys, false, f64PlotBottom, f64PlotTop);
    svg.voiAxes(x, y, "generation",
                falling ? "fitness of the fittest class (start = 1)"
                        : "fitness of the least fit class (start = 1)");

    std::string subtitle = "K = " + strLabel(shown->uoSet[i32SetK]) +
                           ", Ur = " + strLabel(shown->uoSet[i32SetUr]) +
                           ", Sr = " + strLabel(shown->uoSet[i32SetSr]);
    // Ub and Sb are shown only when background mutations occur (Ub ≠ 0).
    if (shown->uoSet[i32SetUb] != 0)
        subtitle +=
            ", Ub = " + strLabel(shown->uoSet[i32SetUb]) + ", Sb = " + strLabel(shown->uoSet[i32SetSb]);
    subtitle += ", seed " + strSummaryNumber(shown->uof64Seed, 12);
    voiLegendEntry(svg, left + 10, 72,
                   "<line x1=\"" + strPx(left + 10) + "\" y1=\"72\" x2=\"" + strPx(left + 30) +
                       "\" y2=\"72\" stroke=\"" + pcstrMeasuredColour + "\" stroke-width=\"2.5\"/>\n",
                   "clicks measured");
    if (anyPrediction)
        voiLegendEntry(svg, left + 180, 72,
                       "<line x1=\"" + strPx(left + 180) + "\" y1=\"72\" x2=\"" + strPx(left + 200) +
                           "\" y2=\"72\" stroke=\"" + pcstrPredictedColour +
                           "\" stroke-width=\"2\" stroke-dasharray=\"7 5\"/>\n",
                       "from predicted click times");
    svg.voiText((left + right) / 2, 98, strXML(subtitle), 15, " text-anchor=\"middle\" fill=\"#444\"");

    // A step path: it starts at (0, 1), runs level to each click generation at the previous
    // fitness, drops or rises to the new fitness, and ends level at `end`.
    std::vector<std::pair<double, double>> path = {{x.f64ClampedPixel(0), y.f64ClampedPixel(1)}};
    double lastW = 1;
    for (const auto& [ct, cw] : clicks) {
        path.emplace_back(x.f64ClampedPixel(ct), y.f64ClampedPixel(lastW));
        path.emplace_back(x.f64ClampedPixel(ct), y.f64ClampedPixel(cw));
        lastW = cw;
    }
    path.emplace_back(x.f64ClampedPixel(end), y.f64ClampedPixel(lastW));
    std::vector<std::pair<double, double>> expectedPx;
    for (const auto& [g, ew] : expected)
        expectedPx.emplace_back(x.f64ClampedPixel(g), y.f64ClampedPixel(ew));
    // The expected curve is drawn first, so the measured steps and click dots lie over it.
    svg.voiPolyline(expectedPx, std::string("stroke=\"") + pcstrPredictedColour +
                                    "\" stroke-width=\"2\" stroke-dasharray=\"7 5\"");
    svg.voiPolyline(path, std::string("stroke=\"") + pcstrMeasuredColour + "\" stroke-width=\"2.5\"");
    for (const auto& [ct, cw] : clicks)
        svg.voiCircle(x.f64ClampedPixel(ct), y.f64ClampedPixel(cw), 3.5, "click",
                      std::string("fill=\"") + pcstrMeasuredColour + "\"",
                      "generation " + strSummaryNumber(ct, 10) + ": fitness " + strSummaryNumber(cw, 6));
}

} // namespace

// Returns the complete SVG text. The panels write in a fixed order, and the notes are placed last,
// once the rate panel has added its own.
std::string strSummarySVG(const M317Summary& summary) {
    SVG svg;
    svg.uoOut << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << f64Width << "\" height=\""
              << f64Height << "\" viewBox=\"0 0 " << f64Width << " " << f64Height << "\" font-family=\""
              << pcstrFont << "\">\n"
              << "<title>model317 results: speed of Muller's ratchet</title>\n"
              << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    std::vector<std::string> notes;
    voiRatePanel(svg, summary, notes);
    voiFitnessPanel(svg, summary);
    // The two fixed notes go in front, so the counts line always comes first, above any notes from
    // the rate panel.
    notes.insert(notes.begin(), {std::to_string(summary.uovecHistories.size()) +
                                     " independent histories in " + std::to_string(summary.uovecSets.size()) +
                                     " parameter sets, from " + std::to_string(summary.uoi32Records) +
                                     " result records; " + std::to_string(summary.i32SetAside()) +
                                     " set aside (copies, changed or unusable records).",
                                 "Click rate = 1 / mean generations between ratchet clicks; bars: 95% "
                                 "confidence interval (Student t); "
                                 "predicted: 1 / tcrpr."});
    std::string extra;
    // Notes from index 2 onward are joined into one line, so at most three note rows are drawn, at
    // y = 578, 600 and 622, inside the 640 px height.
    for (std::size_t i = 2; i < notes.size(); ++i)
        extra += (extra.empty() ? "" : " ") + notes[i];
    if (!extra.empty()) notes.resize(2), notes.push_back(extra);
    for (std::size_t i = 0; i < notes.size(); ++i)
        svg.voiText(40, 578 + 22 * i, strXML(notes[i]), 15, " fill=\"#333\"");
    svg.uoOut << "</svg>\n";
    return svg.uoOut.str();
}
