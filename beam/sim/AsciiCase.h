// Case-insensitive comparisons of 8-bit texts, folding only the ASCII letters (so Windows-1252
// bytes such as the degree sign compare as themselves, whatever the locale), and the ASCII white
// space that separates words in them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace trakona {

constexpr bool asciiSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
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

} // namespace trakona
