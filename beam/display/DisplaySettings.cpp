/*
 * Reads and writes four display preferences through a SettingsList, matching keys by prefix. A
 * value that cannot be read leaves the member as it was.
 */
#include "display/DisplaySettings.h"

#include <algorithm>
#include <charconv>

#include "common/SettingsList.h"

namespace trakona {

namespace {
void readFlag(const SettingsList& list, const char* key, bool& flag) {
    // A missing or empty value keeps the flag. Otherwise only a leading Y or y makes it true, so
    // "yes" is true and "x" is false.
    if (const auto v = list.getByPrefix(key); v && !v->empty()) flag = (*v)[0] == 'Y' || (*v)[0] == 'y';
}
void writeFlag(SettingsList& list, const char* key, bool flag) {
    list.setByPrefix(key, flag ? "Y" : "N");
}
void readCount(const SettingsList& list, const char* key, int& count, int max) {
    const auto v = list.getByPrefix(key);
    if (!v) return;
    long long n = 0;
    const char* end = v->data() + v->size();
    // The whole value must be an integer, so "12abc" or "1.5" is ignored. A value that reads is
    // clamped to 1..max, so "0" becomes 1.
    const auto [rest, ec] = std::from_chars(v->data(), end, n);
    if (ec == std::errc() && rest == end) count = static_cast<int>(std::clamp<long long>(n, 1, max));
}
} // namespace

void DisplaySettings::load(const std::string& file) {
    SettingsList list;
    // Whether the file exists is not checked; a missing file leaves every default in place.
    loadSettingsFile(file, list);
    readFlag(list, "Auto view", autoView);
    readFlag(list, "Colours", colours);
    readFlag(list, "Help at start", helpAtStart);
    readCount(list, "Recording frame limit", recordFrameLimit, kMaxRecordFrames);
}

bool DisplaySettings::save(const std::string& file) const {
    // A fresh list is written, so the saved file holds only these four keys, in this order.
    SettingsList list;
    writeFlag(list, "Auto view", autoView);
    writeFlag(list, "Colours", colours);
    writeFlag(list, "Help at start", helpAtStart);
    list.setNumber("Recording frame limit", recordFrameLimit);
    return saveSettingsFile(file, list);
}

} // namespace trakona
