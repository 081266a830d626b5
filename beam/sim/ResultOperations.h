// The run loop's operations that the results database, the genome maker and the queue provide:
// loading "results.dat", the newest result's lattice, taking queued results, making genomes from
// the known results of a lattice (the database's and "samplefiles/<lattice>.txt"), storing
// finished results (signed unless the command line turned signing off) and pruning the database.
#pragma once

#include <optional>
#include <string>

#include "lattice/ResultsText.h"
#include "sim/SimulationOperations.h"

namespace trakona {

class ResultOperations : public SimulationOperations {
public:
    void loadResults() override;
    std::string latticeOfLastResult() override;
    void takeQueuedResult(const RunContext& ctx, Design& design) override;
    void makeGenome(const RunContext& ctx, Design& design, int mode) override;
    void storeResult(const RunContext& ctx, const Design& design, double score, double workMpts,
                     const std::string& name) override;
    std::pair<std::uint64_t, int> resultsFileStats() override;
    void pruneResults(const RunContext& ctx) override;

    const ResultsList& results() const { return results_; }

private:
    // The signing callback under the settings' key, or null when the command line cleared it.
    const SigningCallback* signer(const RunContext& ctx);
    // The queue file of the run mode and the number of runs a quarantine needs.
    static void prepareQueue(const RunContext& ctx, QueueState& queue);

    ResultsList results_;
    std::optional<SigningCallback> signer_;
    std::string signerKey_; // the key signer_ signs with
};

} // namespace trakona
