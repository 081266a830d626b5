// Raw little-endian byte streams for the program's binary files: a writer that collects bytes in
// memory and a reader that refuses to read past the end.
#pragma once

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

} // namespace trakona
