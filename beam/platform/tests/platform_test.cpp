/*
 * Unit tests for the platform layer. They check known values of the random generator, SHA-256 and
 * HMAC, and time formatting under a forced UTC zone. They also check clock and sleep bounds, the
 * power-supply reader over a fake directory tree, child processes with the polled thread, and the
 * file helpers in a per-process temporary folder.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/BasicRandom.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/Files.h"
#include "platform/Process.h"
#include "platform/Sha256.h"
#include "platform/System.h"

using namespace trakona::platform;
namespace fs = std::filesystem;

namespace {

// Two lowercase digits per byte, high nibble first; for example the byte 0xba becomes "ba".
std::string hex(const std::array<std::uint8_t, 32>& d) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (const auto b : d) {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

// The generator gives the values of the classic 15-bit C library generator: a seed repeats them.
TEST(BasicRandom, SeededSequence) {
    seedBasicRandom(1);
    const int first[] = {41, 18467, 6334, 26500, 19169};
    for (const int v : first)
        EXPECT_EQ(basicRandom(), v);
    seedBasicRandom(1);
    EXPECT_EQ(basicRandom(), 41);
    // A second seed is used only for the range check over 10000 draws.
    seedBasicRandom(0xdeadbeef);
    for (int i = 0; i < 10000; ++i) {
        const int v = basicRandom();
        ASSERT_TRUE(v >= 0 && v <= kBasicRandomMax) << v;
    }
}

TEST(Sha256, KnownDigests) {
    EXPECT_EQ(hex(Sha256::of("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(hex(Sha256::of("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(hex(Sha256::of("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    // A thousand adds of 1000 bytes each check that many updates match a known digest of one
    // million bytes.
    Sha256 million;
    const std::string chunk(1000, 'a');
    for (int i = 0; i < 1000; ++i)
        million.add(chunk);
    EXPECT_EQ(hex(million.finish()), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(Sha256, PiecesGiveTheSameDigest) {
    std::string data;
    // i * 7 is cut to a char, so the bytes wrap around and cover values above 127.
    for (int i = 0; i < 300; ++i)
        data += static_cast<char>(i * 7);
    // Cuts at 0 and 299 leave one piece empty; 55, 56, 63, 64 and 65 straddle the 64-byte block
    // and the point where length padding spills into a second block.
    for (const std::size_t cut : {0u, 1u, 55u, 56u, 63u, 64u, 65u, 128u, 299u}) {
        Sha256 h;
        h.add(data.substr(0, cut));
        h.add(data.substr(cut));
        EXPECT_EQ(h.finish(), Sha256::of(data)) << cut;
    }
}

// RFC 4231 test cases 1, 2 and 6 (a key longer than the block is hashed first).
TEST(HmacSha256, Rfc4231Vectors) {
    EXPECT_EQ(hex(hmacSha256(std::string(20, '\x0b'), "Hi There")),
              "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7");
    EXPECT_EQ(hex(hmacSha256("Jefe", "what do ya want for nothing?")),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    EXPECT_EQ(hex(hmacSha256(std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First")),
              "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54");
    // An empty key must still work and must give a different code than a non-empty key.
    EXPECT_NE(hmacSha256("", ""), hmacSha256("k", ""));
}

TEST(DateTime, Patterns) {
    // TZ is saved so the test can force UTC and then restore the caller's zone; tzset makes the
    // local-time functions read TZ again.
    const char* old = std::getenv("TZ");
    const std::string saved = old ? old : "";
    setenv("TZ", "UTC", 1);
    tzset();
    const std::time_t t = 1709802303; // 2024-03-07 09:05:03 UTC
    EXPECT_EQ(formatLocalTime("yyyy-MMM-dd", t), "2024-Mar-07");
    EXPECT_EQ(formatLocalTime("HH:mm:ss", t), "09:05:03");
    EXPECT_EQ(formatLocalTime("HH-mm-ss", t), "09-05-03");
    EXPECT_EQ(formatLocalTime("dd/MM/yyyy x", t), "07/03/2024 x");
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST(Clock, MonotonicAndSleeps) {
    const double a = programClock();
    sleepMilliseconds(20);
    const double b = programClock();
    // 0.019 allows for clock rounding around a 20 ms sleep; the upper bound only catches a hang.
    EXPECT_GE(b - a, 0.019);
    EXPECT_LT(b - a, 5.0);
    const std::uint32_t t0 = tickCount();
    sleepMilliseconds(10);
    // The subtraction stays in 32 bits, so it is right across a wraparound: t0 = 4294967290 and a
    // later 4 give 10.
    EXPECT_GE(static_cast<std::uint32_t>(tickCount() - t0), 9u);
}

TEST(System, LogicalProcessors) {
    EXPECT_GE(logicalProcessors(), 1);
}

class PowerSupply : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps concurrent test processes out of each other's
        // directories.
        root_ = fs::temp_directory_path() / ("trakona_power_" + std::to_string(getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }
    void supply(const std::string& name, const std::string& type, const std::string& file,
                const std::string& value) {
        fs::create_directories(root_ / name);
        // The trailing newline matches the kernel's files; readWord stops at white space, so it is
        // ignored.
        std::ofstream(root_ / name / "type") << type << "\n";
        std::ofstream(root_ / name / file) << value << "\n";
    }
    AcLine status() const { return acLineStatus(root_.c_str()); }
    fs::path root_;
};

TEST_F(PowerSupply, NoBatteryMeansOnline) {
    // An empty directory has no battery and so reads Online; a missing directory reads Unknown.
    EXPECT_EQ(status(), AcLine::Online);
    EXPECT_EQ(acLineStatus("/nonexistent/power"), AcLine::Unknown);
}

TEST_F(PowerSupply, MainsDecides) {
    supply("BAT0", "Battery", "status", "Discharging");
    supply("AC", "Mains", "online", "0");
    EXPECT_EQ(status(), AcLine::Offline);
    // Rewriting online to 1 wins over the discharging battery, because a mains supply that is
    // online is checked first.
    supply("AC", "Mains", "online", "1");
    EXPECT_EQ(status(), AcLine::Online);
}

TEST_F(PowerSupply, BatteryAloneTellsByItsState) {
    // Without a mains entry, only the battery's status decides.
    supply("BAT0", "Battery", "status", "Charging");
    EXPECT_EQ(status(), AcLine::Online);
    supply("BAT0", "Battery", "status", "Discharging");
    EXPECT_EQ(status(), AcLine::Offline);
}

TEST(Process, ExitCodesTimeLimitAndMissingPrograms) {
    // The echo goes to /dev/null; the exit code 3 passes through unchanged.
    const ProcessResult three = runHidden({"sh", "-c", "echo hidden; exit 3"}, 10);
    EXPECT_TRUE(three.started);
    EXPECT_EQ(three.exitCode, 3);
    EXPECT_FALSE(three.timedOut);
    EXPECT_EQ(runCommandHidden("exit 7", 10).exitCode, 7);
    const double start = programClock();
    // A 0.2 s limit kills the 30 s sleep; the 5 s bound shows the kill did not wait for the sleep
    // to end.
    const ProcessResult slow = runHidden({"sleep", "30"}, 0.2);
    EXPECT_TRUE(slow.timedOut);
    EXPECT_LT(programClock() - start, 5.0);
    // The exec fails here, so started must be false.
    EXPECT_FALSE(runHidden({"/nonexistent/program"}, 1).started);
    EXPECT_FALSE(runHidden({}, 1).started);
}

TEST(Process, PollableThreadReportsItsEnd) {
    std::atomic<bool> go{false};
    // The body spins until go is set, so finished() must still be false just after construction.
    PollableThread t([&] {
        while (!go)
            sleepMilliseconds(1);
    });
    EXPECT_FALSE(t.finished());
    go = true;
    // The flag is set before the thread ends, so after join it must read true.
    t.join();
    EXPECT_TRUE(t.finished());
}

TEST(Files, ListingTimesAndProgramFolder) {
    const fs::path dir = fs::temp_directory_path() / ("trakona_files_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "sub");
    std::ofstream(dir / "b.txt") << "12345";
    std::ofstream(dir / "a.txt") << "";
    // Three entries: the two files sorted by name, then the folder last.
    const auto entries = listFolder(dir.string());
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "a.txt");
    EXPECT_EQ(entries[1].name, "b.txt");
    EXPECT_EQ(entries[1].size, 5u);
    EXPECT_TRUE(entries[2].isFolder);
    EXPECT_TRUE(modificationTime((dir / "b.txt").string()).has_value());
    EXPECT_FALSE(modificationTime((dir / "none").string()).has_value());
    EXPECT_TRUE(listFolder((dir / "none").string()).empty());
    EXPECT_EQ(readWholeFile((dir / "b.txt").string()), "12345");
    EXPECT_FALSE(readWholeFile((dir / "none").string()));

    const fs::path cwd = fs::current_path();
    // Given the path of a program inside sub, the working folder must become sub; canonical
    // resolves a temporary directory reached through a symbolic link.
    EXPECT_TRUE(enterProgramFolder((dir / "sub" / "trakona").string()));
    EXPECT_EQ(fs::current_path(), fs::canonical(dir / "sub"));
    // The old working folder is restored before dir is removed.
    fs::current_path(cwd);
    fs::remove_all(dir);
}

} // namespace
