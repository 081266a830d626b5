// The operations the run loop uses from the lattice, simulation, tracking, optimiser and transfer
// parts of trakona, by role. Each part fills in its operations; defaultOperations gives those
// that work without the others (no simulation can be built with them).
#pragma once

#include <any>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "display/Display.h"
#include "common/ByteStream.h"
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
};

// The design of one run: its lattice, its genome and where it came from in the queue. Genome and
// queue state belong to the optimiser and stay opaque here.
struct Design {
    std::string lattice;
    std::any genome; // empty: none yet
    std::any queueState;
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

struct RunOperations {
    // Start-up. openDisplay makes the display of graphics mode (not yet opened).
    std::function<std::unique_ptr<Display>()> openDisplay;
    std::function<void()> buildSpeciesTables;
    std::function<std::vector<std::pair<std::string, int>>()> cellTypeDataSizes; // name, bytes
    std::function<void(const Settings&)> initTransfer;
    // Newest program version the server announced ("Unknown" until known) and its news text.
    std::function<std::pair<std::string, std::string>()> newestVersion;
    // -bintotxt / -txttobin: converts a results file; false when it could not.
    std::function<bool(ImmediateAction, const std::string& input, const std::string& output)> convertResults;

    // Results database and listing.
    std::function<void()> loadResults;
    // -l, -L, -l42: writes the component list for the lattice (empty: newest result) and returns.
    std::function<void(const RunContext&, const std::string& lattice)> listComponents;

    // Downloads when due.
    std::function<void(const RunContext&)> downloadSamplesWhenDue;
    std::function<void(const RunContext&)> updateLatticesWhenDue;

    // Choosing the design.
    std::function<void(const RunContext&, Design&)> takeQueuedResult;
    std::function<std::string()> latticeOfLastResult;
    std::function<std::string(const RunContext&)> chooseLattice; // empty: none
    std::function<void(const RunContext&, Design&, int mode)> makeGenome;
    // Builds the simulation; null when the lattice cannot be built.
    std::function<std::unique_ptr<RunSimulation>(const RunContext&, const Design&)> buildSimulation;

    // Auto-save: the run's state after the version line, and back (null: the bytes do not hold
    // a run; the reader may have failed).
    std::function<std::string(const RunSimulation&, const Design&)> saveRun;
    std::function<std::unique_ptr<RunSimulation>(const RunContext&, ByteReader&, Design&)> restoreRun;

    // Finishing a run.
    std::function<double(const RunSimulation&)> score;
    std::function<void(const RunContext&, const Design&, double score, double workMpts,
                       const std::string& name)>
        storeResult;
    std::function<std::pair<std::uint64_t, int>()> resultsFileStats; // bytes, results
    std::function<bool(const RunContext&, const std::string& file)> sendResults;
    std::function<void(const RunContext&)> pruneResults;
    std::function<void()> mergeThreadOutputs;
    std::function<void()> forgetLatticeCache;
};

RunOperations defaultOperations();

} // namespace trakona
