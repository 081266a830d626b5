/*
 * Wraps libcrypto's EVP digest context in a private Context, so the header needs no OpenSSL types.
 * Every call checks its result and aborts on failure, so callers get a full 32-byte digest or
 * nothing. hmacSha256 makes a single HMAC call.
 */
#include "platform/Sha256.h"

#include <cstdlib>

#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace trakona::platform {

// libcrypto fails only when it cannot allocate or lacks SHA-256 altogether; neither leaves a
// digest worth returning.
struct Sha256::Context {
    EVP_MD_CTX* md = EVP_MD_CTX_new();
    ~Context() { EVP_MD_CTX_free(md); }
};

Sha256::Sha256() : context_(std::make_unique<Context>()) {
    // Initialising here lets add be called right after construction.
    if (!context_->md || EVP_DigestInit_ex(context_->md, EVP_sha256(), nullptr) != 1) std::abort();
}

Sha256::~Sha256() = default;

void Sha256::add(const void* data, std::size_t size) {
    if (EVP_DigestUpdate(context_->md, data, size) != 1) std::abort();
}

std::array<std::uint8_t, 32> Sha256::finish() {
    std::array<std::uint8_t, 32> digest{};
    unsigned int length = 0;
    // The length check confirms that libcrypto wrote all 32 bytes.
    if (EVP_DigestFinal_ex(context_->md, digest.data(), &length) != 1 || length != digest.size()) std::abort();
    return digest;
}

std::array<std::uint8_t, 32> Sha256::of(std::string_view s) {
    Sha256 h;
    h.add(s);
    return h.finish();
}

std::array<std::uint8_t, 32> hmacSha256(std::string_view key, std::string_view message) {
    std::array<std::uint8_t, 32> code{};
    unsigned int length = 0;
    // An empty string_view may hold a null data pointer; this one-byte static array hands HMAC a
    // non-null pointer with length 0.
    static const char empty[1] = {};
    if (!HMAC(EVP_sha256(), key.empty() ? empty : key.data(), static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char*>(message.data()), message.size(), code.data(), &length) ||
        length != code.size())
        std::abort();
    return code;
}

} // namespace trakona::platform
