// Preferences file: round trip, field rules, corrupt handling and its rotation, the time label.
#include <cmath>
#include <sstream>
#include <vector>

#include "M317TempFolder.h"
#include "SConsole.h"

namespace {
class Preferences : public M317TempFolder {
protected:
    // Splits text at line feeds with std::getline, so a final line feed adds no empty last entry,
    // while a last line without a line feed is still returned.
    static std::vector<std::string> uoLines(const std::string& text) {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // Appends a line feed after every line, the last one included, so strJoin(uoLines(x)) gives
    // back x when x ends with a line feed; an empty vector gives an empty file, as the Empty
    // corrupt case uses.
    static std::string strJoin(const std::vector<std::string>& lines) {
        std::string text;
        for (const auto& line : lines)
            text += line + "\n";
        return text;
    }
    // A file written by the writer with line `number` (1-based) replaced.
    std::string strFileWithLine(int number, const std::string& replacement) {
        std::ostringstream out;
        // Writes whatever eCEO holds at this moment into memory, not to disk, so the result
        // follows any values set on eCEO before the call.
        eCEO.voiWritePreferencesToStream(out);
        auto lines = uoLines(out.str());
        // The 1-based number maps to index number - 1, so number 3 replaces lines[2], the family
        // name value, which is "anonymous" in a default file; number must lie between 1 and the
        // count of written lines.
        lines[number - 1] = replacement;
        return strJoin(lines);
    }
    // Every value differs from what a new controller holds (family name "anonymous", RAM maximum
    // 10, maximum days 7), so a read that quietly kept the defaults fails the comparison. It also
    // covers an empty name, text with blanks, tiny and huge doubles, and limits that sit at the
    // edges the reader accepts.
    static void voiSetUnusualValues(SController& c) {
        c.uostrPrefFamilyName = "Group with blanks";
        c.uostrPrefPersonalName = "";
        c.uostrPrefGroupNameCheckPIN = "pin1";
        c.uostrPrefPersonalNameCheckPIN = "pin2";
        c.uostrPrefEMailWeb = "http://example.org/~me";
        c.uostrPrefNation = "Nowhere";
        c.uostrPrefSysRAM_CachStructure = "2 GHz, 4 MB cache";
        // Fifteen significant digits: the exact EXPECT_EQ in the round trip passes only if the
        // writer prints enough digits to rebuild the same double.
        c.uof64PrefEEPerformance = 1.23456789012345;
        c.uof64PrefTotalEEComputingTimeDays = 0.01;
        c.uof64PrefGigaIndividualsComputed = 123456.5;
        c.uof64PrefLocalRunID = 17;
        c.uoi32PrefFastInterruptIntervall = 12345;
        c.uoi32PrefSlowInterruptIntervall = 2469135;
        c.uoi32PrefClicksAndGenerationsToScreen = 50;
        c.uobooPrefStandardOutputToFile = true;
        c.uobooPrefBatchOutputToScreen = true;
        c.uoi32PrefMaximumLogFileSize = 100000;
        c.uof64PrefRecordIntermediateResultsIntervallMin = 0.5;
        c.uobooPrefGetTimeSeriesRequestsFromFile = true;
        c.uof64PrefWriteProgressFileIntervallSec = 1e-3;
        c.uof64PrefWriteLastParametersListFileIntervallMin = 1e20;
        c.uof64PrefAcceptKeyRAMminimumMB = 2;
        c.uof64PrefAcceptKeyRAMmaximumMB = 20;
        c.uof64PrefAcceptKeyComputingTimeMinimumHours = 1;
        c.uof64PrefAcceptKeyComputingTimeMaximumDays = 0.01;
    }
    // Compares, with exact equality, the same 25 fields that voiSetUnusualValues sets; CPU and OS
    // info are left out because the reader does not take them from the file.
    static void voiExpectSamePreferences(const SController& a, const SController& b) {
        EXPECT_EQ(a.uostrPrefFamilyName, b.uostrPrefFamilyName);
        EXPECT_EQ(a.uostrPrefPersonalName, b.uostrPrefPersonalName);
        EXPECT_EQ(a.uostrPrefGroupNameCheckPIN, b.uostrPrefGroupNameCheckPIN);
        EXPECT_EQ(a.uostrPrefPersonalNameCheckPIN, b.uostrPrefPersonalNameCheckPIN);
        EXPECT_EQ(a.uostrPrefEMailWeb, b.uostrPrefEMailWeb);
        EXPECT_EQ(a.uostrPrefNation, b.uostrPrefNation);
        EXPECT_EQ(a.uostrPrefSysRAM_CachStructure, b.uostrPrefSysRAM_CachStructure);
        EXPECT_EQ(a.uof64PrefEEPerformance, b.uof64PrefEEPerformance);
        EXPECT_EQ(a.uof64PrefTotalEEComputingTimeDays, b.uof64PrefTotalEEComputingTimeDays);
        EXPECT_EQ(a.uof64PrefGigaIndividualsComputed, b.uof64PrefGigaIndividualsComputed);
        EXPECT_EQ(a.uof64PrefLocalRunID, b.uof64PrefLocalRunID);
        EXPECT_EQ(a.uoi32PrefFastInterruptIntervall, b.uoi32PrefFastInterruptIntervall);
        EXPECT_EQ(a.uoi32PrefSlowInterruptIntervall, b.uoi32PrefSlowInterruptIntervall);
        EXPECT_EQ(a.uoi32PrefClicksAndGenerationsToScreen, b.uoi32PrefClicksAndGenerationsToScreen);
        EXPECT_EQ(a.uobooPrefStandardOutputToFile, b.uobooPrefStandardOutputToFile);
        EXPECT_EQ(a.uobooPrefBatchOutputToScreen, b.uobooPrefBatchOutputToScreen);
        EXPECT_EQ(a.uoi32PrefMaximumLogFileSize, b.uoi32PrefMaximumLogFileSize);
        EXPECT_EQ(a.uof64PrefRecordIntermediateResultsIntervallMin,
                  b.uof64PrefRecordIntermediateResultsIntervallMin);
        EXPECT_EQ(a.uobooPrefGetTimeSeriesRequestsFromFile, b.uobooPrefGetTimeSeriesRequestsFromFile);
        EXPECT_EQ(a.uof64PrefWriteProgressFileIntervallSec, b.uof64PrefWriteProgressFileIntervallSec);
        EXPECT_EQ(a.uof64PrefWriteLastParametersListFileIntervallMin,
                  b.uof64PrefWriteLastParametersListFileIntervallMin);
        EXPECT_EQ(a.uof64PrefAcceptKeyRAMminimumMB, b.uof64PrefAcceptKeyRAMminimumMB);
        EXPECT_EQ(a.uof64PrefAcceptKeyRAMmaximumMB, b.uof64PrefAcceptKeyRAMmaximumMB);
        EXPECT_EQ(a.uof64PrefAcceptKeyComputingTimeMinimumHours,
                  b.uof64PrefAcceptKeyComputingTimeMinimumHours);
        EXPECT_EQ(a.uof64PrefAcceptKeyComputingTimeMaximumDays, b.uof64PrefAcceptKeyComputingTimeMaximumDays);
    }
};

TEST_F(Preferences, WrittenFileHas56LinesInTheDocumentedForm) {
    ASSERT_TRUE(eCEO.booSavePreferences());
    const auto lines = uoLines(strRead("M317_Preferences.txt"));
    ASSERT_EQ(lines.size(), 56u);
    EXPECT_EQ(lines[2], "anonymous");
    EXPECT_EQ(lines[19],
              "EEPerformance of this system (MegaIndividualsPerSecond in a 116508 individuals (= 10 MB) "
              "population): ");
    EXPECT_EQ(lines[20], "0");
    EXPECT_EQ(lines[28], "10000");
    EXPECT_EQ(lines[34], "0");
    EXPECT_EQ(lines[38], "2000000");
    EXPECT_EQ(lines[54], "7");
    EXPECT_EQ(lines[55].rfind("Last change : ", 0), 0u);
    // Explanations sit at indices 19, 21, ..., 53, each followed by its value. The + 1 counts the
    // line feed, so each line with its line feed must stay below the 990 characters that the
    // LongExplanation corrupt case rejects.
    for (size_t i = 19; i < 55; i += 2)
        EXPECT_LE(lines[i].size() + 1, 990u) << "line " << i + 1;
}

TEST_F(Preferences, ReadBackGivesTheSameValuesButKeepsThisMachinesCpuAndOs) {
    voiSetUnusualValues(eCEO);
    ASSERT_TRUE(eCEO.booSavePreferences());
    // The copy is taken straight after the save, so it holds exactly the values that went into the
    // file.
    const SController written = eCEO;
    const std::string file = strRead("M317_Preferences.txt");
    auto lines = uoLines(file);
    lines[14] = "some other CPU";
    voiWrite("M317_Preferences.txt", strJoin(lines));
    // Resetting to defaults before the read means that every matching field must have come from
    // the file.
    eCEO = SController();
    EXPECT_TRUE(eCEO.booReadPreferences());
    voiExpectSamePreferences(eCEO, written);
    EXPECT_EQ(eCEO.uostrPrefCPUInfo, SController().uostrPrefCPUInfo);
    EXPECT_EQ(eCEO.uostrPrefOSInfo, SController().uostrPrefOSInfo);
}

// Overlong text does not make the file corrupt. The read returns true and cuts each value: the
// family name from 60 to 55 characters, the personal code from 25 to 20, the web link from 95 to
// 90 and the system details from 80 to 70. The group code loses its blank and its tab, so "ab
// c\td" becomes "abcd".
TEST_F(Preferences, TextValuesAreCutAndCheckCodesLoseBlanksAndTabs) {
    auto lines = uoLines(strFileWithLine(3, std::string(60, 'g')));
    lines[6] = "ab c\td";             // group code
    lines[8] = std::string(25, 'p');  // personal code
    lines[10] = std::string(95, 'w'); // web link
    lines[18] = std::string(80, 's'); // system details
    voiWrite("M317_Preferences.txt", strJoin(lines));
    EXPECT_TRUE(eCEO.booReadPreferences());
    EXPECT_EQ(eCEO.uostrPrefFamilyName, std::string(55, 'g'));
    EXPECT_EQ(eCEO.uostrPrefGroupNameCheckPIN, "abcd");
    EXPECT_EQ(eCEO.uostrPrefPersonalNameCheckPIN, std::string(20, 'p'));
    EXPECT_EQ(eCEO.uostrPrefEMailWeb, std::string(90, 'w'));
    EXPECT_EQ(eCEO.uostrPrefSysRAM_CachStructure, std::string(70, 's'));
}

TEST_F(Preferences, LimitsBeyondTheFirstStartQuestionsAreMovedToTheNearestAcceptedValue) {
    struct SCase {
        int i32Line;
        const char* pchaInFile;
        // A pointer to a double member lets one loop check a different field in each case through
        // eCEO.*c.field.
        double SController::*field;
        double f64Expected;
    };
    const SCase cases[] = {
        {51, "5000", &SController::uof64PrefAcceptKeyRAMmaximumMB, 4000},
        {51, "2e68", &SController::uof64PrefAcceptKeyRAMmaximumMB, 4000},
        {51, "1.5", &SController::uof64PrefAcceptKeyRAMmaximumMB, 2},
        {51, "-3", &SController::uof64PrefAcceptKeyRAMmaximumMB, 2},
        {51, "4000", &SController::uof64PrefAcceptKeyRAMmaximumMB, 4000},
        {55, "0", &SController::uof64PrefAcceptKeyComputingTimeMaximumDays, 0.01},
        {55, "20000", &SController::uof64PrefAcceptKeyComputingTimeMaximumDays, 10000},
        {55, "0.01", &SController::uof64PrefAcceptKeyComputingTimeMaximumDays, 0.01},
        {49, "-1", &SController::uof64PrefAcceptKeyRAMminimumMB, 0},
        {49, "1001", &SController::uof64PrefAcceptKeyRAMminimumMB, 1000},
        {53, "-0.5", &SController::uof64PrefAcceptKeyComputingTimeMinimumHours, 0},
        {53, "1e300", &SController::uof64PrefAcceptKeyComputingTimeMinimumHours, 1000},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.i32Line) + ": " + c.pchaInFile);
        // A new controller for each case, because strFileWithLine writes from eCEO and a value
        // clamped in the previous case would otherwise end up in this file.
        eCEO = SController();
        voiWrite("M317_Preferences.txt", strFileWithLine(c.i32Line, c.pchaInFile));
        EXPECT_TRUE(eCEO.booReadPreferences());
        EXPECT_EQ(eCEO.*c.field, c.f64Expected);
    }
}

