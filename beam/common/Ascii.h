// ASCII character classes and case-insensitive comparisons of 8-bit texts. Only the ASCII letters
// fold and count as letters (so Windows-1252 bytes such as the degree sign compare as themselves
// and are no letters, whatever the locale); white space is the ASCII white space.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace trakona {

constexpr bool asciiSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

constexpr bool asciiDigit(char c) {
    return c >= '0' && c <= '9';
}

constexpr bool asciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

constexpr char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i])) return false;
    return true;
}

constexpr bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && equalsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

constexpr bool containsIgnoringCase(std::string_view text, std::string_view part) {
    for (std::size_t at = 0; at + part.size() <= text.size(); ++at)
        if (equalsIgnoringCase(text.substr(at, part.size()), part)) return true;
    return false;
}

inline std::string asciiLowered(std::string s) {
    for (char& c : s)
        c = asciiLower(c);
    return s;
}

// The text without its leading and trailing white space.
inline std::string trimWhite(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && asciiSpace(s[b]))
        ++b;
    while (e > b && asciiSpace(s[e - 1]))
        --e;
    return std::string(s.substr(b, e - b));
}

} // namespace trakona
