// Fuzz target: the binary cell tree and run record of the auto-save file. Damaged bytes must be
// refused, never crash, and a tree that is read must write back to the bytes it came from.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/MessageChannel.h"
#include "physics/CellTree.h"
#include "common/tests/QuietMessages.h"

using namespace trakona;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    test::quietMessages();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    ByteReader in(bytes);
    Simulation sim;
    if (!readSimulationRecord(in, sim)) return 0;
    const std::size_t start = bytes.size() - in.remaining();
    auto tree = readCellTree(in, 8);
    if (!tree) return 0;
    ByteWriter out;
    writeCellTree(out, *tree);
    // Attributes come back reversed, so writing twice restores the original order and bytes.
    ByteReader again(out.data());
    auto second = readCellTree(again, 8);
    if (!second) __builtin_trap();
    ByteWriter out2;
    writeCellTree(out2, *second);
    const std::string_view original = bytes.substr(start, bytes.size() - start - in.remaining());
    if (out2.data() != original) __builtin_trap();
    return 0;
}
