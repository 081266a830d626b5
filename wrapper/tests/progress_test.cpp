#include "progress.h"

#include <gtest/gtest.h>
#include <sstream>

namespace {

// A progress file whose line 7 is `line7` and whose other lines are "wN rest of line N".
std::string progress_text(const std::string& line7, int lines = 36) {
    std::ostringstream text;
    for (int n = 1; n <= lines; ++n) {
        if (n == 7) {
            text << line7 << " \n";
        } else {
            // Every other line starts with wN, so a collected first word shows exactly which line
            // it came from.
            text << 'w' << n << " rest of line " << n << " \n";
        }
    }
    return text.str();
}

// words defaults to true; passing false tells parse_progress not to collect first words.
ProgressReport parse(const std::string& text, bool words = true) {
    std::istringstream in(text);
    return parse_progress(in, words);
}

TEST(WrapperProgressFile, PercentOfTheSecondOfFourTasks) {
    ProgressReport report = parse(progress_text("42.0% done"));
    ASSERT_TRUE(report.percent);
    EXPECT_DOUBLE_EQ(*report.percent, 42.0);
    // Worked: task index 1 of 4 at 42 % gives (1 + 0.42) / 4 = 0.355, so earlier tasks count in
    // full and the current one by its percentage.
    EXPECT_DOUBLE_EQ(job_fraction(1, 4, *report.percent), 0.355);
}

TEST(WrapperProgressFile, SimulatorLineSeven) {
    ProgressReport report = parse(progress_text("12.5 % of "), false);
    ASSERT_TRUE(report.percent);
    EXPECT_DOUBLE_EQ(*report.percent, 12.5);
    EXPECT_EQ(report.words[0], ""); // words not wanted: reading stopped after line 7
}

TEST(WrapperProgressFile, PercentOnlyFromLineSevenWithPercentSign) {
    EXPECT_FALSE(parse(progress_text("42.0 done")).percent); // no "%"
    EXPECT_FALSE(parse("").percent);                         // empty file
    EXPECT_FALSE(parse("1%\n2%\n3%\n4%\n5%\n6%\n").percent); // only six lines
    // Line 7 of a file with Windows line ends.
    EXPECT_DOUBLE_EQ(*parse("a\r\nb\r\nc\r\nd\r\ne\r\nf\r\n7.5% x\r\n").percent, 7.5);
}

TEST(WrapperProgressFile, PercentIsKeptWithinATask) {
    // Values above 100 clamp to 100 and negative ones to 0; with no readable number before "%", as
    // in "% of" or "nan % of", the result is also 0.
    EXPECT_DOUBLE_EQ(*parse(progress_text("250 % of")).percent, 100);
    EXPECT_DOUBLE_EQ(*parse(progress_text("-3 % of")).percent, 0);
    EXPECT_DOUBLE_EQ(*parse(progress_text("% of")).percent, 0);
    EXPECT_DOUBLE_EQ(*parse(progress_text("nan % of")).percent, 0);
}

TEST(WrapperProgressFile, LeadingDecimalNumber) {
    // Worked cases: leading blanks are skipped, "1e" stops before the incomplete exponent and
    // gives 1, "3.5.1" stops at the second point and gives 3.5, and non-finite or overflowing
    // values ("nan", "inf", "1e999") give 0.
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"42.0", 42}, {"  7.25 ", 7.25}, {"\t3", 3},    {"+4", 4},    {"-2.5", -2.5}, {"1e2", 100}, {"1e", 1},
        {"5.", 5},    {".5", 0.5},       {"12abc", 12}, {"abc", 0},   {"", 0},        {".", 0},     {"-", 0},
        {"nan", 0},   {"inf", 0},        {"0x1A", 0},   {"1e999", 0}, {"3.5.1", 3.5}, {"2 3", 2},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(leading_decimal(c.text), c.value) << '"' << c.text << '"';
    }
}

TEST(WrapperProgressFile, FirstWordsOfTheShownLines) {
    ProgressReport report = parse(progress_text("1 % of"));
    // progress_word_lines lists, in order, the line numbers whose first words are collected, so
    // words[i] must be "w" followed by that number.
    for (std::size_t i = 0; i < progress_word_lines.size(); ++i) {
        EXPECT_EQ(report.words[i], 'w' + std::to_string(progress_word_lines[i]));
    }
    // A short file leaves the later words empty.
    ProgressReport short_report = parse(progress_text("1 % of", 18));
    EXPECT_EQ(short_report.words[2], "w17");
    EXPECT_EQ(short_report.words[3], "w18");
    EXPECT_EQ(short_report.words[4], "");
}

TEST(WrapperProgressFile, OverlongLinesCountAsOneLine) {
    std::string rest = progress_text("9 % of");
    std::string text = std::string(2000, 'x');
    text += rest.substr(rest.find('\n')); // the long line replaces line 1
    ProgressReport report = parse(text);
    ASSERT_TRUE(report.percent);
    EXPECT_DOUBLE_EQ(*report.percent, 9);
    EXPECT_EQ(report.words[0], "w13");
}

TEST(WrapperProgressFile, FirstWord) {
    EXPECT_EQ(first_word("1234 Timesteps "), "1234");
    EXPECT_EQ(first_word("single"), "single");
    // A leading space gives an empty word: first_word takes the characters before the first space
    // rather than skipping blanks.
    EXPECT_EQ(first_word(" leading"), "");
    EXPECT_EQ(first_word(""), "");
}

TEST(WrapperProgressFile, JobFraction) {
    EXPECT_DOUBLE_EQ(job_fraction(0, 2, 0), 0);
    EXPECT_DOUBLE_EQ(job_fraction(1, 2, 0), 0.5);
    EXPECT_DOUBLE_EQ(job_fraction(1, 2, 100), 1);
    // Zero tasks gives 0 rather than dividing by zero.
    EXPECT_DOUBLE_EQ(job_fraction(0, 0, 50), 0);
}

} // namespace
