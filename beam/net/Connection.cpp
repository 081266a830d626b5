/*
 * A TCP client connection, plain or over TLS, built on a non-blocking socket, where every wait
 * goes through wait(), which polls in short slices up to the silence time-out and stops when the
 * cancel flag is set. open resolves the host and connects, and startTls can then add TLS. TLS
 * attaches OpenSSL to the same descriptor through a custom BIO that sends with MSG_NOSIGNAL.
 * sendAll and receive retry on the socket's or OpenSSL's "try again" results by waiting for the
 * needed direction. tlsOpen_ records whether the destructor may still send a close-notify.
 */
#include "net/Connection.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace trakona::net {
namespace {

// A cancel request is therefore noticed within about this many milliseconds.
constexpr int sliceMs = 200; // how often a wait looks at the cancel flag

// Socket I/O for OpenSSL that sends with MSG_NOSIGNAL, so that a peer that has gone away gives an
// error instead of SIGPIPE ending the program.
int bioWrite(BIO* bio, const char* data, int length) {
    // Clearing first keeps a retry flag left by an earlier call from making OpenSSL treat a real
    // error as retryable.
    BIO_clear_retry_flags(bio);
    // The descriptor is stored in the BIO's data pointer as an integer by startTls.
    const ssize_t n = ::send(static_cast<int>(reinterpret_cast<std::intptr_t>(BIO_get_data(bio))), data,
                             static_cast<std::size_t>(length), MSG_NOSIGNAL);
    // Marking the retry makes SSL_get_error report WANT_WRITE, so the caller waits instead of
    // failing; the -1 result itself is passed through.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) BIO_set_retry_write(bio);
    return static_cast<int>(n);
}

int bioRead(BIO* bio, char* data, int length) {
    BIO_clear_retry_flags(bio);
    const ssize_t n = ::recv(static_cast<int>(reinterpret_cast<std::intptr_t>(BIO_get_data(bio))), data,
                             static_cast<std::size_t>(length), 0);
    // A recv result of 0, when the peer closes, comes back with no retry flag, and OpenSSL takes
    // it as end of data.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) BIO_set_retry_read(bio);
    return static_cast<int>(n);
}

// A flush reports success because nothing is buffered here; every other control request answers 0.
long bioControl(BIO*, int command, long, void*) { return command == BIO_CTRL_FLUSH ? 1 : 0; }

int bioCreate(BIO* bio) {
    // OpenSSL refuses reads and writes on a BIO that is not marked initialised.
    BIO_set_init(bio, 1);
    return 1;
}

const BIO_METHOD* socketMethod() {
    // Built once, on first use, and shared by the BIOs of all connections; it is never freed.
    static BIO_METHOD* const method = [] {
        BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "trakona socket");
        BIO_meth_set_write(m, bioWrite);
        BIO_meth_set_read(m, bioRead);
        BIO_meth_set_ctrl(m, bioControl);
        BIO_meth_set_create(m, bioCreate);
        return m;
    }();
    return method;
}

bool isIpAddress(const std::string& host) {
    // Sized for an IPv6 address, which also holds an IPv4 one; only the return value is used.
    unsigned char address[sizeof(in6_addr)];
    return inet_pton(AF_INET, host.c_str(), address) == 1 || inet_pton(AF_INET6, host.c_str(), address) == 1;
}

} // namespace

int Connection::wait(short events) const {
    using Clock = std::chrono::steady_clock;
    // The deadline is fixed when the call starts, so EINTR and short polls do not extend it; with
    // a 5 s silence time there are at most about 25 polls.
    const auto end = Clock::now() + std::chrono::seconds(options_.silenceSeconds);
    for (;;) {
        if (cancelled()) return -1;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0) return 0;
        pollfd p{fd_, events, 0};
        const int n = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, sliceMs)));
        // Also true when poll reports only an error or a hang-up; the next I/O call then reports
        // it.
        if (n > 0) return 1;
        if (n < 0 && errno != EINTR) return -1;
    }
}

std::unique_ptr<Connection> Connection::open(const std::string& host, std::uint16_t port,
                                             const HttpOptions& options) {
    addrinfo hints{};
    // AF_UNSPEC lets getaddrinfo return both IPv4 and IPv6 addresses, which are tried in the order
    // given.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return nullptr;
    std::unique_ptr<Connection> connection;
    for (addrinfo* a = found; a && !connection; a = a->ai_next) {
        // Non-blocking from the start so that connect can be bounded by wait; CLOEXEC keeps child
        // processes from inheriting the socket.
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        // The candidate owns the descriptor at once, so each `continue` below closes it through
        // the destructor; wait also needs the options it holds.
        std::unique_ptr<Connection> candidate(new Connection(fd, options));
        if (::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            // A connect in progress ends when the socket becomes writable, and SO_ERROR then tells
            // whether it succeeded.
            if (errno != EINPROGRESS || candidate->wait(POLLOUT) != 1) continue;
            int error = 0;
            socklen_t length = sizeof error;
            if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) continue;
        }
        // Having a connection ends the loop at the first address that connected.
        connection = std::move(candidate);
    }
    ::freeaddrinfo(found);
    return connection;
}

