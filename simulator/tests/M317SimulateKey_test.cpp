/*
 * Tests the checking, reading and writing of simulate keys on their own, with no world and no
 * parameter list involved. CheckSimulateCommand grades the text between "simulate" and the colon
 * against the check sum of the parameter text and returns the error words it found.
 * ReadKeyParameters turns that parameter text into twelve numbers, each with its own read flag,
 * and notes whether anything follows the last one. strMakeSimulateKey goes the other way, and its
 * output must pass the same check and read back to the same doubles.
 */
#include "M317CheckSum.h"
#include "M317SimulateKey.h"

#include <gtest/gtest.h>

namespace {

const std::string pcstrParameters = " 1000 2 0 0 0 0.1 -0.01 0 500 100000 0 12345";

// Puts the check text directly after "simulate" with nothing in between, so each case decides for
// itself about blanks, digits and stray characters.
std::string strKeyWithCheck(const std::string& checkText, const std::string& parameters = pcstrParameters) {
    std::string command = "simulate";
    command.append(checkText).append(":").append(parameters);
    return command;
}

// A correctly signed command, with the usual single blank between "simulate" and the check value.
std::string strSigned(const std::string& parameters = pcstrParameters) {
    std::string checkText = " ";
    checkText.append(std::to_string(i32CalculateCheckSum(parameters)));
    return strKeyWithCheck(checkText, parameters);
}

} // namespace

TEST(M317SimulateKey, CheckValueGrades) {
    const std::string good = std::to_string(i32CalculateCheckSum(pcstrParameters));
    std::string changedParameters = pcstrParameters;
    // Index 3 is the second digit of " 1000", so K changes but the signed check value stays the
    // old one.
    changedParameters[3] = '1'; // K 1000 -> 1010
    const struct {
        std::string command;
        std::string errors;
    } cases[] = {
        {strSigned(), ""},
        {strKeyWithCheck(good), ""},                                     // no blank before the value
        {strKeyWithCheck("   " + good + "  "), ""},                      // blanks around it
        {strKeyWithCheck(" " + good + ".0"), ""},                        // compared as a number
        {strKeyWithCheck(" " + good + "e0"), ""},                        // an exponent does no harm
        {strKeyWithCheck(" " + good, changedParameters), "BadCRC "},     // one changed character
        {strKeyWithCheck(" " + good, pcstrParameters + " "), "BadCRC "}, // one added character
        {strKeyWithCheck(" 12345"), "BadCRC "},
        {strKeyWithCheck(" abc"), "FormatError BadCRC "},
        {strKeyWithCheck(" " + good + "x"), "FormatError BadCRC "}, // trailing garbage
        {strKeyWithCheck(""), "FormatError BadCRC "},               // empty check text
        {strKeyWithCheck(" abc", ""), "FormatError "},              // check value of "" is 0
        {"simulate " + good + pcstrParameters, "FormatError "},     // no ":" at all
        {"simulate", "FormatError "},
    };
    for (const auto& c : cases) {
        // The expected errors are cumulative: a check text that is not a number gives "FormatError
        // BadCRC ", while an empty parameter text has check value 0 and so gives only "FormatError
        // ".
        const M317KeyCheck check = CheckSimulateCommand(c.command);
        EXPECT_EQ(check.uostrErrors, c.errors) << c.command;
    }
    // The parameter text is everything after the colon, leading blank included, exactly as the
    // check sum saw it.
    EXPECT_EQ(CheckSimulateCommand(strSigned()).uostrParameterText, pcstrParameters);
}

TEST(M317SimulateKey, ReadsTwelveNumbersAndNoticesMore) {
    // Exponent forms, a newline and tabs all separate numbers, and trailing white space after the
    // twelfth number is not counted as an extra word.
    const M317KeyParameters read = ReadKeyParameters(" 1e3 2\n0 0 0 0.1 -1e-2 0 500 100000 -7 12345 \t\n");
    const double expected[] = {1000, 2, 0, 0, 0, 0.1, -0.01, 0, 500, 100000, -7, 12345};
    for (int i = 0; i < i32KeyParameterCount; ++i) {
        EXPECT_TRUE(read.uoabooRead[i]) << i;
        EXPECT_EQ(read.uoaf64Value[i], expected[i]) << i;
    }
    EXPECT_FALSE(read.uobooExtraWord);
    EXPECT_TRUE(ReadKeyParameters(pcstrParameters + " 13").uobooExtraWord);
    // Text glued onto the last number counts as an extra word just as a separate thirteenth number
    // does.
    EXPECT_TRUE(ReadKeyParameters(pcstrParameters + "x").uobooExtraWord);
}

TEST(M317SimulateKey, OneFailedReadFailsEveryLaterOne) {
    // Reading stops at "zero", which is index 3, so indexes 3 to 11 stay unread. The trailing 99
    // is never reached and does not count as an extra word.
    const M317KeyParameters read = ReadKeyParameters(" 1000 2 0 zero 0 0.1 -0.01 0 500 100000 0 12345 99");
    for (int i = 0; i < i32KeyParameterCount; ++i)
        EXPECT_EQ(read.uoabooRead[i], i < 3) << i;
    EXPECT_FALSE(read.uobooExtraWord);
    // With eleven numbers, only the twelfth read flag is false.
    const M317KeyParameters missing = ReadKeyParameters(" 1000 2 0 0 0 0.1 -0.01 0 500 100000 0");
    EXPECT_FALSE(missing.uoabooRead[11]);
    EXPECT_TRUE(missing.uoabooRead[10]);
}

TEST(M317SimulateKey, MadeKeysPassTheirCheckAndReadBackExactly) {
    // Covers fractions, negative values and the extremes 1e9 and -2e9 that the command tests
    // accept.
    const std::array<double, i32KeyParameterCount> values = {200,   2, 0.25, -0.003, 0,    0.1,
                                                             -0.01, 0, 500,  1e9,    -2e9, 12345};
    const std::string key = strMakeSimulateKey(values);
    ASSERT_EQ(key.front(), '&');
    ASSERT_EQ(key.back(), '#');
    // The key is wrapped in '&' and '#', and removing both leaves a command that
    // CheckSimulateCommand accepts as it stands.
    const std::string command = key.substr(1, key.size() - 2);
    EXPECT_EQ(command.rfind("simulate ", 0), 0U);
    const M317KeyCheck check = CheckSimulateCommand(command);
    EXPECT_EQ(check.uostrErrors, "");
    const M317KeyParameters read = ReadKeyParameters(check.uostrParameterText);
    for (int i = 0; i < i32KeyParameterCount; ++i)
        EXPECT_EQ(read.uoaf64Value[i], values[i]) << i;
    // Numbers are written so that they read back to the same double: 0.1 stays short, 1e9 is
    // written out in digits, and 0.1 + 0.2 needs 17 significant digits.
    EXPECT_EQ(strKeyNumber(0.1), "0.1");
    EXPECT_EQ(strKeyNumber(1e9), "1000000000");
    EXPECT_EQ(strKeyNumber(100000), "100000");
    EXPECT_EQ(strKeyNumber(0.1 + 0.2), "0.30000000000000004");
}
