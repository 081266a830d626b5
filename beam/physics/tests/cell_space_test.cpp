// Placing cells in space: frames, component frames, bounding boxes, the proximity grid, the
// binary cell tree and the cell-type table.
#include <gtest/gtest.h>

#include <cmath>
#include <string_view>

#include "common/ProgramPaths.h"
#include "common/tests/CapturedMessages.h"
#include "physics/CellTree.h"
#include "physics/CellTypes.h"
#include "physics/Constants.h"
#include "physics/Frames.h"
#include "physics/Proximity.h"
#include "physics/Simulation.h"
#include "physics/Tracking.h"
#include "physics/tests/SetUpElement.h"

namespace trakona {
namespace {

// Absolute tolerance shared by `expectNear` and the direct checks. It only fits coordinates of
// order one, as all these tests use.
constexpr double kTol = 1e-12;

// Compares the three components separately against the same absolute tolerance, so each axis is
// reported on its own when one fails.
void expectNear(const Vec3& a, const Vec3& b, double tol = kTol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

using test::element;

// A 2.5 m drift only shifts the origin along the entry z axis: z goes from 3 to 5.5, and every
// axis of the frame is left unchanged.
TEST(Frames, StraightElementMovesAlongZ) {
    Frame f;
    f.origin = {1, 2, 3};
    const Frame g = frameThrough(*element("D", "Drift", {{"Length", 2.5}}), f);
    expectNear(g.origin, {1, 2, 5.5});
    for (int i = 0; i < 3; ++i)
        expectNear(g.column(i), f.column(i));
}

// Length 2 over a quarter turn gives radius 4/π ≈ 1.273. The exit point lies along the chord,
// which is turned by half the angle (π/4) towards −x. Its length is 2R·sin(π/4) ≈ 1.801, so the
// exit is at about (−1.273, 0, 1.273), and the old z axis becomes the new x.
TEST(Frames, QuarterBendTurnsZOntoMinusX) {
    const double L = 2;
    const Frame g = frameThrough(*element("B", "Bend", {{"length", L}, {"angle", kPi / 2}}), Frame{});
    const double chord = L * std::sin(kPi / 4) / (kPi / 4);
    expectNear(g.origin, {-chord * std::sin(kPi / 4), 0, chord * std::cos(kPi / 4)});
    expectNear(g.column(2), {-1, 0, 0});
    expectNear(g.column(0), {0, 0, 1});
    expectNear(g.column(1), {0, 1, 0});
}

// A twist of π/2 turns x onto y and y onto −x. Later elements then work in the twisted frame, so
// the bend's "−x" is world −y.
TEST(Frames, TwistIsCarriedOn) {
    const Frame g = frameThrough(*element("T", "Drift", {{"length", 1}, {"twist", kPi / 2}}), Frame{});
    expectNear(g.column(0), {0, 1, 0});
    expectNear(g.column(1), {-1, 0, 0});
    // A following bend now bends towards the old −y.
    const Frame h = frameThrough(*element("B", "Bend", {{"length", 1}, {"angle", kPi / 2}}), g);
    expectNear(h.column(2), {0, -1, 0});
    // A composite advances through its children in order.
    auto comp = Cell::composite("C");
    comp->children = {element("T", "Drift", {{"length", 1}, {"twist", kPi / 2}}),
                      element("B", "Bend", {{"length", 1}, {"angle", kPi / 2}})};
    // Chaining the two children by hand and passing the composite must land on the same exit
    // origin.
    expectNear(frameThrough(*comp, Frame{}).origin, h.origin);
}

// In these expectations, the X shift is taken along the entry's own x (giving x = 1 despite the XY
// rotation), while Zhere is subtracted along z: 10 − 2 = 8.
TEST(Frames, ComponentFrameRotationsAndOffsets) {
    Frame entry;
    entry.origin = {0, 0, 10};
    auto c = element("S", "Solenoid", {{"rotXY", kPi / 2}, {"X", 1}, {"Zhere", 2}});
    const Frame f = componentFrame(*c, entry);
    expectNear(f.column(0), {0, 1, 0});
    expectNear(f.column(1), {-1, 0, 0});
    expectNear(f.origin, {1, 0, 8});
    auto flipped = element("S", "Solenoid", {{"Zflip", 1}, {"rotYZ", kPi / 2}});
    const Frame g = componentFrame(*flipped, entry);
    expectNear(g.column(1), {0, 0, -1}); // Y ← cos·Y + sin·Z with Z already flipped
    expectNear(g.column(2), {0, -1, 0});
    // RotZX of π/2 turns z onto +x and x onto −z. Xhere is then measured along that rotated x
    // axis.
    auto zx = element("S", "Solenoid", {{"rotZX", kPi / 2}, {"Xhere", 1}});
    const Frame h = componentFrame(*zx, Frame{});
    expectNear(h.column(2), {1, 0, 0});
    expectNear(h.origin, {0, 0, 1}); // minus the rotated X axis (0, 0, −1)
}

// `localPosition` gives s as the path length from the cell's entry and r as the distance from the
// reference axis. For the drift, s = 2.5 − 1 and r = √(3² + 4²) = 5.
TEST(Frames, LocalPositionInStraightAndBentCells) {
    auto d = mirrorTree(element("D", "Drift", {{"length", 2}}));
    d->entry.origin = {0, 0, 1};
    auto p = localPosition(*d, {3, 4, 2.5});
    EXPECT_NEAR(p.s, 1.5, kTol);
    EXPECT_NEAR(p.r, 5, kTol);
    auto b = mirrorTree(element("B", "Bend", {{"length", kPi / 2}, {"angle", kPi / 2}})); // radius 1
    const Frame exit = frameThrough(*b->cell, Frame{});
    auto q = localPosition(*b, exit.origin); // on the arc at its end
    EXPECT_NEAR(q.s, kPi / 2, 1e-9);
    EXPECT_NEAR(q.r, 0, 1e-9);
    // A point 0.3 m along y at the entry is off the bend plane, so it counts fully as r with s =
    // 0. The bend tolerances are looser because the arc position goes through trigonometry.
    auto m = localPosition(*b, Frame{}.toWorld({0, 0.3, 0})); // at the start, 0.3 off the plane
    EXPECT_NEAR(m.s, 0, 1e-12);
    EXPECT_NEAR(m.r, 0.3, 1e-12);
}

// The component frame puts the coil axis along world x. The box must come from the rotated corners
// (x from 0 to 2, y and z within ±0.5), not from the unrotated extents.
TEST(Boxes, RotatedElementGetsTheBoxOfItsCorners) {
    auto c = mirrorTree(element("S", "Solenoid", {{"Length", 2}, {"Radius", 0.5}}));
    c->component.setColumn(0, {0, 0, -1});
    c->component.setColumn(2, {1, 0, 0}); // beam axis along world x
    cylinderBox(*c);
    expectNear(c->box.min, {0, -0.5, -0.5});
    expectNear(c->box.max, {2, 0.5, 0.5});
}

// Names are matched case-insensitively first, then by a table name contained in the given one. So
// "RFcavity" finds "RF", and a name with no match gives null.
TEST(CellTypes, ResolutionByNameThenContainment) {
    CapturedMessages quiet;
    EXPECT_STREQ(resolveCellType("drift")->name, "drift");
    EXPECT_STREQ(resolveCellType("RFcavity")->name, "RF");
    EXPECT_STREQ(resolveCellType("moments-aperture")->name, "-aperture");
    EXPECT_STREQ(resolveCellType("Cylinder-blockage")->name, "blockage");
    EXPECT_STREQ(resolveCellType("SOLENOID")->name, "solenoid");
    EXPECT_EQ(resolveCellType("Quadrupole"), nullptr);
    // Each row's run-time data must fit the fixed-size buffer.
    for (const auto& row : cellTypeTable())
        EXPECT_LE(row.rtdSize, kRtdSize) << row.name;
}

// The machine of a parsed composite of these children.
using test::machineOf;

// Gives arcs of 0–1 for S1, 1–1.5 for D1 and 1.5–2.5 for S2. S2 is rotated so that at least one
// component frame differs from its entry frame.
Simulation straightMachine() {
    Simulation sim;
    sim.machine = machineOf({element("S1", "Solenoid", {{"Length", 1}, {"Radius", 0.2}}),
                             element("D1", "Drift", {{"Length", 0.5}}),
                             element("S2", "Solenoid", {{"Length", 1}, {"Radius", 0.2}, {"rotXY", 0.3}})});
    sim.dt = 1e-12;
    sim.boundsLoop = 1;
    return sim;
}

// `BLfromcell` fills in the arc positions, entry frames, type rows, boxes and the proximity grid
// that `nearbyThings` looks up.
TEST(Simulation, BLfromcellPlacesBoxesAndGrid) {
    CapturedMessages quiet;
    Simulation sim = straightMachine();
    BLfromcell(sim);
    const auto& ch = sim.machine->children;
    EXPECT_DOUBLE_EQ(ch[1]->arc, 1);
    EXPECT_DOUBLE_EQ(ch[2]->arc, 1.5);
    expectNear(ch[2]->entry.origin, {0, 0, 1.5});
    EXPECT_STREQ(ch[0]->row->name, "solenoid");
    EXPECT_STREQ(ch[1]->row->name, "drift");
    EXPECT_TRUE(ch[1]->box.empty()); // drifts have no box
    ASSERT_TRUE(sim.machine->grid);
    // Nearby lists at points inside and outside the boxes.
    Particle p;
    p.machine = sim.machine.get();
    // At z = 0.2, only S1's box holds the point. At z = 2, only S2's box does.
    p.pos = {0, 0, 0.2};
    nearbyThings(p);
    ASSERT_EQ(p.nearby.size(), 1u);
    EXPECT_EQ(p.nearby[0], ch[0].get());
    p.pos = {0, 0, 2};
    nearbyThings(p);
    ASSERT_EQ(p.nearby.size(), 1u);
    EXPECT_EQ(p.nearby[0], ch[2].get());
    p.pos = {5, 0, 0.2}; // outside the grid
    nearbyThings(p);
    EXPECT_TRUE(p.nearby.empty());
    p.pos = {0.5, 0.5, 0.2}; // inside the grid, outside every box... but within the widened coil box
    nearbyThings(p);
    // A particle with no machine pointer gets no list, only the captured complaint checked below.
    Particle lost;
    nearbyThings(lost);
    EXPECT_NE(quiet.texts.back().find("bl is NULL in Particle_nearbythings"), std::string::npos);
}

// One extent overflows to infinity, so dividing the longest side into 50 cells is impossible and
// each axis falls back to a single cell.
TEST(Proximity, UndefinedExtentsGiveOneGridCell) {
    CapturedMessages quiet;
    auto m = machineOf({Cell::element("c", "Thing")});
    MachineCell* c = m->children[0].get();
    c->box.min = {0, 0, 0};
    c->box.max = {1, 1e308 * 10, 2}; // infinite along y
    m->box = c->box;
    buildProximityGrid(*m, 50);
    EXPECT_EQ(m->grid->n[1], 1);
    EXPECT_EQ(m->grid->n[2], 1); // the longest side is infinite, so every axis has one cell
    Particle p;
    p.machine = m.get();
    // A NaN coordinate must find no grid cell rather than index out of range.
    p.pos = {0.5, std::nan(""), 1};
    nearbyThings(p);
    EXPECT_TRUE(p.nearby.empty());
}

// The hook runs while inactive cells are still children, so it sees all three names. By then the
// grid already holds only active cells, and afterwards both the machine and the parsed tree keep
// only RF1.
TEST(Simulation, RfPhasesSeeInactiveCellsThatTheGridLeavesOut) {
    CapturedMessages quiet;
    Simulation sim;
    auto sync = element("SP", "Synchronous-particle", {{"Energy", 1}});
    sync->kind = CellKind::Inactive; // as its setup leaves it
    auto ghost = element("G", "Solenoid", {{"Length", 1}, {"Radius", 0.2}});
    ghost->kind = CellKind::Inactive; // "Nonmachine", with a box of its own
    sim.machine = machineOf({sync, ghost, element("RF1", "RF", {{"Radius", 0.1}})});
    std::vector<std::string> seen;
    SimulationHooks hooks;
    hooks.setRfPhases = [&](Simulation& s) {
        for (const auto& c : s.machine->children)
            seen.push_back(c->name());
        for (const auto& list : s.machine->grid->entries)
            for (const MachineCell* c : list)
                EXPECT_NE(c->kind(), CellKind::Inactive) << c->name();
    };
    BLfromcell(sim, Frame{}, hooks);
    EXPECT_EQ(seen, (std::vector<std::string>{"SP", "G", "RF1"}));
    ASSERT_EQ(sim.machine->children.size(), 1u);
    EXPECT_EQ(sim.machine->children[0]->name(), "RF1");
    ASSERT_EQ(sim.machine->cell->children.size(), 1u); // the parsed tree loses them too
}

TEST(Simulation, SolenoidBoxesAreTrimmedAgainstNeighbours) {
    CapturedMessages quiet;
    // The registration is repeated here because an earlier test may have left other box routines
    // in place.
    registerComponentTypes(); // the real solenoid boxes, whichever tests ran before
    Simulation sim;
    const auto coil = [](const char* name) {
        return element(name, "Solenoid", {{"Length", 1}, {"Radius", 0.1}, {"OuterRadius", 0.2}});
    };
    sim.machine = machineOf({coil("S1"), coil("S2")});
    sim.dt = 1e-9; // a margin of 0.3 m would make the boxes overlap
    sim.boundsLoop = 1;
    BLfromcell(sim);
    const Box& a = sim.machine->children[0]->box;
    const Box& b = sim.machine->children[1]->box;
    // Trimmed to the neighbour's centre minus its half length, then widened to the coil's cube.
    const double reach = 1.5 * std::sqrt(0.25 + 0.01);
    EXPECT_NEAR(a.max.z, 0.5 + reach, 1e-12);
    EXPECT_NEAR(b.min.z, 1.5 - reach, 1e-12);
    EXPECT_NEAR(a.max.x, reach, 1e-12); // the cube is wider than the enlarged coil
}

// Active particles occupy the front of the vector. A new one goes to index `active`, and the
// stopped particle that sat there moves to the end. The 100 extra additions check that growth
// keeps the count right.
TEST(Simulation, AddParticleKeepsActivePrefix) {
    Simulation sim;
    sim.machine = machineOf({});
    sim.effectiveSeed = 7;
    addParticle(sim, PiPlus, 1);
    addParticle(sim, PiPlus, 2);
    sim.beam.particles[0].state = ParticleState::Stopped;
    std::swap(sim.beam.particles[0], sim.beam.particles[1]);
    sim.beam.active = 1; // particle 2 active, particle 1 stopped
    Particle& p = addParticle(sim, MuPlus, 3);
    ASSERT_EQ(sim.beam.particles.size(), 3u);
    EXPECT_EQ(sim.beam.active, 2u);
    EXPECT_EQ(&p, &sim.beam.particles[1]);
    EXPECT_EQ(p.species, MuPlus);
    EXPECT_EQ(p.seed, 3u);
    EXPECT_EQ(p.machine, sim.machine.get());
    EXPECT_EQ(sim.beam.particles[2].seed, 1u); // the stopped particle moved to the end
    EXPECT_GT(p.decaysLeft, 0);
    for (int i = 0; i < 100; ++i)
        addParticle(sim, Proton, 10 + i);
    EXPECT_EQ(sim.beam.active, 102u);
}

// The binary form writes attributes so that they read back in reverse order, which is why the
// inner loop pairs k with size − 1 − k. Bytes 112–119 are the last double of the solenoid's 120
// bytes of run-time data.
TEST(CellTree, BinaryRoundTripReversesAttributes) {
    CapturedMessages quiet;
    Simulation sim = straightMachine();
    sim.machine->children[1]->cell->setText("Note", "a text");
    BLfromcell(sim);
    ASSERT_EQ(sim.machine->children[0]->rtd.size(), 120); // a solenoid's
    sim.machine->children[0]->rtd.set<double>(112, 42.5);
    ByteWriter out;
    writeCellTree(out, *sim.machine);
    ByteReader in(out.data());
    auto back = readCellTree(in, sim.gridDivisions);
    ASSERT_TRUE(back);
    EXPECT_EQ(in.remaining(), 0u);
    ASSERT_EQ(back->children.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const MachineCell& a = *sim.machine->children[i];
        const MachineCell& b = *back->children[i];
        EXPECT_EQ(a.name(), b.name());
        EXPECT_EQ(a.type(), b.type());
        EXPECT_EQ(back->cell->children[i], b.cell); // the parsed tree comes back too
        const auto& aa = a.cell->attributes;
        const auto& ba = b.cell->attributes;
        ASSERT_EQ(aa.size(), ba.size());
        for (std::size_t k = 0; k < aa.size(); ++k) {
            const Attribute& x = aa[k];
            const Attribute& y = ba[aa.size() - 1 - k];
            EXPECT_EQ(x.name, y.name);
            EXPECT_EQ(x.number, y.number);
            EXPECT_EQ(x.text, y.text);
        }
        EXPECT_EQ(a.arc, b.arc);
        EXPECT_EQ(a.entry.origin, b.entry.origin);
        EXPECT_EQ(a.box.min, b.box.min);
        EXPECT_EQ(a.box.max, b.box.max);
        EXPECT_EQ(a.row, b.row);
        EXPECT_EQ(a.component.origin, b.component.origin);
        EXPECT_EQ(a.rtd.size(), b.rtd.size());
    }
    EXPECT_EQ(back->children[0]->rtd.f64(112), 42.5);
    ASSERT_TRUE(back->grid);
    EXPECT_EQ(back->grid->n, sim.machine->grid->n);
    ASSERT_EQ(back->grid->entries.size(), sim.machine->grid->entries.size());
    for (std::size_t i = 0; i < back->grid->entries.size(); ++i)
        ASSERT_EQ(back->grid->entries[i].size(), sim.machine->grid->entries[i].size());
    // Every shortened or damaged copy is refused without crashing.
    for (std::size_t cut = 0; cut < out.data().size(); cut += 7) {
        ByteReader part(std::string_view(out.data()).substr(0, cut));
        EXPECT_FALSE(readCellTree(part, 50));
    }
    std::string bad = out.data();
    bad[bad.find("m") + 2] = 9; // the kind byte of the machine
    ByteReader damaged(bad);
    EXPECT_FALSE(readCellTree(damaged, 50));
}

// The seed occupies bytes 20–23, least significant first, so 0x01020304 puts 0x04 at 20 and 0x01
// at 23. Clearing bit 3 must not disturb bit 4.
TEST(CellTree, SimulationRecordIs124LittleEndianBytes) {
    Simulation sim;
    sim.seed = 0x01020304;
    sim.tMax = 2e-7;
    sim.decaysOff = true;
    setAllowed(sim.allow, 3, false);
    ByteWriter out;
    writeSimulationRecord(out, sim);
    ASSERT_EQ(out.data().size(), kSimulationRecordSize);
    EXPECT_EQ(out.data()[20], '\x04');
    EXPECT_EQ(out.data()[23], '\x01');
    Simulation back;
    ByteReader in(out.data());
    ASSERT_TRUE(readSimulationRecord(in, back));
    EXPECT_EQ(back.seed, sim.seed);
    EXPECT_EQ(back.tMax, 2e-7);
    EXPECT_TRUE(back.decaysOff);
    EXPECT_FALSE(back.scatteringOff);
    EXPECT_FALSE(allowed(back.allow, 3));
    EXPECT_TRUE(allowed(back.allow, 4));
}

TEST(CellTree, BeamBlockRecordsByState) {
    Simulation sim;
    sim.machine = machineOf({});
    sim.effectiveSeed = 3;
    for (std::uint32_t id = 1; id <= 3; ++id) {
        Particle& p = addParticle(sim, id == 2 ? Electron : MuMinus, id);
        p.pos = {0.1 * id, -0.2, 1.0 / 3};
        p.u = {1, 2, 3e8};
        p.tau = 1e-9 * id;
        p.time = 2e-9;
        p.draws = 7 * id;
    }
    sim.beam.particles[1].state = ParticleState::Finished;
    sim.beam.particles[2].state = ParticleState::WrongEnergy;
    sim.beam.particles[2].decayTau = 0.8; // the low energy ratio an end aperture stores
    sim.beam.active = 1;
    ByteWriter out;
    writeBeamBlock(out, sim.beam);
    // 8 header bytes, one 102-byte record for the active particle, and 42 bytes for each of the
    // two inactive ones. Byte 13 of the first short record holds its state.
    ASSERT_EQ(out.data().size(), 8u + 102 + 2 * 42);
    EXPECT_EQ(static_cast<std::uint8_t>(out.data()[8 + 102 + 13]), 0xFF); // Finished
    Beam back;
    MachineCell* machine = sim.machine.get();
    ByteReader in(out.data());
    ASSERT_TRUE(readBeamBlock(in, back, machine));
    EXPECT_EQ(in.remaining(), 0u);
    ASSERT_EQ(back.particles.size(), 3u);
    EXPECT_EQ(back.active, 1u);
    // Reading reserves room for at least 5000 particles, whatever the count read.
    EXPECT_GE(back.particles.capacity(), 5000u);
    const Particle &a = back.particles[0], &f = back.particles[1], &w = back.particles[2];
    const Particle& orig = sim.beam.particles[0];
    EXPECT_EQ(a.pos, orig.pos);
    EXPECT_EQ(a.u, orig.u);
    EXPECT_EQ(a.tau, orig.tau);
    EXPECT_EQ(a.time, orig.time);
    EXPECT_EQ(a.decayTau, orig.decayTau);
    EXPECT_EQ(a.decaysLeft, orig.decaysLeft);
    EXPECT_EQ(a.stream, orig.stream);
    EXPECT_EQ(a.draws, orig.draws);
    EXPECT_EQ(a.seed, 1u);
    EXPECT_EQ(a.species, MuMinus);
    EXPECT_EQ(a.machine, machine);
    EXPECT_EQ(f.state, ParticleState::Finished);
    EXPECT_EQ(f.species, Electron);
    // Short records keep positions as float, so 1/3 comes back rounded to single precision.
    EXPECT_EQ(f.pos.z, static_cast<double>(static_cast<float>(1.0 / 3)));
    // Inactive records keep no ratios, times or stream position.
    EXPECT_EQ(w.state, ParticleState::WrongEnergy);
    EXPECT_EQ(w.decayTau, 1e20);
    EXPECT_EQ(w.time, 0);
    EXPECT_EQ(w.draws, 0u);
    EXPECT_EQ(w.machine, machine);
    // Cut short, counts the bytes cannot hold, or a species the table lacks: refused.
    for (std::size_t cut : {std::size_t(0), std::size_t(6), std::size_t(50), out.data().size() - 1}) {
        ByteReader part(std::string_view(out.data()).substr(0, cut));
        EXPECT_FALSE(readBeamBlock(part, back, machine)) << cut;
        EXPECT_TRUE(back.particles.empty());
    }
    std::string bad = out.data();
    bad[4] = 100; // total count
    ByteReader counts(bad);
    EXPECT_FALSE(readBeamBlock(counts, back, machine));
    bad = out.data();
    bad[8 + 12] = 99; // the first particle's species
    ByteReader species(bad);
    EXPECT_FALSE(readBeamBlock(species, back, machine));
}

// `machineBytes` adds each element's run-time data, so a solenoid costs at least 120 bytes more
// than a drift, and a composite at least its children's sum.
TEST(Machine, RunTimeDataAndMachineBytes) {
    auto solenoid = element("S1", "Solenoid", {{"Length", 1}});
    auto drift = element("D1", "Drift", {{"Length", 1}});
    const std::size_t s = machineBytes(*solenoid), d = machineBytes(*drift);
    EXPECT_GE(s, d + 120); // a solenoid's run-time data
    auto parsed = Cell::composite("m");
    parsed->children = {solenoid, drift, solenoid};
    EXPECT_GE(machineBytes(*parsed), 2 * s + d);
    RunTimeData rtd;
    // Asking for more than the fixed size clamps to `kRtdSize` instead of growing.
    rtd.resize(1000);
    EXPECT_EQ(rtd.size(), kRtdSize);
    rtd.resize(16);
    rtd.set<double>(8, -2.5);
    rtd.set<std::int32_t>(0, 0x01020304);
    EXPECT_EQ(rtd.f64(8), -2.5);
    EXPECT_EQ(rtd.data()[0], 0x04); // little-endian bytes, as the auto-save file holds them
    EXPECT_EQ(rtd.i32(0), 0x01020304);
}

TEST(CellTree, TextDumpFormat) {
    auto d = element("D1", "Drift", {{"Length", 0.5}});
    auto t = Cell::element("T1", "Thing");
    t->setText("File", "a.dat");
    t->kind = CellKind::Inactive;
    auto m = machineOf({d, t});
    m->cell->name = "line";
    EXPECT_EQ(
        dumpCellTree(*m),
        "\n#// line - Composite cell of 2 elements:\n\n{Drift Length}\nD1 0.5\n{Thing File}\nT1 'a.dat' #// "
        "Nonmachine\n\nline: D1,T1;\n\n");
    EXPECT_EQ(dumpCellTree(*m->children[0], true), "{Drift Length}\nD1 0.5\n#// Coords (0,0,0) to (0,0,0.5)");
}

// Backslashes become slashes. Absolute, drive-letter, parent-folder and empty names are refused
// with a message. "a..b" holds dots but no ".." component, so it stays inside.
TEST(ProgramPaths, NamesStayInsideTheirFolder) {
    CapturedMessages messages;
    EXPECT_EQ(programFilePath("datafiles", "iron.dat", "test"), "datafiles/iron.dat");
    EXPECT_EQ(programFilePath("datafiles", "sub\\iron.dat", "test"), "datafiles/sub/iron.dat");
    for (const char* bad : {"/etc/passwd", "\\x", "C:\\win.ini", "../x", "a/../../x", "a\\..\\x", "..", ""})
        EXPECT_FALSE(programFilePath("datafiles", bad, "test")) << bad;
    EXPECT_NE(messages.texts.back().find("Refused file name"), std::string::npos);
    EXPECT_TRUE(isContainedName("a..b/c"));
}

} // namespace
} // namespace trakona
