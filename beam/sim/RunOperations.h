// The operations the run loop uses from the lattice, simulation, tracking, optimiser and transfer
// parts of trakona, by role, and the run's design and context they work on.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/ByteStream.h"
#include "display/Display.h"
#include "lattice/Genome.h"
#include "lattice/ResultRecord.h"
#include "lattice/QueueState.h"
#include "sim/CommandLine.h"
#include "sim/Settings.h"

namespace trakona {

// Run settings copied into every new simulation.
struct SimulationTemplate {
    double tMax = 1e20; // s
    double dt = 1e-11;  // s
    double errRate = 1e-6;
    int nDecays = 1;
    int particleDivisor = 1;
    int boundsLoop = 10;
    int proximityGrid = 50;
    double twissInterval = 0;
    std::uint32_t trialTypeAllow = 0xffffffffu;
    bool decays = true;
    bool scattering = true;
};

// A built or restored simulation as the run loop sees it.
class RunSimulation {
public:
    virtual ~RunSimulation() = default;
    // Advances by one time step, with decays and scattering, on up to `threads` threads.
    virtual void trackStep(int threads) = 0;
    virtual double time() const = 0; // s
    virtual double tMax() const = 0; // s
    virtual void setTMax(double seconds) = 0;
    virtual int activeParticles() const = 0;
    virtual int totalParticles() const = 0;
    virtual double workMpts() const = 0; // million particle-steps done
    virtual std::string machineName() const = 0;
    // The run record the display draws (machine and beam); null when there is none.
    virtual const Simulation* record() const { return nullptr; }
};

// The design of one run: its lattice, its genome and where it came from in the queue. The
// genome is shared so that the genes the lattice adds while it is interpreted stay with the
// design.
struct Design {
    std::string lattice;
    std::shared_ptr<Genome> genome; // null: none yet
    QueueState queue;
};

// What the operations may read of the loop's state.
struct RunContext {
    const Settings& settings;
    const CommandLine& commandLine;
    const SimulationTemplate& simulationTemplate;
    const std::string& userName;
    int threads;
    std::FILE* loadBalanceLog; // open for appending with -loadbalancing, else null
};

// The operations the run loop uses from the other parts of trakona. Every operation has a
// default that works without those parts (no simulation can be built with them); a part, or a
// fake in a test, overrides the operations it provides.
class RunOperations {
public:
    virtual ~RunOperations() = default;

    // Start-up. openDisplay makes the display of graphics mode (not yet opened).
    virtual std::unique_ptr<Display> openDisplay();
    virtual void buildSpeciesTables();
    virtual std::vector<std::pair<std::string, int>> cellTypeDataSizes(); // name, bytes
    virtual void initTransfer(const Settings&) {}
    // Newest program version the server announced ("Unknown" until known) and its news text.
    virtual std::pair<std::string, std::string> newestVersion() { return {"Unknown", ""}; }
    // -bintotxt / -txttobin: converts a results file (binary to text, text to binary); false
    // when the input cannot be read as such a file or the output cannot be written.
    virtual bool convertResults(ImmediateAction action, const std::string& input, const std::string& output);

    // Results database and listing.
    virtual void loadResults() {}
    // -l, -L, -l42: writes the component list for the lattice (empty: newest result) and returns.
    virtual void listComponents(const RunContext& ctx, const std::string& lattice);

    // Downloads when due.
    virtual void downloadSamplesWhenDue(const RunContext&) {}
    virtual void updateLatticesWhenDue(const RunContext&) {}

    // Choosing the design.
    virtual void takeQueuedResult(const RunContext&, Design&) {}
    virtual std::string latticeOfLastResult() { return {}; }
    virtual std::string chooseLattice(const RunContext& ctx); // empty: none
    virtual void makeGenome(const RunContext&, Design&, int /*mode*/) {}
    // Builds the simulation; null when the lattice cannot be built.
    virtual std::unique_ptr<RunSimulation> buildSimulation(const RunContext& ctx, const Design& design);

    // Auto-save: the run's state after the version line, and back (null: the bytes do not hold
    // a run; the reader may have failed).
    virtual std::string saveRun(const RunSimulation&, const Design&) { return {}; }
    virtual std::unique_ptr<RunSimulation> restoreRun(const RunContext& ctx, ByteReader& in, Design& design);

    // Finishing a run.
    virtual double score(const RunSimulation&) { return 0; }
    virtual void storeResult(const RunContext&, const Design&, double /*score*/, double /*workMpts*/,
                             const std::string& /*name*/) {}
    virtual std::pair<std::uint64_t, int> resultsFileStats(); // bytes, results of "results.txt"
    virtual bool sendResults(const RunContext& ctx, const std::string& file);
    // Prunes "results.dat" by the settings' size limit, keep mode, proportion and removed store.
    virtual void pruneResults(const RunContext& ctx);
    virtual void mergeThreadOutputs() {}
    virtual void forgetLatticeCache() {}
};

} // namespace trakona
