/*
 * Builds the text forms of a summary. CSVColumns pairs each header with a function that renders
 * its cell, and strSummaryCSV uses that one list for both the header line and every row, so the
 * two stay aligned. The columns are the set's parameters, the history counts, then the statistics
 * read through member pointers. strSummaryTerminalTable builds its cells directly under a fixed
 * header, sizes each column to its widest cell and right-aligns it. strSummaryAccount writes the
 * counts with singular or plural endings, then the reasons records were set aside.
 * strSummaryNumber formats every double, with NaN giving an empty cell.
 */
#include "M317SummaryReport.h"

#include "M317SimulateKey.h"

#include <cmath>
#include <functional>
#include <iomanip>
#include <sstream>
#include <vector>

namespace {

// One CSV column: its header and a function that renders that column's cell for one parameter set.
struct Column {
    std::string uostrHeader;
    std::function<std::string(const M317SetSummary&)> uoValue;
};

// The statistics columns: header with unit, and the field.
const struct {
    const char* header;
    // A pointer to a double member, read for each set as s.*field, so adding a statistic column
    // needs only a new entry in this table.
    double M317SetSummary::*field;
} caStatisticsColumns[] = {
    {"click times measured (count)", &M317SetSummary::uof64Clicks},
    {"click time mean (generations)", &M317SetSummary::uof64ClickTimeMean},
    {"click time sd (generations)", &M317SetSummary::uof64ClickTimeStdDev},
    {"click time 95% CI low (generations)", &M317SetSummary::uof64ClickTimeLow},
    {"click time 95% CI high (generations)", &M317SetSummary::uof64ClickTimeHigh},
    {"sd of the histories' mean click times (generations)",
     &M317SetSummary::uof64ClickTimeBetweenHistoriesStdDev},
    {"click size mean (mutation classes)", &M317SetSummary::uof64ClickSizeMean},
    {"click rate (clicks per generation)", &M317SetSummary::uof64ClickRate},
    {"click rate 95% CI low (clicks per generation)", &M317SetSummary::uof64ClickRateLow},
    {"click rate 95% CI high (clicks per generation)", &M317SetSummary::uof64ClickRateHigh},
    {"effective click time mean (generations per mutation class)",
     &M317SetSummary::uof64EffectiveClickTimeMean},
    {"predicted click time tcrpr (generations per mutation class)", &M317SetSummary::uof64PredictedClickTime},
    {"predicted click rate 1/tcrpr (clicks per generation)", &M317SetSummary::uof64PredictedClickRate},
    {"least-loaded class size irNo (individuals)", &M317SetSummary::uof64LeastLoadedClass},
    {"extinct share (fraction of finished histories)", &M317SetSummary::uof64ExtinctShare},
    {"time to extinction mean (generations)", &M317SetSummary::uof64ExtinctionTimeMean},
    {"final fitness mean (relative to the start; surviving finished histories)",
     &M317SetSummary::uof64FinalFitnessMean},
};

// Columns in CSV order: one per set parameter, named by symbol and unit, then the two history
// counts, then every entry of caStatisticsColumns.
std::vector<Column> CSVColumns() {
    std::vector<Column> columns;
    // Each lambda captures i by value, so each column keeps its own parameter index after the loop
    // moves on.
    for (int i = 0; i < i32SetParameterCount; ++i)
        columns.push_back({std::string(pcaSetSymbols[i]) + " (" + pcaSetUnits[i] + ")",
                           [i](const M317SetSummary& s) { return strKeyNumber(s.uoSet[i]); }});
    columns.push_back(
        {"histories (count)", [](const M317SetSummary& s) { return std::to_string(s.uoi32Histories); }});
    columns.push_back({"unfinished histories (count)",
                       [](const M317SetSummary& s) { return std::to_string(s.uoi32Unfinished); }});
    for (const auto& c : caStatisticsColumns)
        columns.push_back(
            {c.header, [field = c.field](const M317SetSummary& s) { return strSummaryNumber(s.*field); }});
    return columns;
}

// Right-aligns by padding on the left, so "12" at width 5 becomes "   12". Text already as wide or
// wider comes back unchanged.
std::string strPadded(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

} // namespace

std::string strSummaryNumber(double value, int digits) {
    // NaN marks a statistic without enough observations. The empty string leaves an empty CSV
    // cell, and the terminal table turns it into "-".
    if (std::isnan(value)) return "";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    std::ostringstream out;
    // Without std::fixed, setprecision counts significant digits, so 0.000123456789 at 6 digits
    // prints as 0.000123457.
    out << std::setprecision(digits) << value;
    return out.str();
}

std::string strSummaryCSV(const M317Summary& summary) {
    const std::vector<Column> columns = CSVColumns();
    std::string csv;
    for (std::size_t i = 0; i < columns.size(); ++i)
        csv += (i ? "," : "") + columns[i].uostrHeader;
    csv += "\n";
    for (const M317SetSummary& s : summary.uovecSets) {
        for (std::size_t i = 0; i < columns.size(); ++i)
            csv += (i ? "," : "") + columns[i].uoValue(s);
        csv += "\n";
    }
    return csv;
}

std::string strSummaryTerminalTable(const M317Summary& summary) {
    // Widths are indexed by header position and row[i] is read for each of them, so every row
    // below must push exactly these 14 cells in this order.
    const std::vector<std::string> header = {"K",    "Ri",        "Ub",      "Sb",     "Ur",
                                             "Sr",   "Cend",      "Tend",    "hist",   "click time (95% CI)",
                                             "rate", "predicted", "extinct", "fitness"};
    std::vector<std::vector<std::string>> rows;
    for (const M317SetSummary& s : summary.uovecSets) {
        std::vector<std::string> row;
        // One cell for each entry of uoSet, which the first eight headers name K through Tend.
        for (double value : s.uoSet)
            row.push_back(strSummaryNumber(value));
        row.push_back(std::to_string(s.uoi32Histories));
        std::string time = strSummaryNumber(s.uof64ClickTimeMean, 4);
        // The interval is appended only when its low bound exists, giving for example "1234
        // (1100-1368)".
        if (!std::isnan(s.uof64ClickTimeLow))
            time += " (" + strSummaryNumber(s.uof64ClickTimeLow, 4) + "-" +
                    strSummaryNumber(s.uof64ClickTimeHigh, 4) + ")";
        // The cell is empty only when the mean itself is NaN.
        row.push_back(time.empty() ? "-" : time);
        for (double value : {s.uof64ClickRate, s.uof64PredictedClickRate}) {
            const std::string text = strSummaryNumber(value, 3);
            row.push_back(text.empty() ? "-" : text);
        }
        // The denominator counts finished histories only, so 10 histories with 2 unfinished and 3
        // extinct show "3/8".
        row.push_back(std::to_string(s.uoi32Extinct) + "/" +
                      std::to_string(s.uoi32Histories - s.uoi32Unfinished));
        const std::string fitness = strSummaryNumber(s.uof64FinalFitnessMean, 3);
        row.push_back(fitness.empty() ? "-" : fitness);
        rows.push_back(row);
    }
    // Each width starts at its header's length and grows to the widest cell in that column.
    std::vector<std::size_t> width(header.size());
    for (std::size_t i = 0; i < header.size(); ++i) {
        width[i] = header[i].size();
        for (const auto& row : rows)
            width[i] = std::max(width[i], row[i].size());
    }
    std::string table;
    auto append = [&](const std::vector<std::string>& row) {
        for (std::size_t i = 0; i < row.size(); ++i)
            table += (i ? "  " : "") + strPadded(row[i], width[i]);
        table += "\n";
    };
    append(header);
    for (const auto& row : rows)
        append(row);
    table +=
        "click time: mean generations between ratchet clicks; rate: clicks per generation (measured, and\n"
        "1/tcrpr predicted); extinct: extinct/finished histories; fitness: mean final fitness of the "
        "survivors\n";
    return table;
}

std::string strSummaryAccount(const M317Summary& summary) {
    std::ostringstream out;
    // Each count picks its own ending, for example "1 result record in 2 files: 5 histories in 1
    // parameter set, 0 records set aside".
    out << summary.uoi32Records << " result record" << (summary.uoi32Records == 1 ? "" : "s") << " in "
        << summary.uoi32Files << " file" << (summary.uoi32Files == 1 ? "" : "s") << ": "
        << summary.uovecHistories.size() << " histor" << (summary.uovecHistories.size() == 1 ? "y" : "ies")
        << " in " << summary.uovecSets.size() << " parameter set"
        << (summary.uovecSets.size() == 1 ? "" : "s") << ", " << summary.i32SetAside() << " record"
        << (summary.i32SetAside() == 1 ? "" : "s") << " set aside\n";
    for (const auto& [reason, count] : summary.uomapSetAside)
        out << "  " << count << "  " << reason << "\n";
    // Rejected records are indented deeper than the reason lines above them.
    for (const std::string& record : summary.uovecRejected)
        out << "    " << record << "\n";
    for (const std::string& file : summary.uovecUnreadable)
        out << "  could not read \"" << file << "\"\n";
    return out.str();
}
