/*
 * Checks the progress report that strProgressFileText builds from the global parameter list and
 * preferences, and the performance figure that voiWriteProgressFile derives from computed
 * individuals and computing time. The report always has 35 lines, and the tests read fixed line
 * positions in it. Each test first resets the parameter list, because eParameter and eCEO are
 * globals that keep their state from one test to the next.
 */
#include "EGlobalProcess.h"
#include "M317Glob.h"
#include "M317ProgressFile.h"
#include "M317TempFolder.h"
#include "SController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

namespace {

// Splits at newlines; getline drops each separator, and a final newline adds no empty element.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace

// Worked figures: 0.5 of 2 predicted giga-individuals is 25 %, and 2 of 10 clicks to observe is 20
// %. The three fitness observations give a minimum of 0.7, a mean of 0.8 and a maximum of 0.9.
TEST(M317ProgressFile, LineSevenHoldsThePercentageDone) {
    voiResetParametersListToInitial();
    eCEO.uof64PrefEEPerformance = 2;
    eParameter[enuGigaIndividualsInCurrentSingleRunObserved].Value = 0.5;
    eParameter[enuGigaIndividualsPredicted].Value = 2;
    eParameter[enuClicksToObserveToEnd].Value = 10;
    for (double x : {100.0, 130.0})
        eParameter[enuClickTimeAbsoluteRatchet].voiAddObservation(x);
    for (double x : {0.9, 0.8, 0.7})
        eParameter[enuFitnessDistributionOverallGenetic].voiAddObservation(x);
    const std::vector<std::string> lines = Lines(strProgressFileText(321, 4, "STAMP"));
    ASSERT_EQ(lines.size(), 35U);
    EXPECT_EQ(lines[0], "Current simulation progress data: ");
    EXPECT_EQ(lines[1], "321 Timesteps ");
    EXPECT_EQ(lines[6], "25 % of ");
    EXPECT_EQ(lines[10], "4 Days computing time ");
    EXPECT_EQ(lines[12], "2 clicks of the Ratchet have been observed, = ");
    EXPECT_EQ(lines[13], "20 % of ");
    EXPECT_EQ(lines[20], "0.7 FitnessMinimal ");
    EXPECT_EQ(lines[21], "0.8 FitnessMean ");
    EXPECT_EQ(lines[23], "0.9 FitnessMax ");
    EXPECT_EQ(lines[29], "Observed distribution of background mutations in current population: ");
    EXPECT_EQ(lines[34], "This file was recorded at STAMP");
}

TEST(M317ProgressFile, ExtinctPopulationGivesZeroObservations) {
    voiResetParametersListToInitial();
    eCEO.uof64PrefEEPerformance = 2;
    eParameter[enuGigaIndividualsPredicted].Value = 1;
    const std::vector<std::string> lines = Lines(strProgressFileText(12, 1, "T"));
    ASSERT_EQ(lines.size(), 35U);
    // These indices are the lines that report observations; the failure message prints them
    // counted from 1.
    for (int line : {16, 17, 18, 20, 21, 22, 23, 25, 26, 27, 28, 30, 31, 32, 33})
        EXPECT_EQ(lines[line].substr(0, 2), "0 ") << "line " << line + 1 << ": " << lines[line];
}

using M317ProgressFileWriting = M317TempFolder;

// A run whose measured computing time is still zero has no speed yet: the performance figure
// stays the last one instead of becoming infinite (it is saved into the preferences).
TEST_F(M317ProgressFileWriting, NoComputingTimeYetKeepsTheLastPerformance) {
    voiResetParametersListToInitial();
    eCEO.uof64PrefEEPerformance = 2;
    eCEO.uof64IndividualsComputedDuringThisSingleRun = 1e6;
    eCEO.uof64ComputingTimeForThisSingleRun = 0;
    // A start date in the future leaves no positive elapsed time, so no new speed can be measured.
    eCEO.uof64ComputingTimeForThisSingleRunStartDate = f64RelativeTimeInSeconds() + 1e6; // not yet begun
    voiWriteProgressFile(1);
    EXPECT_EQ(eParameter[enuPerformanceMINDSInCurrentSingleRun].Value, 2);
    EXPECT_EQ(eCEO.uof64PrefEEPerformance, 2);
    eCEO.uof64ComputingTimeForThisSingleRun = 0;
    eCEO.uof64ComputingTimeForThisSingleRunStartDate = f64RelativeTimeInSeconds() - 2;
    voiWriteProgressFile(2);
    // After about 2 seconds, 1e6 individuals give 1e6 / 1e9 * 1000 / 2 = 0.5; the tolerance allows
    // for the time that passes before the write.
    EXPECT_NEAR(eCEO.uof64PrefEEPerformance, 1e6 / 1e9 * 1000 / 2, 0.1);
}
