// Downloads against a fake server: the time limit cancels a stalled transfer, files change only
// by complete downloads, the lattice list cannot name files outside the lattice folder, and
// sample results (text and binary) merge without duplicates.
#include <atomic>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "lattice/ResultsBinary.h"
#include "lattice/ResultsText.h"
#include "net/Download.h"
#include "net/LatticeUpdate.h"
#include "net/SampleResults.h"
#include "net/tests/FakeTransport.h"
#include "platform/Clock.h"
#include "platform/Files.h"

namespace trakona::net {
namespace {

// Each test gets a folder helper to write and read files, recorded messages, and a fake transport.
// The transport answers from `files` (URL to body) and records each request in `gets`. The
// config's web server is set to the fake host.
class Downloads : public ::testing::Test {
protected:
    void SetUp() override { config.webServer = "http://project.test"; }
    test::ProgramFolder folder;
    test::Messages messages;
    test::FakeTransport server;
    TransferConfig config;
};

// Trace: the file is missing, so it is fetched. A second call with 24 finds it fresh and makes no
// request, so gets stays at 1. With 0 it is fetched again. Once the server holds nothing, the
// fetch fails and the file keeps "newer".
TEST_F(Downloads, AgeDecidesAndOnlyACompleteBodyReplacesTheFile) {
    const std::string url = "http://project.test/f";
    server.files[url] = "new";
    EXPECT_EQ(download("f.txt", 24, url, config, server.transport()), DownloadResult::Downloaded);
    EXPECT_TRUE(messages.contains("f.txt not present, attempting download..."));
    EXPECT_EQ(download("f.txt", 24, url, config, server.transport()), DownloadResult::Fresh);
    EXPECT_EQ(server.gets.size(), 1u);
    server.files[url] = "newer";
    EXPECT_EQ(download("f.txt", 0, url, config, server.transport()), DownloadResult::Downloaded);
    EXPECT_TRUE(messages.contains("Attempting to download f.txt..."));
    server.files.clear();
    EXPECT_EQ(download("f.txt", 0, url, config, server.transport()), DownloadResult::Failed);
    EXPECT_TRUE(messages.contains("Download from http://project.test/f failed, will try later."));
    // A failed download leaves the last complete body in place.
    EXPECT_EQ(folder.read("f.txt"), "newer");
}

TEST_F(Downloads, TimeLimitCancelsTheTransferAndWritesNothing) {
    config.downloadSeconds = 0.3;
    std::atomic<bool> returned{false};
    net::Transport t = server.transport();
    // The fake ignores the URL and waits on o.cancel, so the test relies on download passing a
    // cancel flag and setting it when the 0.3-second limit passes.
    t.get = [&](const std::string&, const HttpOptions& o) -> std::optional<std::string> {
        while (!o.cancel->load())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        returned = true;
        return std::string("late body");
    };
    const double start = platform::programClock();
    EXPECT_EQ(download("slow.txt", 0, "http://project.test/slow", config, t), DownloadResult::Failed);
    // The two-second bound shows that the time limit, not the fake, ended the wait.
    EXPECT_LT(platform::programClock() - start, 2.0);
    // If the fake returned after download had finished, its "late body" could still be written;
    // requiring `returned` here rules that out.
    EXPECT_TRUE(returned); // the transfer ended before download returned: nothing writes later
    EXPECT_TRUE(messages.contains("Terminating download."));
    EXPECT_TRUE(messages.contains("Timeout in 1 seconds"));
    EXPECT_FALSE(platform::fileExists("slow.txt"));
}

TEST_F(Downloads, LatticeListFetchesMissingPlainNamesOnly) {
    folder.write("lattices/Known.txt", "old");
    // The list mixes line ends and holds an existing name, a name with a blank, an empty line,
    // names with path separators, and a name that differs from an existing file only in case.
    server.files["http://project.test/trakona/lattices/list.php"] =
        "Known\r\nNew one\n\n../escape\n/etc/passwd\nsub/dir\nback\\slash\nknown\n";
    // The blank in "New one" reaches the server as %20.
    server.files["http://project.test/trakona/lattices/New%20one.txt"] = "lattice text";
    EXPECT_TRUE(updateLattices("lattices", 12, config, server.transport()));
    EXPECT_EQ(folder.read("lattices/New one.txt"), "lattice text");
    EXPECT_EQ(folder.read("lattices/Known.txt"), "old");
    // The rejected lines give exactly four warnings, and only one lattice is requested besides the
    // list.
    EXPECT_EQ(messages.count("[WARNING] Lattice list names"), 4);
    EXPECT_EQ(server.gets.size(), 2u); // the list and the one missing lattice
    EXPECT_FALSE(platform::fileExists("escape.txt"));
    // The folder holds only the old file and the one new file, so neither "known" nor any path
    // name created a file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("lattices"), {}), 2);

    // Within the period nothing is fetched again.
    EXPECT_FALSE(updateLattices("lattices", 12, config, server.transport()));
    EXPECT_EQ(server.gets.size(), 2u);
}

TEST_F(Downloads, SampleUrlMustBeAUrlWithTheLatticePlace) {
    const struct {
        const char* url;
        const char* warning;
    } cases[] = {{"", "[WARNING] Bad or no sample file URL specified"},
                 {"samplefiles/{lattice}.bin", "[WARNING] Bad or no sample file URL specified"},
                 {"http:///x/{lattice}", "[WARNING] Bad or no sample file URL specified"},
                 {"http://project.test/samplefiles/all.bin",
                  "[WARNING] Sample files URL does not contain {lattice}, none downloaded"}};
    for (const auto& c : cases) {
        // Clearing the messages keeps a warning from an earlier case from satisfying this case's
        // check.
        messages.texts.clear();
        downloadSampleResults({"Demo"}, c.url, 24, config, server.transport());
        EXPECT_TRUE(messages.contains(c.warning)) << c.url;
        // Every bad URL is refused before any request is made.
        EXPECT_TRUE(server.gets.empty()) << c.url;
    }
}

// The local Demo file holds a=001. The served Demo binary repeats it and adds a=002 (Demo), a=003
// (Other) and a=004 from an older version. "Text" is served as text with the same records, and
// "Gone" is not served at all.
TEST_F(Downloads, SampleResultsMergeTextAndBinaryWithoutDuplicates) {
    const ResultsList known = {ResultRecord::fromLines("a=001;", "1.000000 (1.0 Mpts) [v4.44d] <Demo>")};
    folder.write("samplefiles/Demo.txt", resultsText(known));
    const ResultsList served = {
        known[0],
        ResultRecord::fromLines("a=002;", "2.000000 (1.0 Mpts) [v4.44d] <Demo>"),
        ResultRecord::fromLines("a=003;", "3.000000 (1.0 Mpts) [v4.44d] <Other>"),
        ResultRecord::fromLines("a=004;", "4.000000 (1.0 Mpts) [v4.2] <Demo>"), // too old
    };
    server.files["http://project.test/samplefiles/Demo_100.bin"] = binaryResults(served);
    server.files["http://project.test/samplefiles/Text_100.bin"] = resultsText(served);
    const std::string url = "http://project.test/samplefiles/{lattice}_100.bin";
    downloadSampleResults({"Demo", "Text", "Gone"}, url, 24, config, server.transport());
    EXPECT_TRUE(messages.contains("Converting newly-downloaded sample results..."));
    EXPECT_TRUE(messages.contains("Merging newly-downloaded sample results..."));

    const ResultsList demo = loadResults(folder.file("samplefiles/Demo.txt"));
    // Two records: the existing a=001 and the new a=002. The duplicate is not added again, and the
    // record of another lattice and the old-version record are left out.
    ASSERT_EQ(demo.size(), 2u);
    EXPECT_EQ(demo[1].genome, "a=002;");
    EXPECT_EQ(demo[1].lattice(), "Demo");
    EXPECT_EQ(mergeSampleResults("samplefiles/Demo.tmp", "Demo", "samplefiles/Demo.txt"), 0); // merged already

    // A text download of records of another lattice adds none of them to this lattice's file.
    EXPECT_FALSE(platform::fileExists("samplefiles/Text.txt"));
    EXPECT_FALSE(platform::fileExists("samplefiles/Gone.txt"));
    EXPECT_TRUE(messages.contains("Download from http://project.test/samplefiles/Gone_100.bin failed"));
}

} // namespace
} // namespace trakona::net
