/*
 * Builds request texts and reads responses for the HTTP client without touching sockets. parseUrl
 * splits a URL into the Url fields that getRequest and putRequest put into the request line and
 * Host header, and putRequest lays out the multipart body with a boundary from findBoundary.
 * ResponseParser is a state machine fed one block at a time. Header bytes pass through headerByte
 * until headerComplete picks the body framing (chunked, Content-Length, or until the connection
 * ends), then Body or the chunk phases fill body_ until Done or a fault. finish settles what a
 * closed or silent connection means, and parseResponse drives the same parser over one whole text.
 */
#include "net/HttpMessage.h"

#include <algorithm>
#include <cstdio>

namespace trakona::net {
namespace {

// Lowers ASCII letters only, independent of locale, so header names and hex digits compare the
// same on every system.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                               [](char x, char y) { return lower(x) == lower(y); });
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Gives 0 to 15 for a hex digit in either case and -1 for anything else; callers use -1 to stop or
// reject.
int hexValue(char c) {
    if (isDigit(c)) return c - '0';
    c = lower(c);
    return (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
}

bool hostCharacter(char c, bool bracketed) {
    if (bracketed) return hexValue(c) >= 0 || c == ':' || c == '.';
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(c) || c == '-' || c == '.' ||
           c == '_';
}

std::optional<std::uint16_t> parsePort(std::string_view text) {
    // At most five digits keeps stoul far from overflow; "65536" passes here and is rejected by
    // the range check below, as is "0".
    if (text.empty() || text.size() > 5 || !std::all_of(text.begin(), text.end(), isDigit)) return {};
    const unsigned long value = std::stoul(std::string(text));
    if (value == 0 || value > 65535) return {};
    return static_cast<std::uint16_t>(value);
}

// A multipart header value in double quotes: a quote or line break would end it early, so they
// are written as %22, %0D and %0A, as browsers do.
std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"') out += "%22";
        else if (c == '\r') out += "%0D";
        else if (c == '\n') out += "%0A";
        else out += c;
    }
    return out + "\"";
}

std::string findBoundary(const std::vector<MultipartPart>& parts) {
    // The start value is a hash of the first 4096 bytes of every part, so the same parts always
    // give the same first candidate and large uploads cost a bounded amount to hash.
    std::uint64_t seed = 1469598103934665603ull;
    for (const auto& p : parts)
        for (const char c : p.content.substr(0, 4096)) seed = (seed ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    // Candidates are seed, seed+1, and so on, written as 16 hex digits; the loop ends only at the
    // first one that no part's content contains.
    for (std::uint64_t n = 0;; ++n) {
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(seed + n));
        // For example, seed+n of 0x1f gives "--trakona000000000000001f"; putRequest then writes
        // "--" in front of it in the body.
        const std::string boundary = std::string("--trakona") + hex;
        if (std::none_of(parts.begin(), parts.end(), [&](const MultipartPart& p) {
                return p.content.find(boundary) != std::string::npos;
            }))
            return boundary;
    }
}

} // namespace

// For example, "HTTP/1.1 200 OK" gives 200; "HTTP/2 200" gives 0 because a '.' and a second number
// are required; "HTTP/1.1 2000" gives 0 because a fourth digit follows. Text after the code is
// allowed, so a whole header can be passed in.
int statusOf(std::string_view line) {
    if (line.substr(0, 5) != "HTTP/") return 0;
    std::size_t i = 5;
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < line.size() && isDigit(line[i])) ++i;
        return i > start;
    };
    if (!digits() || i >= line.size() || line[i++] != '.' || !digits()) return 0;
    const std::size_t blanks = i;
    while (i < line.size() && line[i] == ' ') ++i;
    // At least one space must separate the version from the code, and three characters must remain
    // for the code.
    if (i == blanks || i + 3 > line.size()) return 0;
    const std::string_view code = line.substr(i, 3);
    if (!std::all_of(code.begin(), code.end(), isDigit)) return 0;
    if (i + 3 < line.size() && isDigit(line[i + 3])) return 0;
    return std::stoi(std::string(code));
}

