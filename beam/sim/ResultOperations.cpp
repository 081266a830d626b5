/*
 * Keeps the results list from "results.dat" in memory for genome making, while storing and pruning
 * act on the database file and a prune that changes it reloads the list. Signing uses a callback
 * cached per key. Each queue operation first fills the queue state's file and required run count
 * from the command line and settings.
 */
#include "sim/ResultOperations.h"

#include "common/ProgramPaths.h"
#include "lattice/GenomeMaker.h"
#include "lattice/ResultQueue.h"
#include "lattice/ResultSigning.h"
#include "lattice/ResultsPrune.h"

namespace trakona {

namespace {
constexpr const char* kDatabase = "results.dat";
constexpr const char* kOutbox = "results.txt";
} // namespace

void ResultOperations::loadResults() {
    results_ = trakona::loadResults(kDatabase);
}

std::string ResultOperations::latticeOfLastResult() {
    // Walks from newest to oldest and skips results without a lattice or with an empty one;
    // returns an empty string when none has one.
    for (auto it = results_.rbegin(); it != results_.rend(); ++it)
        if (auto lattice = it->lattice(); lattice && !lattice->empty()) return *lattice;
    return {};
}

const SigningCallback* ResultOperations::signer(const RunContext& ctx) {
    if (!ctx.commandLine.signing) return nullptr;
    // A settings file read again between runs may name another key.
    if (!signer_ || signerKey_ != ctx.settings.signingKey) {
        signer_ = makeSigningCallback(ctx.settings.signingKey);
        signerKey_ = ctx.settings.signingKey;
    }
    // The pointer stays valid until a later call with another key replaces signer_.
    return &*signer_;
}

void ResultOperations::prepareQueue(const RunContext& ctx, QueueState& queue) {
    queue.file = ctx.commandLine.queueFile();
    queue.runsRequired = ctx.settings.rechecks;
}

void ResultOperations::takeQueuedResult(const RunContext& ctx, Design& design) {
    prepareQueue(ctx, design.queue);
    // The design's genome is replaced only when the queue yields one; otherwise it keeps its
    // earlier value.
    if (auto genome = trakona::takeQueuedResult(design.queue, design.lattice, signer(ctx))) design.genome = genome;
}

void ResultOperations::makeGenome(const RunContext& ctx, Design& design, int mode) {
    KnownResults known;
    for (const auto& r : selectByLattice(results_, design.lattice))
        known.results.push_back({r.genomeValue(false), r.score});
    // local counts only the database's results, so the sample file's entries appended after it lie
    // beyond that index; for example, 3 database results and 5 samples give local 3 of 8.
    known.local = known.results.size();
    // A lattice name reaching outside the folders is refused when the lattice is built.
    if (isContainedName(design.lattice))
        for (const auto& r : readResultsFile("samplefiles/" + design.lattice + ".txt", {}, design.lattice))
            known.results.push_back({r.genomeValue(false), r.score});
    // The design's previous genome, or null, is passed to the maker.
    design.genome = std::make_shared<Genome>(
        trakona::makeGenome(known, design.lattice, mode, ctx.settings.trialRatios, design.genome.get()));
}

void ResultOperations::storeResult(const RunContext& ctx, const Design& design, double score, double workMpts,
                                   const std::string& name) {
    Genome genome = design.genome ? *design.genome : Genome();
    // A copy, so the const design's queue stays as it was while its file and run count are filled
    // in.
    QueueState queue = design.queue;
    prepareQueue(ctx, queue);
    trakona::storeResult(genome, score, workMpts, name, signer(ctx), results_, ResultsFormat{}, queue,
                         ResultFiles{kDatabase, kOutbox, "lattices"});
}

std::pair<std::uint64_t, int> ResultOperations::resultsFileStats() {
    return {fileSize(kOutbox), countResults(kOutbox)};
}

void ResultOperations::pruneResults(const RunContext& ctx) {
    PruneSettings prune;
    prune.maxBytes = ctx.settings.resultsMaxBytes;
    prune.keepMode = ctx.settings.keepMode;
    prune.keepProportion = ctx.settings.keepProportion;
    prune.removedStore = ctx.settings.removedStore;
    // The designs of the next runs are bred from what the database keeps.
    if (pruneDatabase(kDatabase, prune)) loadResults();
}

} // namespace trakona
