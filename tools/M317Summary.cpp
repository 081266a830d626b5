/*
 * Collects results records from files and folders, keeps the ones the checker accepts, merges
 * records that describe the same history, and summarises each parameter set. voiAddText scans text
 * for framed records, grades each one, and builds an M317History from the values the checker
 * leaves in the global eParameter and click streams, so each conversion must directly follow its
 * check. Finish groups the candidates by parameter set and seed, counts a resent record once,
 * prefers complete records to intermediate ones, drops groups whose complete copies disagree, and
 * tallies every set-aside reason. SummariseSet then reduces the histories of each set to
 * click-time statistics, rates, predictions and extinction figures. Finish moves the collected
 * summary out of the collector.
 */
#include "M317Summary.h"

#include "M317Glob.h"
#include "M317SummaryStatistics.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <utility>

// Entry i here, in pcaSetUnits and in i32aSetPositions describes the same parameter, so the three
// arrays must keep one order.
const std::array<const char*, i32SetParameterCount> pcaSetSymbols = {"K",  "Ri", "Ub",   "Sb",
                                                                     "Ur", "Sr", "Cend", "Tend"};
const std::array<const char*, i32SetParameterCount> pcaSetUnits = {"individuals",
                                                                   "daughters of a fit individual",
                                                                   "mutations per genome and generation",
                                                                   "selection coefficient",
                                                                   "mutations per genome and generation",
                                                                   "selection coefficient",
                                                                   "ratchet clicks",
                                                                   "generations"};

namespace {

// NaN marks a summary figure that has no data behind it.
constexpr double f64NaN = std::numeric_limits<double>::quiet_NaN();
// Predictions at or above this are the engine's markers for "no prediction".
constexpr double f64NoPrediction = 1e80;

// Maps index i of a parameter set to that parameter's position in eParameter.
constexpr std::array<int, i32SetParameterCount> i32aSetPositions = {
    enuPopulationsCarryingCapacity,    enuReproductiveCapacityInitial, enuMutationRateBackground,
    enuSelectionCoefficientBackground, enuMutationRateRatchet,         enuSelectionCoefficientRatchet,
    enuClicksToObserveToEnd,           enuWorldhistoryEndDate};

// These texts are the keys of uomapSetAside and also appear in the rejection lines.
const char* const pcstrSentAgain = "the same record sent again";
const char* const pcstrComputedAgain = "the same history computed again (same key and seed)";
const char* const pcstrEarlierIntermediate = "intermediate record of a history received further on";
const char* const pcstrConflict = "same key and seed, but different results";
const char* const pcstrUnclosed = "record not closed by \"#\"";

// Returns the observation count, sum and sum of squares the checker accumulated for one parameter.
M317Sums SumsOf(int position) {
    const SParameterData& rec = eParameter[position];
    return {rec.uof64ParameterValuesCurrentNumberOfObservations, rec.uof64ParameterValuesSumOfAllObservations,
            rec.uof64ParameterValuesCurrentSumOfSquared};
}

// The reason a graded record is set aside: the first word of its quality.
std::string strGradeReason(const std::string& quality) {
    // For a quality of "X:: more", the first word "X::" loses its trailing colons and the result
    // is "graded X"; a quality with no space uses all of it as the word, and one that starts with
    // a space falls back to the whole quality.
    std::string word = quality.substr(0, quality.find(' '));
    while (!word.empty() && word.back() == ':')
        word.pop_back();
    return "graded " + (word.empty() ? quality : word);
}

// The history a record that the checker has just accepted describes (the checker left the
// record's values in eParameter and its fitness clicks in movecM317FitnessClickStream).
M317History HistoryFromCheckedRecord(const std::string& record, const std::string& source) {
    M317History h;
    for (int i = 0; i < i32SetParameterCount; ++i)
        h.uoSet[i] = eParameter[i32aSetPositions[i]].Value;
    h.uof64Seed = eParameter[enuSeedForRNDGenerator].Value;
    h.uostrSource = source;
    // A value of 1 marks an intermediate record, one sent before its history was finished.
    h.uobooUnfinished = eParameter[enuResultIsIntermediate].Value == 1;
    h.uof64WorldTime = eParameter[enuCurrentWorldTime].Value;
    h.uoClickTimes = SumsOf(enuClickTimeAbsoluteRatchet);
    h.uoClickSizes = SumsOf(enuClickSizeRatchet);
    h.uoEffectiveClickTimes = SumsOf(enuClickTimeEffectiveRatchetObserved);
    h.uof64ExtinctionTime = eParameter[enuExtinctionTimeSingleRun].Value;
    const SParameterData& fitness = eParameter[enuFitnessDistributionOverallGenetic];
    h.uobooHasFinalFitness = fitness.uof64ParameterValuesCurrentNumberOfObservations > 0;
    // The mean is taken only when fitness observations exist; otherwise uof64FinalFitness keeps
    // its default and the flag stays false.
    if (h.uobooHasFinalFitness) h.uof64FinalFitness = fitness.f64Mean();
    h.uof64LeastLoadedClass = eParameter[enuInitialNoForRatchetFromHaigh].Value;
    h.uof64PredictedClickTime = eParameter[enuClickTimeEffectiveRatchetPredictedLL144].Value;
    h.uof64PredictedBackgroundClickTime = eParameter[enuClickTimeEffectiveBackgroundPredictedLL144].Value;
    h.uovecFitnessClicks = movecM317FitnessClickStream;
    // What the history determines: every value but the documentation (rfcID), what the machine
    // adds (errors and warnings it reported, its timing: err, timev, timwh, minds), and both click
    // series.
    std::ostringstream science;
    for (int position = i32FirstInputParameter; position <= i32LastOutputParameter; ++position) {
        if (position == enuRunFileCollectionID || position == enuErrors ||
            position == enuEvoTimeInLastEvolveAnalyzeLoop ||
            position == enuEvoTimeInCurrentSingleRunObservedSeconds ||
            position == enuPerformanceMINDSInCurrentSingleRun)
            continue;
        // The tab-separated printed values form the fingerprint that Finish compares across copies
        // of one history.
        science << eParameter[position].strPrintTableversionValues() << '\t';
    }
    science << '\n' << mostrM317FitnessClickStream << '\n' << mostrM317RatchetClickStream;
    h.uostrScience = science.str();
    h.uostrRecord = record;
    return h;
}

double f64Inverse(double x) {
    // Zero or a negative value gives infinity, so a click-time bound at 0 turns into an unbounded
    // rate.
    return x > 0 ? 1 / x : std::numeric_limits<double>::infinity();
}

} // namespace

