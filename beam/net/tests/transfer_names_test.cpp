// Server list, upload names, the server's signal and the checks of names that come from outside.
#include <regex>
#include <set>

#include <gtest/gtest.h>

#include "net/ResultsUpload.h"
#include "net/ServerList.h"
#include "net/ServerSignal.h"
#include "net/Transfer.h"
#include "net/UploadName.h"
#include "platform/BasicRandom.h"

namespace trakona::net {
namespace {

// A line is kept when host, user and password are all non-empty after the blanks around them are
// trimmed and none of them holds a blank or a control character. A fourth field does not
// disqualify a line, and the last line needs no line end.
TEST(ServerList, OnlyLinesWithThreeCleanFieldsAreUsable) {
    const std::string csv = "a.example,u1,p1\r\n"
                            "only,two\n"
                            "\n"
                            "  b.example:8080 , u2 , p2 , extra\n"
                            ",u3,p3\n"                      // no host
                            "c.example,user name,p4\n"      // a blank would add an FTP argument
                            "d.example,u5,p\x01" "5\n"      // control character
                            "https://e.example:8443,u6,p6"; // last line without its end
    const auto servers = usableServers(csv);
    // Kept are a, b and e; the other five lines are dropped.
    ASSERT_EQ(servers.size(), 3u);
    EXPECT_EQ(servers[0].host, "a.example");
    EXPECT_EQ(servers[0].password, "p1");
    EXPECT_EQ(servers[1].host, "b.example:8080");
    EXPECT_EQ(servers[1].user, "u2");
    EXPECT_EQ(servers[2].host, "https://e.example:8443");
}

TEST(ServerList, ChoiceEndsWithoutUsableLineAndReachesEveryServer) {
    EXPECT_FALSE(chooseServer(usableServers("one\ntwo,fields\n")).has_value());
    // A fixed seed makes the 200 draws repeatable, and all three servers must turn up.
    platform::seedBasicRandom(7);
    const auto servers = usableServers("a,u,p\nb,u,p\nc,u,p\n");
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i)
        seen.insert(chooseServer(servers)->host);
    EXPECT_EQ(seen, (std::set<std::string>{"a", "b", "c"}));
}

TEST(ServerList, UrlsAndFtpHosts) {
    const struct {
        const char* host;
        const char* url;
        const char* ftp;
    } cases[] = {
        {"up.example", "http://up.example/trakona/uploadresults.php", "up.example"},
        {"127.0.0.1:8080", "http://127.0.0.1:8080/trakona/uploadresults.php", "127.0.0.1 8080"},
        {"https://up.example:8443", "https://up.example:8443/trakona/uploadresults.php", "up.example 8443"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(serverUrl(c.host, kUploadPath), c.url);
        // For FTP the scheme is dropped and a port becomes a second argument after a blank.
        EXPECT_EQ(ftpOpenArguments(c.host), c.ftp);
    }
}

TEST(UploadName, DateTimeFiveCharactersAndUserWithUnderscores) {
    const std::time_t t = 1700000000; // 2023-11-14 22:13:20 UTC
    // Two blanks in the user name become two underscores.
    const std::string name = uploadName(t, 12345, "Ada  Lovelace");
    EXPECT_TRUE(std::regex_match(name, std::regex("20231114-221320-[A-Za-z0-9]{5}-Ada__Lovelace"))) << name;
    EXPECT_EQ(uploadName(t, 12345, "Ada  Lovelace"), name); // the tick seeds the characters
    std::set<std::string> chars;
    for (std::uint32_t tick = 0; tick < 50; ++tick)
        chars.insert(uploadName(t, tick * 7919, "x").substr(16, 5));
    // 50 ticks spaced 7919 apart must give more than 45 different sets of characters.
    EXPECT_GT(chars.size(), 45u);
}

TEST(ServerSignal, PageSignalVersionAndNotice) {
    EXPECT_FALSE(signalOfPage("<html>no signal</html>").has_value());
    // Only the text inside the pre element with id 'signal' is taken.
    const auto text = signalOfPage("<p>Thanks</p><pre id='signal'>v4.50a\r\nBetter muons.\nSecond line</pre>");
    ASSERT_TRUE(text.has_value());
    const ServerSignal s = parseSignal(*text);
    EXPECT_EQ(s.version, "v4.50a");
    // The first line, without its carriage return, is the version; the remaining lines are the
    // news.
    EXPECT_EQ(s.news, "Better muons.\nSecond line");
    EXPECT_TRUE(announcesNewVersion(s, "v4.44d"));
    EXPECT_EQ(newVersionNotice(s, "v4.44d"),
              "New version v4.50a is available from the website!  (You are using version v4.44d)\n"
              "Better muons.\nSecond line");

    // No notice comes for 'Unknown', for the running version or for an empty first line.
    for (const char* quiet : {"Unknown\nnews", "v4.44d\n", "", "\n\n"})
        EXPECT_FALSE(announcesNewVersion(parseSignal(quiet), "v4.44d")) << quiet;
    // A terminal escape from the server never reaches the screen.
    const ServerSignal hostile = parseSignal("v9\x1b[2J\nnews\x1b]0;title\x07");
    // Only the escape character is removed; the rest of the sequence stays as text.
    EXPECT_EQ(hostile.version, "v9[2J");
    EXPECT_EQ(hostile.news.find('\x1b'), std::string::npos);
}

TEST(TransferNames, PlainFileNamesAndUrlEncoding) {
    for (const char* good : {"Demo", "muon-front_end.v2", "a b"})
        EXPECT_TRUE(isPlainFileName(good)) << good;
    // Empty names, dot-dot, either slash, a drive colon and control characters are refused, while
    // a blank inside a name is allowed.
    for (const char* bad : {"", "..", "../x", "a/b", "a\\b", "/etc/passwd", "C:x", "x\ny", "x\ty"})
        EXPECT_FALSE(isPlainFileName(bad)) << bad;
    // The characters ~._- and the letters stay as they are; the others become % followed by two
    // upper-case hex digits.
    EXPECT_EQ(urlEncoded("a b/c?d#e%~._-"), "a%20b%2Fc%3Fd%23e%25~._-");
}

TEST(ManualSend, RefusedOnlyWhenBothSmallAndFew) {
    const struct {
        std::uint64_t bytes;
        int results;
        bool worth;
    } cases[] = {{0, 0, false}, {99999, 49, false}, {100000, 0, true}, {0, 50, true}, {5000000, 3, true}};
    for (const auto& c : cases)
        EXPECT_EQ(worthSending(c.bytes, c.results), c.worth) << c.bytes << " " << c.results;
}

} // namespace
} // namespace trakona::net
