// The binary results form: its layout, round trips with the text form, damaged and hostile
// headers, and the records the reader keeps or drops.
#include <gtest/gtest.h>

#include <cmath>

#include "common/ByteStream.h"
#include "lattice/ResultsBinary.h"
#include "lattice/tests/ResultsTestSupport.h"

namespace trakona {
namespace {

using test::Messages;
using test::TempFolder;

// Every record gets work 2.5 and the default format. A code is set only when one is given.
ResultRecord record(const char* genome, double score, const char* lattice, ResultCode code = {}) {
    ResultFields f;
    f.scores = {score};
    f.work = 2.5;
    f.lattice = lattice;
    if (!code.empty()) f.code = code;
    return makeResult(Genome::fromText(genome, true), f, {});
}

// A hand-made file: one optimisation "Demo" with genes a, b (b bits each), the given fields and
// records of raw bytes.
struct HandMade {
    // Header counts in file order: records, genes, bits per gene, and the number of lattices
    // (taken from lattices.size()).
    std::int32_t count = 1, genes = 2, bits = 10;
    std::vector<std::string> lattices = {"Demo"};
    std::vector<std::string> geneNames = {"a", "b"};
    // Each record has an 8-byte score and a 4-byte index into the lattices.
    std::vector<std::pair<std::int32_t, std::string>> fields = {{8, "score"}, {4, "opt"}};
    std::string records;

