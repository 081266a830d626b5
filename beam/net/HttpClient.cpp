#include "net/HttpClient.h"

#include <cstdio>

#include "net/Connection.h"
#include "net/HttpMessage.h"

namespace trakona::net {
namespace {

constexpr std::size_t blockSize = 16384;
constexpr std::size_t shownRequest = 1500;   // the start of a PUT request that is shown
constexpr std::size_t shownResponse = 65536; // the start of a PUT response that is echoed

// "[host]:port" or "host:port", as a CONNECT request names the server.
std::string authority(const Url& url) {
    const bool ipv6 = url.host.find(':') != std::string::npos;
    return (ipv6 ? "[" + url.host + "]" : url.host) + ":" + std::to_string(url.port);
}

// Opens the connection that carries the request to `url`: to the server or to the proxy, with a
// CONNECT tunnel through the proxy and TLS for https.
std::unique_ptr<Connection> connectTo(const Url& url, const HttpOptions& options) {
    const bool proxy = !options.proxyHost.empty();
    auto connection = proxy ? Connection::open(options.proxyHost, options.proxyPort ? options.proxyPort : 80, options)
                            : Connection::open(url.host, url.port, options);
    if (!connection || !url.tls) return connection;
    if (proxy) {
        const std::string target = authority(url);
        if (!connection->sendAll("CONNECT " + target + " HTTP/1.1\r\nHost: " + target + "\r\n\r\n"))
            return nullptr;
        // The proxy's answer is a header alone: the server says nothing until TLS begins.
        std::string answer;
        char buffer[1024];
        while (answer.find("\r\n\r\n") == std::string::npos) {
            std::size_t got = 0;
            if (connection->receive(buffer, sizeof buffer, &got) != Received::Data ||
                answer.size() + got > options.maxHeaderBytes)
                return nullptr;
            answer.append(buffer, got);
        }
        const int status = statusOf(answer);
        if (status < 200 || status > 299 || answer.find("\r\n\r\n") + 4 != answer.size()) return nullptr;
    }
    return connection->startTls(url.host) ? std::move(connection) : nullptr;
}

// Reads the response into the parser until it is complete, failed, or the connection ends (closed,
// failed or silent). False only when cancelled. `received` sees every block.
template <typename Seen>
bool readResponse(Connection& connection, ResponseParser& parser, Received& last, Seen&& received) {
    char buffer[blockSize];
    for (;;) {
        std::size_t got = 0;
        last = connection.receive(buffer, sizeof buffer, &got);
        if (last == Received::Cancelled) return false;
        if (last != Received::Data) break;
        received(std::string_view(buffer, got));
        if (!parser.feed(std::string_view(buffer, got))) return true;
    }
    parser.finish();
    return true;
}

// Shows response text line by line, with control characters other than tab and line feed shown as
// '?' so that a server cannot drive the terminal.
class LineEcho {
public:
    explicit LineEcho(const std::function<void(std::string_view)>& show) : show_(show) {}
    void operator()(std::string_view bytes) {
        for (char c : bytes) {
            if (shown_++ >= shownResponse) return;
            if (c == '\r') continue;
            if ((static_cast<unsigned char>(c) < ' ' && c != '\n' && c != '\t') || c == 0x7f) c = '?';
            line_ += c;
            if (c == '\n') flush();
        }
    }
    void flush() {
        if (!line_.empty()) show_(line_);
        line_.clear();
    }

private:
    const std::function<void(std::string_view)>& show_;
    std::string line_;
    std::size_t shown_ = 0;
};

} // namespace

std::optional<std::string> httpGet(const std::string& text, const HttpOptions& options) {
    const auto url = parseUrl(text);
    if (!url) return {};
    const auto connection = connectTo(*url, options);
    if (!connection || !connection->sendAll(getRequest(text, *url))) return {};
    ResponseParser parser(options.maxBodyBytes, options.maxHeaderBytes);
    Received last = Received::Data;
    if (!readResponse(*connection, parser, last, [](std::string_view) {}) || !parser.ok()) return {};
    return std::move(parser.body());
}

bool httpPut(const std::string& text, const std::vector<MultipartPart>& parts, const HttpOptions& options,
             const std::function<void(std::string_view)>& given, std::string* response) {
    const std::function<void(std::string_view)> show = given ? given : [](std::string_view) {};
    const auto url = parseUrl(text);
    if (!url) {
        show("Bad upload URL\n");
        return false;
    }
    char line[300];
    std::snprintf(line, sizeof line, "Getting socket %s:%hu...", url->host.c_str(), url->port);
    show(line);
    const auto connection = connectTo(*url, options);
    if (!connection) {
        show("Could not open socket cnonection.\n");
        return false;
    }
    show("OK\n");
    // A plain request through the proxy names the whole URL; otherwise the path.
    const bool absolute = !options.proxyHost.empty() && !url->tls;
    const std::string request = putRequest(absolute ? std::string_view(text) : url->path, *url, parts);
    show("Sending request '" + request.substr(0, shownRequest) + "'...");
    if (!connection->sendAll(request)) {
        show("Sending error.\n");
        return false;
    }
    show("OK\n");
    show("Receiving response...");
    ResponseParser parser(options.maxBodyBytes, options.maxHeaderBytes);
    LineEcho echo(show);
    Received last = Received::Data;
    const bool read = readResponse(*connection, parser, last, [&](std::string_view b) { echo(b); });
    echo.flush();
    if (!read) return false;
    if (last == Received::Closed || last == Received::Error) show("Connection closed or error\n");
    if (response) *response = parser.body();
    show("Checking status code...");
    if (parser.status() == 0) {
        show("Malformed server response status\n");
        return false;
    }
    if (parser.status() < 200 || parser.status() > 299) {
        show("Not OK\n");
        return false;
    }
    show("OK\n");
    return true;
}

} // namespace trakona::net
