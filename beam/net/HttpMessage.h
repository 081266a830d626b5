// The text side of the HTTP client, free of sockets: URL splitting, request texts, the multipart
// body and the response parser, which takes the bytes of a response block by block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/HttpClient.h"

namespace trakona::net {

struct Url {
    bool tls = false;        // https://
    std::string host;        // name or address, without the brackets of an IPv6 address
    std::string hostField;   // the text between "//" and the path: host[:port]
    std::uint16_t port = 80;
    std::string path;        // from the first "/" after the host
};

// "scheme://host[:port]/path" with scheme http or https (any other scheme is taken as plain
// HTTP). nullopt without "//", a host and a "/", for a bad port, and for a URL holding blanks or
// control characters, which would change the request text around it.
std::optional<Url> parseUrl(std::string_view url);

std::string getRequest(std::string_view target, const Url& url);
// The PUT request: headers and the multipart body, with a boundary that no part contains.
std::string putRequest(std::string_view target, const Url& url, const std::vector<MultipartPart>& parts);

// "HTTP/x.y nnn ...": the status, or 0 when the line does not have that shape.
int statusOf(std::string_view statusLine);

enum class ResponseFault {
    None,
    Status,        // a status of 400 or more
    Malformed,     // no status line, a bad Content-Length or chunk size
    HeaderTooLarge,
    BodyTooLarge,
    Cut,           // the connection ended before the header or the announced body was complete
};

class ResponseParser {
public:
    ResponseParser(std::size_t maxBodyBytes, std::size_t maxHeaderBytes)
        : maxBody_(maxBodyBytes), maxHeader_(maxHeaderBytes) {}

    // Takes the next bytes; false when no more are wanted (the response is complete or failed).
    bool feed(std::string_view bytes);
    // The connection closed or went silent: decides whether what arrived is the whole body.
    void finish();

    bool finished() const { return phase_ == Phase::Done || fault_ != ResponseFault::None; }
    bool ok() const { return phase_ == Phase::Done && fault_ == ResponseFault::None; }
    ResponseFault fault() const { return fault_; }
    int status() const { return status_; } // 0 until a status line was read
    bool chunked() const { return chunked_; }
    const std::string& body() const { return body_; }
    std::string& body() { return body_; }

private:
    enum class Phase { Header, Body, ChunkSize, ChunkData, ChunkEnd, Done };
    bool fail(ResponseFault f);
    bool headerByte(char c);
    bool headerComplete();
    bool chunkedBytes(std::string_view& bytes);

    std::size_t maxBody_, maxHeader_;
    Phase phase_ = Phase::Header;
    ResponseFault fault_ = ResponseFault::None;
    int status_ = 0;
    std::string header_;           // the header of the current response
    std::size_t headerTotal_ = 0;  // header bytes of every response so far (1xx ones too)
    int lineBreaks_ = 0;           // CR and LF bytes in a row
    bool chunked_ = false;
    std::optional<std::size_t> contentLength_;
    std::string line_;             // a chunk-size line or the rest of a chunk's line
    std::size_t chunkLeft_ = 0;
    std::string body_;
};

// The whole response in one text, fed in blocks of `block` bytes and finished.
ResponseParser parseResponse(std::string_view bytes, std::size_t maxBodyBytes,
                             std::size_t maxHeaderBytes, std::size_t block = 1000);

} // namespace trakona::net