TEST_F(Preferences, ThePopulationExplainedComesFromTheMemoryLimitAsWritten) {
    // Just below 45 MB, whose 524288 individuals fit exactly; the file shows "45" and must
    // explain that value, or the file changes when it is read and written again.
    eCEO.uof64PrefAcceptKeyRAMmaximumMB = std::nextafter(45.0, 0.0);
    std::ostringstream first;
    eCEO.voiWritePreferencesToStream(first);
    const auto lines = uoLines(first.str());
    EXPECT_EQ(lines[19], "EEPerformance of this system (MegaIndividualsPerSecond in a 524288 individuals "
                         "(= 45 MB) population): ");
    voiWrite("M317_Preferences.txt", first.str());
    eCEO = SController();
    ASSERT_TRUE(eCEO.booReadPreferences());
    std::ostringstream second;
    eCEO.voiWritePreferencesToStream(second);
    // The second write starts from the value that was read back, not from the slightly smaller
    // double set above, and must still produce the same explanation line.
    EXPECT_EQ(uoLines(second.str())[19], lines[19]);
}

// i32Keep is used only when i32Line is 0; i32Line 0 together with i32Keep 0 gives an empty file.
struct SCorruptCase {
    const char* pchaName;
    int i32Line; // line to replace (0: cut the file after line `i32Keep`)
    std::string strReplacement;
    int i32Keep;
};