    // The layout is "MB01", the four counts, the NUL-terminated lattice names, the NUL-terminated
    // gene names, the field count, and each field's size and name, followed by the raw records.
    std::string bytes() const {
        ByteWriter w;
        w.raw("MB01", 4);
        for (const std::int32_t v : {count, genes, bits, static_cast<std::int32_t>(lattices.size())})
            putU32(w, static_cast<std::uint32_t>(v));
        for (const auto& l : lattices)
            w.raw(l.c_str(), l.size() + 1);
        for (const auto& g : geneNames)
            w.raw(g.c_str(), g.size() + 1);
        putU32(w, static_cast<std::uint32_t>(fields.size()));
        for (const auto& [size, name] : fields) {
            putU32(w, static_cast<std::uint32_t>(size));
            putText(w, name);
        }
        return w.data() + records;
    }
};

// One record for the default HandMade fields: score, lattice index, then the packed genes in three
// bytes, lowest byte first. Two genes of 10 bits need 20 bits.
std::string scoreOpt(double score, std::int32_t opt, std::uint32_t packed) {
    ByteWriter w;
    putF64(w, score);
    putU32(w, static_cast<std::uint32_t>(opt));
    putU8(w, static_cast<std::uint8_t>(packed));
    putU8(w, static_cast<std::uint8_t>(packed >> 8));
    putU8(w, static_cast<std::uint8_t>(packed >> 16));
    return w.data();
}

// A single record yields one lattice and two genes, "a" and "#gen", each 10 bits wide. The record
// writes its fields in header order: score, work, the version as float bits, the version letter,
// the code length and bytes, and lattice index 0.
TEST(ResultsBinary, Layout) {
    Messages messages;
    const std::string bytes = binaryResults({record("a=5;#gen=2;", 1.5, "Demo", {0xAB, 0xCD})});
    ByteWriter w;
    w.raw("MB01", 4);
    for (const std::uint32_t v : {1u, 2u, 10u, 1u})
        putU32(w, v);
    w.raw("Demo\0a\0#gen\0", 12);
    putU32(w, 7);
    for (const auto& [size, name] : std::vector<std::pair<std::uint32_t, std::string>>{
             {8, "score"}, {8, "calc"}, {4, "ver"}, {1, "verx"}, {4, "chl"}, {2, "chk"}, {4, "opt"}}) {
        putU32(w, size);
        putText(w, name);
    }
    putF64(w, 1.5);
    putF64(w, 2.5);
    putU32(w, std::bit_cast<std::uint32_t>(4.44f));
    putU8(w, 'd');
    putU32(w, 2);
    w.raw("\xAB\xCD", 2);
    putU32(w, 0);
    // a = 5 in bits 0..9, #gen = 2 in bits 10..19: 20 bits in 3 bytes.
    const std::uint32_t packed = 5u | 2u << 10;
    putU8(w, packed & 0xff);
    putU8(w, (packed >> 8) & 0xff);
    putU8(w, (packed >> 16) & 0xff);
    EXPECT_EQ(bytes, w.data());
    EXPECT_TRUE(messages.contains("Binary saving results..."));
    EXPECT_TRUE(messages.contains("Binary saved 1 results"));
}

// Lattice names that differ only in case share one optimisation, so records 0 and 1 share gene
// names. The record without a work field must still come back without one.
TEST(ResultsBinary, RoundTripKeepsEveryField) {
    Messages messages;
    ResultsList list = {
        record("S1f=007;S2f=999;#gen=12;", 0.123456, "Demo", {1, 2, 3, 4}),
        record("s2f=0;x=500;", -3.25, "demo"),                   // same lattice, other spelling
        record("y=001;", 7, "Other", {0xff}),
        ResultRecord::fromLines("z=002;", "4.000000 [v4.44d] <Other>"), // no work field
    };
    const ResultsList back = parseBinaryResults(binaryResults(list));
    ASSERT_EQ(back.size(), list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_TRUE(sameResult(list[i], back[i])) << list[i].tail << " / " << back[i].tail;
        EXPECT_EQ(list[i].code(), back[i].code());
        EXPECT_EQ(list[i].hasWork(), back[i].hasWork());
    }
    EXPECT_EQ(back[0].genome, "S1f=007;S2f=999;#gen=12;");
    // The second record's "s2f" takes the spelling and position of the first record's "S2f", and
    // its level is padded to three digits.
    EXPECT_EQ(back[1].genome, "S2f=000;x=500;"); // the optimisation's spelling and gene order
    EXPECT_EQ(back[0].tail, list[0].tail);
    EXPECT_EQ(back[3].tail, "4.000000 [v4.44d] <Other>");
    // Levels of a four-digit genome come back unclamped.
    const ResultsList wide = parseBinaryResults(binaryResults({ResultRecord::fromLines("a=9999;b=0042;", "1.5 <W> [v4.44d]")}));
    ASSERT_EQ(wide.size(), 1u);
    EXPECT_EQ(wide[0].genome, "a=9999;b=0042;");
    // The widest genome sets the bits, also when the first record has no genes.
    const ResultsList mixed = parseBinaryResults(binaryResults(
        {ResultRecord::fromLines("#gen=0;", "0.5 <W> [v4.44d]"), ResultRecord::fromLines("a=00003;", "1.5 <W> [v4.44d]")}));
    ASSERT_EQ(mixed.size(), 2u);
    EXPECT_EQ(mixed[1].genome, "a=00003;");
    // Metadata counts beyond the genes' levels, or negative, take fields of their own (read
    // before the genes) instead of widening the genes' digits or getting lost; small ones stay
    // packed in their place.
    const ResultsList counts = parseBinaryResults(binaryResults(
        {ResultRecord::fromLines("#gen=3;a=256;b=769;#runs=1146;", "1.5 <Demo> [v4.44d]"),
         ResultRecord::fromLines("#gen=4;a=001;#runs=-134;", "0.5 <Demo> [v4.44d]")}));
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts[0].genome, "#runs=1146;#gen=3;a=256;b=769;");
    EXPECT_EQ(counts[1].genome, "#runs=-134;#gen=4;a=001;");
}

// Names the reader would refuse are left out rather than making the whole file unreadable.
TEST(ResultsBinary, UnwritableNamesAreLeftOut) {
    Messages messages;
    Genome g;
    g.set("ok", 1);
    // The control character makes this gene name unwritable, so only "ok" survives.
    g.set("bad\x01", 2);
    ResultFields f;
    f.scores = {1};
    f.lattice = "Demo";
    const ResultRecord good = makeResult(g, f, {});
    f.lattice = "De\x1bmo";
    const ResultRecord badLattice = makeResult(g, f, {});
    const ResultsList back = parseBinaryResults(binaryResults({good, badLattice}));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].genome, "ok=001;");
    EXPECT_EQ(back[0].lattice(), "Demo");
    // A record whose lattice name cannot be written loses both its lattice and its genes, but the
    // record itself is kept.
    EXPECT_EQ(back[1].genome, "");
    EXPECT_FALSE(back[1].lattice());
}

