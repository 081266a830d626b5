/*
 * Checks how result records are built, signed, found in a file and graded. strResultRecordBody
 * joins the parameter table line, the identity preferences and the two click series, and
 * strResultRecordFromBody frames that body between "&" and "#" under a header carrying its
 * checksum. strCmdReadAndCheckResultM317 parses the framed text back into eParameter,
 * eGeneralStringParameter and the click streams, and returns a quality string that begins with OK,
 * NearOK or an error name. The fixture fills in a finished run and keeps a copy for comparison
 * after reading back. The helpers replace one tab-separated field of the table line, so a record
 * can be signed again with exactly one change.
 */
#include "EEGeneralStringParameter.h"
#include "M317CheckSum.h"
#include "M317Glob.h"
#include "M317ResultChecker.h"
#include "M317ResultRecord.h"
#include "SController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <vector>

namespace {

// Fitness clicks as pairs of absolute click time and click size.
const char* const pcstrFitnessClicks = " 12 0.0100000000000001 30 0.0199";
// Ratchet clicks in groups of five: click time, click size, then the durations of phases 1a, 1b
// and 2, so the second group ends with phase 2 = 60.
const char* const pcstrRatchetClicks = " 100 1 20 30 50 220 2 25 35 60";

// getline yields no empty piece after a trailing separator; adding one here makes Join(Split(x))
// give back x.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator))
        parts.push_back(part);
    if (!text.empty() && text.back() == separator) parts.emplace_back();
    return parts;
}

std::string Join(const std::vector<std::string>& parts, char separator) {
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i)
        text += (i ? std::string(1, separator) : std::string()) + parts[i];
    return text;
}

// The text between "&" and "#" of the record that signs `body`.
std::string strSignedRecord(const std::string& body) {
    const std::string record = strResultRecordFromBody(body);
    // Drops the leading "&" and the trailing "#\n" (two characters), keeping the text the parser
    // reads.
    return record.substr(1, record.size() - 3);
}

// Index in the tab-separated table line of a record's field (0 = mean or the single value).
std::size_t TableIndex(int position, int field) {
    // The table line opens with a tab, so field 0 is empty. Each observation parameter spans 9
    // fields and any other parameter 1; the first input parameter is therefore at index 4.
    std::size_t index = 4; // "", simulator, release, target
    for (int p = i32FirstInputParameter; p < position; ++p)
        index += eParameter[p].booIsObservation() ? 9 : 1;
    return index + field;
}

class M317ResultCheckerTest : public ::testing::Test {
protected:
    void SetUp() override {
        voiResetParametersListToInitial();
        eCEO.uostrPrefFamilyName = "Example group";
        eCEO.uostrPrefPersonalName = "Ann\tExample";
        eCEO.uof64PrefTotalEEComputingTimeDays = 1.5;
        eCEO.uof64PrefGigaIndividualsComputed = 12.25;
        eCEO.uof64PrefLocalRunID = 7;
        // A plausible finished run.
        const double inputs[] = {1000, 2, 0, 0, 0, 0.1, -0.01, 0, 500, 100000, 0, 12345};
        // Fills the values of the first 12 parameters in table order; the first one, 1000, is the
        // value that the record header check and the one-digit damage case look for.
        for (int i = 0; i < 12; ++i)
            eParameter[1 + i].Value = inputs[i];
        eParameter[enuResultIsIntermediate].Value = 0;
        eParameter[enuCurrentWorldTime].Value = 420;
        // A huge but finite prediction, which the corrections test replaces with "inf".
        eParameter[enuDateMeltdownStartPrediction].Value = 1e300;
        eParameter[enuEvoTimeInLastEvolveAnalyzeLoop].Value = 0.002;
        for (double x : {0.97, 0.95, 0.951, 0.93})
            eParameter[enuFitnessDistributionOverallGenetic].voiAddObservation(x);
        for (double x : {100.0, 120.0, 80.0})
            eParameter[enuClickTimeAbsoluteRatchet].voiAddObservation(x);
        eParameter[enuPopulationSizeTotal].voiAddObservation(1000);
        // Kept so the read-back test can compare every parameter after the list has been reset.
        uoaSaved = eParameter;
    }

