#include "physics/Units.h"

#include "common/Ascii.h"
#include "common/MessageChannel.h"
#include "physics/Constants.h"

#include <charconv>
#include <cstdlib>
#include <string>
#include <vector>

namespace trakona {
namespace {

struct Named {
    std::string_view name;
    double factor;
};

// The unit table. The degree (0xB0) and per-mille (0x89) signs are the single bytes of the
// Windows-1252 code page in which the project's lattice files are written; the UTF-8 spellings of
// the same signs are accepted too, so that files saved by an editor on Linux read the same.
const std::vector<Named>& unitTable() {
    static const std::vector<Named> table = {
        {"c", kSpeedOfLight},
        {"eV", kElementaryCharge},
        {"m", 1},
        {"kg", 1},
        {"s", 1},
        {"V", 1},
        {"C", 1},
        {"T", 1},
        {"Hz", 1},
        {"g", 0.001},
        {"Gauss", 0.0001},
        {"m_e", kElectronMass},
        {"m_p", kProtonMass},
        {"in", 0.0254},
        {"ft", 0.3048},
        {"\xB0", 0.017453292519943295},
        {"\xC2\xB0", 0.017453292519943295},
        {"rad", 1},
        {"%", 0.01},
        {"\x89", 0.001},
        {"\xE2\x80\xB0", 0.001},
    };
    return table;
}

constexpr Named kPrefixes[] = {
    {"a", 1e-18}, {"f", 1e-15}, {"p", 1e-12}, {"n", 1e-9}, {"u", 1e-6}, {"m", 1e-3}, {"c", 1e-2}, {"d", 1e-1},
    {"D", 1e1},   {"h", 1e2},   {"k", 1e3},   {"M", 1e6},  {"G", 1e9},  {"T", 1e12}, {"P", 1e15}, {"E", 1e18},
};

// A name matches ignoring case when it is the only one of its spelling in any case; when several
// names differ only by case ("c" and "C", "m" and "M"), the exact spelling decides.
template <class Range> const Named* findName(const Range& names, std::string_view text) {
    const Named* found = nullptr;
    int matches = 0;
    for (const Named& n : names)
        if (equalsIgnoringCase(n.name, text)) {
            ++matches;
            if (!found || n.name == text) found = &n;
        }
    if (matches > 1 && found->name != text) return nullptr;
    return found;
}

double tableFactor(std::string_view text) {
    const Named* n = findName(unitTable(), text);
    return n ? n->factor : 0;
}

bool isUnitEnd(char c) {
    switch (c) {
    case ' ':
    case '\t':
    case '\n':
    case '\r':
    case '\v':
    case '\f':
    case '"':
    case '#':
    case '\'':
    case ',':
    case '-':
    case '.':
    case ']':
        return true;
    default:
        return c >= '0' && c <= '9';
    }
}

// Length of the decimal number at position `at` (0 when there is none).
std::size_t scanNumber(std::string_view t, std::size_t at) {
    std::size_t i = at;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < t.size() && asciiDigit(t[i]))
        ++i, ++digits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && asciiDigit(t[i]))
            ++i, ++digits;
    }
    if (digits == 0) return 0;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
        if (j < t.size() && asciiDigit(t[j])) {
            while (j < t.size() && asciiDigit(t[j]))
                ++j;
            i = j;
        }
    }
    return i - at;
}

double parseNumber(std::string_view number) {
    std::string_view body = number;
    if (!body.empty() && body.front() == '+') body.remove_prefix(1);
    double v = 0;
    auto [ptr, ec] = std::from_chars(body.data(), body.data() + body.size(), v);
    if (ec == std::errc()) return v;
    // Out of range: overflow gives ±infinity and underflow ±0, as the C library does.
    return std::strtod(std::string(number).c_str(), nullptr);
}

// Factor of a unit without "/".
double simpleUnit(std::string_view text) {
    if (double f = tableFactor(text); f != 0) return f;
    if (text.empty()) {
        show("[WARNING] Called unit(\"\") with empty string, returning zero!");
        return 0;
    }
    if (double f = tableFactor(text.substr(1)); f != 0)
        if (const Named* prefix = findName(kPrefixes, text.substr(0, 1))) return prefix->factor * f;
    show("[WARNING] Unknown unit '" + std::string(text) + "', assuming unity");
    return 1;
}

} // namespace

// "a/b/c" is a / unit("b/c") = a/(b/c). The parts are read from left to right and combined from
// the right, without recursion, so that a long run of slashes cannot exhaust the stack.
double unit(std::string_view text) {
    std::vector<double> parts;
    for (;;) {
        std::size_t slash = text.find('/');
        parts.push_back(simpleUnit(text.substr(0, slash)));
        if (slash == std::string_view::npos) break;
        text.remove_prefix(slash + 1);
    }
    double f = parts.back();
    for (std::size_t i = parts.size() - 1; i-- > 0;)
        f = parts[i] / f;
    return f;
}

NumberWithUnit readNumberWithUnit(std::string_view text, std::optional<std::string_view> defaultUnit) {
    std::size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t'))
        ++start;
    std::size_t length = scanNumber(text, start);
    if (length == 0) return {};
    NumberWithUnit r;
    r.ok = true;
    r.value = parseNumber(text.substr(start, length));
    std::size_t unitStart = start + length, unitEnd = unitStart;
    while (unitEnd < text.size() && !isUnitEnd(text[unitEnd]))
        ++unitEnd;
    if (unitEnd > unitStart)
        r.value *= unit(text.substr(unitStart, unitEnd - unitStart));
    else if (defaultUnit)
        r.value *= unit(*defaultUnit);
    r.end = unitEnd;
    return r;
}

} // namespace trakona
