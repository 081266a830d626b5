// Raw little-endian byte streams for the program's binary files: a writer that collects bytes in
// memory, a reader that refuses to read past the end, and the fixed-width little-endian fields and
// NUL-terminated texts the binary files are made of.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

namespace trakona {

class ByteWriter {
public:
    void raw(const void* p, std::size_t n) { data_.append(static_cast<const char*>(p), n); }
    template <class T> void value(const T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        raw(&v, sizeof v);
    }
    const std::string& data() const { return data_; }

private:
    std::string data_;
};

class ByteReader {
public:
    explicit ByteReader(std::string_view data) : data_(data) {}
    // Copies n bytes; at the end of the data nothing is copied and the reader has failed.
    bool raw(void* p, std::size_t n) {
        if (failed_ || n > data_.size() - pos_) {
            failed_ = true;
            return false;
        }
        std::memcpy(p, data_.data() + pos_, n);
        pos_ += n;
        return true;
    }
    template <class T> bool value(T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        return raw(&v, sizeof v);
    }
    std::size_t remaining() const { return data_.size() - pos_; }
    bool failed() const { return failed_; }
    void fail() { failed_ = true; }

private:
    std::string_view data_;
    std::size_t pos_ = 0;
    bool failed_ = false;
};

namespace detail {
template <class U> void putLittle(ByteWriter& out, U v) {
    std::uint8_t b[sizeof(U)];
    for (std::size_t i = 0; i < sizeof(U); ++i)
        b[i] = static_cast<std::uint8_t>(v >> (8 * i));
    out.raw(b, sizeof b);
}
template <class U> bool getLittle(ByteReader& in, U& v) {
    std::uint8_t b[sizeof(U)];
    if (!in.raw(b, sizeof b)) return false;
    v = 0;
    for (std::size_t i = 0; i < sizeof(U); ++i)
        v |= static_cast<U>(b[i]) << (8 * i);
    return true;
}
} // namespace detail

inline void putU8(ByteWriter& out, std::uint8_t v) {
    out.raw(&v, 1);
}
inline void putU32(ByteWriter& out, std::uint32_t v) {
    detail::putLittle(out, v);
}
inline void putU64(ByteWriter& out, std::uint64_t v) {
    detail::putLittle(out, v);
}
inline void putF64(ByteWriter& out, double v) {
    putU64(out, std::bit_cast<std::uint64_t>(v));
}
// A NUL inside a text would end it early on reading; the text is cut there.
inline void putText(ByteWriter& out, const std::string& s) {
    out.raw(s.c_str(), std::char_traits<char>::length(s.c_str()) + 1);
}

inline bool getU8(ByteReader& in, std::uint8_t& v) {
    return in.raw(&v, 1);
}
inline bool getU32(ByteReader& in, std::uint32_t& v) {
    return detail::getLittle(in, v);
}
inline bool getU64(ByteReader& in, std::uint64_t& v) {
    return detail::getLittle(in, v);
}
inline bool getI32(ByteReader& in, std::int32_t& v) {
    std::uint32_t u = 0;
    if (!getU32(in, u)) return false;
    v = static_cast<std::int32_t>(u);
    return true;
}
inline bool getF64(ByteReader& in, double& v) {
    std::uint64_t u = 0;
    if (!getU64(in, u)) return false;
    v = std::bit_cast<double>(u);
    return true;
}
// Reads up to and including the next NUL; fails at the end of the data.
inline bool getText(ByteReader& in, std::string& s) {
    s.clear();
    for (char c;;) {
        if (!in.raw(&c, 1)) return false;
        if (c == '\0') return true;
        s += c;
    }
}

} // namespace trakona
