// One TCP connection of the HTTP client, plain or over TLS, whose waits are bounded by the
// silence time-out and end early when the cancel flag is set.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "net/HttpClient.h"

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;

namespace trakona::net {

enum class Received { Data, Closed, Error, Silence, Cancelled };

class Connection {
public:
    // Resolves the host (IPv4 and IPv6) and connects to the first address that answers; nullptr
    // on failure.
    static std::unique_ptr<Connection> open(const std::string& host, std::uint16_t port,
                                            const HttpOptions& options);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // TLS on this connection: the server's certificate must chain to the system store or the
    // options' CA file and name `host` (a DNS name or an IP address).
    bool startTls(const std::string& host);
    bool sendAll(std::string_view bytes);
    // Reads what is there (at most `size` bytes, count in *got) after waiting for at most the
    // silence time-out.
    Received receive(char* buffer, std::size_t size, std::size_t* got);

private:
    Connection(int fd, const HttpOptions& options) : fd_(fd), options_(options) {}
    // Waits until the socket is ready for `events` (poll flags): 1 ready, 0 silence, -1 cancelled
    // or failed.
    int wait(short events) const;
    bool cancelled() const { return options_.cancel && options_.cancel->load(); }

    int fd_;
    const HttpOptions& options_;
    SSL_CTX* ctx_ = nullptr;
    SSL* ssl_ = nullptr;
    bool tlsOpen_ = false; // handshake done and no fatal error since
};

} // namespace trakona::net
