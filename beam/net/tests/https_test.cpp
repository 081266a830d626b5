/*
 * Checks httpGet and httpPut over TLS against local test servers signed by a test authority. One
 * Pki is built for the whole suite and freed after the last test. Each test starts its own
 * TlsServer or ConnectProxy with a canned reply, makes one request with options(), and then
 * compares both the reply and the exact bytes that the server or proxy received.
 */
#include <gtest/gtest.h>

#include <string>

#include "TestTls.h"
#include "net/HttpClient.h"

using namespace trakona::net;
using namespace trakona::net::test;

namespace {

// The Content-Length of 6 matches the six bytes of the body, which is the text the tests expect
// back.
const std::string page = "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nsecret";

class Https : public ::testing::Test {
protected:
    // release() hands the Pki to the raw static pointer, which TearDownTestSuite deletes.
    static void SetUpTestSuite() { pki_ = makePki().release(); }
    static void TearDownTestSuite() { delete pki_; }
    HttpOptions options(bool withCa) const {
        HttpOptions o;
        o.silenceSeconds = 2;
        // Without this file only the system store is left, and the second case below expects that
        // store to reject the test authority.
        if (withCa) o.caFile = pki_->caFile;
        return o;
    }
    static Pki* pki_;
};
Pki* Https::pki_ = nullptr;

TEST_F(Https, VerifiesTheServerAgainstTheExtraAuthorityAndItsName) {
    struct Case {
        const char* name;
        const char* host;
        bool withCa;
        bool fetched;
    };
    const Case cases[] = {
        {"known authority, right name", "localhost", true, true},
        {"authority unknown to the system store", "localhost", false, false},
        {"certificate for another name", "127.0.0.1", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh server for each case, so request() holds only what this case sent.
        TlsServer server(*pki_, page);
        const std::string url = std::string("https://") + c.host + ":" + std::to_string(server.port()) + "/data/x.txt";
        const auto body = httpGet(url, options(c.withCa));
        EXPECT_EQ(body.has_value(), c.fetched);
        const std::string request = server.request();
        if (c.fetched) {
            EXPECT_EQ(body, "secret");
            // The request line carries the whole URL, not just the path.
            EXPECT_EQ(request, "GET " + url + " HTTP/1.1\r\nHost: localhost:" + std::to_string(server.port()) +
                                   "\r\nConnection: close\r\n\r\n");
        } else {
            EXPECT_EQ(request, ""); // nothing was sent over an unverified connection
        }
    }
}

TEST_F(Https, PutsTheUploadOverTls) {
    TlsServer server(*pki_, "HTTP/1.1 201 Created\r\n\r\n<pre id='signal'>Unknown</pre>");
    std::string response, shown;
    // The upload goes as a single part. The lambda collects the text passed to it, and the reply
    // body is written to response.
    EXPECT_TRUE(httpPut("https://localhost:" + std::to_string(server.port()) + "/trakona/uploadresults.php",
                        {{"file", std::string("r.txt"), "results\n"}}, options(true),
                        [&](std::string_view t) { shown += t; }, &response));
    EXPECT_EQ(response, "<pre id='signal'>Unknown</pre>");
    EXPECT_EQ(server.request().rfind("PUT /trakona/uploadresults.php HTTP/1.1\r\n", 0), 0u);
}

TEST_F(Https, TunnelsThroughTheProxyWithConnect) {
    TlsServer server(*pki_, page);
    const std::string target = "localhost:" + std::to_string(server.port());
    ConnectProxy proxy(server.port(), "HTTP/1.1 200 Connection established\r\n\r\n");
    HttpOptions o = options(true);
    o.proxyHost = "127.0.0.1";
    o.proxyPort = proxy.port();
    EXPECT_EQ(httpGet("https://" + target + "/x", o), "secret");
    // The proxy must see CONNECT naming the host and port, with the same value in the Host header.
    EXPECT_EQ(proxy.request(), "CONNECT " + target + " HTTP/1.1\r\nHost: " + target + "\r\n\r\n");
    EXPECT_EQ(server.request().rfind("GET https://" + target + "/x HTTP/1.1\r\n", 0), 0u);
}

TEST_F(Https, FailsWhenTheProxyRefusesTheTunnel) {
    // Target port 1 is never reached because the proxy refuses with 403. httpGet then returns no
    // body, yet the proxy still saw the CONNECT line.
    ConnectProxy proxy(1, "HTTP/1.1 403 Forbidden\r\n\r\n");
    HttpOptions o = options(true);
    o.proxyHost = "127.0.0.1";
    o.proxyPort = proxy.port();
    EXPECT_EQ(httpGet("https://localhost:443/x", o), std::nullopt);
    EXPECT_EQ(proxy.request(), "CONNECT localhost:443 HTTP/1.1\r\nHost: localhost:443\r\n\r\n");
}

} // namespace
