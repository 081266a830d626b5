// The summary of the fixture results files (made by model317 with fixed seeds, see
// make_summary_fixture.sh): which records count, how copies are resolved, and the statistics of
// each parameter set, worked out here from the numbers in the records.
#include "M317Summary.h"

#include "M317ResultRecord.h"
#include "M317SummaryReport.h"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <vector>

namespace {

const std::string pcstrFixture = M317_SUMMARY_FIXTURE;

std::string strFixture(const std::string& name) {
    std::ifstream in(pcstrFixture + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The n-th record (from 0) of a fixture file with the value of one single-value parameter
// position (1 to 29) replaced, and signed again.
std::string strResignedWith(const std::string& file, std::size_t n, int position, const std::string& value) {
    const std::string record = FindRecordsInText(strFixture(file)).at(n).uostrText;
    std::string body = record.substr(record.find(':') + 1);
    // Body: "\n", then the table line: "\t", three identity words, positions 1, 2, ... .
    const std::size_t begin = 1, end = body.find('\n', begin);
    std::vector<std::string> fields;
    std::istringstream table(body.substr(begin, end - begin));
    for (std::string field; std::getline(table, field, '\t');)
        fields.push_back(field);
    fields.at(3 + position) = value;
    std::string changed;
    for (const std::string& field : fields)
        changed += field + "\t";
    body.replace(begin, end - begin, changed);
    return strResultRecordFromBody(body);
}

int i32Reason(const M317Summary& s, const std::string& reason) {
    const auto it = s.uomapSetAside.find(reason);
    return it == s.uomapSetAside.end() ? 0 : it->second;
}

const M317SetSummary& SetWith(const M317Summary& s, double K, double Ur) {
    for (const M317SetSummary& set : s.uovecSets)
        if (set.uoSet[i32SetK] == K && set.uoSet[i32SetUr] == Ur) return set;
    throw std::runtime_error("no such parameter set");
}

} // namespace

TEST(M317Summary, FixtureCountsGroupsAndMeans) {
    M317SummaryCollector collector;
    ASSERT_TRUE(collector.booAddPath(pcstrFixture));
    const M317Summary s = collector.Finish();

    // machine1.txt: A seed 1, A seed 2, B seed 3, C seed 4. machine2.txt: A seed 1 from another
    // machine, A seed 1 again as machine 1 sent it, B seed 3 with K changed, A seed 5 killed.
    EXPECT_EQ(s.uoi32Files, 2);
    EXPECT_EQ(s.uoi32Records, 8);
    EXPECT_EQ(s.i32SetAside(), 3);
    EXPECT_EQ(i32Reason(s, "graded BadCRC"), 1);
    EXPECT_EQ(s.uovecRejected,
              std::vector<std::string>{pcstrFixture + "/machine2.txt (line 46): graded BadCRC"});
    EXPECT_EQ(i32Reason(s, "the same record sent again"), 1);
    EXPECT_EQ(i32Reason(s, "the same history computed again (same key and seed)"), 1);
    EXPECT_EQ(s.uovecHistories.size(), 5u);
    ASSERT_EQ(s.uovecSets.size(), 3u);

    // Set A (K = 2000, Ur = 0.1): seeds 1 and 2 finished, seed 5 unfinished. Click times
    // (n, sum, sum of squares) of the three records: (20, 1993, 351233), (20, 1803, 230061),
    // (7, 639, 75123).
    const M317SetSummary& a = SetWith(s, 2000, 0.1);
    EXPECT_EQ(a.uoi32Histories, 3);
    EXPECT_EQ(a.uoi32Unfinished, 1);
    const double n = 47, sum = 1993 + 1803 + 639, squares = 351233 + 230061 + 75123;
    const double mean = sum / n, sd = std::sqrt((squares - sum * sum / n) / (n - 1));
    const double half = 2.0128956 * sd / std::sqrt(n); // t(0.975, 46)
    EXPECT_EQ(a.uof64Clicks, n);
    EXPECT_NEAR(a.uof64ClickTimeMean, mean, 1e-9);
    EXPECT_NEAR(a.uof64ClickTimeStdDev, sd, 1e-9);
    EXPECT_NEAR(a.uof64ClickTimeLow, mean - half, 1e-5);
    EXPECT_NEAR(a.uof64ClickTimeHigh, mean + half, 1e-5);
    EXPECT_NEAR(a.uof64ClickRate, 1 / mean, 1e-12);
    EXPECT_NEAR(a.uof64ClickRateLow, 1 / (mean + half), 1e-8);
    EXPECT_NEAR(a.uof64ClickRateHigh, 1 / (mean - half), 1e-8);
    // Histories' mean click times 99.65, 90.15 and 639/7.
    const double m[] = {99.65, 90.15, 639.0 / 7};
    const double mm = (m[0] + m[1] + m[2]) / 3;
    EXPECT_NEAR(
        a.uof64ClickTimeBetweenHistoriesStdDev,
        std::sqrt(((m[0] - mm) * (m[0] - mm) + (m[1] - mm) * (m[1] - mm) + (m[2] - mm) * (m[2] - mm)) / 2),
        1e-9);
    EXPECT_EQ(a.uof64ClickSizeMean, 1);
    EXPECT_NEAR(a.uof64PredictedClickTime, 113.678516267021, 1e-9);
    EXPECT_NEAR(a.uof64PredictedClickRate, 1 / 113.678516267021, 1e-12);
    EXPECT_NEAR(a.uof64LeastLoadedClass, 2000 * std::exp(0.1 / -0.02), 1e-9);
    // Final fitness: the finished survivors only (seeds 1 and 2).
    EXPECT_NEAR(a.uof64FinalFitnessMean, (0.607858224294544 + 0.600515310231683) / 2, 1e-12);
    EXPECT_EQ(a.uof64ExtinctShare, 0);
    EXPECT_TRUE(std::isnan(a.uof64ExtinctionTimeMean));

    // Set B (Ur = 0.15): only the unchanged record of seed 3.
    const M317SetSummary& b = SetWith(s, 2000, 0.15);
    EXPECT_EQ(b.uoi32Histories, 1);
    EXPECT_NEAR(b.uof64ClickTimeMean, 30.8, 1e-12);
    EXPECT_TRUE(std::isnan(b.uof64ClickTimeBetweenHistoriesStdDev));

    // Set C: extinct in generation 22 before its second ratchet click.
    const M317SetSummary& c = SetWith(s, 200, 1);
    EXPECT_EQ(c.uoi32Extinct, 1);
    EXPECT_EQ(c.uof64ExtinctShare, 1);
    EXPECT_EQ(c.uof64ExtinctionTimeMean, 22);
    EXPECT_EQ(c.uof64Clicks, 0);
    EXPECT_TRUE(std::isnan(c.uof64ClickRate) && std::isnan(c.uof64FinalFitnessMean));
}

TEST(M317Summary, CopiesOfOneHistory) {
    // Signed here: the record of seed 5, written while its run went on, marked complete (intm,
    // position 15, = 0); seed 2 from a machine that reported an error (err, position 14, = 1);
    // seed 1 with a different world time (wtim, position 29).
    const std::string complete5 = strResignedWith("machine2.txt", 3, 15, "0");
    const std::string error2 = strResignedWith("machine1.txt", 1, 14, "1");
    const std::string other1 = strResignedWith("machine1.txt", 0, 29, "2101");

    M317SummaryCollector collector;
    collector.voiAddText(strFixture("machine1.txt"), "machine1.txt");
    collector.voiAddText(strFixture("machine2.txt"), "machine2.txt");
    collector.voiAddText(complete5 + error2 + other1, "made here");
    const M317Summary s = collector.Finish();
    EXPECT_EQ(s.uoi32Records, 11);
    EXPECT_EQ(i32Reason(s, "intermediate record of a history received further on"), 1);
    // The error is the machine's, not the history's.
    EXPECT_EQ(i32Reason(s, "the same history computed again (same key and seed)"), 1);
    EXPECT_EQ(i32Reason(s, "the same record sent again"), 1);
    // Seed 1 now has two results that disagree: none of its three complete copies is used.
    EXPECT_EQ(i32Reason(s, "same key and seed, but different results"), 3);
    const std::string account = strSummaryAccount(s);
    for (const char* where : {"machine1.txt (line 5)", "machine2.txt (line 5)", "made here (line 35)"})
        EXPECT_NE(account.find(std::string("    ") + where + ": same key and seed, but different results\n"),
                  std::string::npos)
            << where << "\n"
            << account;
    const M317SetSummary& a = SetWith(s, 2000, 0.1);
    EXPECT_EQ(a.uoi32Histories, 2); // seeds 2 and 5
    EXPECT_EQ(a.uoi32Unfinished, 0);
}

TEST(M317Summary, OtherTextAndDamagedFiles) {
    M317SummaryCollector collector;
    const std::string record = FindRecordsInText(strFixture("machine1.txt")).at(1).uostrText;
    // A mail around the record: an HTML entity, a key, and a copy cut short before its "#".
    collector.voiAddText("Hello &nbsp; here # is my result\n&" + record + "#\n&simulate 1: 2 3#\n&" +
                             record.substr(0, 800),
                         "mail");
    collector.voiAddText("no records at all", "empty");
    EXPECT_FALSE(collector.booAddPath(pcstrFixture + "/does-not-exist"));
    const M317Summary s = collector.Finish();
    EXPECT_EQ(s.uoi32Files, 2);
    EXPECT_EQ(s.uoi32Records, 2);
    EXPECT_EQ(i32Reason(s, "record not closed by \"#\""), 1);
    EXPECT_EQ(s.uovecHistories.size(), 1u);
    EXPECT_NE(strSummaryAccount(s).find(
                  "2 result records in 2 files: 1 history in 1 parameter set, 1 record set aside"),
              std::string::npos)
        << strSummaryAccount(s);
}

TEST(M317Summary, CSVNamesEveryColumnWithItsUnit) {
    M317SummaryCollector collector;
    ASSERT_TRUE(collector.booAddPath(pcstrFixture));
    const std::string csv = strSummaryCSV(collector.Finish());
    std::istringstream lines(csv);
    std::string header, row;
    std::getline(lines, header);
    const auto columns = std::count(header.begin(), header.end(), ',') + 1;
    std::istringstream names(header);
    for (std::string name; std::getline(names, name, ',');)
        EXPECT_TRUE(name.find(" (") != std::string::npos && name.back() == ')') << name;
    int rows = 0;
    while (std::getline(lines, row)) {
        ++rows;
        EXPECT_EQ(std::count(row.begin(), row.end(), ',') + 1, columns) << row;
        EXPECT_EQ(row.find("nan"), std::string::npos) << row;
    }
    EXPECT_EQ(rows, 3);
    // Rows in parameter-set order; undefined values are empty cells.
    EXPECT_EQ(csv.find("\n200,2,0,0,1,-0.2,100,5000,1,0,0,,,"), header.size());
}
