// The parameters list: its shipped contents, observation statistics, print formats and the
// integrity check.
#include "M317TestSupport.h"
#include "M317Glob.h"
#include "SConsole.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <sstream>
#include <string>

namespace {

// Fixture for the global eParameter list: the list is reset before and after each test, so a test
// may change records in place without affecting later tests. The two members exist for the whole
// test.
class ParametersListTest : public ::testing::Test {
protected:
    void SetUp() override { voiResetParametersListToInitial(); }
    void TearDown() override { voiResetParametersListToInitial(); }
    // Error reports write to the log in the working folder.
    m317test::ScopedWorkFolder uoFolder;
    // Keeps standard output silent while reports are printed.
    m317test::CapturedStdout uoScreen;
};

// The short symbols of the records of a normal print.
std::set<std::string> symbolsOf(const std::string& print) {
    // Collects the text before the first space of each record line, e.g. "K" from "K
    // 1\tCarrying capacity ...". A line without a space is taken whole, because find gives npos.
    std::set<std::string> symbols;
    std::istringstream in(print);
    std::string line;
    // Both header lines are skipped, so only record lines reach the set; their form is checked in
    // the normal-print test.
    std::getline(in, line); // "#"
    std::getline(in, line); // identifiers
    while (std::getline(in, line))
        symbols.insert(line.substr(0, line.find(' ')));
    return symbols;
}

} // namespace

// With no problems, the integrity check returns just "#". Each record must sit at the index of its
// own ID code, carry a 55-character output message and start with its value at the default.
// Exactly 28 records are observations.
TEST_F(ParametersListTest, ShippedListIsConsistent) {
    EXPECT_EQ(strCheckIntegrityOfParametersList(), "#");
    for (int p = 0; p < i32NumberOfParameters; ++p) {
        const SParameterData& rec = eParameter[p];
        EXPECT_EQ(rec.uoenuParameterIDCode, p);
        EXPECT_EQ(rec.strGetOutputMessage().size(), 55u) << p;
        EXPECT_EQ(rec.Value, rec.uof64ParameterValueDefault) << p;
    }
    EXPECT_EQ(eParameter[enuPopulationsCarryingCapacity].strGetConsoleID(), "K");
    EXPECT_EQ(eParameter[enuSeedForRNDGenerator].strGetFileInputID(), "SeedForRNDGenerator");
    EXPECT_EQ(eParameter[enuErrors].strGetConsoleID(), "err");
    EXPECT_EQ(eParameter[enuBackgroundMutationsPerGenome].strGetConsoleID(), "Db");
    int observations = 0;
    for (const SParameterData& rec : eParameter)
        observations += rec.booIsObservation();
    EXPECT_EQ(observations, 28);
}

TEST_F(ParametersListTest, ObservationStatistics) {
    SParameterData& df = eParameter[enuFitnessDistributionOverallGenetic];
    // A fresh observation record answers 0 for mean and extremes.
    EXPECT_EQ(df.f64GetGaussObservedMean(), 0.0);
    EXPECT_EQ(df.f64GetObservedMinimum(), 0.0);
    EXPECT_EQ(df.f64GetObservedMaximum(), 0.0);

    df.voiAddObservation(2.0);
    df.voiAddObservation(4.0);
    EXPECT_EQ(df.f64GetGaussObservedMean(), 3.0);
    EXPECT_EQ(df.f64GetGaussObservedStdDev(), 0.0); // two observations are not enough
    EXPECT_EQ(df.f64GetGaussObservedCoeffOfVariation(), 0.0);
    // The third observation also becomes the current Value. The sums are then n = 3, sum = 3 and
    // squares 4 + 16 + 9 = 29.
    df.voiAddObservation(-3.0);
    EXPECT_EQ(df.Value, -3.0);
    EXPECT_EQ(df.f64GetObservedMinimum(), -3.0);
    EXPECT_EQ(df.f64GetObservedMaximum(), 4.0);
    EXPECT_EQ(df.uof64ParameterValuesCurrentNumberOfObservations, 3.0);
    EXPECT_EQ(df.uof64ParameterValuesCurrentSumOfSquared, 29.0);
    // Sample variance is (ssq − sum²/n)/(n − 1) = (29 − 3)/2 = 13. The mean is 1, so cv = sd/mean
    // = √13.
    EXPECT_DOUBLE_EQ(df.f64GetGaussObservedStdDev(), std::sqrt((29.0 - 9.0 / 3.0) / 2.0));
    EXPECT_DOUBLE_EQ(df.f64GetGaussObservedCoeffOfVariation(), std::sqrt(13.0) / 1.0);

    // The first observation sets both extremes, even when it is above the old minimum of 0.
    SParameterData& nt = eParameter[enuPopulationSizeTotal];
    // Nt's minimum was 0, yet a first observation of 7 sets both extremes to 7 rather than
    // comparing with the stored 0.
    nt.voiAddObservation(7.0);
    EXPECT_EQ(nt.f64GetObservedMinimum(), 7.0);
    EXPECT_EQ(nt.f64GetObservedMaximum(), 7.0);

    // Clearing zeroes the current value, both extremes and all three running sums.
    df.voiClearObservations();
    for (double field :
         {df.Value, df.uof64ParameterValueMin, df.uof64ParameterValueMax,
          df.uof64ParameterValuesCurrentNumberOfObservations, df.uof64ParameterValuesSumOfAllObservations,
          df.uof64ParameterValuesCurrentSumOfSquared})
        EXPECT_EQ(field, 0.0);
}

