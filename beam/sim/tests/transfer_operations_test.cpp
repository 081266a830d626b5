// The run loop's transfer operations: the settings and run mode reach the transfer (message boxes
// never in background mode), and a lattice fetched from the server is chosen at once.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/tests/TempFolder.h"
#include "common/tests/CapturedMessages.h"
#include "lattice/Lattices.h"
#include "sim/TransferOperations.h"

namespace trakona {
namespace {

struct Context {
    Settings settings;
    CommandLine commandLine;
    SimulationTemplate simulationTemplate;
    std::string userName = "tester";
    RunContext get() const { return {settings, commandLine, simulationTemplate, userName, 1, nullptr}; }
};

// Sets every transfer setting and checks that transferConfig carries each into the HTTP options
// and the transfer itself, with the version expected as "v4.44d". Console mode gives an
// interactive transfer and Background mode does not. With useProxy off, proxyHost comes out empty
// even though the setting still holds "proxy.test".
TEST(TransferOperations, SettingsAndModeShapeTheTransfer) {
    Context c;
    c.settings.useProxy = true;
    c.settings.proxyHost = "proxy.test";
    c.settings.proxyPort = 3128;
    c.settings.extraCaFile = "ca.pem";
    c.settings.largestDownloadBytes = 1000;
    c.settings.webServer = "https://project.test:8443";
    c.settings.httpUpload = false;
    c.commandLine.mode = RunMode::Console;
    net::TransferConfig t = transferConfig(c.get());
    EXPECT_EQ(t.http.proxyHost, "proxy.test");
    EXPECT_EQ(t.http.proxyPort, 3128);
    EXPECT_EQ(t.http.caFile, "ca.pem");
    EXPECT_EQ(t.http.maxBodyBytes, 1000u);
    EXPECT_EQ(t.webServer, "https://project.test:8443");
    EXPECT_FALSE(t.httpUpload);
    EXPECT_EQ(t.version, "v4.44d");
    EXPECT_TRUE(t.interactive);
    c.commandLine.mode = RunMode::Background;
    EXPECT_FALSE(transferConfig(c.get()).interactive);
    c.settings.useProxy = false;
    EXPECT_EQ(transferConfig(c.get()).http.proxyHost, "");
}

// Runs in a temporary folder as the working directory and switches back to the previous one at the
// end.
TEST(TransferOperations, FetchedLatticeIsKnownAtOnceAndScriptsAreCleanedUp) {
    test::TempFolder dir;
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    std::filesystem::create_directories("lattices");
    dir.write("lattices/Old.txt", "x");
    dir.write("script.ftp", "open host\nuser u password\n"); // left by an interrupted upload
    CapturedMessages messages;
    net::Transport t;
    // The fake transport answers only the lattice list, which names Old and New, and New.txt.
    // Every other URL gets no answer, so Old, which is already on disk, must not be fetched.
    t.get = [](const std::string& url, const net::HttpOptions&) -> std::optional<std::string> {
        if (url == "http://trakona.invalid/trakona/lattices/list.php") return "Old\nNew\n";
        if (url == "http://trakona.invalid/trakona/lattices/New.txt") return "lattice";
        return std::nullopt;
    };
    TransferOperations ops(t);
    Context c;
    // initTransfer removes the leftover script.ftp, checked on the next line.
    ops.initTransfer(c.settings);
    EXPECT_FALSE(dir.exists("script.ftp"));
    EXPECT_EQ(latticePresent("New"), 0); // the cache now holds the folder without it
    // Fetching New has to refresh the lattice cache too: latticePresent reported 0 before this
    // call and must report 1 after it without a rescan.
    ops.updateLatticesWhenDue(c.get());
    EXPECT_EQ(dir.read("lattices/New.txt"), "lattice");
    EXPECT_EQ(latticePresent("New"), 1);
    // The fake transport has no answer for a version query, so the newest version stays "Unknown".
    EXPECT_EQ(ops.newestVersion().first, "Unknown");
    std::filesystem::current_path(cwd);
}

} // namespace
} // namespace trakona
