/*
 * Holds settings as an ordered vector of key/value pairs, which parse builds from text and format
 * turns back into text. Exact-key operations act on the first matching entry and prefix operations
 * on the last, so with duplicate keys the later line wins on both reading and setting.
 * loadSettingsFile and saveSettingsFile connect the list to files through the platform reader and
 * stdio.
 */
#include "common/SettingsList.h"

#include <algorithm>

#include "common/Ascii.h"
#include "platform/Files.h"

namespace trakona {

SettingsList SettingsList::parse(std::string_view text) {
    SettingsList list;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        // Only the first colon splits the line, so "Time: 12:30" gives key "Time" and value
        // "12:30".
        const auto colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        // Lines end at '\n'; a '\r' before it is white space and is trimmed away.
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

// Finds the first entry whose key matches exactly apart from case, so rename and remove change
// only one of several duplicates.
std::vector<SettingsList::Entry>::iterator SettingsList::findExact(std::string_view key) {
    return std::find_if(entries_.begin(), entries_.end(),
                        [&](const Entry& e) { return equalsIgnoringCase(e.first, key); });
}

std::optional<std::string> SettingsList::getByPrefix(std::string_view prefix) const {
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

// With no match, the prefix itself becomes the key of a new entry at the end.
void SettingsList::setByPrefix(const std::string& prefix, const std::string& value) {
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
        if (startsWithIgnoringCase(it->first, prefix)) {
            it->second = value;
            return;
        }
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
    // On a failed read the list is emptied, and the result tells a missing file apart from one
    // that exists but could not be read.
    if (!text) {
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
    // fclose runs even after a short write, and either failure makes the save fail.
    return std::fclose(f) == 0 && ok;
}

} // namespace trakona
