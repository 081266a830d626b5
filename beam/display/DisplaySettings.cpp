#include "display/DisplaySettings.h"

#include "common/SettingsList.h"

namespace trakona {

namespace {
void readFlag(const SettingsList& list, const char* key, bool& flag) {
    if (const auto v = list.getByPrefix(key); v && !v->empty()) flag = (*v)[0] == 'Y' || (*v)[0] == 'y';
}
void writeFlag(SettingsList& list, const char* key, bool flag) {
    list.setByPrefix(key, flag ? "Y" : "N");
}
} // namespace

void DisplaySettings::load(const std::string& file) {
    SettingsList list;
    loadSettingsFile(file, list);
    readFlag(list, "Auto view", autoView);
    readFlag(list, "Colours", colours);
    readFlag(list, "Help at start", helpAtStart);
}

bool DisplaySettings::save(const std::string& file) const {
    SettingsList list;
    writeFlag(list, "Auto view", autoView);
    writeFlag(list, "Colours", colours);
    writeFlag(list, "Help at start", helpAtStart);
    return saveSettingsFile(file, list);
}

} // namespace trakona
