// SHA-256 (FIPS 180-4), used for integrity blocks of files the program writes and reads back.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace trakona::platform {

class Sha256 {
public:
    Sha256();
    void add(const void* data, std::size_t size);
    void add(std::string_view s) { add(s.data(), s.size()); }
    std::array<std::uint8_t, 32> finish(); // the object must not be used afterwards

    static std::array<std::uint8_t, 32> of(std::string_view s);

private:
    void block(const std::uint8_t* p);
    std::uint32_t h_[8];
    std::uint8_t buf_[64];
    std::size_t used_ = 0;
    std::uint64_t total_ = 0;
};

} // namespace trakona::platform