    std::string strBody() {
        return strResultRecordBody(
            strPrintParametersListTableversion("M317", "6g", "International_Windows_Client"),
            pcstrFitnessClicks, pcstrRatchetClicks);
    }

    // The body with one field of the table line replaced.
    std::string strBodyWithField(int position, int field, const std::string& text) {
        std::vector<std::string> lines = Split(strBody(), '\n');
        std::vector<std::string> table = Split(lines[1], '\t');
        table.at(TableIndex(position, field)) = text;
        lines[1] = Join(table, '\t');
        return Join(lines, '\n');
    }

    M317ParametersList uoaSaved;
};

} // namespace

TEST_F(M317ResultCheckerTest, RecordHasSeventeenLinesAndItsOwnCheckValue) {
    const std::string body = strBody();
    const std::string record = strResultRecordFromBody(body);
    // A complete record always spans 17 lines.
    EXPECT_EQ(std::count(record.begin(), record.end(), '\n'), 17);
    // rfind at position 0 works as a prefix test: the header word, the checksum of the body and
    // ":", then the table line.
    EXPECT_EQ(record.rfind("&ProcessResultM317     " + std::to_string(i32CalculateCheckSum(body)) +
                               "                    :\n\tM317\t6g\tInternational_Windows_Client\t1000\t",
                           0),
              0U);
    EXPECT_EQ(record.substr(record.size() - 2), "#\n");
    // A tab in a preference becomes a blank, in the record and in the preference itself.
    EXPECT_NE(body.find("\nAnn Example\n"), std::string::npos);
    EXPECT_EQ(eCEO.uostrPrefPersonalName, "Ann Example");
    // Total days, giga-individuals and local run ID each appear on their own line.
    EXPECT_NE(body.find("\n1.5\n12.25\n7\n"), std::string::npos);
}

// "&" and "#" would cut the record out of the results file (uname versions read "#1 SMP ...").
TEST_F(M317ResultCheckerTest, FramingCharactersInIdentityDoNotCutTheRecord) {
    eCEO.uostrPrefOSInfo = "Linux 6.1.0-18-amd64.#1 SMP PREEMPT_DYNAMIC";
    eCEO.uostrPrefFamilyName = "Smith & Sons";
    // The leading newline makes the record start a line, as it would in a results file.
    const std::string file = "\n" + strResultRecordFromBody(strBody());
    const std::vector<M317RecordInFile> records = FindRecordsInText(file);
    ASSERT_EQ(records.size(), 1U);
    EXPECT_TRUE(records[0].uobooTerminated);
    EXPECT_EQ(strCmdReadAndCheckResultM317(records[0].uostrText, true), "OK");
    // Each "&" or "#" in the record is replaced by a blank; "Smith & Sons" thus reads back with
    // three blanks, while the preference itself keeps its "&".
    EXPECT_EQ(eGeneralStringParameter[13].uostrValue, "Linux 6.1.0-18-amd64. 1 SMP PREEMPT_DYNAMIC");
    EXPECT_EQ(eGeneralStringParameter[6].uostrValue, "Smith   Sons");
    EXPECT_EQ(eCEO.uostrPrefFamilyName, "Smith & Sons");
}

