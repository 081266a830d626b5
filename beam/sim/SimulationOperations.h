// The run loop's operations that lattices and simulation building provide: the cell-type sizes
// checked at start-up, choosing a lattice, building the simulation of a design, saving and
// restoring an unfinished run (auto-save), listing a machine's components ("listcomponents.txt")
// and forgetting the lattice-list cache.
//
// A design's genome travels in Design::genome as a std::shared_ptr<Genome>, so that the genes the
// lattice adds while it is interpreted stay with the design.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "lattice/Genome.h"
#include "sim/AutoSave.h"
#include "sim/RunOperations.h"
#include "physics/Simulation.h"

namespace trakona {

// The genome of a design (a new empty one is stored when it has none).
std::shared_ptr<Genome> designGenome(Design& design);
std::shared_ptr<Genome> designGenome(const Design& design);

// The queue state of a design (kept in Design::queueState as a SavedQueueState); not in the queue
// when it has none.
SavedQueueState designQueueState(const Design& design);

// The run record template with the loop's settings.
Simulation simulationFromTemplate(const SimulationTemplate& t);

// A built simulation as the run loop drives it; tracking comes from simulationHooks().trackStep.
class SimulationRun : public RunSimulation {
public:
    explicit SimulationRun(Simulation sim) : sim_(std::move(sim)) {}
    void trackStep(int threads) override;
    double time() const override { return sim_.t; }
    double tMax() const override { return sim_.tMax; }
    void setTMax(double seconds) override { sim_.tMax = seconds; }
    int activeParticles() const override { return static_cast<int>(sim_.beam.active); }
    int totalParticles() const override { return static_cast<int>(sim_.beam.particles.size()); }
    double workMpts() const override { return sim_.work; }
    std::string machineName() const override { return sim_.machine ? sim_.machine->name() : std::string(); }
    Simulation& simulation() { return sim_; }
    const Simulation& simulation() const { return sim_; }

private:
    Simulation sim_;
};

// The lines "-l42" writes for a design of the old lattice "v4.2", from the values its genome
// parameters took.
std::string oldLatticeListing(const std::vector<std::pair<std::string, double>>& values);

// Fills in these operations. Call it after the operations that give the newest result's lattice
// and make genomes are in place: the component listing uses them.
void addSimulationOperations(RunOperations& ops);

} // namespace trakona
