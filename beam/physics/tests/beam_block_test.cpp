// Beam blocks that cannot be a beam of the machine they are read for.
#include <gtest/gtest.h>

#include "physics/CellTree.h"

namespace trakona {
namespace {

// Two one-metre drifts, mirrored into a machine tree, give the read a machine to check cell
// indices against; the patched index 5 lies outside it.
std::shared_ptr<MachineCell> twoDrifts() {
    auto machine = Cell::composite("m");
    for (const char* name : {"D1", "D2"}) {
        auto d = Cell::element(name, "Drift");
        d->setNumber("length", 1);
        machine->insertChild(-1, d);
    }
    return mirrorTree(machine);
}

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

TEST(BeamBlock, DataThatCannotBeABeamFailsTheRead) {
    Beam beam;
    beam.particles = {sample(ParticleState::Active, MuPlus), sample(ParticleState::Stopped, MuPlus)};
    // One active particle ahead of a stopped one keeps the rule that active particles form a
    // prefix of length `active`; the last two cases each break it.
    beam.active = 1;
    ByteWriter out;
    writeBeamBlock(out, beam);
    const std::string good = out.data();
    // Copies the good block and overwrites bytes from `at`; zero bytes are passed as std::string
    // with an explicit length because a bare literal would end at the first NUL.
    const auto patched = [&](std::size_t at, std::string_view bytes) {
        std::string s = good;
        s.replace(at, bytes.size(), bytes);
        return s;
    };
    // The block starts with the active count at offset 0 and the particle count at 4, and records
    // of 102 bytes follow from offset 8, so species is at +12, state at +13 and cell index at +38.
    const std::size_t second = 8 + 102; // the second record, behind an active one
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
        const auto machine = twoDrifts();
        Beam read;
        // Filled beforehand so the test shows that a failed read empties the particles rather than
        // leaving old entries.
        read.particles.resize(3);
        ByteReader in(c.bytes);
        EXPECT_FALSE(readBeamBlock(in, read, machine.get()));
        EXPECT_TRUE(in.failed());
        EXPECT_TRUE(read.particles.empty());
    }
}

} // namespace
} // namespace trakona
