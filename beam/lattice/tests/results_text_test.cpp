// Results files in text form: reading records from damaged files, the record tests, loading,
// saving, appending and counting.
#include <gtest/gtest.h>

#include <cstdio>

#include "lattice/ResultsText.h"
#include "lattice/tests/ResultsTestSupport.h"

namespace trakona {
namespace {

using test::Messages;
using test::TempFolder;

// Wraps the bytes in an in-memory FILE opened for reading and pulls records through
// ResultReader::next until it yields none; the const_cast is needed only because fmemopen takes a
// non-const buffer. Each record is copied into the list before the file is closed.
ResultsList readAll(const std::string& bytes, const RecordTest& test = {}) {
    std::FILE* f = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
    ResultsList list;
    if (!f) return list; // fmemopen refuses an empty buffer
    ResultReader reader(f);
    while (auto r = reader.next(test))
        list.push_back(*r);
    std::fclose(f);
    return list;
}

// Keeps only each record's genome text, in file order, so a case can be compared as a plain list
// of strings.
std::vector<std::string> genomes(const ResultsList& list) {
    std::vector<std::string> out;
    for (const auto& r : list)
        out.push_back(r.genome);
    return out;
}

// A well-formed tail line that completes a genome line; case 7 checks that a cleaned tail equals
// it exactly.
const char* const kTail = "1.000000 (1.0 Mpts) [v4.44d] <Demo>";

TEST(ResultsText, DamagedFilesLoseOnlyTheDamagedRecord) {
    Messages messages;
    // A complete record with CRLF ends, placed after the damage in several cases to show that the
    // reader picks up again at the next genome line.
    const std::string good2 = std::string("b=002;\r\n") + kTail + "\r\n";
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> genomes;
    };
    // Each case pairs file bytes with the genomes expected from them. A genome line followed
    // directly by another genome line loses the first record, while a tail cut short still
    // completes its record. A genome line longer than kMaxResultLine drops only that record, and
    // b=002; is still read.
    const Case cases[] = {
        {"no line end after the last tail", std::string("a=001;\r\n") + kTail, {"a=001;"}},
        {"CR without LF", std::string("a=001;\r") + kTail + "\rb=002;\r" + kTail, {"a=001;", "b=002;"}},
        {"LF only and NUL ends", std::string("a=001;\n") + kTail + std::string(1, '\0') + std::string("b=002;\0", 7) + kTail,
         {"a=001;", "b=002;"}},
        {"record cut after its genome", "a=001;\r\n" + good2, {"b=002;"}},
        {"record cut at the end", good2 + "c=003;\r\n", {"b=002;"}},
        {"record cut in its tail", std::string("a=001;\r\n1.000000 [v4.44d] <De") + "\r\n" + good2, {"a=001;", "b=002;"}},
        {"junk and blank lines between", "junk\r\n\r\n  \r\n" + good2 + "\r\n\r\n", {"b=002;"}},
        {"trailing blanks and controls cut", std::string("a=001; \t\x01\r\n") + kTail + " \x02\r\n", {"a=001;"}},
        {"giant genome line", "a=001;" + std::string(kMaxResultLine, '1') + "\r\n" + kTail + "\r\n" + good2,
         {"b=002;"}},
    };
    // The case's description goes into the failure message, so a failing case is named.
    for (const auto& c : cases)
        EXPECT_EQ(genomes(readAll(c.bytes)), c.genomes) << c.what;
    // The cut tail still counts as a record whose score is what was written of it.
    EXPECT_DOUBLE_EQ(readAll(cases[5].bytes)[0].score, 1.0);
    // Trailing spaces, tabs and control bytes are cut from both lines, so " \x02" leaves the tail
    // equal to kTail.
    EXPECT_EQ(readAll(cases[7].bytes)[0].tail, kTail);
}

TEST(ResultsText, RecordTests) {
    Messages messages;
    // Five records: a has version v4.2, b has v4.3, c has the tail TEST, d has no version at all,
    // and e has v4.44d with the lattice written in lower case.
    const std::string file = std::string("a=001;\r\n1.0 [v4.2] <Demo>\r\n") + "b=002;\r\n1.0 [v4.3] <Other>\r\n" +
                             "c=003;\r\nTEST\r\n" + "d=004;\r\n1.0 <Demo>\r\n" + "e=005;\r\n1.0 [v4.44d] <demo>\r\n";
    // Without a filter, a and d fail the version check and b, c and e are kept.
    EXPECT_EQ(genomes(readAll(file)), (std::vector<std::string>{"b=002;", "c=003;", "e=005;"}));
    // The warning shows that the minimum version is 4.3, so v4.2 is rejected and v4.3 passes. A
    // tail without a version reads as 0.
    EXPECT_EQ(messages.count("[WARNING] Result version (4.200000)<MINVER(4.300000)"), 1);
    EXPECT_EQ(messages.count("[WARNING] Result version (0.000000)<MINVER(4.300000)"), 1);
    RecordTest demo;
    // The filter "DEMO" matches e's "<demo>", so lattice matching ignores case; b's "Other" now
    // drops out.
    demo.latticeFilter = "DEMO";
    messages.texts.clear();
    // TEST records are returned untested; the filter rejects silently.
    EXPECT_EQ(genomes(readAll(file, demo)), (std::vector<std::string>{"c=003;", "e=005;"}));
    // Version checks still run under a filter and give the same two warnings as before.
    EXPECT_EQ(messages.count("[WARNING]"), 2);
}

TEST(ResultsText, SignedRecordTests) {
    Messages messages;
    TempFolder folder;
    // The lattice folder holds only Demo.txt, so "Gone" is unknown, while good, whose lattice is
    // written "demo", is still found.
    folder.write("lattices/Demo.txt", "D1 1\n");
    // The test's code is the length of the record's genome text as one byte, so a genome's code is
    // fixed and easy to spoil.
    const SigningCallback sign = [](const ResultRecord& r) { return ResultCode{static_cast<std::uint8_t>(r.genome.size())}; };
    ResultFields f;
    f.scores = {1};
    f.lattice = "demo";
    const ResultRecord good = makeResult(Genome::fromText("a=1;"), f, {}, &sign);
    ResultRecord bad = good;
    // Overwrites the four characters from the tail's first '{' with {07}, a code the callback does
    // not give this genome, so bad differs from good only in its code.
    bad.tail.replace(bad.tail.find('{'), 4, "{07}");
    f.lattice = "Gone";
    const ResultRecord unknown = makeResult(Genome::fromText("a=1;"), f, {}, &sign);
    f.lattice = "Demo";
    f.version = "v4.2";
    const ResultRecord old = makeResult(Genome::fromText("a=1;"), f, {}, &sign);

    RecordTest t;
    t.sign = &sign;
    t.latticeFolder = folder.file("lattices");
    EXPECT_EQ(checkRecord(good, t), RecordVerdict::Accepted);
    EXPECT_EQ(checkRecord(bad, t), RecordVerdict::BadCode);
    EXPECT_EQ(checkRecord(old, t), RecordVerdict::OldVersion); // even though its code is right
    EXPECT_EQ(checkRecord(unknown, t), RecordVerdict::UnknownLattice);
    t.allowUnknownLattice = true;
    // allowUnknownLattice turns the unknown-lattice rejection into acceptance without
    // verification.
    EXPECT_EQ(checkRecord(unknown, t), RecordVerdict::AcceptedUnverified);
    EXPECT_EQ(verdictWarning(RecordVerdict::BadCode, bad), "[WARNING] Record rejected due to bad checksum: was {07}");

    // Loading and counting never check codes.
    folder.write("r.txt", resultsText({good, bad, unknown, old}));
    // The record dropped is old, because of its version; bad is kept even though its code is
    // wrong.
    EXPECT_EQ(loadResults(folder.file("r.txt")).size(), 3u);
    EXPECT_EQ(countResults(folder.file("r.txt")), 3);
    t.allowUnknownLattice = false;
    // With unknown lattices refused again, the first record in the file, good, passes the checks
    // and is the one returned.
    EXPECT_EQ(readFirstResult(folder.file("r.txt"), t)->tail, good.tail);
}

TEST(ResultsText, SaveAppendLoadAndCount) {
    Messages messages;
    TempFolder folder;
    ResultsList list;
    // 250 records with scores i*0.5 and work 1; even i get the lattice "Even", odd i get "Odd".
    for (int i = 0; i < 250; ++i) {
        ResultFields f;
        f.scores = {i * 0.5};
        f.work = 1;
        f.lattice = i % 2 ? "Odd" : "Even";
        Genome g;
        g.set("x", i);
        list.push_back(makeResult(g, f, {}));
    }
    const std::string path = folder.file("results.dat");
    ASSERT_TRUE(saveResults(list, path, false));
    // Saving shows progress at the 200th of 250 records and then the total.
    EXPECT_TRUE(messages.contains("Text saving results... 200"));
    EXPECT_TRUE(messages.contains("Text saved 250 results"));
    // A genome value is padded to three digits, the score has six decimals, work 1 shows as "(1.0
    // Mpts)" and the lattice sits in angle brackets, followed by CRLF and the next record.
    EXPECT_EQ(folder.read("results.dat").substr(0, 46), "x=000;\r\n0.000000 (1.0 Mpts) [v4.44d] <Even>\r\nx");
    // true appends instead of overwriting; list[0] adds one more Even record, giving 251 records,
    // 125 Odd and 126 Even.
    ASSERT_TRUE(saveResults({list[0]}, path, true));
    EXPECT_EQ(countResults(path), 251);
    // The lattice name "odd" counts the "Odd" records, so case is ignored here too.
    EXPECT_EQ(countResults(path, "odd"), 125);
    EXPECT_EQ(fileSize(path), folder.read("results.dat").size());
    // A missing file reports size 0 rather than an error.
    EXPECT_EQ(fileSize(folder.file("none")), 0u);

    messages.texts.clear();
    const ResultsList back = loadResults(path, "even");
    EXPECT_EQ(back.size(), 126u);
    // Loading shows a start line, a progress line at the 100th record and a closing line with the
    // count.
    EXPECT_EQ(messages.texts.front(), "Loading '" + path + "'...");
    EXPECT_TRUE(messages.contains("Loading '" + path + "'... 100 ("));
    EXPECT_EQ(messages.texts.back(), "Loading '" + path + "'... OK (126 results)");
    EXPECT_TRUE(loadResults(folder.file("missing.dat")).empty());
    // A missing file loads as an empty list and reports "File empty".
    EXPECT_EQ(messages.texts.back(), "Loading '" + folder.file("missing.dat") + "'... File empty");

    EXPECT_EQ(selectByLattice(list, "ODD").size(), 125u);
    // Each distinct lattice is listed once.
    EXPECT_EQ(latticesOf(list), (std::vector<std::string>{"Even", "Odd"}));
}

TEST(ResultsText, AppendAfterACutRecordKeepsTheNewOne) {
    Messages messages;
    TempFolder folder;
    folder.write("results.txt", "a=001;\r\n1.0 [v4.4"); // a crash in the middle of a tail
    ResultFields f;
    f.scores = {2};
    ASSERT_TRUE(appendResult(makeResult(Genome::fromText("b=2;"), f, {}), folder.file("results.txt")));
    // A line end is added after the cut tail before the new record, so the new record starts on
    // its own line. "b=2;" is stored as "b=002;", and with no lattice and no work the tail has
    // neither "<...>" nor "(... Mpts)".
    EXPECT_EQ(folder.read("results.txt"), "a=001;\r\n1.0 [v4.4\r\nb=002;\r\n2.000000 [v4.44d]\r\n");
    // The cut record a still counts, since its partial tail line now ends.
    EXPECT_EQ(countResults(folder.file("results.txt")), 2);
}

TEST(ResultsText, UnwritableFileWarnsAfterItsRetries) {
    Messages messages;
    TempFolder folder;
    const std::string path = folder.file("no/such/folder/results.txt");
    // The third argument sets the retries; once they run out, appendResult warns and returns
    // false.
    EXPECT_FALSE(appendResult(ResultRecord::fromLines("a=1;", "1"), path, {3, 1}));
    EXPECT_TRUE(messages.contains("[WARNING] Could not open '" + path + "' to save result"));
    EXPECT_FALSE(saveResults({}, path, false, {2, 1}));
    EXPECT_TRUE(messages.contains("[WARNING] Could not open '" + path + "' to save results"));
}

} // namespace
} // namespace trakona