std::optional<Url> parseUrl(std::string_view text) {
    if (std::any_of(text.begin(), text.end(),
                    [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == 0x7f; }))
        return {};
    const std::size_t slashes = text.find("//");
    if (slashes == std::string_view::npos) return {};
    Url url;
    // Only a scheme reading "https:" in any case selects TLS and port 443; anything else before
    // "//" is taken as plain HTTP on port 80.
    url.tls = equalsIgnoringCase(text.substr(0, slashes), "https:");
    url.port = url.tls ? 443 : 80;
    const std::string_view rest = text.substr(slashes + 2);
    const std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos || slash == 0) return {};
    const std::string_view field = rest.substr(0, slash);
    std::string_view host = field, port;
    const bool bracketed = field.front() == '[';
    if (bracketed) {
        const std::size_t close = field.find(']');
        if (close == std::string_view::npos) return {};
        host = field.substr(1, close - 1);
        const std::string_view after = field.substr(close + 1);
        // After the closing bracket only nothing or ":port" may follow, so "[::1]x" and "[::1]:"
        // are both rejected.
        if (!after.empty() && after.front() != ':') return {};
        if (!after.empty()) port = after.substr(1);
        if (!after.empty() && port.empty()) return {};
    } else if (const std::size_t colon = field.find(':'); colon != std::string_view::npos) {
        host = field.substr(0, colon);
        port = field.substr(colon + 1);
        // "host:" with nothing after the colon is rejected rather than falling back to the default
        // port.
        if (port.empty()) return {};
    }
    if (host.empty() ||
        !std::all_of(host.begin(), host.end(), [&](char c) { return hostCharacter(c, bracketed); }))
        return {};
    if (!port.empty()) {
        const auto number = parsePort(port);
        if (!number) return {};
        url.port = *number;
    }
    url.host = std::string(host);
    // hostField keeps the brackets and the port as written, for the Host header.
    url.hostField = std::string(field);
    url.path = std::string(rest.substr(slash));
    return url;
}

std::string getRequest(std::string_view target, const Url& url) {
    return "GET " + std::string(target) + " HTTP/1.1\r\nHost: " + url.hostField +
           "\r\nConnection: close\r\n\r\n";
}

