// The integrity code of results (what it covers and what it survives) and pruning the database.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "lattice/ResultSigning.h"
#include "lattice/ResultsBinary.h"
#include "lattice/ResultsPrune.h"
#include "lattice/tests/ResultsTestSupport.h"
#include "platform/Files.h"

namespace trakona {
namespace {

using test::Messages;
using test::TempFolder;

// Fixture for the signing tests. The lattice file names "rod.dat" in single quotes, plus a
// double-quoted path and a single-quoted file that does not exist. "other.dat" exists but is never
// named.
class Signing : public ::testing::Test {
protected:
    Signing() {
        folder.write("lattices/Demo.txt", "{rodsource file}\nR1 'rod.dat'\nX1 \"..\\\\secret\" 'missing.dat'\n");
        folder.write("datafiles/rod.dat", "rod particles");
        folder.write("datafiles/other.dat", "unused");
    }
    // The default genome lists b, a, #gen in that order, to show that the signed fields do not
    // depend on gene order.
    ResultRecord make(const char* lattice = "Demo", double score = 12.5, const char* genome = "b=958;a=12;#gen=3;") const {
        ResultFields f;
        f.scores = {score};
        f.work = 3.4;
        f.lattice = lattice;
        return makeResult(Genome::fromText(genome, true), f, {}, &sign);
    }
    // Verifies records with the fixture's signer and its lattice folder, refusing unknown lattices
    // by default.
    RecordTest test() const {
        RecordTest t;
        t.sign = &sign;
        t.latticeFolder = folder.file("lattices");
        return t;
    }
    Messages messages;
    TempFolder folder;
    SigningCallback sign = makeSigningCallback("key", folder.file("lattices"), folder.file("datafiles"));
};

// The code is 32 bytes and is the same each time the same record is made.
TEST_F(Signing, CodeIsAStableHmacOverFieldsAndFiles) {
    const ResultRecord r = make();
    EXPECT_EQ(r.code().size(), 32u);
    EXPECT_EQ(make().tail, r.tail); // the same record always gets the same code
    EXPECT_EQ(checkRecord(r, test()), RecordVerdict::Accepted);
    const ResultSigner signer("key", folder.file("lattices"), folder.file("datafiles"));
    // Of the names in the lattice file, only "rod.dat" counts: the double-quoted path and the
    // missing file are left out.
    EXPECT_EQ(signer.dataFilesOf(*platform::readWholeFile(folder.file("lattices/Demo.txt"))), std::vector<std::string>{"rod.dat"});
    // The signed text is a header line, then the genome sorted with "#gen" first and unpadded
    // levels (a=12, not 012), the score to six decimals, the work, the version with its letter,
    // and the lattice in lower case.
    EXPECT_EQ(ResultSigner::fields(r), "trakona result 1\n#gen=3;a=12;b=958;\n12.500000\n3.4\n4.44d\ndemo");
    // Another key, another code.
    const SigningCallback other = makeSigningCallback("other", folder.file("lattices"), folder.file("datafiles"));
    EXPECT_NE(other(r), r.code());
}

TEST_F(Signing, EditsOfFieldsOrFilesBreakTheCode) {
    const ResultRecord r = make();
    // Each edit rebuilds the record from its edited lines, so the parsed fields change while the
    // old code stays.
    const auto edited = [&](const std::string& from, const std::string& to, bool inGenome = false) {
        ResultRecord e = r;
        std::string& text = inGenome ? e.genome : e.tail;
        text.replace(text.find(from), from.size(), to);
        return ResultRecord::fromLines(e.genome, e.tail);
    };
    // Changing the score, work, version, a gene or #gen each breaks the code.
    for (const auto& e : {edited("12.5", "13.5"), edited("3.4", "9.4"), edited("v4.44d", "v4.45d"),
                          edited("a=012", "a=013", true), edited("#gen=3", "#gen=4", true)})
        EXPECT_EQ(checkRecord(e, test()), RecordVerdict::BadCode) << e.genome << " " << e.tail;
    // Extra text after the code is not covered.
    EXPECT_EQ(checkRecord(ResultRecord::fromLines(r.genome, r.tail + " note"), test()), RecordVerdict::Accepted);
    // The contents of the named data file are covered: changing them breaks the code, and
    // restoring them makes it pass again. Changing the unnamed file has no effect, while editing
    // the lattice file breaks the code.
    folder.write("datafiles/rod.dat", "other rod particles");
    EXPECT_EQ(checkRecord(r, test()), RecordVerdict::BadCode);
    folder.write("datafiles/rod.dat", "rod particles");
    EXPECT_EQ(checkRecord(r, test()), RecordVerdict::Accepted);
    folder.write("datafiles/other.dat", "not named by the lattice");
    EXPECT_EQ(checkRecord(r, test()), RecordVerdict::Accepted);
    folder.write("lattices/Demo.txt", "changed");
    EXPECT_EQ(checkRecord(r, test()), RecordVerdict::BadCode);
}

// The binary form reorders genes and keeps the lattice's spelling. Both are outside what the
// signed text depends on, so every code still verifies.
TEST_F(Signing, CodeSurvivesTheBinaryForm) {
    ResultsList list = {make("Demo", 1, "a=1;z=5;"), make(), make("demo", -1.25)};
    const ResultsList back = parseBinaryResults(binaryResults(list));
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[1].genome, "a=012;b=958;#gen=3;"); // genes in the optimisation's order
    for (const auto& r : back)
        EXPECT_EQ(checkRecord(r, test()), RecordVerdict::Accepted) << r.genome << " " << r.tail;
}

// With no lattice file the code is empty and the tail shows "{}". The record is refused as an
// unknown lattice unless the test allows it, in which case it is accepted unverified.
TEST_F(Signing, MissingLatticeFile) {
    const ResultRecord r = make("Gone");
    EXPECT_TRUE(r.code().empty());
    EXPECT_NE(r.tail.find("<Gone> {}"), std::string::npos);
    RecordTest t = test();
    EXPECT_EQ(checkRecord(r, t), RecordVerdict::UnknownLattice);
    t.allowUnknownLattice = true;
    EXPECT_EQ(checkRecord(r, t), RecordVerdict::AcceptedUnverified);
}

// Record order is i = 0, 1, 9, 2, 3, 4. Lattice "Five" has scores 5 1 4 2 3 for i 0 to 4, and
// lattice "One" has the single record i = 9.
ResultsList prunable() {
    ResultsList list;
    const double scores[] = {5, 1, 4, 2, 3};
    for (int i = 0; i < 5; ++i) {
        ResultFields f;
        f.scores = {scores[i]};
        f.lattice = "Five";
        Genome g;
        g.set("i", i);
        list.push_back(makeResult(g, f, {}));
    }
    ResultFields f;
    f.scores = {0};
    f.lattice = "One";
    list.insert(list.begin() + 2, makeResult(Genome::fromText("i=9;"), f, {}));
    return list;
}

// Returns the i level of each record not marked for removal, in list order.
std::vector<int> kept(const ResultsList& list, char mode, float proportion) {
    const auto remove = recordsToRemove(list, mode, proportion);
    std::vector<int> out;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (!remove[i]) out.push_back(list[i].genomeValue().find("i")->level);
    return out;
}

TEST(ResultsPrune, KeepModes) {
    const ResultsList list = prunable(); // Five: i 0..4 with scores 5 1 4 2 3; One: i 9
    // Half of five keeps three in 'F' (the first), 'L' (the last) and 'B' (the best by score: i 0,
    // 2, 4 with scores 5, 4, 3). The lone "One" record is kept in every mode shown.
    EXPECT_EQ(kept(list, 'F', 0.5f), (std::vector<int>{0, 1, 9, 2}));
    EXPECT_EQ(kept(list, 'L', 0.5f), (std::vector<int>{9, 2, 3, 4}));
    EXPECT_EQ(kept(list, 'B', 0.5f), (std::vector<int>{0, 9, 2, 4}));
    // Even with proportion 0, 'b' keeps one record per lattice, the best.
    EXPECT_EQ(kept(list, 'b', 0.0f), (std::vector<int>{0, 9}));
    EXPECT_EQ(kept(list, 'F', 1.0f).size(), 6u);
    // A proportion of 0.3 keeps two of the five.
    EXPECT_EQ(kept(list, 'F', 0.3f).size(), 3u); // two of five, and the lone record
    std::srand(3);
    const auto random = kept(list, 'R', 0.5f);
    // Whatever the draw, the random mode keeps four records, including the lone one.
    EXPECT_EQ(random.size(), 4u);
    EXPECT_NE(std::find(random.begin(), random.end(), 9), random.end());
}

// Saves the six records to a text database and uses its byte size as the limit.
TEST(ResultsPrune, DatabaseAndRemovedStore) {
    Messages messages;
    TempFolder folder;
    const std::string db = folder.file("results.dat"), store = folder.file("results_removed.dat");
    ASSERT_TRUE(saveResults(prunable(), db, false));
    const auto size = static_cast<std::int64_t>(fileSize(db));
    PruneSettings s{size, 'F', 0.5f, store};
    // A file exactly at the limit is not pruned.
    EXPECT_FALSE(pruneDatabase(db, s)); // not larger than the limit
    s.maxBytes = size - 1;
    ASSERT_TRUE(pruneDatabase(db, s));
    EXPECT_TRUE(messages.contains(db + " exceeded " + std::to_string(size - 1) + " bytes, pruning..."));
    EXPECT_EQ(kept(loadResults(db), 'F', 1.0f), (std::vector<int>{0, 1, 9, 2}));
    // The two records removed by 'F' at 0.5 go to the removed store.
    EXPECT_EQ(kept(loadResults(store), 'F', 1.0f), (std::vector<int>{3, 4}));
    EXPECT_FALSE(std::filesystem::exists(db + ".tmp"));
    s.removedStore.clear();
    s.maxBytes = 1;
    // The second prune leaves three records: two of the three remaining in "Five" (half rounds up)
    // and the lone one. The store still holds the earlier two.
    ASSERT_TRUE(pruneDatabase(db, s));
    EXPECT_EQ(loadResults(db).size(), 3u);
    EXPECT_EQ(loadResults(store).size(), 2u); // no store: removed records are dropped
}

// A database of thousands of records loads, prunes and converts whole.
TEST(ResultsPrune, ThousandsOfRecords) {
    Messages messages;
    TempFolder folder;
    ResultsList list;
    // 4000 records spread over four lattices, 1000 per lattice.
    for (int i = 0; i < 4000; ++i) {
        ResultFields f;
        f.scores = {(i * 37 % 1000) / 7.0};
        f.work = i / 10.0;
        f.lattice = "L" + std::to_string(i % 4);
        Genome g;
        g.set("a", i % 1000);
        g.set("b", i * 7 % 1000);
        g.set("#gen", i % 13);
        list.push_back(makeResult(g, f, {}));
    }
    const std::string db = folder.file("results.dat");
    ASSERT_TRUE(saveResults(list, db, false));
    const ResultsList loaded = loadResults(db);
    ASSERT_EQ(loaded.size(), list.size());
    // Progress is reported every 100 records, 40 times for 4000, plus once at the end, giving 41.
    EXPECT_EQ(messages.count("Loading '" + db + "'... "), 41); // progress every 100, and the end
    const ResultsList back = parseBinaryResults(binaryResults(loaded));
    ASSERT_EQ(back.size(), list.size());
    EXPECT_EQ(resultsText(back), resultsText(list));
    // Keeping a quarter of each lattice's 1000 records leaves 250 per lattice, so 1000 kept and
    // 3000 removed.
    ASSERT_TRUE(pruneDatabase(db, {1, 'B', 0.25f, folder.file("removed.dat")}));
    const ResultsList kept = loadResults(db);
    EXPECT_EQ(kept.size(), 1000u);
    EXPECT_EQ(countResults(folder.file("removed.dat")), 3000);
    // 'B' keeps the best, so in each lattice no removed score exceeds the lowest kept one.
    for (const auto& lattice : latticesOf(list)) {
        double lowestKept = 1e99, highestRemoved = -1e99;
        for (const auto& r : selectByLattice(kept, lattice))
            lowestKept = std::min(lowestKept, r.score);
        for (const auto& r : selectByLattice(loadResults(folder.file("removed.dat")), lattice))
            highestRemoved = std::max(highestRemoved, r.score);
        EXPECT_LE(highestRemoved, lowestKept) << lattice;
    }
}

} // namespace
} // namespace trakona
