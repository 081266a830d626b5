// The beam block of the auto-save file (record layout, what an inactive particle keeps, data that
// cannot be a beam) and a whole run saved mid-way and restored, which must end as the same run
// uninterrupted: same particles, same score, same output lines.
#include <gtest/gtest.h>

#include <filesystem>

#include "sim/BeamBlock.h"
#include "sim/Kinematics.h"
#include "sim/Proximity.h"
#include "sim/SavedRun.h"
#include "sim/Tracking.h"
#include "sim/TrackingOperations.h"
#include "sim/components/Aperture.h"
#include "sim/tests/CapturedMessages.h"
#include "sim/tests/TempFolder.h"

namespace trakona {
namespace {

// Two 1 m drifts appended in order, so cell indices 0 and 1 are valid and 5 is not.
std::shared_ptr<MachineCell> twoDrifts() {
    auto machine = Cell::composite("m");
    for (const char* name : {"D1", "D2"}) {
        auto d = Cell::element(name, "Drift");
        d->setNumber("length", 1);
        machine->insertChild(-1, d);
    }
    return mirrorTree(machine);
}

// Every field gets a distinct value different from a new particle's, so the round trip shows which
// fields survive.
Particle sample(ParticleState state, int species) {
    Particle p(11, 22);
    p.species = species;
    p.state = state;
    p.weight = 0.25;
    p.pos = {0.1, -0.2, 0.3};
    p.u = {1e7, 2e7, 3e8};
    p.tau = 1e-9;
    p.time = 2e-9;
    p.decayTau = 3e-6;
    p.decaysLeft = 1;
    p.draws = 17;
    p.cellIndex = 1;
    return p;
}

TEST(BeamBlock, RecordsKeepActiveParticlesWholeAndInactiveOnesInPart) {
    Beam beam;
    beam.particles = {sample(ParticleState::Active, MuPlus), sample(ParticleState::Finished, MuMinus),
                      sample(ParticleState::WrongEnergy, MuPlus)};
    // A WrongEnergy particle holds finish-aperture ratios in time and decayTau, and these are
    // checked below as lost.
    beam.particles[2].time = 1.25; // energy ratios of a finish aperture
    beam.particles[2].decayTau = 2.5;
    // A value that does not convert exactly to float, so narrowing to single precision is visible
    // after the read.
    beam.particles[2].pos.x = 0.1000001;
    beam.active = 1;
    ByteWriter out;
    writeBeamBlock(out, beam);
    const std::string& bytes = out.data();
    // An 8-byte header, then one active record and two inactive records.
    ASSERT_EQ(bytes.size(), 8 + kActiveRecordSize + 2 * kInactiveRecordSize);
    // These header bytes match beam.active (1) and the particle count (3).
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[4], 3);
    // Byte 13 of the first inactive record holds its state, 0xFF for Finished.
    EXPECT_EQ(static_cast<unsigned char>(bytes[8 + kActiveRecordSize + 13]), 0xFF); // Finished

