// The project's summary of mailed model317 results: every record of any number of results files
// is graded with model317's own checker; the usable ones are kept once per world history and the
// histories are grouped by parameter set, whose statistics (ratchet click times and rate,
// extinction, final fitness) stand beside the engine's analytic predictions.
#pragma once

#include "M317ResultChecker.h"

#include <array>
#include <map>
#include <string>
#include <vector>

// The inputs that define a parameter set: K Ri Ub Sb Ur Sr Cend Tend (seed and rfcID do not).
constexpr int i32SetParameterCount = 8;
using M317ParameterSet = std::array<double, i32SetParameterCount>;
// Short symbol and unit of each input of a parameter set.
extern const std::array<const char*, i32SetParameterCount> pcaSetSymbols;
extern const std::array<const char*, i32SetParameterCount> pcaSetUnits;
// Places in a parameter set.
constexpr int i32SetK = 0, i32SetUb = 2, i32SetSb = 3, i32SetUr = 4, i32SetSr = 5;

// Count, sum and sum of squares of a series of observations.
struct M317Sums {
    double uof64Count = 0;
    double uof64Sum = 0;
    double uof64SumOfSquares = 0;
    void voiAdd(const M317Sums& other) {
        uof64Count += other.uof64Count;
        uof64Sum += other.uof64Sum;
        uof64SumOfSquares += other.uof64SumOfSquares;
    }
};

// What one usable record tells about its world history.
struct M317History {
    M317ParameterSet uoSet{};
    double uof64Seed = 0;
    std::string uostrSource;                      // "file (line n)"
    bool uobooUnfinished = false;                 // intermediate record (intm = 1)
    double uof64WorldTime = 0;                    // generations simulated (wtim)
    M317Sums uoClickTimes;                        // generations between ratchet clicks (atcr)
    M317Sums uoClickSizes;                        // mutation classes lost per click (clsr)
    M317Sums uoEffectiveClickTimes;               // generations per class lost (etcr)
    double uof64ExtinctionTime = 0;               // generation of extinction, 0 while alive (Tex)
    double uof64FinalFitness = 0;                 // mean fitness of the last generation (Df)
    bool uobooHasFinalFitness = false;            // the last generation had members
    double uof64LeastLoadedClass = 0;             // analytic size of the least-loaded ratchet class (irNo)
    double uof64PredictedClickTime = 0;           // predicted ratchet click time (tcrpr)
    double uof64PredictedBackgroundClickTime = 0; // (tcbpr)
    std::vector<M317FitnessClickStream> uovecFitnessClicks;
    std::string uostrScience; // everything the history determines (for comparing copies)
    std::string uostrRecord;  // the record text (for recognising a record sent again)
};

// Statistics of one parameter set. NaN where a value is not defined.
struct M317SetSummary {
    M317ParameterSet uoSet{};
    int uoi32Histories = 0;
    int uoi32Unfinished = 0;
    int uoi32Extinct = 0;
    double uof64Clicks = 0; // measured click times
    double uof64ClickTimeMean = 0, uof64ClickTimeStdDev = 0, uof64ClickTimeLow = 0, uof64ClickTimeHigh = 0;
    double uof64ClickTimeBetweenHistoriesStdDev = 0; // of the histories' mean click times
    double uof64ClickSizeMean = 0;
    double uof64ClickRate = 0, uof64ClickRateLow = 0, uof64ClickRateHigh = 0; // clicks per generation
    double uof64EffectiveClickTimeMean = 0;
    double uof64PredictedClickTime = 0, uof64PredictedClickRate = 0, uof64LeastLoadedClass = 0;
    double uof64ExtinctShare = 0; // of the finished histories
    double uof64ExtinctionTimeMean = 0;
    double uof64FinalFitnessMean = 0; // of the finished histories that survived
};

// Everything a summary is made of.
struct M317Summary {
    int uoi32Files = 0;
    int uoi32Records = 0;                     // result records found
    std::map<std::string, int> uomapSetAside; // reason -> records
    std::vector<std::string> uovecUnreadable; // files that could not be read
    // Records set aside for what they hold (a grade other than OK, an unclosed record, results
    // that disagree), as "file (line n): reason", in the order found; copies are only counted.
    std::vector<std::string> uovecRejected;
    std::vector<M317History> uovecHistories; // usable, each history once
    std::vector<M317SetSummary> uovecSets;   // ordered by parameter set
    int i32SetAside() const;
};

// Collects records from texts, files and folders, then resolves copies and groups histories.
class M317SummaryCollector {
public:
    // Grades every record of a file's text; `source` names the file in messages.
    void voiAddText(const std::string& text, const std::string& source);
    // A file, or every regular file below a folder (in name order). False when the path does not
    // exist; files that cannot be read are listed in the summary.
    bool booAddPath(const std::string& path);
    M317Summary Finish();

private:
    M317Summary uoSummary;
    std::vector<M317History> uovecCandidates;
};

// The statistics of the histories of one parameter set.
M317SetSummary SummariseSet(const std::vector<const M317History*>& histories);
