/*
 * Tests the message layer without sockets. It covers how parseUrl splits URLs and which ones it
 * refuses, the exact text of GET and PUT requests, and a table of responses. Each response goes
 * through parseResponse in blocks of 1, 7 and 1000 bytes, and the fault kind and status are
 * checked as well as the body. A last test checks when ResponseParser::feed stops asking for more
 * bytes.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "net/HttpMessage.h"

using namespace trakona::net;

namespace {

// hostField is the Host header value: it carries the port only when the URL names one, and an IPv6
// address stays bracketed. The default port is 80 for http and 443 for https, and the scheme's
// case is ignored. A URL starting with "//" is taken as http. Refused: a missing path, host or
// "//"; a port of 0, above 65535, empty or not numeric; user info; bad brackets; and blanks, line
// breaks or control characters.
TEST(HttpUrl, SplitsHostPortAndPathAndRefusesWhatWouldChangeTheRequest) {
    struct Case {
        const char* url;
        bool valid;
        bool tls;
        const char* host;
        const char* hostField;
        int port;
        const char* path;
    };
    const Case cases[] = {
        {"http://www.example.org/trakona/servers.csv", true, false, "www.example.org", "www.example.org", 80, "/trakona/servers.csv"},
        {"http://127.0.0.1:8080/", true, false, "127.0.0.1", "127.0.0.1:8080", 8080, "/"},
        {"HTTPS://host/a?b=c", true, true, "host", "host", 443, "/a?b=c"},
        {"https://host:8443/x", true, true, "host", "host:8443", 8443, "/x"},
        {"http://[::1]:81/x", true, false, "::1", "[::1]:81", 81, "/x"},
        {"http://[::1]/x", true, false, "::1", "[::1]", 80, "/x"},
        {"//host/x", true, false, "host", "host", 80, "/x"},
        {"http://host", false, false, "", "", 0, ""},              // no "/" after the host
        {"http:///path", false, false, "", "", 0, ""},             // no host
        {"host/path", false, false, "", "", 0, ""},                // no "//"
        {"http://host:0/x", false, false, "", "", 0, ""},
        {"http://host:65536/x", false, false, "", "", 0, ""},
        {"http://host:/x", false, false, "", "", 0, ""},
        {"http://host:8a/x", false, false, "", "", 0, ""},
        {"http://user@host/x", false, false, "", "", 0, ""},
        {"http://[::1/x", false, false, "", "", 0, ""},
        {"http://[::1]x/x", false, false, "", "", 0, ""},
        {"http://host/a b", false, false, "", "", 0, ""},           // a blank would end the request target
        {"http://host/a\r\nX-Injected: 1", false, false, "", "", 0, ""},
        {"http://ho\x01st/x", false, false, "", "", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const auto url = parseUrl(c.url);
        ASSERT_EQ(url.has_value(), c.valid);
        // For a refused URL only the refusal is checked.
        if (!c.valid) continue;
        EXPECT_EQ(url->tls, c.tls);
        EXPECT_EQ(url->host, c.host);
        EXPECT_EQ(url->hostField, c.hostField);
        EXPECT_EQ(url->port, c.port);
        EXPECT_EQ(url->path, c.path);
    }
}

TEST(HttpRequest, GetNamesTheWholeUrlAndTheHost) {
    const std::string text = "http://example.org:8080/trakona/lattices/list.php";
    // The request line keeps the URL text exactly as given, and Host keeps the explicit port 8080.
    EXPECT_EQ(getRequest(text, *parseUrl(text)),
              "GET http://example.org:8080/trakona/lattices/list.php HTTP/1.1\r\nHost: example.org:8080\r\n"
              "Connection: close\r\n\r\n");
}

// The first request reveals the boundary chosen for these parts. Appending "--" plus that boundary
// to the first part makes the same boundary unusable, so the second request must pick another one,
// which no part contains.
TEST(HttpRequest, PutCarriesTheMultipartBodyWithABoundaryNoPartContains) {
    const auto url = *parseUrl("http://example.org/trakona/uploadresults.php");
    // The first part holds the boundary that the same contents would otherwise get.
    std::vector<MultipartPart> parts = {{"results", std::string("name\"x\r\n.txt"), "line 1\nline 2\n"},
                                        {"version", std::nullopt, "v4.44d"},
                                        {"empty", std::string(), ""}};
    const std::string first = putRequest(url.path, url, parts);
    const std::string boundaryOf = "boundary=";
    // Takes the text after the first "boundary=" up to the line end. That occurrence is in the
    // header, which comes before every part.
    const auto boundary = [&](const std::string& r) {
        const auto at = r.find(boundaryOf) + boundaryOf.size();
        return r.substr(at, r.find("\r\n", at) - at);
    };
    parts[0].content += "--" + boundary(first);
    const std::string request = putRequest(url.path, url, parts);
    const std::string b = boundary(request);
    ASSERT_NE(b, boundary(first));
    EXPECT_EQ(b.substr(0, 2), "--"); // delimiter lines begin with "----"
    for (const auto& p : parts) EXPECT_EQ(p.content.find(b), std::string::npos);

    // The header ends at the first blank line, and Content-Length must equal the size of
    // everything after it.
    const auto headerEnd = request.find("\r\n\r\n") + 4;
    const std::string header = request.substr(0, headerEnd), body = request.substr(headerEnd);
    EXPECT_EQ(header.rfind("PUT /trakona/uploadresults.php HTTP/1.1\r\nHost: example.org\r\n", 0), 0u);
    EXPECT_NE(header.find("Content-Length: " + std::to_string(body.size()) + "\r\n"), std::string::npos);
    EXPECT_NE(header.find("Connection: close\r\n"), std::string::npos);
    // The quote and line break in the file name are percent-encoded (%22, %0D%0A), so they cannot
    // end the header line. A part without a file name gets no filename and no Content-Type, while
    // an empty name gives filename="". The closing delimiter ends in "--".
    EXPECT_EQ(body,
              "--" + b + "\r\nContent-Disposition: form-data; name=\"results\"; filename=\"name%22x%0D%0A.txt\"\r\n"
              "Content-Type: application/octet-stream\r\n\r\n" + parts[0].content + "\r\n"
              "--" + b + "\r\nContent-Disposition: form-data; name=\"version\"\r\n\r\nv4.44d\r\n"
              "--" + b + "\r\nContent-Disposition: form-data; name=\"empty\"; filename=\"\"\r\n"
              "Content-Type: application/octet-stream\r\n\r\n\r\n"
              "--" + b + "--\r\n");
}

struct ResponseCase {
    const char* name;
    std::string response;
    // fault and status are what the parser must report; status 0 means no status line was read.
    std::optional<std::string> body; // nullopt: the response fails
    ResponseFault fault;
    int status;
};

std::string big(std::size_t n) { return std::string(n, 'x'); }

// The giant header has maxHeader bytes of value alone, so with its name and line it passes 2048. A
// body of 4096 bytes passes and 4097 fails.
const std::size_t maxBody = 4096, maxHeader = 2048;

std::vector<ResponseCase> responseCases() {
    // Worth noting in the table: Content-Length 3 cuts "abcdef" to "abc". Two different lengths
    // are malformed. Chunk size 2000 hex is 8192, above 4096, so it fails before its data arrives.
    // The 17-digit size overflows. A Content-Length of 99999999 fails on the header alone. The 100
    // Continue response is skipped. Bytes after the last chunk are ignored.
    return {
        {"plain", "HTTP/1.1 200 OK\r\nServer: t\r\n\r\nhello\nworld", "hello\nworld", ResponseFault::None, 200},
        {"http 1.0", "HTTP/1.0 200 OK\r\n\r\nbody", "body", ResponseFault::None, 200},
        {"empty body", "HTTP/1.1 200 OK\r\n\r\n", "", ResponseFault::None, 200},
        {"content length stops", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabcdef", "abc", ResponseFault::None, 200},
        {"content length zero", "HTTP/1.1 204 No Content\r\ncontent-length:0\r\n\r\n", "", ResponseFault::None, 204},
        {"content length short", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", std::nullopt, ResponseFault::Cut, 200},
        {"content length bad", "HTTP/1.1 200 OK\r\nContent-Length: 1x\r\n\r\nabc", std::nullopt, ResponseFault::Malformed, 200},
        {"content lengths differ", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabcd",
         std::nullopt, ResponseFault::Malformed, 200},
        {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n7\r\n, world\r\n0\r\n\r\n",
         "hello, world", ResponseFault::None, 200},
        {"chunked capitalised, extensions, upper hex",
         "HTTP/1.1 200 OK\r\nTRANSFER-ENCODING: Chunked\r\n\r\nA;ext=1\r\n0123456789\r\n1\r\n!\r\n0\r\nTrailer: x\r\n\r\n",
         "0123456789!", ResponseFault::None, 200},
        {"chunked named later in the header", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip,\r\n chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n",
         "abc", ResponseFault::None, 200},
        {"chunked with bare line feeds", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\nabc\n0\n", "abc",
         ResponseFault::None, 200},
        {"chunked bytes after the end are ignored", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1\r\na\r\n0\r\n\r\nzz",
         "a", ResponseFault::None, 200},
        {"chunked bad size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\nzz\r\nmore\r\n0\r\n\r\n",
         std::nullopt, ResponseFault::Malformed, 200},
        {"chunked size past the data", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n100\r\nshort",
         std::nullopt, ResponseFault::Cut, 200},
        {"chunked without its last chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n",
         std::nullopt, ResponseFault::Cut, 200},
        {"chunked size overflowing", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10000000000000001\r\na\r\n0\r\n\r\n",
         std::nullopt, ResponseFault::Malformed, 200},
        {"chunked size line too long", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1" + std::string(2000, ' ') + "\r\n",
         std::nullopt, ResponseFault::Malformed, 200},
        {"chunk above the limit", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2000\r\nabc", std::nullopt,
         ResponseFault::BodyTooLarge, 200},
        {"redirect page", "HTTP/1.1 302 Found\r\nLocation: /elsewhere\r\n\r\n<a href=/elsewhere>moved</a>",
         "<a href=/elsewhere>moved</a>", ResponseFault::None, 302},
        {"not found", "HTTP/1.1 404 Not Found\r\n\r\nno such file", std::nullopt, ResponseFault::Status, 404},
        {"server error", "HTTP/1.1 500 Oops\r\n\r\n", std::nullopt, ResponseFault::Status, 500},
        {"continue first", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\n\r\nafter", "after", ResponseFault::None, 200},
        {"no status line", "<html>hello</html>\n\n", std::nullopt, ResponseFault::Malformed, 0},
        {"status without digits", "HTTP/1.1 OK\r\n\r\n", std::nullopt, ResponseFault::Malformed, 0},
        {"only line breaks", "\r\r\r\rbody", std::nullopt, ResponseFault::Malformed, 0},
        {"nothing", "", std::nullopt, ResponseFault::Cut, 0},
        {"header cut", "HTTP/1.1 200 OK\r\nServer: t\r\n", std::nullopt, ResponseFault::Cut, 200},
        {"giant header", "HTTP/1.1 200 OK\r\nX-Big: " + big(maxHeader) + "\r\n\r\nbody", std::nullopt,
         ResponseFault::HeaderTooLarge, 200},
        {"body at the limit", "HTTP/1.1 200 OK\r\n\r\n" + big(maxBody), big(maxBody), ResponseFault::None, 200},
        {"body above the limit", "HTTP/1.1 200 OK\r\n\r\n" + big(maxBody + 1), std::nullopt, ResponseFault::BodyTooLarge, 200},
        {"announced body above the limit", "HTTP/1.1 200 OK\r\nContent-Length: 99999999\r\n\r\nabc", std::nullopt,
         ResponseFault::BodyTooLarge, 200},
    };
}

TEST(HttpResponse, GivesTheBodyOnlyWhenItIsWholeAndAllowed) {
    // Every case must give the same ok, fault and status for each block size, and the body never
    // exceeds maxBody, even when the response fails.
    for (const auto& c : responseCases()) {
        SCOPED_TRACE(c.name);
        // The same result whatever the blocks the bytes arrive in.
        for (const std::size_t block : {std::size_t{1}, std::size_t{7}, std::size_t{1000}}) {
            SCOPED_TRACE(block);
            const auto parser = parseResponse(c.response, maxBody, maxHeader, block);
            EXPECT_EQ(parser.ok(), c.body.has_value());
            EXPECT_EQ(parser.fault(), c.fault);
            EXPECT_EQ(parser.status(), c.status);
            // The body is compared only for responses that should succeed.
            if (c.body && parser.ok()) {
                EXPECT_EQ(parser.body(), *c.body);
            }
            EXPECT_LE(parser.body().size(), maxBody);
        }
    }
}

// feed returns whether the parser still wants bytes. With Content-Length 4 it wants more after 2
// bytes and stops at 4. A chunked body stops at the "0" size line, before its closing blank line.
// A 404 stops right after its status line, before the header ends.
TEST(HttpResponse, StopsWantingBytesOnceTheBodyIsCompleteOrAnErrorStatusArrives) {
    ResponseParser sized(maxBody, maxHeader);
    EXPECT_TRUE(sized.feed("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nab"));
    EXPECT_FALSE(sized.feed("cd"));
    EXPECT_TRUE(sized.ok());

    ResponseParser chunked(maxBody, maxHeader);
    EXPECT_FALSE(chunked.feed("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nab\r\n0\r\n"));
    EXPECT_EQ(chunked.body(), "ab");

    ResponseParser missing(maxBody, maxHeader);
    EXPECT_FALSE(missing.feed("HTTP/1.1 404 Not Found\r\n"));
    EXPECT_EQ(missing.fault(), ResponseFault::Status);
}

} // namespace