TEST_F(M317ResultCheckerTest, UnchangedRecordIsOKAndLoadsBack) {
    const std::string record = strSignedRecord(strBody());
    voiResetParametersListToInitial();
    EXPECT_EQ(strCmdReadAndCheckResultM317(record, true), "OK");
    for (int p = i32FirstInputParameter; p <= i32LastOutputParameter; ++p) {
        const SParameterData& was = uoaSaved[p];
        const SParameterData& now = eParameter[p];
        // Values must match within a relative 1e-14, because reading back goes through text.
        EXPECT_NEAR(now.Value, was.Value, std::fabs(was.Value) * 1e-14) << now.strGetConsoleID();
        if (was.booIsObservation()) {
            EXPECT_EQ(now.uof64ParameterValuesCurrentNumberOfObservations,
                      was.uof64ParameterValuesCurrentNumberOfObservations);
            EXPECT_NEAR(now.uof64ParameterValuesSumOfAllObservations,
                        was.uof64ParameterValuesSumOfAllObservations, 1e-12);
            EXPECT_NEAR(now.uof64ParameterValueDefault, was.f64Mean(), 1e-12)
                << "mean goes into the default field";
        }
    }
    ASSERT_GE(eGeneralStringParameter.size(), 18U);
    EXPECT_EQ(eGeneralStringParameter[1].uostrValue, "M317");
    EXPECT_EQ(eGeneralStringParameter[2].uostrValue, "6g");
    EXPECT_EQ(eGeneralStringParameter[6].uostrValue, "Example group");
    EXPECT_EQ(eGeneralStringParameter[7].uostrValue, "Ann Example");
    EXPECT_EQ(eGeneralStringParameter[17].uostrValue, "7");
    ASSERT_EQ(movecM317FitnessClickStream.size(), 2U);
    EXPECT_EQ(movecM317FitnessClickStream[1].uof64AbsoluteClickDuration, 30);
    ASSERT_EQ(movecM317RatchetClickStream.size(), 2U);
    EXPECT_EQ(movecM317RatchetClickStream[1].uof64DurationOfPhase2, 60);
    // The ratchet stream as read back carries three blanks after the series.
    EXPECT_EQ(mostrM317RatchetClickStream, std::string(pcstrRatchetClicks) + "   ");
    EXPECT_EQ(strCmdReadAndCheckResultM317(record, false), "OK");
}

// Edited, cut, padded or garbage records: graded, never accepted.
TEST_F(M317ResultCheckerTest, DamagedRecordsAreNeverOK) {
    const std::string record = strSignedRecord(strBody());
    std::string oneDigit = record;
    const std::size_t digit = oneDigit.find("\t1000\t");
    // Turns 1000 into 2000 while the checksum stays that of the original.
    oneDigit[digit + 1] = '2';
    std::string checkField = record;
    // After "&" is dropped, "ProcessResultM317" and five blanks take 22 characters, so offset 22
    // is where the check value starts.
    checkField.replace(22, 4, "abcd");
    // A fixed seed makes the garbage the same on every run.
    std::mt19937 random(317);
    std::string garbage(3000, ' ');
    for (char& c : garbage)
        c = static_cast<char>(random());
    std::string renamed = record;
    renamed.replace(0, 17, "ProcessResultX317");
    const struct {
        const char* what;
        std::string record;
        std::string quality;
    } cases[] = {
        {"one digit changed", oneDigit, "BadCRC "},
        {"cut short", record.substr(0, record.size() - 40), "BadCRC "},
        {"cut to nothing", record.substr(0, 120), "NoResultError"},
        {"padded", record + "\n\n", "BadCRC "},
        {"blank inserted", record.substr(0, 200) + " " + record.substr(200), "BadCRC "},
        {"check field garbage", checkField, "ChecksumFormatError "},
        {"garbage", garbage, "NoResultError"},
        {"wrong word", renamed, "NoResultError"},
        {"empty", "", "NoResultError"},
    };
    for (const auto& c : cases) {
        const std::string quality = strCmdReadAndCheckResultM317(c.record, true);
        // Only a prefix is compared, because the quality string can carry details after its grade.
        EXPECT_EQ(quality.substr(0, c.quality.size()), c.quality) << c.what << ": " << quality;
        EXPECT_FALSE(booResultQualityIsOK(quality)) << c.what;
    }
}

