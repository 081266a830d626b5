// The particle element and RF phasing: where a placed particle starts, the synchronous particle's
// description, cavity phases after synchronisation (tracked and by arc length), and the RF-sync log.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "common/tests/CapturedMessages.h"
#include "physics/Constants.h"
#include "physics/Kinematics.h"
#include "physics/Proximity.h"
#include "physics/RfSync.h"
#include "physics/Tracking.h"
#include "physics/components/RfGap.h"
#include "physics/tests/SetUpElement.h"

namespace trakona {
namespace {

constexpr double kMeV = 1e6 * kElementaryCharge;

using test::element;

Simulation simulationOf(std::vector<std::shared_ptr<Cell>> children) {
    installTracking();
    auto parsed = Cell::composite("m");
    parsed->children = std::move(children);
    Simulation sim;
    sim.machine = mirrorTree(parsed);
    sim.dt = 1e-11;
    sim.tMax = 1e-7;
    sim.decaysOff = true;
    return sim;
}

std::shared_ptr<Cell> synchronousMuon(double energy, double z = 0) {
    auto c = element("sync", "Synchronous-particle", {{"Energy", energy}, {"Z", z}});
    c->setText("species", "mu+");
    return c;
}

std::shared_ptr<Cell> cavity(const char* name, double voltage, double frequency, double phase) {
    return element(name, "RF", {{"Voltage", voltage}, {"Frequency", frequency}, {"Phase", phase}});
}

// A straight line: synchronous muon, drift, cavity, drift, cavity, drift (0.5 m each).
Simulation twoCavityLine(double energy, double v1, double phase1, double v2, double phase2) {
    return simulationOf({synchronousMuon(energy), element("D1", "Drift", {{"Length", 0.5}}),
                         cavity("RF1", v1, 2e8, phase1), element("D2", "Drift", {{"Length", 0.5}}),
                         cavity("RF2", v2, 2e8, phase2), element("D3", "Drift", {{"Length", 0.5}})});
}

MachineCell& named(Simulation& sim, const std::string& name) {
    for (auto& c : sim.machine->children)
        if (c->name() == name) return *c;
    throw std::runtime_error("no cell " + name);
}

double speedOfKinetic(double energy) {
    return kSpeedOfLight * betaOfGamma(1 + energy / species(MuPlus).restEnergy);
}

TEST(ParticleElement, PositionInTheComponentFrameCountsOnce) {
    CapturedMessages quiet;
    // "x", "y", "z" also read as the frame offsets "X", "Y", "Z": the particle must still start at
    // entry + R·(x, y, z), with R the quarter turn about the beam axis.
    auto p = element("mu+", "particle", {{"x", 0.1}, {"y", 0.2}, {"z", 0.3}, {"rotXY", kPi / 2}, {"id", 7}});
    Simulation sim = simulationOf({element("D", "Drift", {{"Length", 1}}), p});
    BLfromcell(sim, Frame{}, trackingHooks());
    ASSERT_EQ(sim.beam.particles.size(), 1u);
    const Particle& q = sim.beam.particles[0];
    EXPECT_EQ(q.species, MuPlus);
    EXPECT_NEAR(q.pos.x, -0.2, 1e-12);
    EXPECT_NEAR(q.pos.y, 0.1, 1e-12);
    EXPECT_NEAR(q.pos.z, 1.3, 1e-12);
    EXPECT_EQ(sim.machine->children.size(), 1u); // the element itself leaves the machine
}

TEST(ParticleElement, SynchronousParticleTakesItsEnergyFromItsVelocity) {
    CapturedMessages quiet;
    auto c = element("sync", "Synchronous-particle", {{"vz", 0.8 * kSpeedOfLight}});
    c->setText("species", "mu+");
    Simulation sim = simulationOf({c, element("D", "Drift", {{"Length", 1}})});
    BLfromcell(sim, Frame{}, trackingHooks());
    EXPECT_TRUE(sim.beam.particles.empty());
    EXPECT_EQ(c->number("SpeciesOrd"), MuPlus);
    EXPECT_NEAR(c->number("Energy") / species(MuPlus).restEnergy, 1 / 0.6 - 1, 1e-12);
}

TEST(RfSync, CavitiesArePhasedSoTheSynchronousParticleSeesTheirPhase) {
    CapturedMessages quiet;
    const double energy = 200 * kMeV, v1 = 2e5, v2 = 3e5, phase1 = 0, phase2 = 1.0;
    Simulation sim = twoCavityLine(energy, v1, phase1, v2, phase2);
    BLfromcell(sim, Frame{}, trackingHooks());
    // The first cavity is reached after 0.5 m at the initial speed.
    const double tc = 0.5 / speedOfKinetic(energy);
    const double omega = 2 * kPi * 2e8;
    EXPECT_NEAR(named(sim, "RF1").rtd.get<RfGapData>(0).phase, phase1 - omega * tc, 1e-6);
    EXPECT_NE(named(sim, "RF2").rtd.get<RfGapData>(0).phase, phase2);
    EXPECT_EQ(cavitiesLeft(), 0);

    // A muon following the synchronous particle's path gains V·q·cos(Phase) in each cavity.
    Particle& p = addParticle(sim, MuPlus, 1);
    p.pos = {};
    p.u = {0, 0, properSpeedOfKinetic(energy, species(MuPlus).restEnergy)};
    p.time = sim.t = 0;
    nearbyThings(p);
    while (sim.t < 1.5 * tc) trackOneStep(sim, false, TrackMethod::Normal, 1);
    const double gain1 = kineticEnergy(sim.beam.particles[0]) - energy;
    while (sim.t < 2.5 * tc) trackOneStep(sim, false, TrackMethod::Normal, 1);
    const double gain2 = kineticEnergy(sim.beam.particles[0]) - energy - gain1;
    EXPECT_NEAR(gain1 / kElementaryCharge, v1 * std::cos(phase1), 1e-3 * v1);
    EXPECT_NEAR(gain2 / kElementaryCharge, v2 * std::cos(phase2), 1e-3 * v2);
}

TEST(RfSync, LostSynchronousParticleFallsBackToArcLength) {
    CapturedMessages messages;
    // The first cavity's kick would turn the particle back: it stops there.
    const double energy = 200 * kMeV, phase2 = 0.4;
    Simulation sim = twoCavityLine(energy, -1e9, 0, 1e6, phase2);
    BLfromcell(sim, Frame{}, trackingHooks());
    bool lost = false;
    for (const auto& t : messages.texts)
        lost |= t.find("syncrfphases_track lost the central particle after") != std::string::npos &&
                t.find("falling back to syncrfphases_arclength.") != std::string::npos;
    EXPECT_TRUE(lost);
    // By arc length the first cavity is reached after 0.5 m at the initial speed; its attribute
    // phase is shifted by −ω·t there.
    EXPECT_NEAR(named(sim, "RF1").number("Phase"), -2 * kPi * 2e8 * 0.5 / speedOfKinetic(energy), 1e-9);
    EXPECT_NE(named(sim, "RF2").number("Phase"), phase2);
}

TEST(RfSync, WithoutASynchronousParticleTheRunEnds) {
    CapturedMessages messages;
    Simulation sim = simulationOf({element("D1", "Drift", {{"Length", 0.5}}), cavity("RF1", 1e5, 2e8, 0)});
    BLfromcell(sim, Frame{}, trackingHooks());
    bool fatal = false;
    for (const auto& t : messages.texts)
        fatal |= t.rfind("[FATAL] Could not find synchronous particle!", 0) == 0;
    EXPECT_TRUE(fatal);
}

TEST(RfSync, LogRecordsTheSynchronisation) {
    CapturedMessages quiet;
    const auto folder = std::filesystem::temp_directory_path() / ("trakona_rfsync_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    rfSyncLogging() = true;
    Simulation sim = twoCavityLine(200 * kMeV, 1e5, 0, 1e5, 0);
    BLfromcell(sim, Frame{}, trackingHooks());
    rfSyncLogging() = false;
    std::ostringstream text;
    text << std::ifstream("rfsync.log").rdbuf();
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(folder);

    std::istringstream in(text.str());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // Records in order: the run header, the conparticle line, the start of tracking, the particle,
    // positions every 100 steps, and one line per cavity crossing.
    const std::vector<std::string> starts = {"---------- Started ", "conparticle - SpeciesOrd=1(mu+), Energy=3.20435e-11J(2e+08eV)",
                                             "syncrfphases_track",
                                             "Particle species: mu+", "Initial t:0 z:0 k.e:",
                                             "t=0,x=0,y=0,z=0 -1:- []", "RF1 hit t=", "RF2 hit t="};
    std::size_t at = 0;
    for (const auto& s : starts) {
        while (at < lines.size() && lines[at].rfind(s, 0) != 0) ++at;
        EXPECT_LT(at, lines.size()) << "missing, or out of order: " << s << "\n" << text.str();
    }
    EXPECT_EQ(text.str().find("---------- Started "), text.str().rfind("---------- Started "))
        << "one header per run";
}

} // namespace
} // namespace trakona
