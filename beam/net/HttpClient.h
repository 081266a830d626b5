// trakona's HTTP client: one exchange per connection ("Connection: close"), GET of files and PUT
// of a multipart body, over plain sockets for http:// and over TLS (OpenSSL, certificates
// verified against the system store and an optional extra CA file) for https://. A proxy, when
// set, receives http:// requests with the absolute URL and tunnels https:// with CONNECT.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trakona::net {

struct HttpOptions {
    std::string proxyHost;           // empty: no proxy
    std::uint16_t proxyPort = 0;     // 0 with a proxy host: port 80
    std::string caFile;              // extra CA certificates (PEM) for https, "" none
    std::size_t maxBodyBytes = 64u << 20;   // a response body above this fails (never held)
    std::size_t maxHeaderBytes = 64u << 10; // a response header above this fails
    int silenceSeconds = 10;         // a read that waits this long ends the exchange (a connect
                                     // or send that waits this long fails it)
    const std::atomic<bool>* cancel = nullptr; // when set to true the exchange ends within 0.5 s
};

struct MultipartPart {
    std::string name;
    std::optional<std::string> fileName; // set: a file part (`filename="..."`, may be empty)
    std::string content;
};

// GET of url ("http://host[:port]/path" or "https://..."): the body, or nullopt for a status of
// 400 or more, a bad URL, a connect or send failure, cancel, a body above the limit, or a body
// that was cut (a chunked body without its end, a Content-Length not reached). A 3xx status gives
// the body of the page as it is (redirects are not followed).
std::optional<std::string> httpGet(const std::string& url, const HttpOptions& options);

// PUT of a multipart body to url; the progress texts go to `show`. True on a 2xx status; the
// response body (as far as it arrived) goes to *response when given.
bool httpPut(const std::string& url, const std::vector<MultipartPart>& parts,
             const HttpOptions& options, const std::function<void(std::string_view)>& show,
             std::string* response = nullptr);

} // namespace trakona::net
