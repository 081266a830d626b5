// TLS peers for the client's tests: a certificate authority made for the test, a server
// certificate it signed for "localhost", a one-connection TLS server and a CONNECT proxy.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <string>
#include <sys/time.h>
#include <thread>
#include <unistd.h>

#include "ScriptedServer.h"

namespace trakona::net::test {

// Owns the test authority's and server's keys and certificates, and the path of the authority's
// PEM file. The destructor frees each object, and OpenSSL's free functions do nothing on null, so
// a partly filled Pki can still be destroyed.
struct Pki {
    EVP_PKEY* caKey = nullptr;
    X509* caCert = nullptr;
    EVP_PKEY* serverKey = nullptr;
    X509* serverCert = nullptr;
    std::string caFile; // the authority's certificate as PEM
    ~Pki() {
        X509_free(serverCert);
        EVP_PKEY_free(serverKey);
        X509_free(caCert);
        EVP_PKEY_free(caKey);
        // The path stays empty until makePki has written the file, so only a file that was written
        // gets deleted.
        if (!caFile.empty()) std::filesystem::remove(caFile);
    }
};

// Builds and signs a version 3 certificate for `key` with the given common name and serial, valid
// from an hour ago to a day from now. With a null issuer it is self-signed: its issuer name is its
// own subject and it is signed with `key`. `authority` chooses CA constraints with
// certificate-signing usage. Otherwise it chooses serverAuth usage and a DNS:localhost alternative
// name, so a client checking the name "localhost" accepts it. The caller owns the returned X509.
inline X509* makeCertificate(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey,
                             bool authority, long serial) {
    X509* x = X509_new();
    // Versions are counted from zero, so 2 means version 3, which is needed to carry the
    // extensions added below.
    X509_set_version(x, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x), serial);
    // Backdating the start by an hour makes the certificate valid as soon as it is made.
    X509_gmtime_adj(X509_getm_notBefore(x), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x), 86400);
    X509_set_pubkey(x, key);
    X509_NAME_add_entry_by_txt(X509_get_subject_name(x), "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    // The issuer name is the signer's subject, or the certificate's own subject when it signs
    // itself.
    X509_set_issuer_name(x, X509_get_subject_name(issuer ? issuer : x));
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The context names the issuing and subject certificates, so extension values such as the
    // "hash" key identifier are derived from the right certificate.
    X509V3_set_ctx(&context, issuer ? issuer : x, x, nullptr, nullptr, 0);
    // Each extension is built from its config text and added to the certificate, which keeps its
    // own copy, so the built one is freed right away.
    const auto add = [&](int nid, const char* value) {
        X509_EXTENSION* e = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
        X509_add_ext(x, e, -1);
        X509_EXTENSION_free(e);
    };
    add(NID_basic_constraints, authority ? "critical,CA:TRUE" : "critical,CA:FALSE");
    add(NID_key_usage, authority ? "critical,keyCertSign,cRLSign" : "critical,digitalSignature");
    add(NID_subject_key_identifier, "hash");
    if (!authority) {
        add(NID_ext_key_usage, "serverAuth");
        add(NID_subject_alt_name, "DNS:localhost");
    }
    // Signing comes last so the signature covers every field and extension set above. An authority
    // signs with its own key, a server certificate with the issuer's key.
    X509_sign(x, issuerKey ? issuerKey : key, EVP_sha256());
    return x;
}

// Makes a P-256 authority key with a self-signed CA certificate (serial 1), then a P-256 server
// key with a "localhost" certificate signed by that authority (serial 2). It then writes the
// authority certificate as PEM into the temp folder. The process id in the file name keeps test
// processes that run at the same time from sharing one file.
inline std::unique_ptr<Pki> makePki() {
    auto pki = std::make_unique<Pki>();
    pki->caKey = EVP_EC_gen("P-256");
    pki->caCert = makeCertificate(pki->caKey, "trakona test authority", nullptr, nullptr, true, 1);
    pki->serverKey = EVP_EC_gen("P-256");
    // Signed by the authority above, so a client that trusts caFile accepts this server.
    pki->serverCert = makeCertificate(pki->serverKey, "localhost", pki->caCert, pki->caKey, false, 2);
    pki->caFile = (std::filesystem::temp_directory_path() /
                   ("trakona_test_ca_" + std::to_string(::getpid()) + ".pem")).string();
    FILE* f = std::fopen(pki->caFile.c_str(), "w");
    PEM_write_X509(f, pki->caCert);
    std::fclose(f);
    return pki;
}