// Records signed after they were damaged (hand-made): the parser still grades them.
TEST_F(M317ResultCheckerTest, SignedButMalformedRecordsAreGraded) {
    const std::string body = strBody();
    const std::vector<std::string> lines = Split(body, '\n');
    const std::vector<std::string> firstLines(lines.begin(), lines.begin() + 10);
    const struct {
        const char* what;
        std::string body;
        std::string quality;
    } cases[] = {
        {"lines missing", Join(firstLines, '\n') + std::string(600, ' '), "StringLineReadError"},
        {"empty table line",
         "\n\n" + std::string(600, 'x') + "\n" +
             Join(std::vector<std::string>(lines.begin() + 3, lines.end()), '\n'),
         "NumberReadError at the start "},
        {"word instead of a value", strBodyWithField(enuMutationRateRatchet, 0, "x"),
         "NumberReadError occurred while trying to read curr  of Ur: "},
        {"word instead of a count", strBodyWithField(enuFitnessDistributionOverallGenetic, 3, "many"),
         "NumberReadError occurred while trying to read n  of Df: "},
        {"hexadecimal number", strBodyWithField(enuPopulationsCarryingCapacity, 0, "0x3e8"),
         "NumberReadError occurred while trying to read curr  of K: "},
        {"table line cut", strBodyWithField(enuBackgroundMutationsPerGenome, 0, ""),
         "NumberReadError occurred while trying to read "},
        {"additional field", strBodyWithField(enuBackgroundMutationsPerGenome, 9, "\t42"),
         "NumberReadError: Additional information in the line:\"42"},
    };
    for (const auto& c : cases) {
        // Signing again makes the checksum match, so grading comes from the parser's own checks.
        const std::string quality = strCmdReadAndCheckResultM317(strSignedRecord(c.body), true);
        EXPECT_EQ(quality.substr(0, c.quality.size()), c.quality) << c.what << ": " << quality;
        EXPECT_FALSE(booResultQualityIsOK(quality)) << c.what;
    }
}

TEST_F(M317ResultCheckerTest, CorrectionsAndNearProblems) {
    const struct {
        const char* what;
        int position;
        int field;
        std::string text;
        std::string quality;
    } cases[] = {
        {"standard deviation nan", enuFitnessDistributionOverallGenetic, 1, "-nan", "OK CorrSDnan=Df"},
        {"coefficient of variation nan", enuFitnessDistributionOverallGenetic, 2, "nan", "OK CorrCVnan=Df"},
        {"infinite prediction", enuDateMeltdownStartPrediction, 0, "inf", "OK CorrINF=mmpr"},
        {"negative step time", enuEvoTimeInLastEvolveAnalyzeLoop, 0, "-0.5", "OK Corr-timev"},
        {"the one error of an interruption", enuErrors, 0, "1", "OK"},
        {"errors in the run", enuErrors, 0, "2", "OK RunErrors=2"},
        {"value below its bound", enuPopulationsCarryingCapacity, 0, "0.5",
         "NearOK OutOfBoundaryError (value=0.5 smaller than min=1) in PopulationsCarryingCapacity(K) "},
        {"value above its bound", enuSeedForRNDGenerator, 0, "3e9",
         "NearOK OutOfBoundaryError (value=3000000000 larger than max=2000000000) in "
         "SeedForRNDGenerator(rndseed) "},
        {"a machine faster than 10 MINDS", enuPerformanceMINDSInCurrentSingleRun, 0, "57.5", "OK"},
        {"inconsistent coefficient of variation", enuFitnessDistributionOverallGenetic, 2, "0.5",
         "NearOKInconsistentCV in Df (CVread: 0.5 CVcomputed: "},
    };
    for (const auto& c : cases) {
        // Resets the parameters for each case, because each read loads the edited values into
        // eParameter.
        SetUp();
        // The error cases belong to an intermediate result, where a single error is accepted.
        if (c.position == enuErrors) eParameter[enuResultIsIntermediate].Value = 1;
        const std::string body = strBodyWithField(c.position, c.field, c.text);
        const std::string quality = strCmdReadAndCheckResultM317(strSignedRecord(body), true);
        EXPECT_EQ(quality.substr(0, c.quality.size()), c.quality) << c.what << ": " << quality;
    }
    // The one error of an interrupted run is removed.
    SetUp();
    eParameter[enuResultIsIntermediate].Value = 1;
    eParameter[enuErrors].Value = 1;
    // In an interrupted run, the one recorded error is removed and reported as a correction.
    EXPECT_EQ(strCmdReadAndCheckResultM317(strSignedRecord(strBody()), true), "OK CorrIntmErr");
    EXPECT_EQ(eParameter[enuErrors].Value, 0);
}

