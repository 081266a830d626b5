// Fuzzes the summary of results files: the input as a whole file and, signed, as the body of a
// record (so that accepted records with any values reach the statistics, the table and the
// figure). The figure must stay free of undefined coordinates.
#include "M317Glob.h"
#include "M317ResultRecord.h"
#include "M317Summary.h"
#include "M317SummaryPlot.h"
#include "M317SummaryReport.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    voiResetParametersListToInitial();
    M317SummaryCollector collector;
    collector.voiAddText(text, "input");
    collector.voiAddText(strResultRecordFromBody(text), "signed");
    const M317Summary summary = collector.Finish();
    if (summary.uovecHistories.size() > static_cast<std::size_t>(summary.uoi32Records)) std::abort();
    const std::string svg = strSummarySVG(summary);
    if (svg.find("nan") != std::string::npos) std::abort();
    (void)strSummaryCSV(summary);
    (void)strSummaryTerminalTable(summary);
    return 0;
}
