// The run record of one simulation: the machine, the beam and the run settings, and the
// operations that turn a machine cell tree into simulation components.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "physics/Machine.h"
#include "physics/Particle.h"
#include "physics/ParticleTypes.h"

namespace trakona {

// The particles of a run; the active ones form the prefix [0, active).
struct Beam {
    std::vector<Particle> particles; // size: all particles; capacity: room before growing
    std::size_t active = 0;
};

struct Simulation {
    // The machine composite with its placed cells (Machine.h); shared by the copies of the record
    // that RF synchronisation tracks with.
    std::shared_ptr<MachineCell> machine;
    Beam beam;
    std::uint32_t seed = 0;
    std::uint32_t seedPitch = 0;
    std::uint32_t effectiveSeed = 0;
    std::int32_t particleDivisor = 1;
    std::int32_t nDecays = 1;
    std::int32_t boundsLoop = 10;
    std::int32_t gridDivisions = 50;
    double t = 0;
    double t0 = 0;
    double tMax = 1e20;
    double dt = 1e-11;
    double work = 0; // million particle-steps
    std::uint64_t steps = 0;
    double errRate = 1e-6;
    double twissInterval = 0; // m; 0 = no automatic moments apertures
    AllowBits allow = kAllowAll;
    bool decaysOff = false;
    bool scatteringOff = false;
};

// Adds a particle of a species created from (effective seed, id), with the machine as its cell
// and its decay clock started; the first inactive particle moves to the end to make room in the
// active prefix. Returns the new particle (valid until the beam grows again).
Particle& addParticle(Simulation& sim, int species, std::uint32_t id);

// Adjusts the boxes of the top-level solenoids so that neighbouring solenoids do not overlap
// while keeping each one's own coil inside.
void trimSolenoidBoxes(MachineCell& machine);

struct StepThreading; // StepThreads.h

// Loaders and tracking that the tracking and component parts provide; empty ones do nothing.
// The run's operations own them and hand them to building and tracking.
struct SimulationHooks {
    // Scattering tables of a data file (path below "datafiles/").
    std::function<std::shared_ptr<const ScatterData>(const std::string& path)> loadScatterData;
    // Field maps of the last top-level "BMagnet" cell.
    std::function<void(Simulation&, const Cell& bmagnet)> loadFieldMaps;
    // RF phases, when the machine holds a top-level "RF" cell.
    std::function<void(Simulation&)> setRfPhases;
    // One time step of tracking, spread over threads as allowed.
    std::function<void(Simulation&, const StepThreading&)> trackStep;
};

// Places the machine's elements in space starting from `initial`, binds them to their cell types,
// gives them their run-time data and sets them up (scattering tables from hooks.loadScatterData),
// gives them bounding boxes, builds the proximity grid, sets RF phases (hooks.setRfPhases) and
// removes inactive cells (from the machine and from its parsed cell).
void BLfromcell(Simulation& sim, const Frame& initial = Frame{}, const SimulationHooks& hooks = {});

// Releases the machine and the beam.
void freeSimulation(Simulation& sim);

} // namespace trakona
