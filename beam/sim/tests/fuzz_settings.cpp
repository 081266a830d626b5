// Fuzz target for the settings reader: any bytes as "config.txt" must read, migrate, complete and
// convert without fault, and the written-back text must read back to the same entries.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "sim/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    trakona::SettingsList list =
        trakona::SettingsList::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    trakona::Settings settings;
    trakona::applySettings(list, settings);
    const std::string text = list.format();
    if (trakona::SettingsList::parse(text).entries() != list.entries()) std::abort();
    if (settings.cpuThrottle < 1 || settings.cpuThrottle > 100 || settings.rechecks < 5) std::abort();
    return 0;
}
