// The particle record moved by the tracker, its states, and draws from its own random stream.
#pragma once

#include "physics/CacheLinePool.h"
#include "physics/ParticleTypes.h"
#include "physics/RandomStream.h"
#include "physics/Vec3.h"

#include <cstdint>
#include <vector>

namespace trakona {

struct MachineCell;

// Each tracking thread rewrites the nearby lists of its particles at every advance: each list has
// cache lines of its own.
using NearbyList = std::vector<MachineCell*, CacheLineAllocator<MachineCell*>>;

enum class ParticleState : std::int32_t {
    Finished = -1,        // reached the end of the machine within the accepted energies
    Active = 0,           // being tracked
    Stopped = 1,          // lost in a bore, coil, absorber, cavity wall or aperture
    Reimpact = 3,         // re-entered the target rod of a rod source
    WrongEnergy = 4,      // reached the end outside the accepted energy window
    BelowScatterData = 5, // momentum below the range of a material's scattering data
    AboveScatterData = 6, // momentum above that range
    Decayed = 10,         // all its decays have happened; removed from the beam
};

// "Active", "Stopped", ...; "Mallards" for a value without a name (also 5 and 6).
const char* stateName(ParticleState state);

// The field order follows the beam records of the auto-save and output files.
struct Particle {
    Vec3 pos;                    // position (m)
    Vec3 u;                      // proper velocity γ·v (m/s)
    double weight = 1;           // statistical weight
    double tau = 0;              // proper time (s)
    double decayTau = 1e20;      // proper time of the next decay (s)
    double time = 0;             // laboratory time tracked up to; 0 = from the current step
    std::int32_t decaysLeft = 0; // remaining decay splits
    std::uint32_t seed = 0;      // seed value the particle was created with
    std::uint32_t stream = 0;    // key of the particle's random stream
    std::uint32_t draws = 0;     // draws taken from the stream so far
    std::int32_t species = -1;   // index into the species table; −1 until set
    ParticleState state = ParticleState::Active;
    MachineCell* machine = nullptr;   // the machine the particle moves in
    std::int32_t cellIndex = -1;      // top-level cell last found in; −1 before the first search
    NearbyList nearby;           // components near the particle (refreshed by the tracker)

    // Created from (a, b): seed b and stream key H(a, b); a particle created from (0, 0) holds
    // the values that beam records do not store.
    Particle() : Particle(0, 0) {}
    Particle(std::uint32_t a, std::uint32_t b) : seed(b), stream(streamHash(a, b)) {}

    bool active() const { return state == ParticleState::Active; }
    const Species& kind() const { return trakona::species(species); }
    // Frees the nearby list, as when the particle leaves the beam.
    void releaseNearby() { NearbyList().swap(nearby); }
};

// Draws from a particle's stream at its current draw index, advancing the counter by one.
inline double drawUniform(Particle& p) {
    return streamUniform(p.stream, p.draws++);
}
inline double drawUniform(Particle& p, double a) {
    return streamUniform(p.stream, p.draws++, a);
}
inline std::uint32_t drawBelow(Particle& p, std::uint32_t n) {
    return streamBelow(p.stream, p.draws++, n);
}
inline double drawExponential(Particle& p) {
    return streamExponential(p.stream, p.draws++);
}
inline double drawNormal(Particle& p, double mean, double variance) {
    return streamNormal(p.stream, p.draws++, mean, variance);
}
inline std::uint32_t drawHash(Particle& p) {
    return streamHash(p.stream, p.draws++);
}
// A vector uniformly distributed in the unit ball, by rejection of three draws 2U − 1 at a time.
// The centre is rejected too, so the result always has a direction.
inline Vec3 drawInUnitBall(Particle& p) {
    for (;;) {
        Vec3 v{2 * drawUniform(p) - 1, 2 * drawUniform(p) - 1, 2 * drawUniform(p) - 1};
        double s = norm2(v);
        if (s <= 1 && s > 0) return v;
    }
}

// Kinetic energy (J) and γ − 1 of a particle with a species.
double kineticEnergy(const Particle& p);
double gammaMinusOne(const Particle& p);

} // namespace trakona
