/*
 * Supplies the fallbacks: display, species tables and lattice choice come from shared helpers, and
 * conversion and pruning act on the result files directly. Building and restoring yield no
 * simulation, and listing and sending report a fatal text.
 */
#include "sim/RunOperations.h"

#include "common/MessageChannel.h"
#include "lattice/Lattices.h"
#include "lattice/ResultsBinary.h"
#include "lattice/ResultsPrune.h"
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

bool RunOperations::convertResults(ImmediateAction action, const std::string& input, const std::string& output) {
    if (action == ImmediateAction::BinToTxt) {
        bool valid = false;
        // The output is written only once valid shows that the input read as a binary results
        // file.
        const ResultsList list = loadBinaryResults(input, ResultsFormat{}, &valid);
        if (!valid) {
            show("'" + input + "' is no binary results file");
            return false;
        }
        return saveResults(list, output, false);
    }
    // Text input only has to exist; its content is then converted as read.
    if (!platform::fileExists(input)) {
        show("Could not open '" + input + "'");
        return false;
    }
    return saveBinaryResults(trakona::loadResults(input), output);
}

void RunOperations::listComponents(const RunContext&, const std::string&) {
    // Through show, this text ends the program with code 1 unless a message sink is installed.
    show("[FATAL] Component listing is not available in this build");
}

std::string RunOperations::chooseLattice(const RunContext&) {
    const auto names = latticeFiles();
    // Empty when no lattice file exists; otherwise indexes the list with randomBelow of its size.
    return names.empty() ? std::string() : names[static_cast<std::size_t>(randomBelow(static_cast<int>(names.size())))];
}

std::unique_ptr<RunSimulation> RunOperations::buildSimulation(const RunContext&, const Design&) {
    return nullptr;
}

std::unique_ptr<RunSimulation> RunOperations::restoreRun(const RunContext&, ByteReader&, Design&) {
    return nullptr;
}

std::pair<std::uint64_t, int> RunOperations::resultsFileStats() {
    return {fileSize("results.txt"), countResults("results.txt")};
}

void RunOperations::pruneResults(const RunContext& ctx) {
    const Settings& s = ctx.settings;
    pruneDatabase("results.dat", {s.resultsMaxBytes, s.keepMode, s.keepProportion, s.removedStore});
}

bool RunOperations::sendResults(const RunContext&, const std::string&) {
    show("[FATAL] Sending results is not available in this build");
    return false;
}

} // namespace trakona
