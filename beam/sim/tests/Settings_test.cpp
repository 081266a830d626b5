/*
 * Tests the settings layer. SettingsList keeps "key: value" lines in file order with lookups that
 * ignore case. applySettings fills a Settings struct from a list and writes defaults, renamed keys
 * and corrected values back into that list. readSettings does the same for a file, retrying with
 * growing waits while the file holds no entries. readText parses and applies in one step, so a
 * test can check both the values a text gives and how the text is rewritten. The SettingsFile
 * fixture gives each test its own folder under the temp directory.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "sim/Settings.h"

using namespace trakona;
namespace fs = std::filesystem;

namespace {

// A settings text after one reading, with the settings it gave.
struct Read {
    SettingsList list;
    Settings settings;
};

// The list is kept because applySettings rewrites it as well as filling the settings.
Read readText(const std::string& text) {
    Read r{SettingsList::parse(text), {}};
    applySettings(r.list, r.settings);
    return r;
}

// Returns the first exact, case-sensitive key match; "<missing>" lets a test tell an absent key
// from an empty value.
std::string value(const SettingsList& list, const std::string& key) {
    for (const auto& [k, v] : list.entries())
        if (k == key) return v;
    return "<missing>";
}

TEST(SettingsList, ParseTrimsAndSkipsLinesWithoutColon) {
    // Spaces and \r are trimmed around key and value, only the first colon splits, lines without a
    // colon are dropped, and an empty key is kept.
    const auto list =
        SettingsList::parse("  Key one :  value: with colon  \r\nno colon here\n\n:empty key\nlast:x");
    ASSERT_EQ(list.entries().size(), 3u);
    EXPECT_EQ(list.entries()[0], SettingsList::Entry("Key one", "value: with colon"));
    EXPECT_EQ(list.entries()[1], SettingsList::Entry("", "empty key"));
    EXPECT_EQ(list.entries()[2], SettingsList::Entry("last", "x"));
    // format writes each entry as "key: value" on its own line, so the empty key comes out as ":
    // empty key".
    EXPECT_EQ(list.format(), "Key one: value: with colon\n: empty key\nlast: x\n");
}

TEST(SettingsList, EntryOperationsIgnoreCase) {
    auto list = SettingsList::parse("Threads a: 1\nthreads B: 2\nOther: 3\n");
    // Both "Threads a" and "threads B" match the prefix; the later entry's value wins.
    EXPECT_EQ(list.getByPrefix("THREADS"), "2"); // the last one
    EXPECT_FALSE(list.getByPrefix("Missing"));
    EXPECT_TRUE(list.exists("OTHER"));
    // exists needs the whole key, ignoring case; a prefix is not enough.
    EXPECT_FALSE(list.exists("Oth"));
    // ensure adds nothing when the key exists in any case, and appends at the end when it is new.
    list.ensure("other", "9");
    EXPECT_EQ(list.entries().size(), 3u);
    list.ensure("New", "9");
    EXPECT_EQ(list.entries().back(), SettingsList::Entry("New", "9"));
    EXPECT_TRUE(list.rename("threads a", "Renamed"));
    EXPECT_FALSE(list.rename("nothing", "x"));
    EXPECT_EQ(list.entries()[0].first, "Renamed");
    list.setByPrefix("threads", "7");
    EXPECT_EQ(list.entries()[1].second, "7");
    // setNumber appends a missing key, with the number as its text.
    list.setNumber("Fresh", -3);
    EXPECT_EQ(list.entries().back(), SettingsList::Entry("Fresh", "-3"));
    // remove reports whether anything was removed, so a second call gives false.
    EXPECT_TRUE(list.remove("OTHER"));
    EXPECT_FALSE(list.remove("OTHER"));
    EXPECT_FALSE(list.exists("Other"));
}

TEST(Settings, EmptyFileGainsEveryDefaultInOrder) {
    const Read r = readText("");
    const std::string expected = std::string("Resolution (XxY or 'auto'): auto\n") +
                                 "Priority for background running ([N]ormal, [L]ow, [B]ackground): L\n" +
                                 "Threads (number or 'auto'): auto\n";
    EXPECT_EQ(r.list.format().substr(0, expected.size()), expected);
    // 24 defaults are added, in a fixed order that starts with resolution, priority and threads
    // and ends with the old FTP key.
    ASSERT_EQ(r.list.entries().size(), 24u);
    EXPECT_EQ(r.list.entries().back().first, key::kFtpOld);
    EXPECT_EQ(value(r.list, key::kTrialTypeRatios), "Random=0;Mutate=3;Crossover=3;Interpolate=3;Extrapolate="
                                                    "3;MuSpherical=3;MuOne=3;Extreme=1;LocalGrad=3;"
                                                    "TopoSmooth=1;CellDouble=1;CellDelete=1;CellCommute=1;");
    const Settings& s = r.settings;
    // "auto" threads reads as 0.
    EXPECT_EQ(s.threads, 0);
    EXPECT_TRUE(s.autoSend);
    EXPECT_TRUE(s.httpUpload);
    EXPECT_FALSE(s.useProxy);
    EXPECT_EQ(s.autoSaveInterval, 240);
    EXPECT_EQ(s.sampleDownloadHours, 24);
    EXPECT_EQ(s.resultsMaxBytes, 50LL * 1048576);
    EXPECT_FLOAT_EQ(s.keepProportion, 0.5f);
    EXPECT_EQ(s.cpuThrottle, 100);
    EXPECT_EQ(s.rechecks, 5);
    EXPECT_EQ(s.threadPriority, platform::ThreadPriority::Lowest);
    EXPECT_EQ(s.trialRatios, kDefaultTrialRatios);
    // A second reading changes nothing.
    Read again = readText(r.list.format());
    EXPECT_EQ(again.list.format(), r.list.format());
}

TEST(Settings, OldThreadsKeyIsRenamedInPlace) {
    const Read r = readText("Threads: 4\n");
    // Existing entries keep their place; missing ones follow.
    EXPECT_EQ(r.list.entries()[0], SettingsList::Entry("Threads (number or 'auto')", "4"));
    EXPECT_EQ(r.list.entries()[1], SettingsList::Entry("Resolution (XxY or 'auto')", "auto"));
    EXPECT_EQ(r.settings.threads, 4);
    EXPECT_EQ(r.list.entries().size(), 24u);
}

TEST(Settings, SampleDaysBecomeHours) {
    for (const auto& [days, hours] :
         {std::pair{"3", "24"}, {"2", "48"}, {"0", "0"}, {"x", "0"}, {"1", "24"}}) {
        const Read r = readText(std::string(key::kSampleHours) + ": 12\n" + key::kSampleDays + ": " + days +
                                "\nSample file URL: http://old/\n");
        EXPECT_EQ(value(r.list, key::kSampleHours), hours) << days;
        EXPECT_FALSE(r.list.exists(key::kSampleDays));
        EXPECT_FALSE(r.list.exists("Sample file URL"));
        EXPECT_EQ(value(r.list, key::kSampleUrl), kDefaultSampleUrl);
    }
}

// Each case reads one line and checks the value written back. Sample hours from 1 to 5 become 6,
// the throttle is held to 1..100 with non-numbers at 1, and keep mode falls back to B. Rechecks
// below 5 become 5, and malformed or absurd resolutions become auto. Negative threads become auto
// and huge ones 1024, and the auto-save interval is held between 0 and 1e7. Ports 0 and 70000 turn
// the proxy off.
TEST(Settings, CorrectionsAreWrittenBack) {
    struct {
        const char* key;
        const char* in;
        const char* out;
    } cases[] = {
        {key::kSampleHours, "2", "6"},
        {key::kSampleHours, "5", "6"},
        {key::kSampleHours, "0", "0"},
        {key::kSampleHours, "7", "7"},
        {key::kCpuThrottle, "0", "1"},
        {key::kCpuThrottle, "250", "100"},
        {key::kCpuThrottle, "abc", "1"},
        {key::kCpuThrottle, "50", "50"},
        {key::kKeepMode, "x", "B"},
        {key::kKeepMode, "latest", "latest"},
        {key::kKeepMode, "", "B"},
        {key::kRechecks, "2", "5"},
        {key::kRechecks, "9", "9"},
        {key::kCpuThrottle, "99999999999999999999", "100"},
        // Values out of any sane range.
        {key::kResolution, "99999999999x768", "auto"},
        {key::kResolution, "-640x480", "auto"},
        {key::kResolution, "1024", "auto"},
        {key::kResolution, "1024x768", "1024x768"},
        {key::kThreads, "-3", "auto"},
        {key::kThreads, "99999999999", "1024"},
        {key::kThreads, "8", "8"},
        {key::kAutoSave, "-60", "0"},
        {key::kAutoSave, "nan", "0"},
        {key::kAutoSave, "1e300", "1e+07"},
        {key::kAutoSave, "90.5", "90.5"},
        {key::kLatticeUpdate, "-1", "0"},
        {key::kSampleHours, "-24", "0"},
        {key::kResultsMaxSize, "-5", "0"},
        {key::kKeepProportion, "150", "100"},
        {key::kKeepProportion, "-1", "0"},
        {key::kProxy, "proxy.local,70000", "no"},
        {key::kProxy, "proxy.local,0", "no"},
        {key::kParticlesPerThread, "-4", "1"},
    };
    for (const auto& c : cases) {
        const Read r = readText(std::string(c.key) + ": " + c.in + "\n");
        EXPECT_EQ(value(r.list, c.key), c.out) << c.key << " = " << c.in;
    }
}

TEST(Settings, Conversions) {
    const Read r = readText("Use proxy server for HTTP downloads (server,port or 'no'): proxy.local,8080\n"
                            "Resolution (XxY or 'auto'): 1024x768\n"
                            "Priority for background running ([N]ormal, [L]ow, [B]ackground): background\n"
                            "Auto-send results ([Y]es, [N]o): no\n"
                            "Results upload method ('FTP' or 'HTTP'): ftp\n"
                            "Results file maximum size before pruning (MB, 0 to disable): 0.5\n"
                            "Removed results store (or 'none'): NONE\n"
                            "Keep mode ([B]est results, [F]irst, [L]atest or [R]andom): random\n"
                            "Keep proportion (%): 25\n"
                            "Particles per extra thread (limits threading overhead): -4\n"
                            "TrialType ratios: mutate=7;#Random=5;Extreme=2000;Bogus=4;CellCommute=-1;\n"
                            "Sleep on battery power: yes\n");
    const Settings& s = r.settings;
    EXPECT_TRUE(s.useProxy);
    EXPECT_EQ(s.proxyHost, "proxy.local");
    EXPECT_EQ(s.proxyPort, 8080);
    EXPECT_EQ(s.screenWidth, 1024);
    EXPECT_EQ(s.screenHeight, 768);
    EXPECT_EQ(s.processClass, platform::ProcessClass::Idle);
    EXPECT_EQ(s.threadPriority, platform::ThreadPriority::Idle);
    EXPECT_FALSE(s.autoSend);
    EXPECT_FALSE(s.httpUpload);
    // 0.5 MB is 0.5 × 1048576 = 524288 bytes.
    EXPECT_EQ(s.resultsMaxBytes, 524288);
    EXPECT_EQ(s.removedStore, "");
    EXPECT_EQ(s.keepMode, 'R');
    // 25 % is stored as the fraction 0.25.
    EXPECT_FLOAT_EQ(s.keepProportion, 0.25f);
    EXPECT_EQ(s.particlesPerExtraThread, 1);
    EXPECT_TRUE(s.sleepOnBattery);
    // In the ratios, "mutate" matches ignoring case, "#Random" and "Bogus" change nothing, 2000 is
    // held to 999 and -1 to 0.
    auto ratios = kDefaultTrialRatios;
    ratios[1] = 7;   // Mutate
    ratios[7] = 999; // Extreme clamped
    ratios[12] = 0;  // CellCommute clamped
    EXPECT_EQ(s.trialRatios, ratios);
    // "auto" keeps what the settings held; two Threads keys: the later one counts.
    Settings kept;
    kept.screenWidth = 640;
    SettingsList list = SettingsList::parse("Threads (number or 'auto'): 2\nThreads (number or 'auto'): 6\n");
    // With two equal keys the later one counts, and a list without a resolution key leaves
    // screenWidth as it was.
    applySettings(list, kept);
    EXPECT_EQ(kept.screenWidth, 640);
    EXPECT_EQ(kept.threads, 6);
}

TEST(Settings, UnknownKeysStayUntouched) {
    // A key the settings do not know keeps its place and value, and known keys around it still
    // apply.
    const Read r = readText("My own note: keep me\nCPU throttle (%): 40\n");
    EXPECT_EQ(r.list.entries()[0], SettingsList::Entry("My own note", "keep me"));
    EXPECT_EQ(r.settings.cpuThrottle, 40);
}

TEST(Settings, SigningKeyIsOptionalAndNeverWrittenOut) {
    const Read plain = readText("");
    // The key takes its default when absent, but no entry for it is added to the list or written
    // out.
    EXPECT_EQ(plain.settings.signingKey, kDefaultSigningKey);
    EXPECT_EQ(plain.list.format().find(kDefaultSigningKey), std::string::npos);
    EXPECT_EQ(value(plain.list, key::kSigningKey), "<missing>");
    const Read project = readText("Result signing key: the project's own: key\n");
    // Only the first colon splits, so the key may itself contain colons.
    EXPECT_EQ(project.settings.signingKey, "the project's own: key");
}

TEST(Settings, TransferKeysAreOptionalAndTheWindowsFtpCallIsMigrated) {
    // This old command form, trailing space included, is replaced by the default command in both
    // the settings and the list.
    const Read plain = readText("FTP command call: FTP -s:script.ftp \n");
    EXPECT_EQ(plain.settings.webServer, kDefaultWebServer);
    EXPECT_EQ(plain.settings.extraCaFile, "");
    // Without an entry, the largest download defaults to 64 MB; the web server entry is not added.
    EXPECT_EQ(plain.settings.largestDownloadBytes, 64LL * 1048576);
    EXPECT_EQ(value(plain.list, key::kWebServer), "<missing>");
    EXPECT_EQ(plain.settings.ftpCommand, kDefaultFtpCommand);
    EXPECT_EQ(value(plain.list, key::kFtpCommand), kDefaultFtpCommand);
    EXPECT_EQ(readText("").settings.ftpCommand, kDefaultFtpCommand);

    const Read set = readText("Project web server: http://127.0.0.1:8080\n"
                              "Extra CA file for HTTPS (or 'none'): certs/test-ca.pem\n"
                              "Largest download (MB): 0.5\nFTP command call: my-ftp script.ftp\n");
    EXPECT_EQ(set.settings.webServer, "http://127.0.0.1:8080");
    EXPECT_EQ(set.settings.extraCaFile, "certs/test-ca.pem");
    EXPECT_EQ(set.settings.largestDownloadBytes, 524288);
    EXPECT_EQ(set.settings.ftpCommand, "my-ftp script.ftp");
    // Zero, negative and non-numeric sizes all keep the 64 MB default.
    for (const char* bad : {"0", "-3", "lots"})
        EXPECT_EQ(readText(std::string("Largest download (MB): ") + bad).settings.largestDownloadBytes,
                  64LL * 1048576) << bad;
    // "NONE" in any case means no extra CA file.
    EXPECT_EQ(readText("Extra CA file for HTTPS (or 'none'): NONE").settings.extraCaFile, "");
}

class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder name carries the process id and the test name, so parallel test processes do
        // not share a folder.
        dir_ = fs::temp_directory_path() / ("trakona_settings_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        path_ = (dir_ / "config.txt").string();
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string contents() const {
        std::ifstream in(path_, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    void write(const std::string& text) const { std::ofstream(path_, std::ios::binary) << text; }
    fs::path dir_;
    std::string path_;
};

TEST_F(SettingsFile, MissingFileIsCreatedWithoutWaiting) {
    int waits = 0;
    Settings s;
    // A missing file is written with all 24 defaults at once, with no retry waits.
    readSettings(s, path_, [&](int) { ++waits; });
    EXPECT_EQ(waits, 0);
    EXPECT_EQ(SettingsList::parse(contents()).entries().size(), 24u);
}

TEST_F(SettingsFile, FileWithoutEntriesIsRetriedThenDefaulted) {
    // Both an empty file and binary bytes with no colon count as having no entries.
    for (const std::string& text : {std::string(), std::string("\x01\x02\xff binary\0no colon", 20)}) {
        write(text);
        std::vector<int> waits;
        Settings s;
        readSettings(s, path_, [&](int ms) { waits.push_back(ms); });
        // Waits double from 1 ms to 4096 ms, 2^0 to 2^12, which makes 13 tries (about 8.2 s)
        // before defaults are written.
        ASSERT_EQ(waits.size(), 13u);
        EXPECT_EQ(waits.front(), 1);
        EXPECT_EQ(waits.back(), 4096);
        EXPECT_EQ(SettingsList::parse(contents()).entries().size(), 24u);
    }
}

TEST_F(SettingsFile, RetryStopsWhenTheOtherWriterIsDone) {
    write("");
    int waits = 0;
    Settings s;
    readSettings(s, path_, [&](int) {
        // The other writer finishes during the third wait, so the next reading finds the entry and
        // stops retrying.
        if (++waits == 3) write("CPU throttle (%): 30\n");
    });
    EXPECT_EQ(waits, 3);
    EXPECT_EQ(s.cpuThrottle, 30);
}

TEST_F(SettingsFile, HugeFileWithLongLinesAndDuplicates) {
    std::string text = "Keep mode ([B]est results, [F]irst, [L]atest or [R]andom): F\n";
    // A single line with a 1 MiB key and a 1 MiB value, followed by 20000 duplicate throttle
    // lines.
    text += std::string(1 << 20, 'k') + ": " + std::string(1 << 20, 'v') + "\n";
    for (int i = 0; i < 20000; ++i)
        text += "CPU throttle (%): " + std::to_string(i % 150) + "\n";
    write(text);
    Settings s;
    readSettings(s, path_, [](int) {});
    EXPECT_EQ(s.keepMode, 'F');
    EXPECT_EQ(s.cpuThrottle, 49); // the last duplicate: 19999 % 150
    const auto list = SettingsList::parse(contents());
    // The long line keeps its place as the second entry after the rewrite, its key unshortened.
    EXPECT_EQ(list.entries()[1].first.size(), 1u << 20);
}

} // namespace
