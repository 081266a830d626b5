// Decays of unstable particles: the decay clock, the split of a particle into its products with n
// decay splits, and the phase-space generator of the products' momenta.
#pragma once

#include "physics/Particle.h"
#include "physics/ParticleTypes.h"
#include "physics/Vec3.h"

#include <span>
#include <vector>

namespace trakona {

// Schedules the first decay of a particle whose species and proper time are set: unstable species
// get nDecays splits and a decay proper time τ + lifetime·E/nDecays (one draw); stable species,
// and nDecays ≤ 0, get no decays.
void startDecayClock(Particle& p, int nDecays);

// Runs the decay check of an active particle after its step: when a split is due, picks a channel
// by branching ratio, appends the allowed products (each with 1/decaysLeft of the parent's weight,
// its own stream and decay clock) to `created`, and either schedules the parent's next split
// (keeping the rest of its weight) or marks it Decayed. Returns whether a split happened.
bool decay(Particle& p, int nDecays, const AllowBits& allow, std::vector<Particle>& created);

// Momenta (kg·m/s) of products of the given masses (kg, at least two) in the rest frame of a
// parent of mass M (kg), drawn uniformly in phase space from the particle's stream. Products 0
// and 1 are solved exactly as a two-body split of what the others leave.
std::vector<Vec3> phaseSpaceMomenta(double M, std::span<const double> masses, Particle& rng);

// Proper velocity (m/s) of a product of momentum p (kg·m/s) and mass m (kg). A massless product
// (a neutrino) gets γ = 1e20 along its momentum, so that it moves at c with finite numbers.
Vec3 properVelocityOfMomentum(const Vec3& p, double m);

} // namespace trakona
