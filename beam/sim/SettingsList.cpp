/*
 * Keeps settings as an ordered list of key/value pairs, parsed from "key: value" lines and
 * formatted back the same way. Trimming and bounded number parsing are provided alongside. Exact
 * lookups (exists, rename, remove) compare whole keys ignoring ASCII case and act on the first
 * match. Prefix lookups (getByPrefix, setByPrefix) scan from the end, so the last matching entry
 * wins. Entry order is kept, so a saved file lists its entries as read, with new keys appended.
 */
#include "sim/SettingsList.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "platform/Files.h"
#include "sim/AsciiCase.h"

namespace trakona {

std::string trimWhite(std::string_view s) {
    std::size_t b = 0, e = s.size();
    // An all-space input gives an empty string.
    while (b < e && asciiSpace(s[b]))
        ++b;
    while (e > b && asciiSpace(s[e - 1]))
        --e;
    return std::string(s.substr(b, e - b));
}

int parseInt(std::string_view s) {
    // Only the first 64 characters are parsed. strtoll stops at the first non-digit and gives 0
    // when there is none, so "12abc" gives 12 and "abc" gives 0. A result outside int range is
    // clamped, so "99999999999" gives INT_MAX.
    const std::string t(s.substr(0, std::min<std::size_t>(s.size(), 64)));
    errno = 0;
    const long long v = std::strtoll(t.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

double parseDouble(std::string_view s) {
    const std::string t(s.substr(0, std::min<std::size_t>(s.size(), 256)));
    // Text with no number gives 0, while "nan" gives NaN, which callers test for.
    return std::strtod(t.c_str(), nullptr);
}

SettingsList SettingsList::parse(std::string_view text) {
    SettingsList list;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        // Lines without a colon are dropped. The split is at the first colon, so a value such as a
        // URL keeps its own colons.
        const auto colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        list.entries_.emplace_back(trimWhite(line.substr(0, colon)), trimWhite(line.substr(colon + 1)));
    }
    return list;
}

std::string SettingsList::format() const {
    std::string out;
    for (const auto& [k, v] : entries_)
        out += k + ": " + v + "\n";
    return out;
}

std::vector<SettingsList::Entry>::iterator SettingsList::findExact(std::string_view key) {
    return std::find_if(entries_.begin(), entries_.end(),
                        [&](const Entry& e) { return equalsIgnoringCase(e.first, key); });
}

std::optional<std::string> SettingsList::getByPrefix(std::string_view prefix) const {
    // Scanning in reverse makes the last entry with the prefix win when several share it.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
        if (startsWithIgnoringCase(it->first, prefix)) return it->second;
    return std::nullopt;
}

void SettingsList::ensure(const std::string& key, const std::string& value) {
    if (!exists(key)) entries_.emplace_back(key, value);
}

bool SettingsList::rename(std::string_view key, const std::string& newKey) {
    const auto it = findExact(key);
    if (it == entries_.end()) return false;
    it->first = newKey;
    return true;
}

void SettingsList::setByPrefix(const std::string& prefix, const std::string& value) {
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
        if (startsWithIgnoringCase(it->first, prefix)) {
            it->second = value;
            return;
        }
    // With no match, the prefix itself becomes a new key at the end.
    entries_.emplace_back(prefix, value);
}

void SettingsList::setNumber(const std::string& prefix, int value) {
    setByPrefix(prefix, std::to_string(value));
}

bool SettingsList::remove(std::string_view key) {
    const auto it = findExact(key);
    if (it == entries_.end()) return false;
    entries_.erase(it);
    return true;
}

bool SettingsList::exists(std::string_view key) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return equalsIgnoringCase(e.first, key); });
}

bool loadSettingsFile(const std::string& path, SettingsList& list) {
    const auto text = platform::readWholeFile(path);
    if (!text) {
        // An unreadable file leaves an empty list and reports only whether the file exists, so
        // readSettings retries a file that exists but cannot be read.
        list = SettingsList();
        return platform::fileExists(path);
    }
    list = SettingsList::parse(*text);
    return true;
}

bool saveSettingsFile(const std::string& path, const SettingsList& list) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const std::string text = list.format();
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose is checked as well, since buffered data may fail to write only at close.
    return std::fclose(f) == 0 && ok;
}

} // namespace trakona
