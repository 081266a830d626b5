// The tracking loop: steps through a built machine (bores, coils, event times), losses, bad
// numbers, decay products joining the beam, the ordering of the beam array and the score.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "common/tests/CapturedMessages.h"
#include "physics/Constants.h"
#include "physics/Kinematics.h"
#include "physics/Proximity.h"
#include "physics/Tracking.h"
#include "physics/tests/SetUpElement.h"

namespace trakona {
namespace {

// D1 (1 m, bore 0.3 m), S1 (solenoid 2 m, radius 0.2 m, 2 T), D2 (1 m, bore 0.3 m).
Simulation channel() {
    installTracking();
    Simulation sim;
    sim.machine = test::machineOf({test::element("D1", "Drift", {{"length", 1}, {"Bore", 0.3}}),
                                   test::element("S1", "Solenoid", {{"length", 2}, {"radius", 0.2}, {"field", 2}}),
                                   test::element("D2", "Drift", {{"length", 1}, {"Bore", 0.3}})},
                                  "channel");
    sim.dt = 1e-11;
    CapturedMessages quiet;
    BLfromcell(sim);
    sim.t = sim.t0 = 0;
    return sim;
}

Particle& addMuon(Simulation& sim, const Vec3& pos, const Vec3& u, std::uint32_t id) {
    Particle& p = addParticle(sim, MuPlus, id);
    p.pos = pos;
    p.u = u;
    nearbyThings(p);
    return p;
}

void runUntil(Simulation& sim, double tMax) {
    while (sim.t < tMax && sim.beam.active > 0) trackOneStep(sim, false, TrackMethod::Normal, 1);
}

TEST(TrackOneStep, ParticlesMoveThroughTheChannelOrStopInBoresAndCoils) {
    Simulation sim = channel();
    sim.decaysOff = true;
    const double c = kSpeedOfLight;
    addMuon(sim, {0, 0, 0.01}, {0, 0, c}, 1);                // along the axis: passes
    addMuon(sim, {0.25, 0, 0.01}, {0.3 * c, 0, c}, 2);       // leaves the first drift's bore
    addMuon(sim, {0.1, 0, 1.5}, {1.5 * c, 0, 0.1 * c}, 3);    // inside the solenoid, into the coil
    addMuon(sim, {0, 0, 0.01}, {0, 0, c}, 4).time = 5e-11;    // starts later in the first step
    sim.beam.particles[3].pos.z = 0.01;
    const double v = speedOfU(c);
    runUntil(sim, 3.5 / v);
    const auto& ps = sim.beam.particles;
    auto byId = [&](std::uint32_t id) -> const Particle& {
        return *std::find_if(ps.begin(), ps.end(), [&](const Particle& p) { return p.seed == id; });
    };
    EXPECT_EQ(byId(1).state, ParticleState::Active);
    EXPECT_NEAR(byId(1).pos.z, 0.01 + v * sim.t, 1e-9);
    EXPECT_NEAR(byId(1).pos.x, 0, 1e-12);
    EXPECT_EQ(byId(1).cellIndex, 2);
    EXPECT_NEAR(byId(4).pos.z, 0.01 + v * (sim.t - 5e-11), 1e-9);
    EXPECT_EQ(byId(2).state, ParticleState::Stopped);
    EXPECT_EQ(byId(3).state, ParticleState::Stopped);
    EXPECT_NEAR(std::hypot(byId(3).pos.x, byId(3).pos.y), 0.2, 1e-9); // on the coil's inner surface
    EXPECT_EQ(sim.beam.active, 2u);
    EXPECT_TRUE(ps[0].active() && ps[1].active());
    const MachineCell& d1 = *sim.machine->children[0];
    const MachineCell& s1 = *sim.machine->children[1];
    EXPECT_DOUBLE_EQ(d1.loss.weight, 1);
    EXPECT_DOUBLE_EQ(d1.loss.positive, 1);
    EXPECT_EQ(d1.loss.negative, 0);
    EXPECT_DOUBLE_EQ(s1.loss.weight, 1);
    EXPECT_NEAR(s1.loss.energyEv, kineticOfU(byId(3).u, species(MuPlus).restEnergy) / kElementaryCharge, 1);
    EXPECT_TRUE(byId(2).nearby.empty());
    EXPECT_GT(sim.work, 0);
    EXPECT_EQ(sim.steps, static_cast<std::uint64_t>(std::llround(sim.t / sim.dt)));
}

TEST(TrackOneStep, ParticlesWithBadNumbersAreStoppedAndCountedLost) {
    Simulation sim = channel();
    sim.decaysOff = true;
    addMuon(sim, {0, 0, 0.5}, {0, 0, kSpeedOfLight}, 1);
    addMuon(sim, {0, 0, 0.5}, {0, std::nan(""), kSpeedOfLight}, 2);
    addMuon(sim, {0, 0, 0.5}, {0, 0, 1e300 * 1e10}, 3);
    trackOneStep(sim, false, TrackMethod::Normal, 1);
    EXPECT_EQ(sim.beam.active, 1u);
    EXPECT_EQ(sim.beam.particles[0].seed, 1u);
    for (std::size_t i = 1; i < 3; ++i) EXPECT_EQ(sim.beam.particles[i].state, ParticleState::Stopped);
    EXPECT_DOUBLE_EQ(sim.machine->children[0]->loss.weight, 2);
    EXPECT_EQ(sim.machine->children[0]->loss.energyEv, 0); // the energy of a NaN particle is not added
}

TEST(TrackOneStep, DecayProductsJoinTheActiveParticlesAndDecayedOnesLeave) {
    Simulation sim = channel();
    sim.nDecays = 1;
    sim.dt = 1e-9;
    for (std::uint32_t i = 0; i < 40; ++i) {
        Particle& p = addParticle(sim, PiPlus, i);
        p.pos = {0, 0, 0.5};
        p.u = {0, 0, 0.01 * kSpeedOfLight}; // slow: they stay in the first drift
        nearbyThings(p);
    }
    for (int step = 0; step < 60; ++step) trackOneStep(sim, true, TrackMethod::Normal, 1);
    const auto& ps = sim.beam.particles;
    std::size_t pions = 0, muons = 0;
    for (std::size_t i = 0; i < ps.size(); ++i) {
        EXPECT_EQ(ps[i].active(), i < sim.beam.active) << i;
        if (ps[i].state == ParticleState::Decayed) continue; // may linger in the inactive region
        pions += ps[i].species == PiPlus;
        muons += ps[i].species == MuPlus;
    }
    EXPECT_GT(muons, 20u); // pions live 26 ns: most have decayed within 60 ns
    EXPECT_EQ(pions + muons, 40u); // every pion lives on or became one muon (and a neutrino)
    EXPECT_EQ(std::count_if(ps.begin(), ps.end(), [](const Particle& p) { return p.species == NuMu; }),
              static_cast<std::ptrdiff_t>(muons));
}

TEST(ParticleElement, PlacesOneParticleAndLeavesTheMachine) {
    installTracking();
    auto machine = Cell::composite("line");
    auto d = Cell::element("D1", "Drift");
    d->setNumber("length", 2);
    auto p = Cell::element("P1", "particle");
    p->setText("species", "mu-");
    p->setNumber("x", 0.01);
    p->setNumber("z", 0.5);
    p->setNumber("Vy", 1);
    p->setNumber("Vz", 1);
    p->setNumber("Energy", 200e6 * kElementaryCharge);
    p->setNumber("t_start", 3e-9);
    p->setNumber("id", 7);
    auto still = Cell::element("MuonP2", "particle"); // species from the name; no direction: along z
    still->setNumber("Energy", 100e6 * kElementaryCharge);
    for (auto& c : {d, p, still}) machine->insertChild(-1, c);
    Simulation sim;
    sim.machine = mirrorTree(machine);
    CapturedMessages quiet;
    BLfromcell(sim);
    ASSERT_EQ(sim.beam.particles.size(), 2u);
    const Particle& a = sim.beam.particles[0];
    EXPECT_EQ(a.species, MuMinus);
    EXPECT_EQ(a.seed, 7u);
    // x and z (also read as the frame offsets X and Z) count once from the end of D1.
    EXPECT_NEAR(norm(a.pos - Vec3{0.01, 0, 2.5}), 0, 1e-12);
    EXPECT_NEAR(a.u.y, a.u.z, 1e-6);
    EXPECT_EQ(a.u.x, 0);
    EXPECT_NEAR(kineticOfU(a.u, species(MuMinus).restEnergy) / (200e6 * kElementaryCharge), 1, 1e-12);
    EXPECT_EQ(a.time, 3e-9);
    const Particle& b = sim.beam.particles[1];
    EXPECT_EQ(b.species, MuPlus);
    EXPECT_GT(b.u.z, 0);
    EXPECT_NEAR(kineticOfU(b.u, species(MuPlus).restEnergy) / (100e6 * kElementaryCharge), 1, 1e-12);
    ASSERT_EQ(sim.machine->children.size(), 1u); // the particle elements left the machine
    EXPECT_EQ(sim.machine->children[0]->name(), "D1");
}

TEST(ReorderActive, ActiveParticlesComeFirstAndDecayedOnesAreDeleted) {
    using S = ParticleState;
    Beam beam;
    const S states[] = {S::Active, S::Stopped, S::Decayed, S::Active, S::Finished, S::Active, S::Decayed,
                        S::Active, S::WrongEnergy};
    for (std::uint32_t i = 0; i < 9; ++i) {
        Particle p(0, i);
        p.state = states[i];
        beam.particles.push_back(p);
    }
    beam.active = 8; // the last particle is already in the inactive region
    reorderActive(beam);
    EXPECT_EQ(beam.active, 4u);
    std::vector<std::uint32_t> active;
    for (std::size_t i = 0; i < beam.particles.size(); ++i) {
        EXPECT_EQ(beam.particles[i].active(), i < beam.active);
        if (i < beam.active) active.push_back(beam.particles[i].seed);
    }
    std::sort(active.begin(), active.end());
    EXPECT_EQ(active, (std::vector<std::uint32_t>{0, 3, 5, 7}));
    EXPECT_LT(beam.particles.size(), 9u); // Decayed particles met on the way were deleted
    EXPECT_GE(beam.particles.size(), 7u);
    Beam empty;
    reorderActive(empty);
    EXPECT_EQ(empty.active, 0u);
}

// A straight machine of one 10 m drift, for scores.
struct ScoreBeam {
    Simulation sim;
    ScoreBeam() {
        auto machine = Cell::composite("m");
        auto d = Cell::element("D", "Drift");
        d->setNumber("length", 10);
        machine->insertChild(-1, d);
        sim.machine = mirrorTree(machine);
    }
    Particle& add(int species, ParticleState state, double weight, double z = 0) {
        Particle p(1, static_cast<std::uint32_t>(sim.beam.particles.size()));
        p.species = species;
        p.state = state;
        p.weight = weight;
        p.pos = {0, 0, z};
        p.cellIndex = 0;
        sim.beam.particles.push_back(p);
        return sim.beam.particles.back();
    }
};

TEST(Score, RegimesAndWorkedValues) {
    using S = ParticleState;
    {   // 0.2 % of the weight arrives as muons in the window
        ScoreBeam b;
        b.add(MuPlus, S::Finished, 0.0012);
        b.add(MuMinus, S::Finished, 0.0008);
        b.add(PiPlus, S::Finished, 0.5); // not a muon
        b.add(MuPlus, S::Stopped, 0.4);
        EXPECT_NEAR(score(b.sim), 0.2, 1e-12);
    }
    {   // 0.07 %: blended with S2 = S4 (no wrong-energy muons); the most advanced 0.001 of weight
        // are the finished muons at 9 m and 0.0003 of the stopped ones at 5 m
        ScoreBeam b;
        b.add(MuPlus, S::Finished, 0.0007, 9);
        b.add(MuPlus, S::Stopped, 0.0002, 5);
        b.add(MuPlus, S::Stopped, 0.0002, 5);
        b.add(MuPlus, S::Stopped, 0.5, 1);
        const double s4 = -2 + (0.0007 * 9 + 0.0004 * 5) / 0.0011 / 10;
        EXPECT_NEAR(score(b.sim), (100 * 0.0007 * 0.0002 + s4 * 0.0003) / 0.0005, 1e-12);
    }
    {   // wrong energies: the mean penalty of the arrived muons (finished ones count 0)
        ScoreBeam b;
        b.add(MuPlus, S::Finished, 0.0003);
        Particle& slow = b.add(MuPlus, S::WrongEnergy, 0.001);
        slow.decayTau = 0.8, slow.time = 0.4; // low ratio 0.8: penalty −0.2
        Particle& fast = b.add(MuMinus, S::WrongEnergy, 0.001);
        fast.decayTau = 2.5, fast.time = 1.25; // high ratio 1.25: penalty 1/1.25 − 1
        EXPECT_NEAR(score(b.sim), (0.001 * -0.2 + 0.001 * (1 / 1.25 - 1)) / 0.0023, 1e-12);
    }
}

TEST(Score, WithoutArrivingMuonsItLiesBetweenMinusTwoAndMinusOne) {
    using S = ParticleState;
    ScoreBeam none;
    none.add(PiPlus, S::Active, 1, 9);
    EXPECT_EQ(score(none.sim), -2);
    ScoreBeam nowhere;
    nowhere.add(MuPlus, S::Stopped, 1, 0);
    EXPECT_EQ(score(nowhere.sim), -2);
    ScoreBeam halfway;
    halfway.add(MuPlus, S::Stopped, 1, 5);
    EXPECT_NEAR(score(halfway.sim), -1.5, 1e-12);
    Simulation empty;
    EXPECT_EQ(score(empty), -2);
}

TEST(Score, DoesNotDependOnTheOrderOfInactiveParticles) {
    using S = ParticleState;
    ScoreBeam b;
    std::mt19937 rng(5);
    for (int i = 0; i < 200; ++i)
        b.add(i % 3 ? MuPlus : MuMinus, i % 7 ? S::Stopped : S::Decayed, 1e-5 * (1 + i % 4), 0.05 * (i % 50));
    b.add(MuPlus, S::Finished, 0.0006, 10);
    const double before = score(b.sim);
    for (int k = 0; k < 5; ++k) {
        std::shuffle(b.sim.beam.particles.begin(), b.sim.beam.particles.end(), rng);
        EXPECT_EQ(score(b.sim), before);
    }
}

} // namespace
} // namespace trakona
