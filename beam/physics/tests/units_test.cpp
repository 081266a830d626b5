#include "common/tests/CapturedMessages.h"
#include "physics/Constants.h"
#include "physics/Units.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace trakona {
namespace {

struct UnitCase {
    const char* text;
    double factor;
};

TEST(Units, FactorsOfNamesPrefixesAndQuotients) {
    const UnitCase cases[] = {
        {"MeV", 1.602176462e-13},
        {"mT", 0.001},
        {"Mm", 1e6},
        {"km/s", 1000},
        {"GeV/c", 1.602176462e-10 / 299792458},
        {"cm", 0.01},
        {"mm", 0.001},
        {"ns", 1e-9},
        {"kHz", 1e3},
        {"Gauss", 1e-4},
        {"gauss", 1e-4},          // a name without a case twin matches ignoring case
        {"KG", 1},                // "kg" itself, not kelvin-gram
        {"KeV", 1.602176462e-16}, // "k" is the only prefix with that letter
        {"c", kSpeedOfLight},
        {"C", 1}, // "c" and "C" differ only by case: the spelling decides
        {"mC", 1e-3},
        {"Dm", 10}, // deca
        {"dm", 0.1},
        {"pm", 1e-12},
        {"Pm", 1e15},
        {"m_e", 9.10938188e-31},
        {"m_p", 1.67262158e-27},
        {"in", 0.0254},
        {"ft", 0.3048},
        {"\xB0", 0.017453292519943295},     // degree sign, Windows-1252
        {"\xC2\xB0", 0.017453292519943295}, // the same sign in UTF-8
        {"m\xB0", 0.017453292519943295e-3},
        {"%", 0.01},
        {"\x89", 0.001}, // per-mille sign, Windows-1252
        {"\xE2\x80\xB0", 0.001},
        {"rad", 1},
        {"mrad", 1e-3},
        {"g", 1e-3},
        {"kg/m", 1},
        {"m/s/s", 1}, // a/(b/c): everything after the first slash is the divisor
    };
    CapturedMessages messages;
    for (const UnitCase& c : cases) {
        EXPECT_DOUBLE_EQ(unit(c.text), c.factor) << c.text;
    }
    EXPECT_TRUE(messages.texts.empty()) << messages.texts.front();
}

TEST(Units, UnknownUnitWarnsAndCountsAsOne) {
    for (const char* text : {"deg", "furlong", "Xm", ".m", "Bm", "mdeg"}) {
        CapturedMessages messages;
        EXPECT_EQ(unit(text), 1) << text;
        ASSERT_EQ(messages.texts.size(), 1u) << text;
        EXPECT_EQ(messages.texts[0], std::string("[WARNING] Unknown unit '") + text + "', assuming unity");
    }
}

TEST(Units, EmptyUnitWarnsAndCountsAsZero) {
    CapturedMessages messages;
    EXPECT_EQ(unit(""), 0);
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(messages.texts[0], "[WARNING] Called unit(\"\") with empty string, returning zero!");
    EXPECT_EQ(unit("/s"), 0); // empty dividend
    EXPECT_EQ(messages.texts.size(), 2u);
}

struct ReadCase {
    const char* text;
    std::optional<const char*> defaultUnit;
    double value;
    std::size_t end;
};

TEST(Units, NumberWithUnit) {
    const ReadCase cases[] = {
        {"3cm", std::nullopt, 0.03, 3},
        {"3 cm", std::nullopt, 3, 1}, // the space ends the (empty) unit
        {"3 cm", "mm", 0.003, 1},     // ... so the default unit applies
        {"3cm", "mm", 0.03, 3},       // a written unit wins over the default
        {"3", std::nullopt, 3, 1},
        {"-2.5e3MeV", std::nullopt, -2.5e3 * 1.602176462e-13, 9},
        {"+4.5", std::nullopt, 4.5, 4},
        {".5m", std::nullopt, 0.5, 3},
        {"5.", std::nullopt, 5, 2},
        {"  7T]", std::nullopt, 7, 4}, // leading blanks skipped; "]" ends the unit
        {"10km/s,", std::nullopt, 1e4, 6},
        {"1e-3s#c", std::nullopt, 1e-3, 5},
        {"2E+2", std::nullopt, 200, 4},
        {"90\xB0", std::nullopt, 3.14159265358979323846 / 2, 3},
        {"90\xC2\xB0", std::nullopt, 3.14159265358979323846 / 2, 4},
        {"5\x89", std::nullopt, 0.005, 2},
        {"1.5.2", std::nullopt, 1.5, 3}, // "." ends the unit
        {"2-3", std::nullopt, 2, 1},
        {"4'x'", std::nullopt, 4, 1},
        {"4\"x", std::nullopt, 4, 1},
        {"4\tm", std::nullopt, 4, 1},     // any white space ends the unit
        {"6mm2", std::nullopt, 0.006, 3}, // a digit ends the unit
        {"1e400", std::nullopt, HUGE_VAL, 5},
    };
    CapturedMessages messages;
    for (const ReadCase& c : cases) {
        NumberWithUnit r = readNumberWithUnit(c.text, c.defaultUnit);
        EXPECT_TRUE(r.ok) << c.text;
        EXPECT_DOUBLE_EQ(r.value, c.value) << c.text;
        EXPECT_EQ(r.end, c.end) << c.text;
    }
    EXPECT_TRUE(messages.texts.empty()) << messages.texts.front();
}

TEST(Units, ExponentWithoutDigitsIsAUnit) {
    CapturedMessages messages;
    NumberWithUnit r = readNumberWithUnit("3e");
    EXPECT_EQ(r.value, 3); // "e" is no unit: warning, factor 1
    EXPECT_EQ(r.end, 2u);
    EXPECT_EQ(messages.texts, std::vector<std::string>{"[WARNING] Unknown unit 'e', assuming unity"});
    r = readNumberWithUnit("3deg");
    EXPECT_EQ(r.value, 3);
    EXPECT_EQ(messages.texts.back(), "[WARNING] Unknown unit 'deg', assuming unity");
}

TEST(Units, TextWithoutNumber) {
    CapturedMessages messages;
    for (const char* text : {"", "cm", ".", "-", "+.e5", " ", "e5"}) {
        NumberWithUnit r = readNumberWithUnit(text, "m");
        EXPECT_FALSE(r.ok) << text;
        EXPECT_EQ(r.value, 0) << text;
        EXPECT_EQ(r.end, 0u) << text;
    }
    EXPECT_TRUE(messages.texts.empty());
}

TEST(Units, LongRunsOfSlashesAndDigitsFinish) {
    // A unit text made of a million slashes is a million empty parts, each with its warning.
    std::size_t warnings = 0;
    MessageSink previous = setMessageSink([&](const std::string&, bool) { ++warnings; });
    std::string slashes(1000000, '/');
    (void)unit(slashes);
    EXPECT_EQ(warnings, 1000001u);
    NumberWithUnit r = readNumberWithUnit("1" + slashes);
    EXPECT_EQ(r.end, 1000001u);
    std::string digits(1000000, '7');
    r = readNumberWithUnit(digits + "e-999999mm");
    EXPECT_TRUE(r.ok);
    EXPECT_DOUBLE_EQ(r.value, 7.777777777777778e-3);
    setMessageSink(previous);
}

} // namespace
} // namespace trakona