// Three observations of 0.1 leave ssq − sum²/n at rounding size, which can be zero, slightly
// positive or slightly negative. The result may therefore be 0, tiny or NaN.
TEST_F(ParametersListTest, EqualObservationsGiveZeroOrNanAndNanPrintsAsNan) {
    SParameterData& dr = eParameter[enuRatchetMutationsPerGenome];
    for (int i = 0; i < 3; ++i)
        dr.voiAddObservation(0.1);
    const double sd = dr.f64GetGaussObservedStdDev();
    EXPECT_TRUE(sd == 0.0 || std::isnan(sd) || sd < 1e-8);
    // A negative radicand from rounding: forced here through the sums.
    dr.uof64ParameterValuesCurrentSumOfSquared = 0.0;
    EXPECT_TRUE(std::isnan(dr.f64GetGaussObservedStdDev()));
    // The table print shows that NaN as a tab-delimited "nan", never with a sign.
    EXPECT_NE(dr.strPrintTableversionValues().find("\tnan\t"), std::string::npos)
        << dr.strPrintTableversionValues();
    EXPECT_EQ(dr.strPrintTableversionValues().find("-nan"), std::string::npos);
}

// K holds a single value. Each statistics request on it returns 0 and counts one error in both the
// console and the enuErrors record, so four calls add four.
TEST_F(ParametersListTest, StatisticsOfSingleValuesAreErrors) {
    const double errorsBefore = eParameter[enuErrors].Value;
    const int consoleBefore = eConsole.i32GetNumberOfErrors();
    const SParameterData& k = eParameter[enuPopulationsCarryingCapacity];
    EXPECT_EQ(k.f64GetGaussObservedMean(), 0.0);
    EXPECT_EQ(k.f64GetGaussObservedStdDev(), 0.0);
    EXPECT_EQ(k.f64GetObservedMinimum(), 0.0);
    EXPECT_EQ(k.f64GetObservedMaximum(), 0.0);
    EXPECT_EQ(eConsole.i32GetNumberOfErrors(), consoleBefore + 4);
    EXPECT_EQ(eParameter[enuErrors].Value, errorsBefore + 4);
}

TEST_F(ParametersListTest, ClearingSingleValuesRestoresDefaults) {
    eParameter[enuErrors].Value = 5;
    eParameter[enuResultIsIntermediate].Value = 0;
    eParameter[enuDateMeltdownStartPrediction].Value = 1e300;
    eParameter[enuPopulationsCarryingCapacity].Value = 42;
    eParameter[enuClickTimeAbsoluteRatchet].voiAddObservation(17);
    // Only outputs are reset: errors to 0, the intermediate flag to 1, the meltdown prediction to
    // 0, and observations cleared. The input K keeps 42.
    voiResetOutputParameters();
    EXPECT_EQ(eParameter[enuErrors].Value, 0.0);
    EXPECT_EQ(eParameter[enuResultIsIntermediate].Value, 1.0);
    EXPECT_EQ(eParameter[enuDateMeltdownStartPrediction].Value, 0.0);
    EXPECT_EQ(eParameter[enuClickTimeAbsoluteRatchet].uof64ParameterValuesCurrentNumberOfObservations, 0.0);
    EXPECT_EQ(eParameter[enuPopulationsCarryingCapacity].Value, 42.0); // inputs are kept
}

