// Fuzz target for the auto-save reader: any bytes as an auto-save file are checked (integrity
// block, version line) and the run state after it (run record, queue section, genome, cell tree,
// beam) read without fault or oversized allocation.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/MessageChannel.h"
#include "sim/AutoSave.h"
#include "sim/RunState.h"
#include "common/tests/QuietMessages.h"

using namespace trakona;

namespace {

void readState(std::string_view bytes) {
    ByteReader in(bytes);
    Simulation sim;
    Genome genome;
    QueueState q;
    readRunState(in, sim, genome, q);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    test::quietMessages();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string_view payload;
    if (checkAutoSave(bytes, "v4.44d", &payload) == AutoSaveCheck::Valid) readState(payload);
    // Random input rarely carries a matching block: read the state directly too, and the queue
    // section, which the state holds behind the 124-byte record, from the start.
    readState(bytes);
    ByteReader raw(bytes);
    QueueState q;
    while (readQueueSection(raw, q)) {
    }
    return 0;
}