// Each part is "--boundary", a Content-Disposition line (plus the filename and an octet-stream
// type for file parts), a blank line, the content and CRLF. The closing delimiter adds a trailing
// "--", and Content-Length is the byte size of this whole body.
std::string putRequest(std::string_view target, const Url& url, const std::vector<MultipartPart>& parts) {
    const std::string boundary = findBoundary(parts);
    std::string body;
    for (const auto& p : parts) {
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=" + quoted(p.name);
        if (p.fileName) body += "; filename=" + quoted(*p.fileName) + "\r\nContent-Type: application/octet-stream";
        body += "\r\n\r\n" + p.content + "\r\n";
    }
    body += "--" + boundary + "--\r\n";
    return "PUT " + std::string(target) + " HTTP/1.1\r\nHost: " + url.hostField +
           "\r\nContent-Type: multipart/form-data; boundary=" + boundary +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

bool ResponseParser::fail(ResponseFault f) {
    fault_ = f;
    return false;
}

// Header bytes are taken one at a time so that the header can end mid-block and the rest of the
// block goes to the body on the next turn of the loop. Returns false once finished, including for
// a block that completes the body exactly.
bool ResponseParser::feed(std::string_view bytes) {
    if (finished()) return false;
    while (!bytes.empty()) {
        switch (phase_) {
        case Phase::Header:
            while (!bytes.empty() && phase_ == Phase::Header) {
                const char c = bytes.front();
                bytes.remove_prefix(1);
                if (!headerByte(c)) return false;
            }
            break;
        case Phase::Body: {
            std::size_t take = bytes.size();
            // With a Content-Length, bytes beyond it are dropped: with length 10, 4 held and 8
            // offered, 6 are taken and the phase becomes Done.
            if (contentLength_) take = std::min(take, *contentLength_ - body_.size());
            // The cap is checked before appending, so body_ never grows past maxBody_.
            if (body_.size() + take > maxBody_) return fail(ResponseFault::BodyTooLarge);
            body_.append(bytes.substr(0, take));
            bytes = {};
            if (contentLength_ && body_.size() == *contentLength_) phase_ = Phase::Done;
            break;
        }
        case Phase::Done:
            return false;
        default:
            // The chunk phases: ChunkSize, ChunkData and ChunkEnd.
            if (!chunkedBytes(bytes)) return false;
        }
    }
    return !finished();
}

// One byte of the header. The header ends at the fourth CR or LF in a row; the status is read as
// soon as the status line has arrived, so that an error status ends the exchange at once.
bool ResponseParser::headerByte(char c) {
    // headerTotal_ is not reset after a 1xx response, so interim headers count against the same
    // limit.
    if (++headerTotal_ > maxHeader_) return fail(ResponseFault::HeaderTooLarge);
    header_ += c;
    // The status is read at the first line feed, so a 4xx or 5xx ends the parse before the rest of
    // the header arrives.
    if (c == '\n' && status_ == 0) {
        status_ = statusOf(header_);
        if (status_ == 0) return fail(ResponseFault::Malformed);
        if (status_ >= 400) return fail(ResponseFault::Status);
    }
    // Counts CR and LF bytes in a row: "\r\n\r\n" reaches four at its last byte.
    lineBreaks_ = (c == '\r' || c == '\n') ? lineBreaks_ + 1 : 0;
    return lineBreaks_ < 4 || headerComplete();
}

// A 1xx header is dropped and parsing starts over for the response that follows. Otherwise chunked
// coding wins over Content-Length, and every Content-Length line must hold only digits up to its
// line end and agree with the others.
bool ResponseParser::headerComplete() {
    lineBreaks_ = 0;
    if (status_ == 0) return fail(ResponseFault::Malformed);
    if (status_ >= 100 && status_ < 200) { // an interim response: the real one follows
        status_ = 0;
        header_.clear();
        return true;
    }
    std::string lowered(header_.size(), ' ');
    std::transform(header_.begin(), header_.end(), lowered.begin(), lower);
    const std::size_t te = lowered.find("transfer-encoding");
    // Chunked is taken when "chunked" appears anywhere after the first "transfer-encoding" in the
    // lowered header.
    chunked_ = te != std::string::npos && lowered.find("chunked", te) != std::string::npos;
    if (chunked_) {
        phase_ = Phase::ChunkSize;
        return true;
    }
    for (std::size_t at = lowered.find("\ncontent-length:"); at != std::string::npos;
         at = lowered.find("\ncontent-length:", at + 1)) {
        std::size_t i = at + 16;
        while (i < lowered.size() && (lowered[i] == ' ' || lowered[i] == '\t')) ++i;
        std::size_t value = 0, digits = 0;
        // At most 19 digits are read, which fit in 64 bits; a 20th digit stays in place and fails
        // the line-end check below.
        for (; i < lowered.size() && isDigit(lowered[i]) && digits < 19; ++i, ++digits)
            value = value * 10 + static_cast<std::size_t>(lowered[i] - '0');
        while (i < lowered.size() && (lowered[i] == ' ' || lowered[i] == '\t')) ++i;
        // For example, "Content-Length: 12\r\n" gives 12, while "Content-Length: 12x", or a second
        // line saying 13, gives Malformed.
        if (digits == 0 || i >= lowered.size() || (lowered[i] != '\r' && lowered[i] != '\n') ||
            (contentLength_ && *contentLength_ != value))
            return fail(ResponseFault::Malformed);
        contentLength_ = value;
    }
    if (contentLength_ && *contentLength_ > maxBody_) return fail(ResponseFault::BodyTooLarge);
    // A length of 0 completes the response at once; with no length, the body runs until finish().
    phase_ = (contentLength_ && *contentLength_ == 0) ? Phase::Done : Phase::Body;
    return true;
}

// Chunked transfer coding, decoded as it arrives: a hexadecimal size line (anything after the
// digits, such as extensions, is skipped up to the line feed), that many bytes, the rest of their
// line, until the size 0. Blank lines before a size are passed over.
bool ResponseParser::chunkedBytes(std::string_view& bytes) {
    // line_ is capped at 1024 bytes, so a size line that never reaches a line feed cannot grow
    // without bound.
    constexpr std::size_t longestLine = 1024;
    while (!bytes.empty() && !finished()) {
        if (phase_ == Phase::ChunkData) {
            // Chunk data is copied in bulk; the check made on the size line already keeps the
            // total within maxBody_.
            const std::size_t take = std::min(chunkLeft_, bytes.size());
            body_.append(bytes.substr(0, take));
            bytes.remove_prefix(take);
            chunkLeft_ -= take;
            if (chunkLeft_ == 0) phase_ = Phase::ChunkEnd;
            continue;
        }
        const char c = bytes.front();
        bytes.remove_prefix(1);
        if (c != '\n') {
            if (line_.size() >= longestLine) return fail(ResponseFault::Malformed);
            line_ += c;
            continue;
        }
        // In ChunkEnd, whatever follows the data up to the line feed (normally the CR) is thrown
        // away.
        if (phase_ == Phase::ChunkEnd) {
            line_.clear();
            phase_ = Phase::ChunkSize;
            continue;
        }
        std::size_t i = 0;
        while (i < line_.size() && (line_[i] == ' ' || line_[i] == '\t' || line_[i] == '\r')) ++i;
        if (i == line_.size()) {
            line_.clear();
            continue;
        }
        std::size_t size = 0, digits = 0;
        for (; i < line_.size() && hexValue(line_[i]) >= 0; ++i, ++digits) {
            // At most 15 hex digits are accepted, so size stays below 2^60. For example,
            // "1a;ext=1\r" gives 26 and the rest of the line is skipped.
            if (digits == 15) return fail(ResponseFault::Malformed);
            size = size * 16 + static_cast<std::size_t>(hexValue(line_[i]));
        }
        line_.clear();
        if (digits == 0) return fail(ResponseFault::Malformed);
        // Size 0 ends the body; trailer lines after it are not read, because the parser is now
        // Done.
        if (size == 0) {
            phase_ = Phase::Done;
            return false;
        }
        // Written as a subtraction so the check itself cannot overflow.
        if (size > maxBody_ - body_.size()) return fail(ResponseFault::BodyTooLarge);
        chunkLeft_ = size;
        phase_ = Phase::ChunkData;
    }
    return !finished();
}

// Only a body with neither Content-Length nor chunking ends cleanly with the connection. An
// incomplete header, a short Content-Length body and an unfinished chunked body all become Cut.
void ResponseParser::finish() {
    if (finished()) return;
    if (phase_ == Phase::Body && !contentLength_) phase_ = Phase::Done; // ends with the connection
    else fault_ = ResponseFault::Cut;
}

ResponseParser parseResponse(std::string_view bytes, std::size_t maxBodyBytes,
                             std::size_t maxHeaderBytes, std::size_t block) {
    ResponseParser parser(maxBodyBytes, maxHeaderBytes);
    // A block of 0 would never advance the loop, so at least 1 is used.
    block = std::max<std::size_t>(block, 1);
    // Stops at the first feed that returns false; any remaining bytes are ignored.
    while (!bytes.empty() && parser.feed(bytes.substr(0, block)))
        bytes.remove_prefix(std::min(block, bytes.size()));
    parser.finish();
    return parser;
}

} // namespace trakona::net
