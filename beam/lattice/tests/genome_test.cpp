// The genome: levels and parameter values, the text and binary forms, the same-design test.
#include <gtest/gtest.h>

#include "lattice/Genome.h"
#include "platform/BasicRandom.h"

namespace trakona {
namespace {

TEST(Genome, ValuesFromLevelsAndRandomMissingGenes) {
    // A default genome has 1000 levels. value maps level 999 to the top of the range and level 0
    // to the bottom, and level 333 of 0..999 gives 333.
    Genome g;
    EXPECT_EQ(g.levels(), 1000);
    g.set("a", 999);
    g.set("b", 0);
    g.set("c", 333);
    EXPECT_DOUBLE_EQ(g.value("a", 1, 2), 2);
    EXPECT_DOUBLE_EQ(g.value("B", 1, 2), 1); // names ignore case
    EXPECT_DOUBLE_EQ(g.value("c", 0, 999), 333);
    // Integer arithmetic gives 333*3/1000 = 0, so integerValue returns the low end, 1.
    EXPECT_EQ(g.integerValue("c", 1, 3), 1 + 333 * 3 / 1000);
    platform::seedBasicRandom(7);
    // Reading an absent gene adds it with a random level, which is why the size grows to 4.
    const double v = g.value("new", -1, 1);
    ASSERT_TRUE(g.find("NEW"));
    EXPECT_GE(v, -1);
    EXPECT_LE(v, 1);
    EXPECT_EQ(g.size(), 4u);
    for (int i = 0; i < 1000; ++i) {
        const int r = randomBelow(3);
        ASSERT_TRUE(r >= 0 && r < 3);
        const double u = uniformRandom(2);
        ASSERT_TRUE(u >= 0 && u < 2);
    }
    Genome one(0); // a single level: every parameter sits at its low end
    EXPECT_DOUBLE_EQ(one.value("x", 3, 4), 3);
}

TEST(Genome, SetClampsOrdinaryLevelsOnly) {
    Genome g;
    // Ordinary levels clamp into the level range (-4 becomes 0), while '#' genes keep any value.
    // Names match ignoring case, so "A" replaces the level of "a" rather than adding a gene.
    g.set("a", 1500);
    g.set("b", -4);
    g.set("#gen", 12345);
    g.set("A", 5); // replaces
    EXPECT_EQ(g.size(), 3u);
    EXPECT_EQ(g.find("a")->level, 5);
    EXPECT_EQ(g.find("b")->level, 0);
    EXPECT_EQ(g.find("#gen")->level, 12345);
}

TEST(Genome, TextForm) {
    Genome g;
    g.set("S1f", 7);
    g.set("D1l", 123);
    g.set("#gen", 12);
    // Ordinary levels are written as three digits (7 becomes "007") and '#' genes as plain
    // numbers, in the order the genes were set.
    EXPECT_EQ(g.text(), "S1f=007;D1l=123;#gen=12;");
    const Genome back = Genome::fromText(g.text());
    EXPECT_EQ(back.size(), 2u); // '#' genes only when asked for
    EXPECT_EQ(back.find("S1f")->level, 7);
    // An entry without '=' is skipped, a level above the range clamps to 999, and a negative one
    // clamps to 0.
    const Genome meta = Genome::fromText("a=1500;x=y=3;#gen=12;noequals;b= -2;", true);
    EXPECT_EQ(meta.find("a")->level, 999);
    EXPECT_EQ(meta.find("x=y")->level, 3); // the name runs to the last '='
    EXPECT_EQ(meta.find("#gen")->level, 12);
    EXPECT_EQ(meta.find("b")->level, 0);
    EXPECT_FALSE(meta.find("noequals"));
}

TEST(Genome, BinaryFormAndSameDesign) {
    Genome g;
    g.set("S1f", 7);
    g.set("#gen", 3);
    ByteWriter out;
    g.write(out);
    const std::string expected("\x02\0\0\0\x03\0\0\0S1f\0\x07\0\0\0#gen\0\x03\0\0\0", 25);
    EXPECT_EQ(out.data(), expected);
    ByteReader in(out.data());
    const auto back = Genome::read(in);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->sameDesign(g));
    // Every strict prefix of the encoding must fail to read, so a cut record never yields a
    // partial genome.
    for (std::size_t cut = 0; cut < expected.size(); ++cut) {
        ByteReader part(std::string_view(expected).substr(0, cut));
        EXPECT_FALSE(Genome::read(part)) << cut;
    }
    Genome other;
    other.set("s1F", 7);
    other.set("#GEN", 3);
    // sameDesign ignores the case of names, but a changed level or an extra gene makes the designs
    // differ.
    EXPECT_TRUE(other.sameDesign(g));
    other.set("s1f", 8);
    EXPECT_FALSE(other.sameDesign(g));
    other.set("extra", 1);
    EXPECT_FALSE(other.sameDesign(g));
}

} // namespace
} // namespace trakona
