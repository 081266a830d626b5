/*
 * Serialises a simulation's beam as two 32-bit counts, active and total, then one record per
 * particle. Active particles come first, with double vectors and their tracking fields. Inactive
 * particles store their vectors as float and stop after the cell index. readBeamBlock checks the
 * counts and, for each particle, its species, its cell index and whether being active matches its
 * position; any error resets the beam.
 */
#include "sim/BeamBlock.h"

#include <cstdint>

namespace trakona {

namespace {

template <class T> void put(ByteWriter& out, T v) {
    out.value(v);
}
template <class T> bool get(ByteReader& in, T& v) {
    return in.value(v);
}

// single writes each coordinate as a float, halving the size at the cost of precision.
void writeVec(ByteWriter& out, const Vec3& v, bool single) {
    for (const double c : {v.x, v.y, v.z}) {
        if (single)
            put(out, static_cast<float>(c));
        else
            put(out, c);
    }
}

bool readVec(ByteReader& in, Vec3& v, bool single) {
    double* c[3] = {&v.x, &v.y, &v.z};
    for (double* x : c) {
        if (single) {
            float f = 0;
            if (!get(in, f)) return false;
            *x = f;
        } else if (!get(in, *x)) {
            return false;
        }
    }
    return true;
}

} // namespace

void writeBeamBlock(ByteWriter& out, const Beam& beam) {
    put(out, static_cast<std::int32_t>(beam.active));
    put(out, static_cast<std::int32_t>(beam.particles.size()));
    for (const Particle& p : beam.particles) {
        const bool active = p.active();
        put(out, p.weight);
        put(out, p.seed);
        put(out, static_cast<std::int8_t>(p.species));
        put(out, static_cast<std::int8_t>(p.state)); // Finished (−1) is the byte 0xFF
        // Inactive particles store their position and direction as floats.
        writeVec(out, p.pos, !active);
        writeVec(out, p.u, !active);
        put(out, p.cellIndex);
        if (!active) continue;
        put(out, p.tau);
        put(out, p.time);
        put(out, p.decayTau);
        put(out, p.decaysLeft);
        put(out, p.stream);
        put(out, p.draws);
    }
}

bool readBeamBlock(ByteReader& in, Simulation& sim) {
    Beam& beam = sim.beam;
    beam = Beam{};
    std::int32_t a = 0, n = 0;
    get(in, a);
    get(in, n);
    const auto bad = [&] {
        in.fail();
        beam = Beam{};
        return false;
    };
    // n is capped by the remaining bytes divided by the smallest record size, so a damaged count
    // is rejected before the reserve below.
    if (in.failed() || a < 0 || n < a || static_cast<std::size_t>(n) > in.remaining() / kInactiveRecordSize)
        return bad();
    // Without a machine there are no cells, so only a cellIndex of -1 passes.
    const std::size_t cells = sim.machine ? sim.machine->children.size() : 0;
    // Capacity is rounded up to a multiple of 5000 with headroom: n = 12000 gives 18000 / 5000 =
    // 3, so 15000; n = 0 gives 5000.
    beam.particles.reserve(static_cast<std::size_t>((n + 6000) / 5000) * 5000);
    for (std::int32_t i = 0; i < n; ++i) {
        Particle p(0, 0);
        std::int8_t speciesByte = 0, stateByte = 0;
        get(in, p.weight);
        get(in, p.seed);
        get(in, speciesByte);
        get(in, stateByte);
        p.species = speciesByte;
        // The state is read as a signed byte, so 0xFF becomes -1.
        p.state = static_cast<ParticleState>(stateByte);
        const bool active = p.active();
        readVec(in, p.pos, !active);
        readVec(in, p.u, !active);
        get(in, p.cellIndex);
        if (active) {
            get(in, p.tau);
            get(in, p.time);
            get(in, p.decayTau);
            get(in, p.decaysLeft);
            get(in, p.stream);
            get(in, p.draws);
        }
        // active != (i < a) demands that the first a particles be active and all later ones
        // inactive.
        if (in.failed() || p.species < 0 || p.species >= kSpeciesCount || p.cellIndex < -1 ||
            (p.cellIndex >= 0 && static_cast<std::size_t>(p.cellIndex) >= cells) || active != (i < a))
            return bad();
        // The machine pointer is not stored in the file; it is taken from sim.
        p.machine = sim.machine.get();
        beam.particles.push_back(std::move(p));
    }
    // The active count is set only after every particle has been read.
    beam.active = static_cast<std::size_t>(a);
    return true;
}

} // namespace trakona