// Adds the counts of all reasons, so it includes resent, repeated and intermediate records as well
// as rejected ones.
int M317Summary::i32SetAside() const {
    int n = 0;
    for (const auto& [reason, count] : uomapSetAside)
        n += count;
    return n;
}

void M317SummaryCollector::voiAddText(const std::string& text, const std::string& source) {
    // The file is counted even when it holds no records.
    ++uoSummary.uoi32Files;
    for (const M317RecordInFile& found : FindRecordsInText(text)) {
        // Other text framed by "&" and "#" (a key, a mail's "&nbsp;...#") is no record.
        if (found.uostrText.find("ProcessResultM317") == std::string::npos) continue;
        ++uoSummary.uoi32Records;
        // The line number is kept for the rejection list and as the history's source.
        const std::string where = source + " (line " + std::to_string(found.uoi64Line) + ")";
        const std::string quality =
            found.uobooTerminated ? strCmdReadAndCheckResultM317(found.uostrText, true) : std::string();
        if (!found.uobooTerminated || !booResultQualityIsOK(quality)) {
            const std::string reason = found.uobooTerminated ? strGradeReason(quality) : pcstrUnclosed;
            ++uoSummary.uomapSetAside[reason];
            uoSummary.uovecRejected.push_back(where + ": " + reason);
            continue;
        }
        // This must follow the successful check with no other check in between, since the history
        // is read from the globals that check left behind.
        uovecCandidates.push_back(HistoryFromCheckedRecord(found.uostrText, where));
    }
}

