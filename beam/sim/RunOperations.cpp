#include "sim/RunOperations.h"

#include "common/MessageChannel.h"
#include "lattice/Lattices.h"
#include "physics/ParticleTypes.h"
#include "platform/Files.h"

// The operations' defaults: what works without the lattice, simulation, optimiser and transfer
// parts.
namespace trakona {

std::unique_ptr<Display> RunOperations::openDisplay() {
    return makeDisplay();
}

void RunOperations::buildSpeciesTables() {
    trakona::buildSpeciesTables();
}

std::vector<std::pair<std::string, int>> RunOperations::cellTypeDataSizes() {
    return {};
}

bool RunOperations::convertResults(ImmediateAction, const std::string&, const std::string&) {
    show("[FATAL] Results file conversion is not available in this build");
    return false;
}

void RunOperations::listComponents(const RunContext&, const std::string&) {
    show("[FATAL] Component listing is not available in this build");
}

std::string RunOperations::chooseLattice(const RunContext&) {
    const auto names = latticeFiles();
    return names.empty() ? std::string() : names[static_cast<std::size_t>(randomBelow(static_cast<int>(names.size())))];
}

std::unique_ptr<RunSimulation> RunOperations::buildSimulation(const RunContext&, const Design&) {
    return nullptr;
}

std::unique_ptr<RunSimulation> RunOperations::restoreRun(const RunContext&, ByteReader&, Design&) {
    return nullptr;
}

std::pair<std::uint64_t, int> RunOperations::resultsFileStats() {
    for (const auto& e : platform::listFolder("."))
        if (e.name == "results.txt") return {e.size, 0};
    return {0, 0};
}

bool RunOperations::sendResults(const RunContext&, const std::string&) {
    show("[FATAL] Sending results is not available in this build");
    return false;
}

} // namespace trakona
