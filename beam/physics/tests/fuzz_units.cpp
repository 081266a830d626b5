// Reads any text as a number with a unit, with and without a default unit, and the whole text as
// a unit. Warnings are discarded.
#include "common/MessageChannel.h"
#include "physics/Units.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (trakona::setMessageSink([](const std::string&, bool) {}), true);
    (void)quiet;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    // The first line, when there is one, is used as the default unit of the rest.
    std::string_view defaultUnit;
    if (auto nl = text.find('\n'); nl != std::string_view::npos) {
        defaultUnit = text.substr(0, nl);
        text.remove_prefix(nl + 1);
    }
    trakona::NumberWithUnit a = trakona::readNumberWithUnit(text);
    trakona::NumberWithUnit b = trakona::readNumberWithUnit(text, defaultUnit);
    if (a.end > text.size() || b.end != a.end || a.ok != b.ok) std::abort();
    if (!a.ok && (a.end != 0 || a.value != 0)) std::abort();
    (void)trakona::unit(text);
    return 0;
}