// Returns false only when the path cannot be examined or does not exist. A folder whose walk
// failed, and files that could not be read, are listed in uovecUnreadable while the call still
// returns true.
bool M317SummaryCollector::booAddPath(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (error || !fs::exists(status)) return false;
    std::vector<fs::path> files;
    if (fs::is_directory(status)) {
        for (fs::recursive_directory_iterator it(path, fs::directory_options::skip_permission_denied, error),
             end;
             !error && it != end; it.increment(error)) {
            std::error_code ignored;
            if (it->is_regular_file(ignored)) files.push_back(it->path());
        }
        if (error) uoSummary.uovecUnreadable.push_back(path);
        // Sorting by path makes the order in which records are added, and so which copy of a
        // history comes first, the same from run to run.
        std::sort(files.begin(), files.end());
    } else {
        files.emplace_back(path);
    }
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::string text;
        if (in) text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // A file that could not be opened, or whose read set the bad bit, is listed as unreadable
        // and skipped.
        if (!in || in.bad()) {
            uoSummary.uovecUnreadable.push_back(file.string());
            continue;
        }
        voiAddText(text, file.string());
    }
    return true;
}

M317Summary M317SummaryCollector::Finish() {
    // Records of one history: the same parameter set and seed.
    std::map<std::pair<M317ParameterSet, double>, std::vector<const M317History*>> byHistory;
    for (const M317History& h : uovecCandidates)
        byHistory[{h.uoSet, h.uof64Seed}].push_back(&h);

    std::map<M317ParameterSet, std::vector<const M317History*>> bySet;
    for (auto& [key, copies] : byHistory) {
        // A record sent again counts once.
        std::vector<const M317History*> distinct;
        // A copy whose text equals an earlier copy's text is counted as sent again; the first copy
        // is always kept, so distinct is never empty.
        for (const M317History* h : copies) {
            const bool seen = std::any_of(distinct.begin(), distinct.end(), [&](const M317History* d) {
                return d->uostrRecord == h->uostrRecord;
            });
            if (seen)
                ++uoSummary.uomapSetAside[pcstrSentAgain];
            else
                distinct.push_back(h);
        }
        // A complete record makes intermediate ones of the same history redundant; of several
        // intermediate ones the one that got furthest stands for the history.
        std::vector<const M317History*> complete;
        const M317History* furthest = nullptr;
        // With no complete record and intermediate ones at world times 100 and 250, the one at 250
        // is kept and 1 is set aside; with one complete and two intermediate records, the complete
        // one is kept and 2 are set aside. Since distinct is never empty, kept is never null.
        for (const M317History* h : distinct) {
            if (!h->uobooUnfinished)
                complete.push_back(h);
            else if (!furthest || h->uof64WorldTime > furthest->uof64WorldTime)
                furthest = h;
        }
        const int unfinished = static_cast<int>(distinct.size() - complete.size());
        const M317History* kept = complete.empty() ? furthest : complete.front();
        // When complete is empty, unfinished is at least 1, so subtracting one never makes the
        // count negative.
        uoSummary.uomapSetAside[pcstrEarlierIntermediate] += complete.empty() ? unfinished - 1 : unfinished;
        // The same key and seed give the same history on every machine: copies that differ in
        // what the history determines cannot all be right, so none is used.
        const bool agree = std::all_of(complete.begin(), complete.end(), [&](const M317History* h) {
            return h->uostrScience == kept->uostrScience;
        });
        if (!agree) {
            // Every complete copy of a conflicting history is set aside and listed; its
            // intermediate copies were already counted above.
            uoSummary.uomapSetAside[pcstrConflict] += static_cast<int>(complete.size());
            for (const M317History* h : complete)
                uoSummary.uovecRejected.push_back(h->uostrSource + ": " + pcstrConflict);
            continue;
        }
        // Agreeing complete copies beyond the first are counted as the same history computed
        // again.
        if (complete.size() > 1)
            uoSummary.uomapSetAside[pcstrComputedAgain] += static_cast<int>(complete.size() - 1);
        uoSummary.uovecHistories.push_back(*kept);
    }
    // Using += on the map creates reasons whose count stayed 0, such as the intermediate count of
    // a group with nothing unfinished; those entries are removed here.
    std::erase_if(uoSummary.uomapSetAside, [](const auto& entry) { return entry.second == 0; });
    // Pointers into uovecHistories are taken only after it has stopped growing, so they stay valid
    // while the sets are summarised.
    for (const M317History& h : uoSummary.uovecHistories)
        bySet[h.uoSet].push_back(&h);
    for (const auto& [set, histories] : bySet)
        uoSummary.uovecSets.push_back(SummariseSet(histories));
    return std::move(uoSummary);
}