TEST_F(M317ResultCheckerTest, IdentityQuotesAndOldReleases) {
    eCEO.uostrPrefFamilyName = "O'Brien \"team\"";
    std::string body = strBody();
    // Quote characters in identity strings are removed and reported.
    EXPECT_EQ(strCmdReadAndCheckResultM317(strSignedRecord(body), true), "OK QuotesRemoved");
    EXPECT_EQ(eGeneralStringParameter[6].uostrValue, "OBrien team");

    SetUp();
    eParameter[enuMutationRateRatchet].Value = 0.001;
    // A release 3c record is flagged by name; empty click series leave the fitness stream empty.
    body = strResultRecordBody(strPrintParametersListTableversion("M317", "3c", "X"), "", "");
    EXPECT_EQ(strCmdReadAndCheckResultM317(strSignedRecord(body), true), "OK PoissonBugRelease3c");
    EXPECT_TRUE(movecM317FitnessClickStream.empty());
}

TEST(M317ResultFiles, FindsRecordsByTheRunFileRules) {
    // A later "&" restarts the record, a "#" straight after "&" is kept as text, and a record that
    // reaches the end of the text stays unterminated. Lines are counted from 1.
    const std::string text = "note & skipped &first# text\n# &second#\n\n&&#x#\n&open";
    const std::vector<M317RecordInFile> records = FindRecordsInText(text);
    ASSERT_EQ(records.size(), 4U);
    EXPECT_EQ(records[0].uostrText, "first");
    EXPECT_EQ(records[0].uoi64Line, 1U);
    EXPECT_EQ(records[1].uostrText, "second");
    EXPECT_EQ(records[1].uoi64Line, 2U);
    EXPECT_EQ(records[2].uostrText, "#x");
    EXPECT_EQ(records[2].uoi64Line, 4U);
    EXPECT_TRUE(records[2].uobooTerminated);
    EXPECT_EQ(records[3].uostrText, "open");
    EXPECT_FALSE(records[3].uobooTerminated);
}

TEST(M317ResultFiles, BlockAndIntermediateLayouts) {
    const std::string record = "&ProcessResultM317     1                    :\nbody\n#\n";
    // Layout of a normal block: a two-line heading, then the record, then a blank line.
    EXPECT_EQ(
        strResultsFileBlock("unencodedkey  1 2", "2026Dec12_21h00m00", record, false),
        "\n\nComputation of result from unencodedkey  1 2 has ended at 2026Dec12_21h00m00\nDO NOT TOUCH the "
        "following text else results will have to be discarded!\n" +
            record + "\n");
    const std::string banner = strResultsFileBlock("c", "t", record, true);
    // With errors, a banner of 64 stars comes before the heading.
    EXPECT_EQ(banner.rfind("\n\n\n\n\n\n\n\n" + std::string(64, '*') +
                               "\n** There were errors during the processing of the following key! \n" +
                               std::string(64, '*') + "\n\nComputation of result from c",
                           0),
              0U);
    const std::string intermediate = strIntermediateResultsFileText("T", 60, record);
    // The intermediate file frames the record with 71 stars; the minutes follow "next" without a
    // blank.
    EXPECT_EQ(intermediate,
              "\n\n\n\n\n" + std::string(71, '*') +
                  "\nIntermediate Results file (Timestamp = T)\nWill be overwritten after the next60 "
                  "minutes of simulating evolution. \nDo not manipulate the following numbers, else "
                  "these results will be discarded. \n" +
                  record + std::string(71, '*') + "\n\n\n");
}
