// Sending results against a fake server: the results file is kept until the server has the
// upload, the overflow beyond 400000 bytes waits for the next send, retries, the send log, the
// version notice and the FTP script (whose password never shows).
#include <filesystem>
#include <regex>

#include <gtest/gtest.h>

#include "net/FtpUpload.h"
#include "net/ResultsUpload.h"
#include "net/tests/FakeTransport.h"
#include "platform/Files.h"

namespace trakona::net {
namespace {

using test::FakeTransport;

class SendResults : public ::testing::Test {
protected:
    void SetUp() override {
        config.webServer = "http://project.test";
        server.files["http://project.test/trakona/servers.csv"] = "up.test:8080,ftpuser,s3cr3t-pw\n";
    }
    bool send() { return sendResults("results.txt", "Ada Lovelace", config, server.transport(), state); }

    test::ProgramFolder folder;
    test::Messages messages;
    FakeTransport server;
    TransferConfig config;
    TransferState state;
};

TEST_F(SendResults, HttpUploadSendsRecordsLogsAndEmptiesResults) {
    const std::string results = test::demoResults(3);
    folder.write("results.txt", results);
    ASSERT_TRUE(send());
    ASSERT_EQ(server.puts.size(), 1u);
    const test::PutCall& put = server.puts[0];
    // The upload goes to the host:port from servers.csv, not to the web server that supplied the
    // list.
    EXPECT_EQ(put.url, "http://up.test:8080/trakona/uploadresults.php");
    EXPECT_EQ(put.part("results"), results);
    EXPECT_EQ(put.part("version"), "v4.44d");
    // The file name holds the date, the time, five letters or digits and the user name, with its
    // blank turned into an underscore.
    EXPECT_TRUE(std::regex_match(put.fileName(), std::regex(R"(\d{8}-\d{6}-[A-Za-z0-9]{5}-Ada_Lovelace\.txt)")))
        << put.fileName();
    EXPECT_FALSE(platform::fileExists("results.txt"));
    EXPECT_TRUE(std::filesystem::is_empty("upload")); // no upload file left behind
    // One line per send: date-time, the count of records (3 here) and the server.
    EXPECT_TRUE(std::regex_match(folder.read("sendlog.log"), std::regex(R"(\d{8}-\d{6} 3 results sent to up\.test:8080\n)")));
    EXPECT_TRUE(messages.contains("Results sent."));
}

TEST_F(SendResults, OverflowBeyond400000BytesWaitsForTheNextSend) {
    const std::string results = test::demoResults(12000); // about 600 kB
    ASSERT_GT(results.size(), 500000u);
    folder.write("results.txt", results);
    ASSERT_TRUE(send());
    // Only the records up to and including the one that crosses kHttpUploadBytes go into the first
    // PUT.
    const std::string first = server.puts.at(0).part("results");
    EXPECT_GT(first.size(), kHttpUploadBytes);
    EXPECT_LT(first.size(), kHttpUploadBytes + 100); // stops right after the record that passed the limit
    // The rest stays in results.txt in order, so the two pieces joined give back the original.
    EXPECT_EQ(first + folder.read("results.txt"), results);
    EXPECT_TRUE(messages.contains("Some results sent."));
    EXPECT_FALSE(platform::fileExists("overflow.txt"));

    ASSERT_TRUE(send());
    // The second send carries exactly the remainder and then removes the emptied file.
    EXPECT_EQ(first + server.puts.at(1).part("results"), results);
    EXPECT_FALSE(platform::fileExists("results.txt"));
}

TEST_F(SendResults, ResultsAppendedDuringTheTransferStay) {
    folder.write("results.txt", test::demoResults(12000));
    const std::string late = test::demoResults(1, 999);
    server.answerPut = [&](const test::PutCall&, std::string&) {
        std::ofstream("results.txt", std::ios::app | std::ios::binary) << late; // another instance
        return true;
    };
    ASSERT_TRUE(send());
    // Records appended while the PUT runs stay behind the part that was sent.
    EXPECT_EQ(server.puts[0].part("results") + folder.read("results.txt"), test::demoResults(12000) + late);
    folder.write("results.txt", test::demoResults(3));
    ASSERT_TRUE(send());
    // The file again ends up holding only the record appended during the second transfer.
    EXPECT_EQ(folder.read("results.txt"), late);
}

TEST_F(SendResults, FailedTransferKeepsResultsAsTheyWere) {
    const std::string results = test::demoResults(12000);
    folder.write("results.txt", results);
    server.answerPut = [](const test::PutCall&, std::string& r) {
        r = "<h1>500</h1>";
        return false;
    };
    EXPECT_FALSE(send());
    // Each of the kSendAttempts tries is one PUT, and the messages below show that this count is
    // 10.
    EXPECT_EQ(server.puts.size(), static_cast<std::size_t>(kSendAttempts));
    EXPECT_EQ(folder.read("results.txt"), results);
    EXPECT_FALSE(platform::fileExists("overflow.txt"));
    // A failed send writes no send log line and leaves nothing in upload.
    EXPECT_FALSE(platform::fileExists("sendlog.log"));
    EXPECT_TRUE(std::filesystem::is_empty("upload"));
    EXPECT_TRUE(messages.contains("Retrying: attempt 10 of 10"));
    EXPECT_TRUE(messages.contains("Currently offline.  Will try again later."));
}

TEST_F(SendResults, TryAgainGrantsTwoMoreAttemptsWithinABound) {
    folder.write("results.txt", test::demoResults(2));
    int answered = 0;
    server.answerPut = [&](const test::PutCall&, std::string& r) {
        // Only the first answer asks to try again; the later answers are plain failures.
        r = ++answered == 1 ? "Server busy, please try again later" : "";
        return false;
    };
    EXPECT_FALSE(send());
    // That one answer adds two attempts to the usual kSendAttempts.
    EXPECT_EQ(server.puts.size(), static_cast<std::size_t>(kSendAttempts + 2));

    server.puts.clear();
    server.answerPut = [](const test::PutCall&, std::string& r) {
        r = "Try again";
        return true;
    };
    EXPECT_FALSE(send()); // a server that always asks again does not keep the sender forever
    // Extra attempts stop at kMaxExtraAttempts in all, and results.txt is untouched even though
    // every PUT reported success.
    EXPECT_EQ(server.puts.size(), static_cast<std::size_t>(kSendAttempts + kMaxExtraAttempts));
    EXPECT_EQ(folder.read("results.txt"), test::demoResults(2));
}

TEST_F(SendResults, NothingToSendAndNoServer) {
    // With no results.txt the send stops before any PUT.
    EXPECT_FALSE(send());
    EXPECT_TRUE(messages.contains("Trakona reports that 'results.txt' does not exist.\nNo results to send!"));
    EXPECT_TRUE(messages.contains("No 'results.txt' to send."));
    EXPECT_TRUE(server.puts.empty());

    folder.write("results.txt", "no records here\r\n");
    // A file without records sends nothing.
    EXPECT_FALSE(send());
    EXPECT_TRUE(server.puts.empty());

    folder.write("results.txt", test::demoResults(2));
    // With the local servers.csv removed, the list comes from the fake server, and none of its
    // lines here has three fields.
    std::filesystem::remove("servers.csv");
    server.files["http://project.test/trakona/servers.csv"] = "host-only\nhost,user\n";
    EXPECT_FALSE(send());
    EXPECT_TRUE(messages.contains("servers.csv names no usable server, so cannot send"));

    std::filesystem::remove("servers.csv");
    server.files.clear();
    // With neither a local nor a served list the send gives up, and results.txt stays as written.
    EXPECT_FALSE(send());
    EXPECT_TRUE(messages.contains("Could not get servers.csv file, so cannot send"));
    EXPECT_TRUE(server.puts.empty());
    EXPECT_EQ(folder.read("results.txt"), test::demoResults(2));
}

TEST_F(SendResults, NewVersionNoticeOnlyForAnotherKnownVersion) {
    const struct {
        const char* signal;
        const char* newest;
    } cases[] = {{"Unknown\nNothing new", "Unknown"}, {"v4.44d\nSame", "Unknown"}, {"v4.50\nFaster", "v4.50"}};
    for (const auto& c : cases) {
        folder.write("results.txt", test::demoResults(1));
        server.answerPut = [&](const test::PutCall&, std::string& r) {
            r = std::string("<pre id='signal'>") + c.signal + "</pre>";
            return true;
        };
        // Reset so that each case reads the newest version from its own send.
        state = {};
        ASSERT_TRUE(send());
        EXPECT_EQ(state.newest.version, c.newest) << c.signal;
        EXPECT_EQ(messages.contains("New version"), std::string(c.newest) != "Unknown") << c.signal;
    }
    // After the loop the state holds the news line of the last case.
    EXPECT_EQ(state.newest.news, "Faster");
}

// The FTP client as it behaves with a working server: the file put is there to fetch back, and
// the signal comes from the parent folder.
void workingFtpClient(const std::string& script) {
    std::smatch m;
    // Finds the script's fetch-back line and makes the copy it names in upload.
    ASSERT_TRUE(std::regex_search(script, m, std::regex("\nget (\\S+) (\\S+)\n")));
    std::filesystem::copy_file("upload/" + m[1].str(), "upload/" + m[2].str());
    // This signal's version, v5.00, is what the FTP test expects to find in state.
    std::ofstream("upload/signal.dat") << "v5.00\nFTP news\n";
}

TEST_F(SendResults, FtpScriptIsPrivateDeletedAndThePasswordNeverShown) {
    config.httpUpload = false;
    config.ftpPassive = true;
    const std::string results = test::demoResults(12000); // FTP sends it all
    folder.write("results.txt", results);
    server.ftpClient = workingFtpClient;
    ASSERT_TRUE(send());
    ASSERT_EQ(server.scripts.size(), 1u);
    // The script file is created with mode 0600, readable and writable by its owner only.
    EXPECT_EQ(server.scriptModes[0], 0600u);
    const std::string& script = server.scripts[0];
    std::smatch m;
    ASSERT_TRUE(std::regex_search(script, m, std::regex("put (\\S+)\n")));
    const std::string name = m[1].str();
    // Host and port become two arguments to open, and passive mode adds quote pasv. The file put
    // into results is fetched back as its name plus .sent, and then signal.dat is fetched from the
    // parent folder.
    EXPECT_EQ(script, "open up.test 8080\nuser ftpuser s3cr3t-pw\nquote pasv\nlcd upload\nmkdir results\n"
                      "cd results\nbinary\nput " + name + "\nget " + name + " " + name + ".sent\ncd ..\n"
                      "get signal.dat\nquit\n");
    // The script file, which holds the password, is removed after the client has run.
    EXPECT_FALSE(platform::fileExists("script.ftp"));
    EXPECT_FALSE(platform::fileExists("results.txt"));
    EXPECT_TRUE(std::filesystem::is_empty("upload"));
    EXPECT_EQ(state.newest.version, "v5.00");
    // No message shown to the user may contain the password.
    for (const auto& text : messages.texts)
        EXPECT_EQ(text.find("s3cr3t-pw"), std::string::npos) << text;
}

TEST_F(SendResults, FtpThatDidNotDeliverKeepsResults) {
    config.httpUpload = false;
    folder.write("results.txt", test::demoResults(5));
    server.ftpClient = [](const std::string&) {}; // logs in nowhere, exits 0 all the same
    // Without the .sent copy every attempt counts as failed, so the results stay.
    EXPECT_FALSE(send());
    EXPECT_EQ(server.scripts.size(), static_cast<std::size_t>(kSendAttempts));
    EXPECT_EQ(folder.read("results.txt"), test::demoResults(5));
    EXPECT_FALSE(platform::fileExists("script.ftp"));
}

TEST_F(SendResults, TestSendsReachEveryServer) {
    server.files["http://project.test/trakona/servers.csv"] = "a.test,u,p\nb.test,u,p\n";
    // Only a.test accepts, so testSends counts one success out of two servers.
    server.answerPut = [](const test::PutCall& put, std::string&) { return put.url.find("a.test") != std::string::npos; };
    EXPECT_EQ(testSends(config, server.transport()), 1);
    ASSERT_EQ(server.puts.size(), 2u);
    EXPECT_EQ(server.puts[1].fileName(), "results_test_2.txt");
    EXPECT_EQ(server.puts[1].part("message"), " testing(4) via b.test");

    config.httpUpload = false;
    // The test script puts the file into testfiles and fetches it back into the parent folder; the
    // fake client makes that copy itself.
    server.ftpClient = [](const std::string& script) {
        EXPECT_NE(script.find("put testfile_90123456789.txt\nlcd ..\nget testfile_90123456789.txt\n"
                              "del testfile_90123456789.txt\nquit\n"),
                  std::string::npos);
        std::filesystem::copy_file("testfiles/testfile_90123456789.txt", "testfile_90123456789.txt");
    };
    EXPECT_EQ(testSends(config, server.transport()), 2);
    // Both the testfiles folder and the fetched copy are gone after the test sends.
    EXPECT_FALSE(platform::fileExists("testfiles"));
    EXPECT_FALSE(platform::fileExists("testfile_90123456789.txt"));
}

TEST(FtpScript, TestScriptText) {
    // With no passive mode and no port, the script has no quote pasv and open takes the host
    // alone.
    EXPECT_EQ(ftpTestScript({"ftp.test", "u", "pw"}, false, "t.txt"),
              "open ftp.test\nuser u pw\nmkdir testfiles\ncd testfiles\nlcd testfiles\nput t.txt\nlcd ..\n"
              "get t.txt\ndel t.txt\nquit\n");
}

} // namespace
} // namespace trakona::net