TEST_F(ParametersListTest, PrintFormats) {
    const SParameterData& k = eParameter[enuPopulationsCarryingCapacity];
    // The layout is symbol, index, tab, the 55-character message, tab, then the value with a
    // trailing space. A single value prints the same in short form.
    EXPECT_EQ(k.strPrint(), "K      1\tCarrying capacity of the population (K) ............ : \t100000 ");
    EXPECT_EQ(k.strPrintShort(), k.strPrint());
    EXPECT_EQ(k.strPrintTableversion(), "PopulationsCarryingCapacity\t100000");
    EXPECT_EQ(k.strPrintTableversionValues(), "100000");

    SParameterData& atcr = eParameter[enuClickTimeAbsoluteRatchet];
    // For 10, 20 and 60: n 3, sum 90, ssq 100 + 400 + 3600 = 4100, mean 30. Variance is (4100 −
    // 2700)/2 = 700, so sd ≈ 26.458 and cv ≈ 26.458/30 = 0.88192.
    for (double x : {10.0, 20.0, 60.0})
        atcr.voiAddObservation(x);
    const std::string head = "atcr   40\tClick time (absolute) of Ratchet mutations (atcr) .. : ";
    EXPECT_EQ(atcr.strPrint(),
              head + " m 30 sd 26.458 cv 0.88192 n 3  min 10 max 60 curr 60 sum 90 ssq 4100");
    // The short print stops after curr, dropping sum and ssq.
    EXPECT_EQ(atcr.strPrintShort(), head + " m 30 sd 26.458 cv 0.88192 n 3  min 10 max 60 curr 60");
    // Table prints give the full precision that the normal print rounds to five significant
    // digits.
    EXPECT_EQ(atcr.strPrintTableversionValues(),
              "30\t26.4575131106459\t0.881917103688197\t3\t10\t60\t60\t90\t4100");
    EXPECT_EQ(
        atcr.strPrintTableversion(),
        "ClickTimeAbsoluteRatchet\tm\t30\tsd\t26.4575131106459\tcv\t0.881917103688197\tn\t3\tmin\t10\tmax\t60"
        "\tcurr\t60\tsum\t90\tssq\t4100");
    // Width 2 pads a one-character number.
    SParameterData& cl1 = eParameter[enuRatchetAbsoluteSingleClickTime];
    // A never-observed record prints every statistic as 0 padded to width 2.
    EXPECT_NE(cl1.strPrint().find(" m 0  sd 0  cv 0  n 0  min 0  max 0  curr 0  sum 0  ssq 0 "),
              std::string::npos)
        << cl1.strPrint();

    const SParameterData& ur = eParameter[enuMutationRateRatchet];
    // A description shows name, abbreviation, index, help text, data type, accessibility, bounds
    // and default, and ends with the normal print.
    EXPECT_EQ(ur.strPrintDescription(),
              "\nMutationRateRatchet\t Abbreviation: \tUr\t Index: \t6\n\t" +
                  std::string(ur.uostrParameterHelpText) +
                  "\n\tDataType:     \t6\tAccessability:\t2\n\tValueMinimum: \t0\tValueDefault: "
                  "\t0.1\n\tValueMaximum: \t1000\n\t**** Normal ouput ****: " +
                  ur.strPrint());
}

TEST_F(ParametersListTest, NormalPrintOfAFreshListShowsOnlyNonEmptyRecords) {
    // A fresh list prints only records with a nonzero value; these eight symbols are they.
    const std::string print = strPrintParametersListNormal("M317", "6g", "T");
    EXPECT_EQ(print.rfind("#\nSimulatorID = M317 ReleaseID = 6g T\n", 0), 0u);
    const std::set<std::string> expected = {"K", "Ri", "Ur", "Sr", "Cend", "Tend", "ios", "intm"};
    EXPECT_EQ(symbolsOf(print), expected);
    // An observation counter above 0 makes Nt printable even though its value stays 0.
    eParameter[enuPopulationSizeTotal].voiAddObservation(0.0); // counted, so printed although 0
    EXPECT_EQ(symbolsOf(strPrintParametersListNormal("M317", "6g", "T")).count("Nt"), 1u);
}

TEST_F(ParametersListTest, TableAndDescriptionPrintsCoverInputsAndOutputs) {
    // The table begins with a tab, then simulator, release and tag, then every record's values in
    // list order.
    const std::string table = strPrintParametersListTableversion("M317", "6g", "T");
    EXPECT_EQ(
        table.rfind("\tM317\t6g\tT\t100000\t10\t0\t0\t0\t0.1\t-0.01\t0\t500\t100000\t0\t0\t1\t0\t1\t", 0), 0u)
        << table;
    // 33 single values and 28 observations of nine numbers each, every one followed by a tab.
    std::size_t tabs = 0;
    for (char c : table)
        tabs += c == '\t';
    // The extra 4 tabs are the leading tab and those after the three identifiers.
    EXPECT_EQ(tabs, 4u + 33u + 28u * 9u);
    EXPECT_EQ(table.back(), '\t');

    const std::string description = strPrintParametersListDescription("M317", "6g", "T");
    EXPECT_EQ(
        description.rfind("#\n\n\nThe following description of ParametersList is for SimulatorID = M317 "
                          "ReleaseID = 6g T\n\n\nPopulationsCarryingCapacity\t Abbreviation: \tK",
                          0),
        0u);
    EXPECT_NE(description.find("BackgroundMutationsPerGenome"), std::string::npos);
    // The closing enum entry gets no description.
    EXPECT_EQ(description.find("enuM317LastSpecificParameterPlusOne"), std::string::npos);
}

