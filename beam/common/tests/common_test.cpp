/*
 * Checks the ASCII helpers and the reading and writing of numbers against tables of cases.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/Ascii.h"
#include "common/Numbers.h"

namespace trakona {
namespace {

// Only ASCII counts: bytes of Windows-1252 texts such as the degree sign or an umlaut are neither
// letters nor digits and keep their case.
TEST(Ascii, ClassesAndCaseCoverOnlyAscii) {
    for (char c : std::string("azAZ"))
        EXPECT_TRUE(asciiLetter(c)) << c;
    for (char c : std::string("09"))
        EXPECT_TRUE(asciiDigit(c)) << c;
    for (char c : std::string("@[`{/:_ \xB0\xC4\xE4"))
        EXPECT_FALSE(asciiLetter(c) || asciiDigit(c)) << static_cast<int>(c);
    EXPECT_TRUE(equalsIgnoringCase("Quad-\xB0", "qUAD-\xB0"));
    EXPECT_FALSE(equalsIgnoringCase("\xC4", "\xE4"));
    EXPECT_EQ(trimWhite(" \t\r\n a b\v\f "), "a b");
    EXPECT_EQ(trimWhite("   "), "");
}

TEST(Numbers, ReadAndWrittenAsTheFilesHaveThem) {
    struct Case {
        const char* text;
        int asInt;
        double asDouble;
    };
    // "-7.5e1x" reads as -7 as an int, which stops at the dot, and as -75 as a double; the last
    // two cases clamp to INT_MAX and INT_MIN.
    for (const Case& c : {Case{"  42abc", 42, 42}, Case{"-7.5e1x", -7, -75}, Case{"abc", 0, 0},
                          Case{"", 0, 0}, Case{"99999999999999999999", 2147483647, 1e20},
                          Case{"-99999999999", -2147483647 - 1, -99999999999}}) {
        EXPECT_EQ(parseInt(c.text), c.asInt) << c.text;
        EXPECT_DOUBLE_EQ(parseDouble(c.text), c.asDouble) << c.text;
    }
    EXPECT_EQ(formatLg(0.5), "0.5");
    // Six significant digits round 1234567 to 1.23457, and the exponent form is the shorter one.
    EXPECT_EQ(formatLg(1234567), "1.23457e+06");
    EXPECT_EQ(formatLg(-1e-5), "-1e-05");
    EXPECT_EQ(formatLg(100), "100");
}

} // namespace
} // namespace trakona
