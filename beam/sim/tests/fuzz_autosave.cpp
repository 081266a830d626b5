// Fuzz target for the auto-save reader: any bytes as an auto-save file are checked (integrity
// block, version line) and their queue section read without fault or oversized allocation.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "sim/AutoSave.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string_view payload;
    if (trakona::checkAutoSave(bytes, "v4.44d", &payload) == trakona::AutoSaveCheck::Valid) {
        trakona::ByteReader in(payload);
        trakona::SavedQueueState q;
        trakona::readQueueSection(in, q);
    }
    // The sections after the integrity check meet the same bytes when a file is valid; read them
    // directly too, since random input rarely carries a matching block.
    trakona::ByteReader raw(bytes);
    trakona::SavedQueueState q;
    while (trakona::readQueueSection(raw, q)) {
    }
    return 0;
}