    Simulation sim;
    sim.machine = twoDrifts();
    ByteReader in(bytes);
    ASSERT_TRUE(readBeamBlock(in, sim));
    EXPECT_EQ(in.remaining(), 0u);
    ASSERT_EQ(sim.beam.particles.size(), 3u);
    EXPECT_EQ(sim.beam.active, 1u);
    // The reader reserves room for at least 5000 particles, beyond the three it reads.
    EXPECT_GE(sim.beam.particles.capacity(), 5000u);
    const Particle& a = sim.beam.particles[0];
    const Particle& want = beam.particles[0];
    EXPECT_EQ(a.pos, want.pos);
    EXPECT_EQ(a.u, want.u);
    EXPECT_EQ(a.tau, want.tau);
    EXPECT_EQ(a.time, want.time);
    EXPECT_EQ(a.decayTau, want.decayTau);
    EXPECT_EQ(a.decaysLeft, want.decaysLeft);
    EXPECT_EQ(a.stream, want.stream);
    EXPECT_EQ(a.draws, want.draws);
    // Restored particles point at the simulation's own machine.
    EXPECT_EQ(a.machine, sim.machine.get());
    const Particle& w = sim.beam.particles[2];
    // Reference for fields an inactive record does not store, which come back at their
    // new-particle values.
    const Particle fresh(0, 0);
    EXPECT_EQ(w.state, ParticleState::WrongEnergy);
    EXPECT_EQ(w.species, MuPlus);
    EXPECT_EQ(w.weight, 0.25);
    EXPECT_EQ(w.seed, 22u);
    EXPECT_EQ(w.cellIndex, 1);
    EXPECT_EQ(w.pos.x, static_cast<double>(0.1000001f)); // single precision
    EXPECT_NE(w.pos.x, 0.1000001);
    EXPECT_EQ(w.decayTau, 1e20); // the ratios are lost
    EXPECT_EQ(w.time, 0);
    EXPECT_EQ(w.stream, fresh.stream);
    EXPECT_EQ(w.draws, 0u);
    EXPECT_EQ(sim.beam.particles[1].state, ParticleState::Finished);
}

TEST(BeamBlock, DataThatCannotBeABeamFailsTheRead) {
    Beam beam;
    beam.particles = {sample(ParticleState::Active, MuPlus), sample(ParticleState::Stopped, MuPlus)};
    beam.active = 1;
    ByteWriter out;
    writeBeamBlock(out, beam);
    const std::string good = out.data();
    // Returns a copy of the good block with bytes overwritten at the given offset.
    const auto patched = [&](std::size_t at, std::string_view bytes) {
        std::string s = good;
        s.replace(at, bytes.size(), bytes);
        return s;
    };
    // Offset of the second, inactive record, past the header and one active record.
    const std::size_t second = 8 + kActiveRecordSize;
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"cut short", good.substr(0, good.size() - 1)},
        {"more active than all", patched(0, std::string("\x03\0\0\0", 4))},
        {"negative count", patched(4, "\xff\xff\xff\xff")},
        {"a count the bytes cannot hold", patched(4, std::string("\0\0\0\x10", 4))},
        {"unknown species", patched(8 + 12, "\x7f")},
        {"negative species", patched(8 + 12, "\xfe")},
        {"cell index outside the machine", patched(second + 38, std::string("\x05\0\0\0", 4))},
        {"active particle behind the prefix", patched(second + 13, std::string("\0", 1))},
        {"inactive particle in the prefix", patched(8 + 13, "\x01")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Simulation sim;
        sim.machine = twoDrifts();
        // Pre-filled, so the test shows a failed read empties the beam instead of keeping old or
        // partial particles.
        sim.beam.particles.resize(3);
        ByteReader in(c.bytes);
        EXPECT_FALSE(readBeamBlock(in, sim));
        // Every rejection also leaves the reader in its failed state.
        EXPECT_TRUE(in.failed());
        EXPECT_TRUE(sim.beam.particles.empty());
    }
}

// A line of drifts with an absorber (λ = 0.3 m), a moments aperture, an output aperture and a
// finish aperture with an energy window; muons of several energies, some off the axis, with
// decays on.
Simulation windowRun() {
    // Tracking is installed before the machine is built and stepped.
    installTracking();
    auto machine = Cell::composite("window");
    // Appends an element with numeric attributes at the end and returns it, so text attributes can
    // be added, as for OUT's output file.
    const auto add = [&](const char* name, const char* type, std::initializer_list<std::pair<const char*, double>> attrs) {
        auto c = Cell::element(name, type);
        for (const auto& [k, v] : attrs) c->setNumber(k, v);
        machine->insertChild(-1, c);
        return c;
    };
    add("D1", "Drift", {{"length", 0.4}, {"Bore", 0.4}});
    add("M1", "moments-aperture", {{"radius", 0.3}});
    add("AB", "Annulus-blockage", {{"InnerRadius", 0.03}, {"OuterRadius", 0.2}, {"Length", 0.4}, {"AbsorptionLength", 0.3}});
    add("D2", "Drift", {{"length", 0.4}, {"Bore", 0.4}});
    add("OUT", "output-aperture", {{"radius", 0.3}})->setText("outputfile", "saved_run.csv");
    add("D3", "Drift", {{"length", 0.4}, {"Bore", 0.4}});
    // Only kinetic energies between 2.9e-11 and 3.5e-11 pass the finish aperture.
    add("FIN", "finish-aperture", {{"radius", 0.3}, {"minenergy", 2.9e-11}, {"maxenergy", 3.5e-11}});
    add("D4", "Drift", {{"length", 0.4}, {"Bore", 0.4}});
    Simulation sim;
    sim.machine = mirrorTree(machine);
    sim.dt = 1e-11;
    sim.nDecays = 2;
    sim.effectiveSeed = 5;
    BLfromcell(sim);
    // Energy grows 0.04e-11 per particle: i = 0 gives 2.5e-11 and i = 39 gives 4.06e-11, so i = 10
    // to 25 fall inside the finish window. Offsets cycle through 7 x and 5 y positions, and the 40
    // weights of 1/40 sum to 1.
    for (std::uint32_t i = 0; i < 40; ++i) {
        Particle& p = addParticle(sim, i % 2 ? MuPlus : MuMinus, i);
        const double e = (2.5 + 0.04 * i) * 1e-11;
        p.u = {0, 0, properSpeedOfKinetic(e, species(p.species).restEnergy)};
        p.pos = {0.005 * (i % 7), 0.004 * (i % 5), 0.01};
        p.weight = 1.0 / 40;
        nearbyThings(p);
    }
    return sim;
}