// Each case edits one field of a copy of K's initial record, so neither list changes. When several
// problems arise, their messages are joined in the order the check finds them.
TEST_F(ParametersListTest, RecordIntegrityProblems) {
    struct Case {
        const char* name;
        void (*change)(SParameterData&);
        std::string expected;
    };
    const Case cases[] = {
        {"54 characters",
         [](SParameterData& r) {
             r.uostrParameterIDOutput = "Carrying capacity of the population (K) ............: ";
         },
         "\nOutput comment is not 55 characters. PopulationsCarryingCapacity"},
        {"no colon",
         [](SParameterData& r) {
             r.uostrParameterIDOutput = "Carrying capacity of the population (K) ............ ; ";
         },
         "\nOutput comment lacks ':' for making it readable in PopulationsCarryingCapacity"},
        {"min above max", [](SParameterData& r) { r.uof64ParameterValueMin = 2e9; },
         "\nMinimum larger than maximum in PopulationsCarryingCapacity\n ValueMinimum: \t2e+09\n "
         "ValueMaximum: \t1e+09"
         "\nDefault smaller than minimum PopulationsCarryingCapacity\n DefaultValue: \t100000\n "
         "ValueMinimum: \t2e+09"
         "\nValue smaller than minimum PopulationsCarryingCapacity\n Value       : \t100000\n ValueMinimum: "
         "\t2e+09"},
        {"value above max", [](SParameterData& r) { r.Value = 2e9; },
         "\nValue larger than maximum PopulationsCarryingCapacity\n Value       : \t2e+09\n ValueMaximum: "
         "\t1e+09"},
        {"default above max", [](SParameterData& r) { r.uof64ParameterValueDefault = 2e9; },
         "\nDefault larger than maximum PopulationsCarryingCapacity\n DefaultValue: \t2e+09\n ValueMaximum: "
         "\t1e+09"},
    };
    for (const Case& c : cases) {
        SParameterData k = mocaM317InitialParameters[enuPopulationsCarryingCapacity];
        c.change(k);
        EXPECT_EQ(k.strCheckIntegrity(), c.expected) << c.name;
    }
    // Values of outputs and observed extremes are not bound-checked.
    SParameterData err = mocaM317InitialParameters[enuErrors];
    // Outputs and observed extremes are not bound-checked, so 50 errors and extremes of −5 and 5
    // still give "#".
    err.Value = 50;
    EXPECT_EQ(err.strCheckIntegrity(), "#");
    SParameterData atcr = mocaM317InitialParameters[enuClickTimeAbsoluteRatchet];
    atcr.voiAddObservation(-5);
    atcr.voiAddObservation(5);
    EXPECT_EQ(atcr.strCheckIntegrity(), "#");
}

TEST_F(ParametersListTest, ListIntegrityFindsMisplacedAndContainedNames) {
    // K claims code 2 while standing at position 1. The report names position 1 and runs the two
    // records' names together, and the whole check ends in " failed!".
    eParameter[enuPopulationsCarryingCapacity].uoenuParameterIDCode = 2;
    std::string check = strCheckIntegrityOfParametersList();
    EXPECT_NE(check.find("\nPositions are inconsistent in array and enum: Position 1: "
                         "PopulationsCarryingCapacityReproductiveCapacityInitial\n"),
              std::string::npos)
        << check;
    EXPECT_EQ(check.substr(check.size() - 8), " failed!");
    // Each change stays in the global list until this reset, so the next case starts clean.
    voiResetParametersListToInitial();

    // A console symbol must not be part of another. Every symbol containing "Tc" is reported on a
    // line of its own.
    eParameter[enuErrors].uostrParameterIDConsole = "Tc"; // inside "Tclfd1", "Tclfi1", ...
    check = strCheckIntegrityOfParametersList();
    EXPECT_NE(check.find("Tc is contained in Tclfd1\n"), std::string::npos) << check;
    EXPECT_NE(check.find("Tc is contained in Tclr1\n"), std::string::npos);
    voiResetParametersListToInitial();

    // A closing bracket that is not checked.
    eParameter[enuM317LastSpecificParameterPlusOne].uostrParameterIDOutput = "short";
    // The length rule skips the closing entry, so a 5-character message there still gives "#".
    EXPECT_EQ(strCheckIntegrityOfParametersList(), "#");
}
