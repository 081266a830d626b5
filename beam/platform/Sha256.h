// SHA-256 (FIPS 180-4) and HMAC-SHA256 (RFC 2104) from OpenSSL's libcrypto: the digests of the
// integrity blocks of files the program writes and reads back, and the keyed codes of results.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace trakona::platform {

class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void add(const void* data, std::size_t size);
    void add(std::string_view s) { add(s.data(), s.size()); }
    std::array<std::uint8_t, 32> finish(); // the object must not be used afterwards

    static std::array<std::uint8_t, 32> of(std::string_view s);

private:
    struct Context;
    std::unique_ptr<Context> context_;
};

// HMAC-SHA256 of a message under a key.
std::array<std::uint8_t, 32> hmacSha256(std::string_view key, std::string_view message);

} // namespace trakona::platform
