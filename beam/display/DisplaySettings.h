// The display's own preferences, kept in "display.dat" as "key: value" lines.
#pragma once

#include <string>

namespace trakona {

inline constexpr const char* kDisplaySettingsFile = "display.dat";

struct DisplaySettings {
    bool autoView = true;
    bool colours = true;
    bool helpAtStart = false;

    // Missing or unreadable entries keep their value.
    void load(const std::string& file);
    bool save(const std::string& file) const;
};

} // namespace trakona
