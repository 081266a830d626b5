/*
 * Names each particle state for printing and gives a particle's kinetic quantities from its proper
 * velocity.
 */
#include "physics/Particle.h"

#include "physics/Kinematics.h"

namespace trakona {

const char* stateName(ParticleState state) {
    switch (state) {
    case ParticleState::Finished:
        return "Finished";
    case ParticleState::Active:
        return "Active";
    case ParticleState::Stopped:
        return "Stopped";
    case ParticleState::Reimpact:
        return "Reimpact";
    case ParticleState::WrongEnergy:
        return "WrongEnergy";
    case ParticleState::Decayed:
        return "Decayed";
    default:
        return "Mallards";
    }
}

double gammaMinusOne(const Particle& p) {
    return gammaMinusOneOfU(p.u);
}

// Uses the cancellation-free γ − 1, so slow particles keep precision; the result is in the units
// of the kind's rest energy.
double kineticEnergy(const Particle& p) {
    return gammaMinusOneOfU(p.u) * p.kind().restEnergy;
}

} // namespace trakona
