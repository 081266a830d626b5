// Building the simulation of one run: the lattice interpreted with the design's genome, the run
// settings taken from its parameters and from "-param:" switches, lattice-specific adjustments,
// automatic moments apertures, and the machine placed in space with its beam.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "lattice/Genome.h"
#include "physics/Simulation.h"

namespace trakona {

struct BuildOptions {
    Simulation templateRecord;       // run settings before the lattice's own
    std::vector<std::string> params; // the texts after each "-param:"
    std::optional<int> queuedRuns;   // previous runs of a queued result being rechecked
    bool parseReport = false;
    std::string latticeFolder = "lattices";
    SimulationHooks hooks; // the tracking and component parts' loaders
};

// The run record for a lattice and genome; its machine is null when the lattice gave none. The
// genome gains the genes the lattice asked for; parameterValues (when given) receives the values
// the genome parameters took.
Simulation buildSimulation(const std::string& lattice, Genome& genome, const BuildOptions& options,
                           std::vector<std::pair<std::string, double>>* parameterValues = nullptr);

// Applies one "-param:" text ("name=value" to the parameters cell, "cell.attribute=value" to a
// direct child of the machine); texts without "=" are ignored.
void applyParamSwitch(const std::string& param, Cell& machine, Cell& parameters);

// Inserts a "moments-aperture" cell named "auto-twiss" every `interval` metres along the
// top-level cells that have a length.
void insertMomentsApertures(Cell& machine, double interval);

} // namespace trakona
