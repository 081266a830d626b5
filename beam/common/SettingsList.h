// The entry list of a settings file: lines "key: value" held in file order. All key comparisons
// ignore letter case.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace trakona {

class SettingsList {
public:
    using Entry = std::pair<std::string, std::string>;

    // Lines without a colon are skipped; key and value are trimmed of white space. Lines may be
    // of any length and hold any bytes.
    static SettingsList parse(std::string_view text);
    // Every entry as "key: value\n", in list order.
    std::string format() const;

    // Value of the last entry whose key begins with prefix.
    std::optional<std::string> getByPrefix(std::string_view prefix) const;
    // Appends (key, value) unless an entry has exactly this key.
    void ensure(const std::string& key, const std::string& value);
    // Gives the entry with exactly this key the new key text.
    bool rename(std::string_view key, const std::string& newKey);
    // The last entry whose key begins with prefix gets the value; appends (prefix, value) if none.
    void setByPrefix(const std::string& prefix, const std::string& value);
    void setNumber(const std::string& prefix, int value);
    // Removes the entry with exactly this key.
    bool remove(std::string_view key);
    bool exists(std::string_view key) const;

    const std::vector<Entry>& entries() const { return entries_; }
    bool empty() const { return entries_.empty(); }

private:
    std::vector<Entry>::iterator findExact(std::string_view key);
    std::vector<Entry> entries_;
};

// Loads a settings file; returns whether the file exists (it may still hold no entries).
bool loadSettingsFile(const std::string& path, SettingsList& list);
// Writes the list as text; returns whether it could be written.
bool saveSettingsFile(const std::string& path, const SettingsList& list);

} // namespace trakona
