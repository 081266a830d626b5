// Fuzz target: a lattice text interpreted end to end (Cish, statement parser), the machine built
// (frames, boxes, proximity grid), dumped as text and read back, and its binary cell tree written
// and read. No input may crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/MessageChannel.h"
#include "lattice/LatticeInterpreter.h"
#include "physics/CellTree.h"
#include "physics/Simulation.h"
#include "common/tests/QuietMessages.h"

using namespace trakona;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    test::quietMessages();
    if (size > 20000) return 0;
    static CishLimits limits = [] {
        CishLimits l;
        l.maxSteps = 2'000'000;
        l.parseWorkBase = 2'000'000;
        return l;
    }();
    InterpretOptions options;
    options.limits = &limits;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Genome genome;
    Interpretation r = interpretText(text, genome, "fuzz", options);
    if (!r.machine) return 0;
    Simulation sim;
    sim.machine = mirrorTree(r.machine);
    sim.gridDivisions = 8;
    BLfromcell(sim);
    const std::string dump = dumpCellTree(*sim.machine, true);
    if (dump.size() < 20000) {
        Genome again;
        interpretText(dump, again, "fuzz", options);
    }
    ByteWriter out;
    writeCellTree(out, *sim.machine);
    ByteReader in(out.data());
    auto back = readCellTree(in, 8);
    if (!back) __builtin_trap();
    return 0;
}