class CorruptPreferences : public Preferences, public ::testing::WithParamInterface<SCorruptCase> {};

TEST_P(CorruptPreferences, AreSetAsideAndTheFieldsRestored) {
    const SCorruptCase& c = GetParam();
    SController before;
    voiSetUnusualValues(before);
    // The corrupt file is built from the unusual values, so its content differs from the defaults
    // that the failed read must leave in place.
    eCEO = before;
    std::string file;
    if (c.i32Line > 0) {
        file = strFileWithLine(c.i32Line, c.strReplacement);
    } else {
        std::ostringstream out;
        eCEO.voiWritePreferencesToStream(out);
        auto lines = uoLines(out.str());
        lines.resize(c.i32Keep);
        file = strJoin(lines);
    }
    // Read into a controller with other values, which must come back after the corrupt read.
    eCEO = SController();
    // A snapshot of the defaults: after the failed read every compared field must equal it again,
    // so values parsed before the bad line must not stay behind.
    const SController untouched = eCEO;
    voiWrite("M317_Preferences.txt", file);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(eCEO.booReadPreferences());
    const std::string screen = testing::internal::GetCapturedStdout();
    EXPECT_NE(
        screen.find("The preferences file was corrupt! If you had a valid preference file before upgrading "
                    "to this release, you may want to  transfer"),
        std::string::npos);
    voiExpectSamePreferences(eCEO, untouched);
    EXPECT_FALSE(booExists("M317_Preferences.txt"));
    // The corrupt content is found unchanged under Corrupt_Preferences.txt, and the preferences
    // file itself no longer exists.
    EXPECT_EQ(strRead("Corrupt_Preferences.txt"), file);
}