// histories must not be empty, since the parameter set and the predictions are taken from the
// first one.
M317SetSummary SummariseSet(const std::vector<const M317History*>& histories) {
    M317SetSummary s;
    s.uoSet = histories.front()->uoSet;
    s.uoi32Histories = static_cast<int>(histories.size());
    M317Sums clickTimes, clickSizes, effective, historyMeans, extinction, fitness;
    int finished = 0;
    for (const M317History* h : histories) {
        clickTimes.voiAdd(h->uoClickTimes);
        clickSizes.voiAdd(h->uoClickSizes);
        effective.voiAdd(h->uoEffectiveClickTimes);
        // Each history's own mean click time feeds the spread between histories; a history with no
        // clicks adds nothing to it.
        if (h->uoClickTimes.uof64Count > 0) {
            const double mean = h->uoClickTimes.uof64Sum / h->uoClickTimes.uof64Count;
            historyMeans.voiAdd({1, mean, mean * mean});
        }
        // Click figures include unfinished histories, but extinction and final fitness count
        // finished ones only.
        if (h->uobooUnfinished) {
            ++s.uoi32Unfinished;
            continue;
        }
        ++finished;
        // An extinct history adds its extinction time, and only a surviving one adds its final
        // fitness.
        if (h->uof64ExtinctionTime > 0) {
            ++s.uoi32Extinct;
            extinction.voiAdd({1, h->uof64ExtinctionTime, 0});
        } else if (h->uobooHasFinalFitness) {
            fitness.voiAdd({1, h->uof64FinalFitness, 0});
        }
    }
    const M317MeanInterval clicks =
        MeanInterval(clickTimes.uof64Count, clickTimes.uof64Sum, clickTimes.uof64SumOfSquares);
    s.uof64Clicks = clickTimes.uof64Count;
    s.uof64ClickTimeMean = clicks.uof64Mean;
    s.uof64ClickTimeStdDev = clicks.uof64StdDev;
    s.uof64ClickTimeLow = clicks.uof64Low;
    s.uof64ClickTimeHigh = clicks.uof64High;
    s.uof64ClickTimeBetweenHistoriesStdDev =
        MeanInterval(historyMeans.uof64Count, historyMeans.uof64Sum, historyMeans.uof64SumOfSquares)
            .uof64StdDev;
    // A sum of squares of 0 is passed where only the mean of the result is used.
    s.uof64ClickSizeMean = MeanInterval(clickSizes.uof64Count, clickSizes.uof64Sum, 0).uof64Mean;
    s.uof64EffectiveClickTimeMean = MeanInterval(effective.uof64Count, effective.uof64Sum, 0).uof64Mean;
    // The rate is the inverse of the mean click time; its interval is the inverted interval of the
    // click time (an interval that reaches 0 leaves the rate without upper bound).
    s.uof64ClickRate = std::isnan(clicks.uof64Mean) ? f64NaN : f64Inverse(clicks.uof64Mean);
    // The low rate comes from the high click time and the high rate from the low one: a click-time
    // interval from 50 to 200 gives rates from 0.005 to 0.02.
    s.uof64ClickRateLow = std::isnan(clicks.uof64High) ? f64NaN : f64Inverse(clicks.uof64High);
    s.uof64ClickRateHigh = std::isnan(clicks.uof64Low) ? f64NaN : f64Inverse(clicks.uof64Low);
    // The predictions depend on the parameter set only.
    const M317History& first = *histories.front();
    // A predicted time that is not positive, or that reaches the no-prediction marker, leaves both
    // the predicted time and the predicted rate NaN.
    const bool predicted =
        first.uof64PredictedClickTime > 0 && first.uof64PredictedClickTime < f64NoPrediction;
    s.uof64PredictedClickTime = predicted ? first.uof64PredictedClickTime : f64NaN;
    s.uof64PredictedClickRate = predicted ? 1 / first.uof64PredictedClickTime : f64NaN;
    s.uof64LeastLoadedClass = first.uof64LeastLoadedClass;
    // The share is taken over finished histories only, and is NaN when none finished.
    s.uof64ExtinctShare = finished > 0 ? static_cast<double>(s.uoi32Extinct) / finished : f64NaN;
    s.uof64ExtinctionTimeMean = MeanInterval(extinction.uof64Count, extinction.uof64Sum, 0).uof64Mean;
    s.uof64FinalFitnessMean = MeanInterval(fitness.uof64Count, fitness.uof64Sum, 0).uof64Mean;
    return s;
}
