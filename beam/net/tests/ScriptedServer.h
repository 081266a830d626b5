// A loopback HTTP server for the client's tests that answers one connection with a script:
// bytes to send, pauses, and how the connection ends (closed, or reset). It records the request
// it received (header and, with a Content-Length, the body).
#pragma once

#include <arpa/inet.h>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace trakona::net::test {

struct Step {
    enum Kind { Send, Pause, Reset } kind;
    std::string bytes;
    int milliseconds = 0;
};
inline Step send(std::string bytes) { return {Step::Send, std::move(bytes), 0}; }
inline Step pause(int milliseconds) { return {Step::Pause, {}, milliseconds}; }
inline Step reset() { return {Step::Reset, {}, 0}; }

// A listening socket on the loopback address of the family (AF_INET or AF_INET6), port chosen by
// the system; -1 when the family is not available.
inline int listenLoopback(int family, std::uint16_t* port) {
    const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_storage address{};
    socklen_t length;
    if (family == AF_INET6) {
        auto* a = reinterpret_cast<sockaddr_in6*>(&address);
        a->sin6_family = AF_INET6;
        a->sin6_addr = in6addr_loopback;
        length = sizeof *a;
    } else {
        auto* a = reinterpret_cast<sockaddr_in*>(&address);
        a->sin_family = AF_INET;
        a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        length = sizeof *a;
    }
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd, 4) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        return -1;
    }
    *port = ntohs(family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&address)->sin6_port
                                     : reinterpret_cast<sockaddr_in*>(&address)->sin_port);
    return fd;
}

// Accepts one connection within 10 s; -1 otherwise.
inline int acceptOne(int listener) {
    pollfd p{listener, POLLIN, 0};
    if (::poll(&p, 1, 10000) != 1) return -1;
    return ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
}

// Reads an HTTP request: the header and as many body bytes as its Content-Length names.
template <typename Read>
std::string readRequest(Read&& read) {
    std::string request;
    char buffer[4096];
    std::size_t headerEnd = std::string::npos, total = 0;
    for (;;) {
        if (headerEnd == std::string::npos && (headerEnd = request.find("\r\n\r\n")) != std::string::npos) {
            headerEnd += 4;
            total = headerEnd;
            if (const auto at = request.find("Content-Length: "); at != std::string::npos && at < headerEnd)
                total += std::stoul(request.substr(at + 16));
        }
        if (headerEnd != std::string::npos && request.size() >= total) return request;
        const long n = read(buffer, sizeof buffer);
        if (n <= 0) return request;
        request.append(buffer, static_cast<std::size_t>(n));
    }
}

class ScriptedServer {
public:
    explicit ScriptedServer(std::vector<Step> script, int family = AF_INET) : script_(std::move(script)) {
        listener_ = listenLoopback(family, &port_);
        if (listener_ >= 0) thread_ = std::thread([this] { serve(); });
    }
    ~ScriptedServer() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
        if (listener_ >= 0) ::close(listener_);
    }
    bool listening() const { return listener_ >= 0; }
    std::uint16_t port() const { return port_; }
    // The request as received; waits until it has been read (or the connection failed).
    std::string request() {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return read_; });
        return request_;
    }

private:
    void serve() {
        const int fd = acceptOne(listener_);
        if (fd >= 0) {
            std::string request =
                readRequest([fd](char* b, std::size_t n) { return static_cast<long>(::recv(fd, b, n, 0)); });
            {
                std::lock_guard lock(mutex_);
                request_ = std::move(request);
                read_ = true;
            }
            wake_.notify_all();
            for (const auto& step : script_) {
                if (step.kind == Step::Send) {
                    ::send(fd, step.bytes.data(), step.bytes.size(), MSG_NOSIGNAL);
                } else if (step.kind == Step::Pause) {
                    std::unique_lock lock(mutex_);
                    if (wake_.wait_for(lock, std::chrono::milliseconds(step.milliseconds), [this] { return stop_; }))
                        break;
                } else { // an abortive close: the peer sees a reset, not an end of data
                    linger l{1, 0};
                    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
                    break;
                }
            }
            ::close(fd);
        }
        std::lock_guard lock(mutex_);
        read_ = true;
        wake_.notify_all();
    }

    std::vector<Step> script_;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false, read_ = false;
    std::string request_;
};

} // namespace trakona::net::test
