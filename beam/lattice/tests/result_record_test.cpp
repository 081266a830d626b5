// Result records: the tail a new record gets, reading its fields back, the format derived from a
// record, the trimmed mean and the same-result test.
#include <gtest/gtest.h>

#include "lattice/ResultRecord.h"

namespace trakona {
namespace {

// Wraps fromText with the flag these tests always pass.
Genome genomeOf(std::string_view text) {
    return Genome::fromText(text, true);
}

// The tail holds the score to six decimals, the work to one decimal with the "Mpts" unit, the
// version in brackets and the lattice in angle brackets. Genes are padded to three digits, so 12
// becomes 012.
TEST(ResultRecord, WorkedRecordTail) {
    ResultFields f;
    f.scores = {12.5};
    f.work = 3.4;
    f.lattice = "Demo";
    const ResultRecord r = makeResult(genomeOf("a=12;b=958;"), f, ResultsFormat{});
    EXPECT_EQ(r.genome, "a=012;b=958;");
    EXPECT_EQ(r.tail, "12.500000 (3.4 Mpts) [v4.44d] <Demo>");
    EXPECT_DOUBLE_EQ(r.score, 12.5);
    EXPECT_DOUBLE_EQ(r.work(), 3.4);
    EXPECT_FLOAT_EQ(r.version(), 4.44f);
    EXPECT_EQ(r.versionLetter(), 'd');
    EXPECT_EQ(r.lattice(), "Demo");
    EXPECT_TRUE(r.code().empty());
}

// The callback sees the tail before the code and extra text are added. The code then follows the
// lattice as upper-case hex in braces, with the extra text after it.
TEST(ResultRecord, SigningCodeGoesBeforeTheExtraText) {
    ResultFields f;
    f.scores = {1, 2};
    f.lattice = "L";
    f.extra = "note";
    std::string signedTail;
    const SigningCallback sign = [&](const ResultRecord& r) {
        signedTail = r.tail;
        return ResultCode{0x0a, 0xff};
    };
    ResultsFormat noWork;
    // An empty work unit leaves out the parenthesised work field altogether, even when work is
    // zero.
    noWork.workUnit.clear();
    const ResultRecord r = makeResult(genomeOf("#gen=3;x=1;"), f, noWork, &sign);
    EXPECT_EQ(signedTail, "1.000000,2.000000 [v4.44d] <L>");
    EXPECT_EQ(r.tail, "1.000000,2.000000 [v4.44d] <L> {0AFF} note");
    EXPECT_EQ(r.genome, "#gen=3;x=001;");
    EXPECT_EQ(r.code(), (ResultCode{0x0a, 0xff}));
}

TEST(ResultRecord, FieldsReadBack) {
    struct Case {
        const char* tail;
        double work;
        float version;
        char letter;
        std::optional<std::string> lattice;
        const char* code;
    };
    // A bare "1" yields zero work, version and letter, no lattice and an empty code. In "{zz}"
    // there is no hex, so the code is empty. "{0A1}" keeps only "0A", and a work field without a
    // unit still reads (7).
    const Case cases[] = {
        {"1 (2.5 Mpts) [v4.44d] <Demo> {00AB} x", 2.5, 4.44f, 'd', "Demo", "00AB"},
        {"1", 0, 0, 0, std::nullopt, ""},
        {"1 [v4.5] <a>", 0, 4.5f, 0, "a", ""},
        {"1 <>x> {zz}", 0, 0, 0, ">x", ""},       // '>' is looked for from two characters on
        {"1 <open {0A1}", 0, 0, 0, std::nullopt, "0A"}, // odd hex: the whole bytes only
        {"TEST (7) [v4.44d]", 7, 4.44f, 'd', std::nullopt, ""},
    };
    for (const auto& c : cases) {
        const auto r = ResultRecord::fromLines("a=1;", c.tail);
        EXPECT_DOUBLE_EQ(r.work(), c.work) << c.tail;
        EXPECT_FLOAT_EQ(r.version(), c.version) << c.tail;
        EXPECT_EQ(r.versionLetter(), c.letter) << c.tail;
        EXPECT_EQ(r.lattice(), c.lattice) << c.tail;
        EXPECT_EQ(hexText(r.code()), c.code) << c.tail;
    }
    // The test marker matches "test" in lower case too.
    EXPECT_TRUE(ResultRecord::fromLines("a=1;", "test run").isTest());
}

// With five or more scores the extremes are dropped: "1,2,3,4,100" averages 2, 3 and 4 to give 3.
// The second argument is the number of decimals to round to, so 2.5 at zero decimals gives 3. Text
// after a space is ignored, empty entries are skipped, and non-numeric text gives 0.
TEST(ResultRecord, TrimmedMean) {
    EXPECT_DOUBLE_EQ(trimmedMean("1,2,3,4,100", 6), 3);
    EXPECT_DOUBLE_EQ(trimmedMean("1,2,3,4", 6), 2.5); // fewer than five: nothing dropped
    EXPECT_DOUBLE_EQ(trimmedMean("-5,1,1,1,1,1,1,1,1,90 (3 Mpts)", 2), 1);
    EXPECT_DOUBLE_EQ(trimmedMean("0.123456789", 3), 0.123);
    EXPECT_DOUBLE_EQ(trimmedMean("2.5", 0), 3);
    EXPECT_DOUBLE_EQ(trimmedMean("TEST 5", 6), 0);
    EXPECT_DOUBLE_EQ(trimmedMean("", 6), 0);
    EXPECT_DOUBLE_EQ(trimmedMean(",,7,", 6), 7);
    // A record's score is the trimmed mean of its tail's scores.
    EXPECT_DOUBLE_EQ(ResultRecord::fromLines("a=1;", "1,2,3,4,100 [v4.44d]").score, 3);
}

TEST(ResultRecord, FormatDerivedFromRecord) {
    // Four gene digits come from "a=0042", not from "#gen=12". Decimals are counted from "1.25"
    // and "3.125", and the unit is read despite the space after "(".
    const auto f = ResultsFormat::derivedFrom(ResultRecord::fromLines("#gen=12;a=0042;", "1.25 ( 3.125 Mw_1-x) [v4.44d]"));
    EXPECT_EQ(f.geneDigits, 4);
    EXPECT_EQ(f.scoreDecimals, 2);
    EXPECT_EQ(f.workDecimals, 3);
    EXPECT_EQ(f.workUnit, "Mw_1-x");
    // With no genes and no work the defaults apply: three digits, no score decimals and no unit.
    const auto bare = ResultsFormat::derivedFrom(ResultRecord::fromLines("#gen=1;", "7"));
    EXPECT_EQ(bare.geneDigits, 3);
    EXPECT_EQ(bare.scoreDecimals, 0);
    EXPECT_EQ(bare.workUnit, "");
    const ResultsFormat standard;
    EXPECT_EQ(ResultsFormat::derivedFrom(ResultRecord::fromLines("a=001;", "1.000000 (2.0 Mpts) [v4.44d]")), standard);
}

// sameResult ignores gene order, the case of names and lattices, the version, the code and extra
// text. It does tell apart a score, a work value, a missing #gen, another lattice, or a score
// printed with a different number of decimals.
TEST(ResultRecord, SameResult) {
    const auto r = [](const char* g, const char* t) { return ResultRecord::fromLines(g, t); };
    const auto base = r("a=001;B=002;#gen=3;", "1.000000 (2.0 Mpts) [v4.44d] <Demo>");
    EXPECT_TRUE(sameResult(base, r("b=002;#GEN=3;A=001;", "1.000000 (2.0 Mpts) [v4.40a] <DEMO> {AA}")));
    EXPECT_FALSE(sameResult(base, r("a=001;B=002;#gen=3;", "1.000001 (2.0 Mpts) [v4.44d] <Demo>")));
    EXPECT_FALSE(sameResult(base, r("a=001;B=002;#gen=3;", "1.000000 (2.1 Mpts) [v4.44d] <Demo>")));
    EXPECT_FALSE(sameResult(base, r("a=001;B=002;", "1.000000 (2.0 Mpts) [v4.44d] <Demo>")));
    EXPECT_FALSE(sameResult(base, r("a=001;B=002;#gen=3;", "1.000000 (2.0 Mpts) [v4.44d] <Other>")));
    EXPECT_FALSE(sameResult(base, r("a=001;B=002;#gen=3;", "1.00000 (2.0 Mpts) [v4.44d] <Demo>"))); // format
    EXPECT_TRUE(sameResult(r("a=001;", "5.0"), r("a=001;", "5.0 extra")));                    // no lattices
}

// A genome line is one or more "name=digits;" pairs with no spaces, no sign and no dot in the
// name.
TEST(ResultRecord, GenomeLines) {
    // Element names, and so parameter names, may hold '_' and '-': their records must read back.
    for (const char* yes : {"a=1;", "#gen=12;S1f=007;", "A9#=0;", "D_1L=610;#runs=1;", "rf-gap2Ph=042;"})
        EXPECT_TRUE(isGenomeLine(yes)) << yes;
    for (const char* no : {"", "a=1", "a=;", "=1;", "a=-1;", "a = 1;", "a=1;b", "12.5 [v4.44d]", "a.b=1;"})
        EXPECT_FALSE(isGenomeLine(no)) << no;
}

} // namespace
} // namespace trakona