// Each result is the smallest width whose 2^bits codes cover the larger argument plus one, capped
// at 25. For example, 1023 fits in 10 bits, 1024 needs 11, 5000 needs 13, and 2^40 is capped at
// 25.
TEST(ResultsBinary, BitsPerGene) {
    EXPECT_EQ(bitsPerGene(1), 1);
    EXPECT_EQ(bitsPerGene(1000), 10);
    EXPECT_EQ(bitsPerGene(1023), 10);
    EXPECT_EQ(bitsPerGene(1024), 11);
    EXPECT_EQ(bitsPerGene(1000, 5000), 13);
    EXPECT_EQ(bitsPerGene(1000000000, 1LL << 40), 25);
}

TEST(ResultsBinary, RecordsTheReaderKeepsAndDrops) {
    Messages messages;
    HandMade h;
    // Four records. The header has no work, version or code fields, so each tail shows only the
    // score and, when valid, the lattice.
    h.count = 4;
    // With 10 bits, 1023 is all ones and marks b as absent, so only a=005 is rebuilt.
    h.records = scoreOpt(1, 0, 5u | 1023u << 10) // b all ones: absent
                + scoreOpt(2, 7, 5u)             // optimisation out of range
                + scoreOpt(1e80, -1, 0)          // a score beyond 1e80 reads as 0
                + scoreOpt(NAN, 0, 3u | 4u << 10);
    const ResultsList list = parseBinaryResults(h.bytes());
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].genome, "a=005;");
    EXPECT_EQ(list[0].tail, "1.000000 <Demo>");
    // With only one lattice, index 7 is out of range, so the record keeps its score but gets
    // neither lattice nor genes.
    EXPECT_EQ(list[1].genome, "");
    EXPECT_EQ(list[1].tail, "2.000000");
    // Index -1 also gives no lattice, and the 1e80 score reads as 0.
    EXPECT_EQ(list[2].tail, "0.000000");
    // A NaN score reads as 0, while its lattice and genes are kept.
    EXPECT_EQ(list[3].tail, "0.000000 <Demo>");
    EXPECT_EQ(list[3].genome, "a=003;b=004;");
    EXPECT_TRUE(messages.contains("Binary loading results... header OK"));
    EXPECT_EQ(messages.texts.back(), "Binary loading results... OK (4 results)");
}

