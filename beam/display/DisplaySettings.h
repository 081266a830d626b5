// The display's own preferences, kept in "display.dat" as "key: value" lines.
#pragma once

#include <string>

namespace trakona {

inline constexpr const char* kDisplaySettingsFile = "display.dat";

struct DisplaySettings {
    bool autoView = true;
    bool colours = true;
    bool helpAtStart = false;
    // The most frames one recording writes before it stops by itself.
    int recordFrameLimit = 1000;
    static constexpr int kMaxRecordFrames = 100000;

    // Missing or unreadable entries keep their value; a frame limit out of 1..kMaxRecordFrames is
    // brought into it.
    void load(const std::string& file);
    bool save(const std::string& file) const;
};

} // namespace trakona
