// Tracking the beam of a simulation through time: one step for every active particle (fields,
// materials, component events, decays), the per-thread loop, the loss statistics of the cells, the
// ordering of the beam array and the score of a finished run.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "physics/CellTypes.h"
#include "physics/Integrate.h"
#include "physics/Simulation.h"
#include "physics/StepThreads.h"

namespace trakona {

enum class TrackMethod { Normal = 1, Synchronous = 2 };

// What one thread of a step works on (the main thread has index 0).
// What a step made of a particle, for reordering the beam.
enum class ParticleFate : std::uint8_t { Active, Inactive, Decayed };
ParticleFate fateOf(const Particle& p);

struct ThreadRecord {
    Simulation* sim = nullptr;
    std::size_t first = 0, end = 0; // its share of the beam array
    int index = 0;
    std::int64_t* steps = nullptr;  // its particle-step counter
    std::vector<Particle>* created = nullptr; // decay products; null when decays are off
    ParticleFate* fates = nullptr;            // indexed like the beam array; filled for the share
    TrackMethod method = TrackMethod::Normal;
    bool refresh = false;   // recompute the nearby lists in this step
    bool scattering = true; // random scattering in materials
};

// The fields of a particle's nearby components.
class NearbyFields final : public FieldSource {
public:
    explicit NearbyFields(const Particle& p) : p_(p) {}
    void at(const Vec3& pos, double t, Vec3& e, Vec3& b) const override;

private:
    const Particle& p_;
};

// A copy of `from` moved over dt from t through its nearby fields and the given material, with the
// scattering setting of the step being tracked on this thread. Crossing operations re-integrate
// with it.
Particle moveAlong(const Particle& from, double t, double dt, const ScatterData* scatter);

// One time step: every active particle from t to t + dt, spread over threads as `threading` allows
// (method 2: synchronous-particle tracking, only RF events, no scattering, one thread), decay
// products appended behind the active particles in thread order, the shared sums added in thread
// order, the active region reordered, the clock advanced. The results do not depend on the number
// of threads. One step at a time per process.
void trackOneStep(Simulation& sim, bool decaysAllowed, TrackMethod method, const StepThreading& threading);
// The same with `threads` configured threads and the other settings at their defaults.
void trackOneStep(Simulation& sim, bool decaysAllowed, TrackMethod method, int threads);

// The per-thread loop over [first, end) of the beam: advance each particle to the end of the step,
// refresh its nearby list and let it decay. Adds (particle steps + 7)/8 to its counter.
void trackThread(const ThreadRecord& record);

// Advances a particle from t0 towards t1: top-level cell search, bore, material, integration and
// the earliest component event. Returns the time reached.
double advanceParticle(Particle& p, double t0, double t1, int thread, Simulation& sim, TrackMethod method,
                       bool scattering);

// Fills the rows of the component types in the cell-type table; calling it again changes nothing.
void registerComponentTypes();
// What the tracker provides to simulation building and the run: scatter data, bending-magnet field
// maps, RF phasing and one step.
SimulationHooks trackingHooks();
// The component rows, for tracking without the run's operations (the run's operations take
// trackingHooks() as well).
void installTracking();

// The crossing operation that replaces the RF gaps' own during synchronous-particle tracking
// (null: the gaps' own).
CrossingOp& synchronousRfCrossing();

// Counts a lost particle in a cell's loss statistics and releases its nearby list.
void lostParticleIn(Particle& p, MachineCell& cell);

// Moves inactive particles behind the active ones (deleting Decayed ones met on the way).
void reorderActive(Beam& beam);
// The same from the fates of the active particles [0, beam.active) instead of their states: the
// threads that moved the particles record them, so that the reordering reads no particle the
// next step's threads will write.
void reorderActive(Beam& beam, std::vector<ParticleFate>& fates);

// The single number a design is judged by (percentage of the initial beam arriving as muons in the
// energy window, or a penalty in [−2, 0) measuring how close the muons came).
double score(const Simulation& sim);

} // namespace trakona
