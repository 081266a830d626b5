// The run loop's operations that lattices and simulation building provide: the cell-type sizes
// checked at start-up, choosing a lattice, building the simulation of a design, saving and
// restoring an unfinished run (auto-save), listing a machine's components ("listcomponents.txt")
// and forgetting the lattice-list cache.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "lattice/Genome.h"
#include "physics/Simulation.h"
#include "physics/StepThreads.h"
#include "sim/RunOperations.h"

namespace trakona {

// The run record template with the loop's settings.
Simulation simulationFromTemplate(const SimulationTemplate& t);

// How the run's steps spread over threads: the settings' particles per extra thread and the
// load-balancing log (the standard output when "-loadbalancing" could not open the file).
StepThreading stepThreading(const RunContext& ctx);

// A built simulation as the run loop drives it; tracking comes from the hooks' trackStep.
class SimulationRun : public RunSimulation {
public:
    SimulationRun(Simulation sim, SimulationHooks hooks, const StepThreading& threading = {})
        : sim_(std::move(sim)), hooks_(std::move(hooks)), threading_(threading) {}
    void trackStep(int threads) override;
    double time() const override { return sim_.t; }
    double tMax() const override { return sim_.tMax; }
    void setTMax(double seconds) override { sim_.tMax = seconds; }
    int activeParticles() const override { return static_cast<int>(sim_.beam.active); }
    int totalParticles() const override { return static_cast<int>(sim_.beam.particles.size()); }
    double workMpts() const override { return sim_.work; }
    std::string machineName() const override { return sim_.machine ? sim_.machine->name() : std::string(); }
    const Simulation* record() const override { return &sim_; }
    Simulation& simulation() { return sim_; }
    const Simulation& simulation() const { return sim_; }

private:
    Simulation sim_;
    SimulationHooks hooks_;
    StepThreading threading_;
};

// The lines "-l42" writes for a design of the old lattice "v4.2", from the values its genome
// parameters took.
std::string oldLatticeListing(const std::vector<std::pair<std::string, double>>& values);

// These operations on top of the others (the base's genome making and newest result's lattice,
// which the component listing uses). A design's genome after makeGenome is never null: an empty
// genome is a random design.
class SimulationOperations : public RunOperations {
public:
    // What the tracking and component parts provide; filled in before the run loop starts.
    SimulationHooks hooks;

    std::vector<std::pair<std::string, int>> cellTypeDataSizes() override;
    std::string chooseLattice(const RunContext& ctx) override;
    void forgetLatticeCache() override;
    void makeGenome(const RunContext& ctx, Design& design, int mode) override;
    std::unique_ptr<RunSimulation> buildSimulation(const RunContext& ctx, const Design& design) override;
    // The built simulation with the design's genome and queue state; the restored design's lattice
    // is the machine's name and its queue file the one of the run mode.
    std::string saveRun(const RunSimulation& run, const Design& design) override;
    std::unique_ptr<RunSimulation> restoreRun(const RunContext& ctx, ByteReader& in, Design& design) override;
    void listComponents(const RunContext& ctx, const std::string& lattice) override;
};

} // namespace trakona
