/*
 * Gives the run loop a complete table of operations in which nearly every entry does nothing or
 * returns an empty result. Only the display, species tables, lattice choice and results-file size
 * do real work. Converting, listing and sending report "[FATAL]" and return failure where a result
 * is expected.
 */
#include <cstdlib>

#include "lattice/Lattices.h"
#include "platform/Files.h"
#include "common/Ascii.h"
#include "common/MessageChannel.h"
#include "sim/RunOperations.h"
#include "common/SettingsList.h"
#include "physics/ParticleTypes.h"

namespace trakona {

RunOperations defaultOperations() {
    RunOperations ops;
    ops.openDisplay = [] { return makeDisplay(); };
    ops.buildSpeciesTables = [] { buildSpeciesTables(); };
    // No cell types are reported, so the size check in initialisation finds nothing.
    ops.cellTypeDataSizes = [] { return std::vector<std::pair<std::string, int>>{}; };
    ops.initTransfer = [](const Settings&) {};
    // "Unknown" as the newest version keeps the new-version notice from being drawn.
    ops.newestVersion = [] { return std::pair<std::string, std::string>("Unknown", ""); };
    ops.convertResults = [](ImmediateAction, const std::string&, const std::string&) {
        show("[FATAL] Results file conversion is not available in this build");
        return false;
    };
    ops.loadResults = [] {};
    ops.listComponents = [](const RunContext&, const std::string&) {
        show("[FATAL] Component listing is not available in this build");
    };
    ops.downloadSamplesWhenDue = [](const RunContext&) {};
    ops.updateLatticesWhenDue = [](const RunContext&) {};
    ops.takeQueuedResult = [](const RunContext&, Design&) {};
    ops.latticeOfLastResult = [] { return std::string(); };
    ops.chooseLattice = [](const RunContext&) {
        const auto names = latticeFiles();
        // std::rand picks one lattice file at random; with no files the empty name makes
        // chooseDesign stop the run loop.
        return names.empty() ? std::string() : names[static_cast<std::size_t>(std::rand()) % names.size()];
    };
    ops.makeGenome = [](const RunContext&, Design&, int) {};
    // A null simulation makes the run loop retry with a new design until its attempt limit is
    // reached, then exit with code 1.
    ops.buildSimulation = [](const RunContext&, const Design&) { return std::unique_ptr<RunSimulation>(); };
    ops.saveRun = [](const RunSimulation&, const Design&) { return std::string(); };
    ops.restoreRun = [](const RunContext&, ByteReader&, Design&) { return std::unique_ptr<RunSimulation>(); };
    ops.score = [](const RunSimulation&) { return 0.0; };
    ops.storeResult = [](const RunContext&, const Design&, double, double, const std::string&) {};
    ops.resultsFileStats = [] {
        // The folder listing is searched for "results.txt"; its size is returned with a count of
        // 0, and 0 bytes when the file is absent.
        const auto size = platform::listFolder(".");
        for (const auto& e : size)
            if (e.name == "results.txt") return std::pair<std::uint64_t, int>(e.size, 0);
        return std::pair<std::uint64_t, int>(0, 0);
    };
    ops.sendResults = [](const RunContext&, const std::string&) {
        show("[FATAL] Sending results is not available in this build");
        return false;
    };
    ops.pruneResults = [](const RunContext&) {};
    ops.mergeThreadOutputs = [] {};
    ops.forgetLatticeCache = [] {};
    return ops;
}

} // namespace trakona