// Each case changes one header value of an otherwise valid file and must make the whole parse
// return an empty list.
TEST(ResultsBinary, HostileHeadersGiveAnEmptyList) {
    Messages messages;
    const std::string good = scoreOpt(1, 0, 0);
    std::vector<std::pair<const char*, HandMade>> cases;
    auto add = [&](const char* what, auto change) {
        HandMade h;
        h.records = good;
        change(h);
        cases.emplace_back(what, h);
    };
    add("negative count", [](HandMade& h) { h.count = -1; });
    add("too many genes", [](HandMade& h) { h.genes = 1000001; });
    add("no bits", [](HandMade& h) { h.bits = 0; });
    add("too many bits", [](HandMade& h) { h.bits = 26; });
    // Bytes 16 to 19, after the magic and three counts, hold the lattice count. They are
    // overwritten below with a value far beyond the file's size.
    add("more names than the file holds", [](HandMade&) {}); // K patched below
    add("empty lattice name", [](HandMade& h) { h.lattices = {""}; });
    add("control character in a lattice name", [](HandMade& h) { h.lattices = {"De\x1bmo"}; });
    add("control character in a gene name", [](HandMade& h) { h.geneNames = {"a\n", "b"}; });
    // The score field must be exactly 8 bytes wide.
    add("score field of the wrong size", [](HandMade& h) { h.fields[0].first = 4; });
    add("negative field size", [](HandMade& h) { h.fields.push_back({-1, "x"}); });
    // With no fields and no genes each record would take no bytes, and such a header is refused.
    add("records of no bytes", [](HandMade& h) { h.fields.clear(); h.genes = 0; h.geneNames.clear(); });
    for (auto& [what, h] : cases) {
        if (std::string(what) == "more names than the file holds") {
            std::string bytes = h.bytes();
            bytes[16] = '\xff';
            bytes[17] = '\xff';
            bytes[18] = '\xff';
            bytes[19] = '\x7f';
            EXPECT_TRUE(parseBinaryResults(bytes).empty()) << what;
            continue;
        }
        EXPECT_TRUE(parseBinaryResults(h.bytes()).empty()) << what;
    }
    // Files that are empty, cut short in the magic, carry a wrong magic or end right after it all
    // give an empty list.
    for (const char* bytes : {"", "MB0", "MB02xxxxxxxxxxxxxxxx", "MB01"})
        EXPECT_TRUE(parseBinaryResults(bytes).empty()) << bytes;
    // A count far beyond the records present stops at the end of the file.
    HandMade many;
    // Claims 0x7fffffff records but holds two whole records plus five bytes of a third. Only the
    // two complete ones are returned.
    many.count = 0x7fffffff;
    many.records = good + good + good.substr(0, 5);
    EXPECT_EQ(parseBinaryResults(many.bytes()).size(), 2u);
}

TEST(ResultsBinary, UnknownFieldsAreSkippedWithAWarning) {
    Messages messages;
    HandMade h;
    // A 3-byte unknown field after the score, and a 4-byte "#runs" field after the lattice index.
    h.fields.insert(h.fields.begin() + 1, {3, "extra\x07"});
    h.fields.push_back({4, "#runs"});
    // A record's bytes follow the field order: score (8), the unknown "xyz" (3), the lattice index
    // (4), #runs (4) and the packed genes (the last three bytes of scoreOpt).
    h.records = scoreOpt(1, 0, 0).substr(0, 8) + "xyz" + scoreOpt(1, 0, 0).substr(8, 4);
    ByteWriter runs;
    putU32(runs, 4);
    h.records += runs.data() + scoreOpt(1, 0, 6u | 7u << 10).substr(12);
    const ResultsList list = parseBinaryResults(h.bytes());
    ASSERT_EQ(list.size(), 1u);
    // The unknown field is skipped by its declared size. #runs is read before the genes, so it
    // comes first.
    EXPECT_EQ(list[0].genome, "#runs=4;a=006;b=007;");
    // The control character in the field name is shown escaped in the warning.
    EXPECT_TRUE(messages.contains("[WARNING] Unrecognised binary file field 'extra\\x07'"));
}

// A ".bin" extension in any case selects the binary form, and the lattice filter ignores case.
// Text content under a binary name, or a missing file, reads as an empty list.
TEST(ResultsBinary, FilesByTheirNames) {
    Messages messages;
    TempFolder folder;
    const ResultsList list = {record("a=1;", 1, "Demo"), record("a=2;", 2, "Other")};
    ASSERT_TRUE(saveBinaryResults(list, folder.file("r.Bin")));
    EXPECT_EQ(readResultsFile(folder.file("r.Bin")).size(), 2u);
    EXPECT_EQ(readResultsFile(folder.file("r.Bin"), {}, "other").size(), 1u);
    folder.write("results.BIN", resultsText(list)); // text under a binary name
    EXPECT_TRUE(readResultsFile(folder.file("results.BIN")).empty());
    EXPECT_TRUE(loadBinaryResults(folder.file("missing.bin")).empty());
    EXPECT_TRUE(isBinaryResultsName("x.bIn"));
    // The bare word "bin", with no dot, is not a binary name.
    EXPECT_FALSE(isBinaryResultsName("bin"));
}

} // namespace
} // namespace trakona
