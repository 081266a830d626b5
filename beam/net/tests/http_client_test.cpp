/*
 * Tests the HTTP client against ScriptedServer loopback peers that send scripted bytes, pause and
 * reset. GET cases compare the body, or its absence, and the exact request sent. Further tests
 * cover IPv6, refused connections and unresolvable hosts, proxies, cancelling, and the real
 * 10-second silence limit. PUT tests check the multipart upload, the progress texts passed to a
 * sink, and the text that ends each failure.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "net/HttpClient.h"
#include "ScriptedServer.h"

using namespace trakona::net;
using namespace trakona::net::test;

namespace {

// A 1-second silence makes the scripts' 3-second pauses count as silence. The 100000-byte body
// limit is below the 150000-byte case, and the 8192-byte header limit is below the 20000-byte
// header.
HttpOptions quick() {
    HttpOptions o;
    o.silenceSeconds = 1;
    o.maxBodyBytes = 100000;
    o.maxHeaderBytes = 8192;
    return o;
}

// An absolute URL on the server's IPv4 loopback port, with "/file.txt" as the default path.
std::string urlOf(const ScriptedServer& server, const std::string& path = "/file.txt") {
    return "http://127.0.0.1:" + std::to_string(server.port()) + path;
}

const std::string ok = "HTTP/1.1 200 OK\r\n";

// A body of nullopt means httpGet must fail for that script.
struct GetCase {
    const char* name;
    std::vector<Step> script;
    std::optional<std::string> body;
};

TEST(HttpGet, HandlesWhatRealAndFaultyServersSend) {
    const std::string chunked = ok + "Transfer-Encoding: Chunked\r\n\r\n";
    // A body announced by Content-Length or chunked encoding fails when a reset or silence cuts
    // it. A body with neither ends at close or silence and counts as whole. A 302 page is returned
    // as it is, without following the Location.
    const std::vector<GetCase> cases = {
        {"body until close", {send(ok + "\r\nline 1\n"), pause(50), send("line 2\n")}, "line 1\nline 2\n"},
        {"chunked in pieces", {send(chunked + "4\r\nab"), pause(50), send("cd\r\n2\r\nef\r\n"), send("0\r\n\r\n")}, "abcdef"},
        {"chunked with a bad size", {send(chunked + "4\r\nabcd\r\nqq\r\nxx\r\n0\r\n\r\n")}, std::nullopt},
        {"chunked cut by a reset", {send(chunked + "10\r\nabcd"), pause(50), reset()}, std::nullopt},
        {"chunked cut by silence", {send(chunked + "4\r\nabcd\r\n"), pause(3000)}, std::nullopt},
        {"length reached, server lingers", {send(ok + "Content-Length: 5\r\n\r\nhello"), pause(3000)}, "hello"},
        {"length cut by a reset", {send(ok + "Content-Length: 100\r\n\r\nhello"), pause(50), reset()}, std::nullopt},
        {"length cut by silence", {send(ok + "Content-Length: 100\r\n\r\nhello"), pause(3000)}, std::nullopt},
        {"silence ends a body of unknown length", {send(ok + "\r\npartial"), pause(3000)}, "partial"},
        {"redirect page", {send("HTTP/1.1 302 Found\r\nLocation: /x\r\n\r\nmoved")}, "moved"},
        {"not found", {send("HTTP/1.1 404 Not Found\r\n\r\nmissing")}, std::nullopt},
        {"giant header", {send(ok + "X-Big: " + std::string(20000, 'h') + "\r\n\r\nbody")}, std::nullopt},
        {"body above the limit", {send(ok + "\r\n" + std::string(150000, 'b'))}, std::nullopt},
        {"closed at once", {}, std::nullopt},
        {"reset at once", {reset()}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case uses a new server, so one case's pauses or resets cannot reach the next.
        ScriptedServer server(c.script);
        ASSERT_TRUE(server.listening());
        const auto body = httpGet(urlOf(server), quick());
        EXPECT_EQ(body, c.body);
        // Whatever the server sends, the client's request names the whole URL, the Host with its
        // port, and Connection: close.
        EXPECT_EQ(server.request(), "GET " + urlOf(server) + " HTTP/1.1\r\nHost: 127.0.0.1:" +
                                        std::to_string(server.port()) + "\r\nConnection: close\r\n\r\n");
    }
}

TEST(HttpGet, ReachesIpv6AndRefusesWhatCannotBeFetched) {
    // The IPv6 check is skipped when the machine cannot listen on ::1.
    ScriptedServer v6({send(ok + "\r\nsix")}, AF_INET6);
    if (v6.listening()) {
        EXPECT_EQ(httpGet("http://[::1]:" + std::to_string(v6.port()) + "/x", quick()), "six");
    }

    std::uint16_t port = 0;
    // Taking a free port and closing it leaves a port where connecting is refused.
    const int closed = listenLoopback(AF_INET, &port);
    ::close(closed); // nobody listens there now
    EXPECT_EQ(httpGet("http://127.0.0.1:" + std::to_string(port) + "/x", quick()), std::nullopt);
    // The reserved .invalid domain never resolves, so name lookup fails.
    EXPECT_EQ(httpGet("http://no-such-host.invalid/x", quick()), std::nullopt);
    EXPECT_EQ(httpGet("not a url", quick()), std::nullopt);
}

// With a proxy set, the client connects to the proxy and the request line carries the target's
// absolute URL. The target host is never resolved, which is why an .invalid name works.
TEST(HttpGet, SendsTheWholeUrlToTheProxy) {
    ScriptedServer proxy({send(ok + "Content-Length: 7\r\n\r\nproxied")});
    HttpOptions options = quick();
    options.proxyHost = "127.0.0.1";
    options.proxyPort = proxy.port();
    EXPECT_EQ(httpGet("http://project.invalid:8080/trakona/servers.csv", options), "proxied");
    EXPECT_EQ(proxy.request(), "GET http://project.invalid:8080/trakona/servers.csv HTTP/1.1\r\n"
                               "Host: project.invalid:8080\r\nConnection: close\r\n\r\n");
}

// The silence limit is 30 seconds and the server pauses 20, so only the cancel flag, set after 200
// ms, can end the call within 5 seconds. The "some" that already arrived is not returned as a
// body.
TEST(HttpGet, CancelEndsAStalledExchangeAtOnce) {
    ScriptedServer server({send(ok + "\r\nsome"), pause(20000)});
    HttpOptions options = quick();
    options.silenceSeconds = 30;
    std::atomic<bool> cancel{false};
    options.cancel = &cancel;
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        cancel = true;
    });
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(httpGet(urlOf(server), options), std::nullopt);
    canceller.join();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

// The real silence time-out of 10 seconds, once: what arrived before it is the body.
TEST(HttpGet, TenSecondsOfSilenceEndTheExchange) {
    // The 11-second pause is longer than the default 10-second silence limit, so "too late"
    // arrives after the client has stopped reading.
    ScriptedServer server({send(ok + "\r\nbefore the silence"), pause(11000), send("too late")});
    HttpOptions options;
    // Checks the default, so the test really exercises the 10-second limit.
    ASSERT_EQ(options.silenceSeconds, 10);
    EXPECT_EQ(httpGet(urlOf(server), options), "before the silence");
}

// Collects each text the client passes to the sink; all() joins them in order. The sink captures
// `this`, so the Shown must outlive every call that uses it.
struct Shown {
    std::vector<std::string> texts;
    std::function<void(std::string_view)> sink() {
        return [this](std::string_view t) { texts.emplace_back(t); };
    }
    std::string all() const {
        std::string s;
        for (const auto& t : texts) s += t;
        return s;
    }
};

// A file part with a file name, and a plain field without one.
const std::vector<MultipartPart> upload = {{"file", std::string("20261213-081500-AbC9z-someone.txt"), "results\n"},
                                           {"version", std::nullopt, "v4.44d"}};

// The 100 Continue is followed by the real 200 response, whose body holds an escape byte. The
// returned response keeps the raw bytes, while the shown echo replaces them.
TEST(HttpPut, SendsTheMultipartBodyAndShowsItsProgress) {
    ScriptedServer server({send("HTTP/1.1 100 Continue\r\n\r\n"),
                           send(ok + "Content-Type: text/html\r\n\r\n<pre id='signal'>v4.44d\nnews\x1b[2J</pre>\n")});
    Shown shown;
    std::string response;
    ASSERT_TRUE(httpPut(urlOf(server, "/trakona/uploadresults.php"), upload, quick(), shown.sink(), &response));
    EXPECT_EQ(response, "<pre id='signal'>v4.44d\nnews\x1b[2J</pre>\n");
    const std::string request = server.request();
    // rfind with position 0 matches only at the start, so this is a prefix test.
    EXPECT_EQ(request.rfind("PUT /trakona/uploadresults.php HTTP/1.1\r\nHost: 127.0.0.1:", 0), 0u);
    EXPECT_NE(request.find("filename=\"20261213-081500-AbC9z-someone.txt\"\r\n"), std::string::npos);
    EXPECT_NE(request.find("\r\n\r\nresults\n\r\n"), std::string::npos);

    const std::string port = std::to_string(server.port());
    // The first five texts are the socket step, its OK, the request (at most its first 1500
    // characters), its OK, and the start of receiving.
    ASSERT_GE(shown.texts.size(), 8u);
    EXPECT_EQ(shown.texts[0], "Getting socket 127.0.0.1:" + port + "...");
    EXPECT_EQ(shown.texts[1], "OK\n");
    EXPECT_EQ(shown.texts[2], "Sending request '" + request.substr(0, 1500) + "'...");
    EXPECT_EQ(shown.texts[3], "OK\n");
    EXPECT_EQ(shown.texts[4], "Receiving response...");
    // The echo, line by line, without the terminal's control characters.
    const std::string all = shown.all();
    EXPECT_NE(all.find("HTTP/1.1 100 Continue\n"), std::string::npos);
    // The escape byte is shown as '?'.
    EXPECT_NE(all.find("news?[2J</pre>\n"), std::string::npos);
    EXPECT_EQ(all.find('\x1b'), std::string::npos);
    const std::string ending = "Connection closed or error\nChecking status code...OK\n";
    ASSERT_GE(all.size(), ending.size());
    EXPECT_EQ(all.substr(all.size() - ending.size()), ending);
}

// Each fault ends the shown text with its own message. Unlike httpGet, which returns a 302 page,
// an upload that gets a 302 fails. An empty or status-less reply is reported as malformed.
TEST(HttpPut, FailsWithTheTextOfEachFault) {
    struct Case {
        const char* name;
        std::vector<Step> script;
        const char* ending;
    };
    const Case cases[] = {
        {"server error", {send("HTTP/1.1 500 Internal Server Error\r\n\r\noops\n")}, "Checking status code...Not OK\n"},
        {"redirect", {send("HTTP/1.1 302 Found\r\n\r\n")}, "Checking status code...Not OK\n"},
        {"no status", {send("hello\r\n\r\n")}, "Checking status code...Malformed server response status\n"},
        {"nothing", {}, "Checking status code...Malformed server response status\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server(c.script);
        Shown shown;
        EXPECT_FALSE(httpPut(urlOf(server), upload, quick(), shown.sink()));
        const std::string all = shown.all();
        ASSERT_GE(all.size(), std::strlen(c.ending));
        EXPECT_EQ(all.substr(all.size() - std::strlen(c.ending)), c.ending);
    }

    std::uint16_t port = 0;
    ::close(listenLoopback(AF_INET, &port));
    Shown refused;
    EXPECT_FALSE(httpPut("http://127.0.0.1:" + std::to_string(port) + "/up", upload, quick(), refused.sink()));
    // The connection failure ends the shown text right after the socket step.
    EXPECT_EQ(refused.all(), "Getting socket 127.0.0.1:" + std::to_string(port) + "...Could not open socket cnonection.\n");
}

// The Host has no port because the URL names none.
TEST(HttpPut, NamesTheWholeUrlToTheProxy) {
    ScriptedServer proxy({send(ok + "\r\ndone")});
    HttpOptions options = quick();
    options.proxyHost = "127.0.0.1";
    options.proxyPort = proxy.port();
    Shown shown;
    EXPECT_TRUE(httpPut("http://project.invalid/trakona/uploadresults.php", upload, options, shown.sink()));
    EXPECT_EQ(proxy.request().rfind("PUT http://project.invalid/trakona/uploadresults.php HTTP/1.1\r\n"
                                    "Host: project.invalid\r\n", 0), 0u);
}

} // namespace