Connection::~Connection() {
    if (ssl_) {
        // tlsOpen_ is false after a failed handshake or a fatal error, when no close-notify may be
        // sent.
        if (tlsOpen_) SSL_shutdown(ssl_); // one close-notify, without waiting for the peer's
        // This also frees the BIO, which SSL_set_bio handed over; the descriptor is closed last
        // because the BIO uses it.
        SSL_free(ssl_);
    }
    if (ctx_) SSL_CTX_free(ctx_);
    ::close(fd_);
}

// On any failure it returns false and leaves ctx_ and ssl_ for the destructor to free. It requires
// TLS 1.2 or later and verifies the peer against the default store plus an optional CA file.
bool Connection::startTls(const std::string& host) {
    ctx_ = SSL_CTX_new(TLS_client_method());
    if (!ctx_) return false;
    SSL_CTX_set_min_proto_version(ctx_, TLS1_2_VERSION);
    SSL_CTX_set_verify(ctx_, SSL_VERIFY_PEER, nullptr);
    if (SSL_CTX_set_default_verify_paths(ctx_) != 1) return false;
    if (!options_.caFile.empty() && SSL_CTX_load_verify_locations(ctx_, options_.caFile.c_str(), nullptr) != 1)
        return false;
    ssl_ = SSL_new(ctx_);
    BIO* bio = ssl_ ? BIO_new(socketMethod()) : nullptr;
    if (!bio) return false;
    BIO_set_data(bio, reinterpret_cast<void*>(static_cast<std::intptr_t>(fd_)));
    // One BIO serves both reading and writing.
    SSL_set_bio(ssl_, bio, bio);
    if (isIpAddress(host)) {
        // An IP literal is checked against the certificate's IP addresses and sends no SNI; a host
        // name gets SNI and a host-name check.
        if (X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl_), host.c_str()) != 1) return false;
    } else if (SSL_set_tlsext_host_name(ssl_, host.c_str()) != 1 || SSL_set1_host(ssl_, host.c_str()) != 1) {
        return false;
    }
    for (;;) {
        ERR_clear_error();
        const int r = SSL_connect(ssl_);
        // The verify result is checked again after success, and tlsOpen_ keeps and returns its
        // outcome.
        if (r == 1) return tlsOpen_ = SSL_get_verify_result(ssl_) == X509_V_OK;
        const int e = SSL_get_error(ssl_, r);
        // Only WANT_READ or WANT_WRITE lead to another attempt after waiting for that direction;
        // any other error, silence or cancellation fails.
        if ((e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE) ||
            wait(e == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT) != 1)
            return false;
    }
}

bool Connection::sendAll(std::string_view bytes) {
    while (!bytes.empty()) {
        if (cancelled()) return false;
        std::size_t sent = 0;
        if (ssl_) {
            ERR_clear_error();
            // On WANT_* nothing is removed from bytes, so the same buffer is offered again, as
            // OpenSSL requires when retrying a write.
            const int r = SSL_write_ex(ssl_, bytes.data(), bytes.size(), &sent);
            if (r != 1) {
                const int e = SSL_get_error(ssl_, r);
                // A fatal error clears tlsOpen_ so that no close-notify is sent later, and the
                // assignment's value makes the call return false.
                if (e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE) return tlsOpen_ = false;
                if (wait(e == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT) != 1) return false;
                continue;
            }
        } else {
            const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n < 0) {
                // Transient errors wait until the socket is writable; silence or cancellation ends
                // the send with false.
                if ((errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) || wait(POLLOUT) != 1) return false;
                continue;
            }
            sent = static_cast<std::size_t>(n);
        }
        bytes.remove_prefix(sent);
    }
    return true;
}

Received Connection::receive(char* buffer, std::size_t size, std::size_t* got) {
    *got = 0;
    for (;;) {
        if (cancelled()) return Received::Cancelled;
        short want = POLLIN;
        if (ssl_) {
            ERR_clear_error();
            const int r = SSL_read_ex(ssl_, buffer, size, got);
            if (r == 1) return Received::Data;
            const int e = SSL_get_error(ssl_, r);
            // ZERO_RETURN means the peer sent its close-notify, an orderly end.
            if (e == SSL_ERROR_ZERO_RETURN) return Received::Closed;
            if (e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE) {
                tlsOpen_ = false; // after a fatal error no close-notify may be sent
                return Received::Error;
            }
            // OpenSSL can need to write while reading, so the wait is then for writability.
            if (e == SSL_ERROR_WANT_WRITE) want = POLLOUT;
        } else {
            const ssize_t n = ::recv(fd_, buffer, size, 0);
            if (n > 0) {
                *got = static_cast<std::size_t>(n);
                return Received::Data;
            }
            if (n == 0) return Received::Closed;
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return Received::Error;
        }
        // Each wait gets the full silence time again, so silence is measured from the last
        // attempt, not from the start of the call.
        const int ready = wait(want);
        if (ready == 0) return Received::Silence;
        // Tells a cancellation apart from a poll failure, since wait returns -1 for both.
        if (ready < 0) return cancelled() ? Received::Cancelled : Received::Error;
    }
}

} // namespace trakona::net