INSTANTIATE_TEST_SUITE_P(Cases, CorruptPreferences,
                         ::testing::Values(SCorruptCase{"WordForNumber", 41, "sixty", 0},
                                           SCorruptCase{"SwitchNotZeroOrOne", 35, "2", 0},
                                           SCorruptCase{"IntegerOverflow", 29, "99999999999", 0},
                                           SCorruptCase{"LongExplanation", 38, std::string(990, 'x'), 0},
                                           SCorruptCase{"CutAfterLine10", 0, "", 10},
                                           SCorruptCase{"CutAfterLine30", 0, "", 30},
                                           SCorruptCase{"Empty", 0, "", 0}),
                         [](const auto& info) { return std::string(info.param.pchaName); });

TEST_F(Preferences, AnUnreadableLastValueGivesFalseWithoutRotationAndKeepsTheOtherValues) {
    voiSetUnusualValues(eCEO);
    std::ostringstream out;
    eCEO.voiWritePreferencesToStream(out);
    auto lines = uoLines(out.str());
    lines.resize(55);
    std::string file = strJoin(lines);
    // Removes the line feed that strJoin put after the last line.
    file.pop_back(); // no line feed after the last value
    eCEO = SController();
    voiWrite("M317_Preferences.txt", file);
    EXPECT_FALSE(eCEO.booReadPreferences());
    EXPECT_TRUE(booExists("M317_Preferences.txt"));
    EXPECT_FALSE(booExists("Corrupt_Preferences.txt"));
    EXPECT_EQ(eCEO.uof64PrefAcceptKeyComputingTimeMaximumDays, 0.01);
    EXPECT_EQ(eCEO.uostrPrefFamilyName, "Group with blanks");
}