// A peer that serves one loopback connection on its own thread and records the request.
class OnePeer {
public:
    // The thread is joined before the listener is closed, so the thread never uses a closed
    // descriptor.
    ~OnePeer() {
        if (thread_.joinable()) thread_.join();
        ::close(listener_);
    }
    // The loopback port that listenLoopback picked in the constructor; clients connect here.
    std::uint16_t port() const { return port_; }
    // The request, once the exchange is over ("" when it never came).
    std::string request() {
        // Joining makes request_ final and visible to this thread. Later calls find the thread no
        // longer joinable and return the same text.
        if (thread_.joinable()) thread_.join();
        return request_;
    }

protected:
    // Only subclasses construct peers. The listener is an IPv4 loopback socket whose port is
    // written into port_.
    OnePeer() { listener_ = listenLoopback(AF_INET, &port_); }
    // Starts serving; `serve` gets the accepted socket and closes nothing.
    template <typename Serve>
    void start(Serve serve) {
        // The thread captures `this`, so the object must live until the thread is joined. Subclass
        // destructors call request() for that reason. start may run only once: assigning to a
        // std::thread that is still joinable calls std::terminate.
        thread_ = std::thread([this, serve] {
            const int fd = acceptOne(listener_);
            // If accept fails the exchange never happens, and request_ stays empty.
            if (fd < 0) return;
            // With a 10-second receive limit, a client that goes silent cannot block `serve`
            // forever.
            timeval limit{10, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
            serve(fd);
            ::close(fd);
        });
    }
    // Written only by the serving thread; others read it through request(), after the join.
    std::string request_;

private:
    int listener_;
    std::uint16_t port_ = 0;
    std::thread thread_;
};

// Answers one TLS connection with `response` after reading the request.
class TlsServer : public OnePeer {
public:
    // The context gets the server certificate and key before start(), so the serving thread finds
    // ctx_ ready.
    TlsServer(const Pki& pki, std::string response) : response_(std::move(response)) {
        ctx_ = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate(ctx_, pki.serverCert);
        SSL_CTX_use_PrivateKey(ctx_, pki.serverKey);
        start([this](int fd) {
            SSL* ssl = SSL_new(ctx_);
            SSL_set_fd(ssl, fd);
            // A failed handshake skips the exchange, leaving request_ empty, and the SSL object is
            // still freed.
            if (SSL_accept(ssl) == 1) {
                request_ = readRequest(
                    [ssl](char* b, std::size_t n) { return static_cast<long>(SSL_read(ssl, b, static_cast<int>(n))); });
                SSL_write(ssl, response_.data(), static_cast<int>(response_.size()));
                // Sends the TLS close notice before the socket is closed in start().
                SSL_shutdown(ssl);
            }
            SSL_free(ssl);
        });
    }
    // Joining has to happen here, not in ~OnePeer, because derived members such as ctx_ and
    // response_ are destroyed before the base destructor runs.
    ~TlsServer() {
        request(); // the thread uses the members
        SSL_CTX_free(ctx_);
    }

private:
    std::string response_;
    SSL_CTX* ctx_;
};

// A proxy for one CONNECT request: answers `answer`, and with a 200 relays the bytes between the
// client and the loopback port `target` until either side closes.
class ConnectProxy : public OnePeer {
public:
    // The request is read as plain bytes and `answer` is sent back. A relay to `target` starts
    // only when the answer contains " 200 ", as in "HTTP/1.1 200 Connection established".
    ConnectProxy(std::uint16_t target, std::string answer) : target_(target), answer_(std::move(answer)) {
        start([this](int client) {
            // Sending with MSG_NOSIGNAL turns a send to a client that already closed into an error
            // result instead of a SIGPIPE that would end the test process.
            request_ = readRequest([client](char* b, std::size_t n) { return static_cast<long>(::recv(client, b, n, 0)); });
            ::send(client, answer_.data(), answer_.size(), MSG_NOSIGNAL);
            if (answer_.find(" 200 ") != std::string::npos) relay(client);
        });
    }
    ~ConnectProxy() { request(); } // the thread uses the members

private:
    // Connects to the loopback port target_ and copies bytes in whichever direction has data. It
    // stops when a side closes or fails, when a send takes fewer bytes than were read, or after 10
    // seconds with no events.
    void relay(int client) {
        const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(target_);
        // If the connect fails nothing is relayed, and the client sees its connection close once
        // the serving thread closes it.
        if (::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            char buffer[16384];
            while (::poll(p, 2, 10000) > 0) {
                // The client is checked first: when both sides are ready, the client's bytes go
                // this round and the server's next round. Hang-up and error count as readable, so
                // recv returns 0 or -1 and the loop ends.
                const int from = (p[0].revents & (POLLIN | POLLHUP | POLLERR)) ? 0 : 1;
                const long n = ::recv(p[from].fd, buffer, sizeof buffer, 0);
                // A short send also ends the relay; the rest of the buffer is not retried.
                if (n <= 0 || ::send(p[1 - from].fd, buffer, static_cast<std::size_t>(n), MSG_NOSIGNAL) != n) break;
            }
        }
        ::close(server);
    }

    std::uint16_t target_;
    std::string answer_;
};

} // namespace trakona::net::test
