// Genome making: the trial types, the choice of parents and trial types, the uniqueness loop,
// "#gen" and reproducibility from a seed.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "common/tests/CapturedMessages.h"
#include "lattice/GenomeMaker.h"
#include "platform/BasicRandom.h"

namespace trakona {
namespace {

using namespace genome_making;

// The second argument keeps '#' metadata genes such as "#gen" when parsing, and several tests here
// rely on that. The genome tests show plain fromText drops them.
Genome genomeOf(const char* text) {
    return Genome::fromText(text, true);
}

// Every record counts as local because local is set to the record count. A test that needs sample
// results lowers k.local afterwards.
KnownResults knownOf(std::initializer_list<std::pair<const char*, double>> records) {
    KnownResults k;
    for (const auto& [text, score] : records)
        k.results.push_back({genomeOf(text), score});
    k.local = k.results.size();
    return k;
}

// Genes in the order of the genome, as "name=level;" text.
std::string textOf(const Genome& g) {
    return g.text();
}

// Reseeding the shared random generator before each test keeps the random trial types repeatable
// from run to run. messages_ captures the texts that the genome maker reports.
class GenomeMakerTest : public ::testing::Test {
protected:
    void SetUp() override { platform::seedBasicRandom(12345); }
    CapturedMessages messages_;
};

TEST_F(GenomeMakerTest, NoKnownResultsGiveTheEmptyGenomeWithGenZero) {
    for (int i = 0; i < 20; ++i) {
        // With no known results, kChooseByRatios gives "#gen=0;" in each of 20 tries. Each
        // explicit trial type t instead records its own number in "#gen".
        const Genome g = makeGenome(KnownResults{}, "Demo", kChooseByRatios, kDefaultTrialRatios);
        EXPECT_EQ(g.text(), "#gen=0;");
    }
    // every trial type falls back to the empty genome without the results it needs
    for (int t = 0; t < kTrialTypeCount; ++t)
        EXPECT_EQ(makeGenome(KnownResults{}, "Demo", t, kDefaultTrialRatios).text(), "#gen=" + std::to_string(t) + ";");
    // One known result is not enough for these trial types. Each returns a genome that holds
    // nothing but its "#gen" gene.
    const KnownResults one = knownOf({{"a=100;b=200;", 1}});
    for (const int t : {kCrossover, kInterpolate, kExtrapolate})
        EXPECT_EQ(makeGenome(one, "Demo", t, kDefaultTrialRatios).size(), 1u) << t; // only "#gen"
}

TEST_F(GenomeMakerTest, SetFromFileTakesTheNewestLocalResultWithoutMetadata) {
    // Records 0 and 1 are local, so SetFromFile takes the newer local one (index 1) and strips its
    // '#' genes, giving "a=200;". With local at 0, the newest record overall ("a=300;") is taken
    // instead.
    KnownResults k = knownOf({{"a=100;#gen=3;", 1}, {"a=200;#gen=4;#runs=5;", 2}, {"a=300;", 9}});
    k.local = 2; // the last one is a sample result
    EXPECT_EQ(makeGenome(k, "Demo", kSetFromFile, kDefaultTrialRatios).text(), "a=200;");
    k.local = 0;
    EXPECT_EQ(makeGenome(k, "Demo", kSetFromFile, kDefaultTrialRatios).text(), "a=300;");
    // Clearing the earlier texts leaves exactly the three messages of the empty-results call to
    // check.
    messages_.texts.clear();
    EXPECT_EQ(makeGenome(KnownResults{}, "Demo", kSetFromFile, kDefaultTrialRatios).text(), "");
    const auto& texts = messages_.texts;
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "Making new genome, TrialType=SetFromFile...");
    EXPECT_EQ(texts[1], "[WARNING] Could not find genome for lattice Demo, trying random/empty one...");
    EXPECT_EQ(texts[2], "Making new genome, TrialType=SetFromFile... Done");
}

TEST_F(GenomeMakerTest, ExtrapolateAndInterpolateWeights) {
    // Both weights lie outside 0..1, so blending with them moves past one of the parents instead
    // of between them.
    EXPECT_DOUBLE_EQ(extrapolationWeight(0.75), 1.5);
    EXPECT_DOUBLE_EQ(extrapolationWeight(0.25), -0.5);
    const Genome a = genomeOf("x=100;y=0;only=5;");
    const Genome b = genomeOf("x=200;y=999;");
    // blend gives w*a + (1-w)*b. For x with w = 1.5: 1.5*100 - 0.5*200 = 50. For y: 1.5*0 -
    // 0.5*999 = -499.5, clamped to 0. With w = 0.25, x is 25 + 150 = 175.
    const Genome e = blend(a, b, static_cast<float>(extrapolationWeight(0.75)));
    EXPECT_EQ(e.find("x")->level, 50);
    EXPECT_EQ(e.find("y")->level, 0); // -499.5 clamped
    EXPECT_FALSE(e.find("only"));     // genes of one parent only are left out
    EXPECT_EQ(blend(a, b, 0.25f).find("x")->level, 175);
}

TEST_F(GenomeMakerTest, CellDoubleDeleteCommuteOnNumberedCells) {
    // Doubling cell 2 inserts a copy of it as cell 3 and renumbers the old cell 3 to 4. Genes of
    // other prefixes such as D1l are untouched. The prefix matches ignoring case, and the output
    // uses the case of the prefix that was passed.
    const Genome three = genomeOf("D1l=050;S1f=001;S2f=002;S3f=003;");
    EXPECT_EQ(textOf(cellDouble(three, "S", 2)), "D1l=050;S1f=001;S2f=002;S3f=002;S4f=003;");
    EXPECT_EQ(textOf(cellDouble(three, "s", 3)), "D1l=050;s1f=001;s2f=002;s3f=003;s4f=003;");
    // Deleting cell 2 renumbers the later cell down, so S3f becomes S2f with level 003.
    EXPECT_EQ(textOf(cellDelete(three, "S", 2)), "D1l=050;S1f=001;S2f=003;");
    const Genome four = genomeOf("S1f=001;S1r=011;S2f=002;S3f=003;S4f=004;S4r=014;");
    // Commuting swaps the numbers of cell n and the next cell while keeping gene order and levels.
    // Cell 1 of four swaps with cell 4.
    EXPECT_EQ(textOf(cellCommute(four, "S", 2)), "S1f=001;S1r=011;S3f=002;S2f=003;S4f=004;S4r=014;");
    EXPECT_EQ(textOf(cellCommute(four, "S", 1)), "S4f=001;S4r=011;S2f=002;S3f=003;S1f=004;S1r=014;");
    EXPECT_EQ(cellCommute(genomeOf("S5f=001;"), "S", 5).size(), 0u); // no neighbour to swap with
    // the trial types pick a prefix and a cell of the genome
    const KnownResults k = knownOf({{"S1f=001;S2f=002;S3f=003;", 1}});
    // In a three-cell parent, whichever cell is doubled or deleted, renumbering makes S4f appear
    // or S3f vanish. That lets the test check the result without knowing the random choice.
    for (int i = 0; i < 20; ++i) {
        const Genome d = candidate(kCellDouble, k.results, 1000);
        EXPECT_EQ(d.size(), 4u);
        EXPECT_TRUE(d.find("S4f"));
        const Genome del = candidate(kCellDelete, k.results, 1000);
        EXPECT_EQ(del.size(), 2u);
        EXPECT_FALSE(del.find("S3f"));
    }
    // A gene name without a letter prefix and cell number gives an empty candidate.
    EXPECT_EQ(candidate(kCellDouble, knownOf({{"abc=001;", 1}}).results, 1000).size(), 0u);
}

TEST_F(GenomeMakerTest, EveryTrialTypeStaysInTheLevelRange) {
    // Parents at the extremes 0 and 999, plus one parent at all zeros, push extrapolation and
    // mutation hard against both ends of the 1000-level range.
    const KnownResults k = knownOf({{"S1f=000;S2f=999;S3f=500;D1l=010;", 5},
                                    {"S1f=999;S2f=000;S3f=501;D1l=990;", 7},
                                    {"S1f=400;S2f=600;S3f=002;D1l=500;", 6},
                                    {"S1f=000;S2f=000;S3f=000;D1l=000;", 1}});
    for (int t = 0; t < kTrialTypeCount; ++t)
        for (int i = 0; i < 200; ++i) {
            const Genome g = candidate(t, k.results, 1000);
            for (const auto& gene : g.genes())
                ASSERT_TRUE(gene.level >= 0 && gene.level <= 999) << trialTypeName(t) << " " << g.text();
        }
}

TEST_F(GenomeMakerTest, MutateMovesMostGenesALittle) {
    const KnownResults k = knownOf({{"a=500;b=500;c=500;d=500;", 1}});
    int moved = 0, near = 0, far = 0;
    for (int i = 0; i < 400; ++i) {
        const Genome g = candidate(kMutate, k.results, 1000);
        ASSERT_EQ(g.size(), 4u);
        for (const auto& gene : g.genes()) {
            const int d = std::abs(gene.level - 500);
            ASSERT_LE(d, 500); // x^e stays below m^e = L / 2
            moved += d != 0;
            near += d < 50;
            far += d >= 450;
        }
    }
    // 400 genomes of 4 genes make 1600 genes. At least 1200 of them must move, and moves under 50
    // must outnumber moves of 450 or more threefold.
    EXPECT_GT(moved, 1200);
    EXPECT_GT(near, 3 * far);
}

TEST_F(GenomeMakerTest, TopoSmoothPullsTowardsNumberedNeighbours) {
    // X has no cell number, so smoothing must leave it at 123. S2f may only fall from 900, towards
    // its zero neighbours.
    const KnownResults k = knownOf({{"S1f=000;S2f=900;S3f=000;X=123;", 1}});
    for (int i = 0; i < 20; ++i) {
        const Genome g = candidate(kTopoSmooth, k.results, 1000);
        ASSERT_EQ(g.size(), 4u);
        EXPECT_LE(g.find("S2f")->level, 900);
        EXPECT_EQ(g.find("X")->level, 123);
        EXPECT_EQ(g.find("S1f")->level, g.find("S3f")->level); // both smoothed towards S2f alike
    }
    // This genome has no pair of numbered neighbours under one prefix, so TopoSmooth yields an
    // empty candidate.
    EXPECT_EQ(candidate(kTopoSmooth, knownOf({{"S1f=5;T5=7;", 1}}).results, 1000).size(), 0u);
}

TEST_F(GenomeMakerTest, LocalGradStepsUphill) {
    // The score rises with x: the parent (the best of a few) moves towards larger x, keeping y.
    KnownResults k;
    // There are nine results, x = 100, 150, …, 500, each scored x/100. The score therefore rises
    // with x, and the best known point is x = 500.
    for (int x = 100; x <= 500; x += 50)
        k.results.push_back({genomeOf(("x=" + std::to_string(x) + ";y=500;").c_str()), x / 100.0});
    k.local = k.results.size();
    int up = 0, down = 0;
    for (int i = 0; i < 200; ++i) {
        const std::size_t parent = chooseParent(k.results);
        (void)parent;
        const Genome g = candidate(kLocalGrad, k.results, 1000);
        ASSERT_EQ(g.size(), 2u);
        EXPECT_EQ(g.find("y")->level, 500);
        // Levels above 500 show steps past the best known point. No candidate may land below 100,
        // the worst point.
        up += g.find("x")->level > 500;
        down += g.find("x")->level < 100;
    }
    EXPECT_GT(up, 0);
    EXPECT_EQ(down, 0);
}

TEST_F(GenomeMakerTest, TournamentPrefersGoodResults) {
    // Fifty results scored 0 to 49, all with the same genome, so only the score can sway the
    // choice.
    std::vector<KnownResult> known;
    for (int i = 0; i < 50; ++i)
        known.push_back({genomeOf("a=001;"), static_cast<double>(i)});
    double sum = 0;
    for (int i = 0; i < 1000; ++i)
        sum += known[chooseParent(known)].score;
    EXPECT_GT(sum / 1000, 30); // a uniform pick would average 24.5
    // With a single result the index can only be 0.
    EXPECT_EQ(chooseParent({known.front()}), 0u);
}

TEST_F(GenomeMakerTest, TrialTypeChoiceFollowsRatiosAndFewResultsMeanRandom) {
    // Only Mutate has a nonzero ratio, so any choice other than the random fallback must be
    // Mutate.
    TrialRatios onlyMutate{};
    onlyMutate[kMutate] = 1;
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(chooseTrialType(onlyMutate, 1), kRandom); // one result: always random
    int random = 0;
    for (int i = 0; i < 3000; ++i) {
        const int t = chooseTrialType(onlyMutate, 100);
        EXPECT_TRUE(t == kMutate || t == kRandom);
        random += t == kRandom;
    }
    // With 100 results the random share is 100^-0.4, about 0.158. A single result forces random in
    // every one of the 100 tries above.
    EXPECT_NEAR(random / 3000.0, std::pow(100.0, -0.4), 0.03); // about one in six
    // All-zero ratios leave nothing to choose but kRandom.
    EXPECT_EQ(chooseTrialType(TrialRatios{}, 100), kRandom);
}

TEST_F(GenomeMakerTest, CandidatesAvoidKnownDesignsAndRecordTheTrialType) {
    // One gene of two levels: Mutate of the parent mostly gives the parent back, which is known.
    const KnownResults k = knownOf({{"a=0;#gen=1;", 1}, {"a=1;", 2}});
    Genome one(0);
    one.set("a", 0);
    for (int i = 0; i < 20; ++i) {
        const Genome g = makeGenome(k, "Demo", kMutate, kDefaultTrialRatios, &one);
        EXPECT_EQ(g.find("#gen")->level, kMutate);
    }
    // A design different from every known one is found when there is one.
    const KnownResults wide = knownOf({{"a=500;", 1}});
    for (int i = 0; i < 50; ++i) {
        const Genome g = makeGenome(wide, "Demo", kMuOne, kDefaultTrialRatios);
        EXPECT_NE(g.find("a")->level, 500);
    }
}

TEST_F(GenomeMakerTest, SameSeedAndResultsGiveTheSameGenomes) {
    const KnownResults k = knownOf({{"S1f=100;S2f=900;D1l=300;", 1.5},
                                    {"S1f=200;S2f=800;D1l=350;", 2.5},
                                    {"S1f=700;S2f=100;D1l=050;", 0.5},
                                    {"S1f=150;S2f=850;D1l=320;", 2.0}});
    // Each call reseeds with 99, so two series start from the same random state and must match
    // text for text. More than 20 distinct texts in 50 shows that the series varies.
    auto series = [&] {
        platform::seedBasicRandom(99);
        std::vector<std::string> texts;
        for (int i = 0; i < 50; ++i)
            texts.push_back(makeGenome(k, "Demo", kChooseByRatios, kDefaultTrialRatios).text());
        return texts;
    };
    const auto first = series();
    EXPECT_EQ(series(), first);
    EXPECT_GT(std::set<std::string>(first.begin(), first.end()).size(), 20u);
}

} // namespace
} // namespace trakona