// Steps of dt 1e-11 until no particle is active or 2e-8 s is reached, at most about 2000 steps.
void finish(Simulation& sim) {
    while (sim.beam.active > 0 && sim.t < 2e-8) trackOneStep(sim, true, TrackMethod::Normal, 1);
}

TEST(SavedRun, ARunSavedMidwayAndRestoredEndsAsTheRunUninterrupted) {
    test::TempFolder folder;
    const auto previous = std::filesystem::current_path();
    // The output aperture writes saved_run.csv relative to the working folder, so both runs write
    // into the temporary folder.
    std::filesystem::current_path(folder.path());
    CapturedMessages quiet;
    // Both runs track on one thread, matching how they are compared exactly.
    setTrackingThreadCount(1);

    Simulation whole = windowRun();
    finish(whole);
    const std::string wholeLines = folder.read("saved_run.csv");
    // Removed so the restored run writes its output file from empty, making the final comparison
    // exact.
    std::filesystem::remove(folder.file("saved_run.csv"));

    Simulation first = windowRun();
    for (int i = 0; i < 237; ++i) trackOneStep(first, true, TrackMethod::Normal, 1); // not a refresh step
    ASSERT_GT(first.beam.active, 0u);
    Design design;
    // The design is empty, so the lattice name checked below comes from the saved simulation.
    const std::string saved = saveRunState(first, design);
    Design restoredDesign;
    ByteReader in(saved);
    auto run = restoreRunState(in, restoredDesign);
    ASSERT_TRUE(run);
    EXPECT_EQ(in.remaining(), 0u);
    EXPECT_EQ(restoredDesign.lattice, "window");
    Simulation& second = run->simulation();
    EXPECT_EQ(second.t, first.t);
    EXPECT_EQ(second.steps, first.steps);
    finish(second);

    // The restored run must score exactly as the uninterrupted one.
    EXPECT_EQ(score(second), score(whole));
    EXPECT_GT(score(whole), 0);
    EXPECT_EQ(folder.read("saved_run.csv"), wholeLines);
    // The first and last newline differ only if at least two lines exist.
    EXPECT_NE(wholeLines.find("\n"), wholeLines.rfind("\n")); // some lines were written
    ASSERT_EQ(second.beam.particles.size(), whole.beam.particles.size());
    int stopped = 0;
    for (std::size_t i = 0; i < whole.beam.particles.size(); ++i) {
        const Particle& a = whole.beam.particles[i];
        const Particle& b = second.beam.particles[i];
        EXPECT_EQ(a.state, b.state) << i;
        // particles that had stopped before the save keep their position in single precision
        EXPECT_EQ(static_cast<float>(a.pos.z), static_cast<float>(b.pos.z)) << i;
        if (a.active()) {
            EXPECT_EQ(a.pos, b.pos) << i;
            EXPECT_EQ(a.draws, b.draws) << i;
        }
        stopped += a.state == ParticleState::Stopped;
    }
    EXPECT_GT(stopped, 0); // the absorber took some
    // the moments went on from where they were
    const auto moments = [](const Simulation& s) { return s.machine->children[1]->rtd.get<double>(156); };
    EXPECT_EQ(moments(second), moments(whole));
    std::filesystem::current_path(previous);
}

TEST(SavedRun, DamagedStateIsNoRun) {
    CapturedMessages quiet;
    Simulation sim = windowRun();
    const std::string saved = saveRunState(sim, Design{});
    // Prefixes of length 0, 60, half and all but one byte must each fail to restore.
    for (const std::size_t cut : {std::size_t(0), std::size_t(60), saved.size() / 2, saved.size() - 1}) {
        Design design;
        ByteReader in(std::string_view(saved).substr(0, cut));
        EXPECT_FALSE(restoreRunState(in, design)) << cut;
    }
}

} // namespace
} // namespace trakona