// Four corrupt reads in a row: the newest lands in Corrupt_Preferences.txt and the older ones move
// to the names ending in 1 and 2, so "corrupt 1" is in none of the three names checked. Stdout is
// captured only to keep the warnings out of the test output.
TEST_F(Preferences, CorruptFilesKeepThreeGenerations) {
    testing::internal::CaptureStdout();
    for (int i = 1; i <= 4; ++i) {
        voiWrite("M317_Preferences.txt", "corrupt " + std::to_string(i));
        EXPECT_FALSE(eCEO.booReadPreferences());
    }
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(strRead("Corrupt_Preferences.txt"), "corrupt 4");
    EXPECT_EQ(strRead("Corrupt_Preferences1.txt"), "corrupt 3");
    EXPECT_EQ(strRead("Corrupt_Preferences2.txt"), "corrupt 2");
}

// Unlike a corrupt file, a missing one prints nothing at all.
TEST_F(Preferences, AMissingFileReadsFalseSilently) {
    testing::internal::CaptureStdout();
    EXPECT_FALSE(eCEO.booReadPreferences());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(Preferences, AFileThatCannotBeWrittenIsReportedAsNotSaved) {
    // A directory with the file's name makes writing to that path fail, and the save reports this
    // as false.
    std::filesystem::create_directory("M317_Preferences.txt");
    EXPECT_FALSE(eCEO.booSavePreferences());
}

// The second argument picks long unit names ("days hours min sec") or short ones ("d h m s").
// 0.00001 days is 0.864 s, which is shown as seconds alone. 0.5 days is 43200 s but is shown as 11
// h 59 min 59 s, one second below the exact value, as with 2.0 and 3.25. 2000000 days gives a
// warning text.
TEST(TimeLabel, SplitsDaysIntoUnitsCarryingWholeUnitsDown) {
    SController c;
    EXPECT_EQ(c.strMakeNiceTimeLabelFromDays(0.00001, false), "0.864 sec");
    EXPECT_EQ(c.strMakeNiceTimeLabelFromDays(0.5, true), "0 days 11 hours 59 min 59 sec");
    EXPECT_EQ(c.strMakeNiceTimeLabelFromDays(2.0, false), "1d 23h 59m 59s");
    EXPECT_EQ(c.strMakeNiceTimeLabelFromDays(2000000, false), "2e+06 days may point to a problem ;-)");
    EXPECT_EQ(c.strMakeNiceTimeLabelFromDays(3.25, true), "3 days 5 hours 59 min 59 sec");
}
} // namespace
