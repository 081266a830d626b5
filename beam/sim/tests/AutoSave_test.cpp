/*
 * Tests the auto-save file and its queue section. A saved file is the version line, the payload
 * and an integrity block. load returns the payload only when all three check out: it deletes a
 * file of another version but keeps a damaged one. saveIfDue follows the interval counted from the
 * last save, and an interval of zero deletes the file. The fixture saves into a temporary folder
 * with a 240-second interval and captures the messages shown.
 */
#include <gtest/gtest.h>

#include "common/tests/TempFolder.h"
#include "common/MessageChannel.h"
#include "common/tests/CapturedMessages.h"
#include "sim/AutoSave.h"

using namespace trakona;

namespace {

class AutoSaveFile : public ::testing::Test {
protected:
    void SetUp() override { save.setInterval(240); }
    void writeRun(const std::string& payload) {
        // The first argument true saves at time 0 without waiting for the interval. ASSERT ends
        // the test when that save fails.
        ASSERT_TRUE(save.saveIfDue(true, 0, [&] { return payload; }));
    }
    test::TempFolder dir;
    AutoSave save{dir.file("autocli.sav"), "v4.44d"};
    CapturedMessages captured;
    std::vector<std::string>& texts = captured.texts;
};

TEST(IntegrityBlock, IsSha256AndLength) {
    const auto block = integrityBlock("abc");
    // Bytes 0 to 31 hold the hash, of which the first eight are checked here. Bytes 32 to 39 hold
    // the body length: 3 in byte 32 and zero in byte 39.
    const std::uint8_t sha[] = {0xba, 0x78, 0x16, 0xbf, 0x8f, 0x01, 0xcf, 0xea};
    EXPECT_TRUE(std::equal(sha, sha + 8, block.begin()));
    EXPECT_EQ(block[32], 3);
    EXPECT_EQ(block[39], 0);
}

TEST_F(AutoSaveFile, RoundTrip) {
    // The length 18 is given because the payload holds a NUL, a newline and 0xff. The round trip
    // must therefore keep binary bytes past the first line.
    const std::string payload("state\0with\nbinary\xff", 18);
    writeRun(payload);
    EXPECT_EQ(texts, (std::vector<std::string>{"Auto-saving...", "Done"}));
    const std::string file = dir.read("autocli.sav");
    EXPECT_EQ(file.substr(0, 7), "v4.44d\n");
    // 7 is the length of "v4.44d\n", the version line written before the payload.
    EXPECT_EQ(file.size(), 7 + payload.size() + kIntegrityBlockSize);
    texts.clear();
    EXPECT_EQ(save.load(), payload);
    EXPECT_EQ(texts, (std::vector<std::string>{"Searching for auto-saved file...",
                                               "Found auto-save file: loading..."}));
}

TEST_F(AutoSaveFile, DamagedOrShortFilesAreAbsentAndKept) {
    writeRun(std::string(200, 'x'));
    const std::string good = dir.read("autocli.sav");
    const auto changed = [&](std::size_t at, char c) {
        std::string bytes = good;
        bytes[at] = c;
        return bytes;
    };
    // Each of these fails the length, hash or version-line check. load must report "No file
    // present" for each, yet leave the file in place.
    const std::string damaged[] = {
        good.substr(0, good.size() - 1),  // cut short
        good.substr(0, 30),               // cut in the payload
        "",                               // empty
        changed(20, 'y'),                 // payload changed
        changed(good.size() - 5, '\x01'), // block changed
        std::string("\x8b\x1f random bytes that were never a saved run, long enough to hold a block"),
    };
    for (const auto& bytes : damaged) {
        dir.write("autocli.sav", bytes);
        texts.clear();
        EXPECT_FALSE(save.load());
        EXPECT_EQ(texts.back(), "No file present");
        EXPECT_TRUE(dir.exists("autocli.sav"));
    }
}

TEST_F(AutoSaveFile, OtherVersionIsAbsentAndDeleted) {
    AutoSave older(dir.file("autocli.sav"), "v4.43");
    older.setInterval(240);
    older.saveIfDue(true, 0, [] { return std::string("old"); });
    texts.clear();
    EXPECT_FALSE(save.load());
    EXPECT_EQ(texts.back(), "No file present");
    EXPECT_FALSE(dir.exists("autocli.sav"));
    // The version line is compared ignoring case.
    AutoSave upper(dir.file("autocli.sav"), "V4.44D");
    upper.setInterval(240);
    upper.saveIfDue(true, 0, [] { return std::string("run"); });
    EXPECT_EQ(save.load(), "run");
}

TEST(AutoSaveCheckBytes, VersionLineLimits) {
    const auto withBlock = [](const std::string& body) {
        const auto b = integrityBlock(body);
        return body + std::string(b.begin(), b.end());
    };
    std::string_view payload;
    const std::string valid = withBlock("v4.44d\nrest");
    EXPECT_EQ(checkAutoSave(valid, "v4.44d", &payload), AutoSaveCheck::Valid);
    EXPECT_EQ(payload, "rest");
    // Without a newline there is no version line, and that counts as another version rather than
    // as damage.
    EXPECT_EQ(checkAutoSave(withBlock("v4.44d"), "v4.44d", &payload), AutoSaveCheck::OtherVersion);
    // A 150-character line also counts as another version, so the version line has a length limit.
    EXPECT_EQ(checkAutoSave(withBlock(std::string(150, 'v') + "\n"), "v4.44d", &payload),
              AutoSaveCheck::OtherVersion);
    // A trailing space makes the line differ from the version.
    EXPECT_EQ(checkAutoSave(withBlock("v4.44d \nrest"), "v4.44d", &payload), AutoSaveCheck::OtherVersion);
    // "short" is too small to hold a block, so it is Damaged.
    EXPECT_EQ(checkAutoSave("short", "v4.44d", &payload), AutoSaveCheck::Damaged);
}

TEST_F(AutoSaveFile, SavesOnlyWhenDueAndIntervalZeroDeletes) {
    // markSaved(100) with the 240-second interval makes 340 the first due time. At 339 nothing is
    // saved; at 340 the file is saved and 340 becomes lastSave.
    save.markSaved(100);
    EXPECT_FALSE(save.saveIfDue(false, 339, [] { return std::string("a"); }));
    EXPECT_FALSE(dir.exists("autocli.sav"));
    EXPECT_TRUE(save.saveIfDue(false, 340, [] { return std::string("a"); }));
    EXPECT_EQ(save.lastSave(), 340);
    // Interval 0 turns saving off even when it is forced, and load then deletes any file it finds.
    save.setInterval(0);
    EXPECT_FALSE(save.saveIfDue(true, 1000, [] { return std::string("a"); }));
    EXPECT_FALSE(dir.exists("autocli.sav"));
    dir.write("autocli.sav", "anything");
    EXPECT_FALSE(save.load());
    EXPECT_FALSE(dir.exists("autocli.sav"));
}

TEST_F(AutoSaveFile, DiscardRemovesTheFile) {
    writeRun("x");
    save.discard();
    EXPECT_FALSE(dir.exists("autocli.sav"));
}

TEST(QueueSection, RoundTripAndBadCounts) {
    QueueState q{.file = "queuecli.txt", .scores = {1.5, -2.25, 3}, .work = 0.75, .inQueue = true};
    ByteWriter w;
    writeQueueSection(w, q);
    writeQueueSection(w, QueueState{});
    // The in-queue state writes a flag byte, an int32 count, three doubles and the work, 37 bytes
    // in all. The default state writes only its flag byte, and the file name is not written at
    // all.
    EXPECT_EQ(w.data().size(), 1 + 4 + 3 * 8 + 8 + 1u);
    ByteReader r(w.data());
    QueueState back, none;
    ASSERT_TRUE(readQueueSection(r, back));
    EXPECT_EQ(back.scores, q.scores);
    EXPECT_EQ(back.work, 0.75);
    EXPECT_TRUE(back.inQueue);
    ASSERT_TRUE(readQueueSection(r, none));
    EXPECT_FALSE(none.inQueue);
    EXPECT_EQ(r.remaining(), 0u);

    // A count larger than the bytes left, or negative, is a damaged file.
    for (const std::int32_t count : {0x7fffffff, -1, 2}) {
        ByteWriter bad;
        bad.value<std::uint8_t>(1);
        bad.value(count);
        bad.value(1.0);
        ByteReader br(bad.data());
        QueueState out;
        EXPECT_FALSE(readQueueSection(br, out)) << count;
        EXPECT_TRUE(br.failed());
    }
}

} // namespace
