/*
 * Saves and restores a run. A machine cell tree, the simulation's settings record and the beam's
 * particles go to a byte stream in fixed field order, and the readers take them back with bounds
 * checks against damaged input. Cell trees are written depth first, each cell's geometry following
 * its attributes or children. Reading rebuilds parsed cells alongside machine cells, and rebind
 * then resolves types, geometry, component frames and proximity grids. Particle cell indices in
 * the beam block are checked against the children of the machine passed in. dumpCellTree renders
 * the same tree as lattice text.
 */
#include "physics/CellTree.h"

#include "common/Numbers.h"

#include <bit>
#include <cstdio>

#include "physics/CellTypes.h"
#include "physics/Frames.h"
#include "physics/Proximity.h"

namespace trakona {

namespace {

// Nesting deeper than this is treated as damage, so deeply nested input cannot exhaust the stack
// through readCell's recursion.
constexpr int kMaxTreeDepth = 64;

// A frame is its origin followed by every entry of r, row by row, all as doubles.
void putFrame(ByteWriter& out, const Frame& f) {
    putF64(out, f.origin.x), putF64(out, f.origin.y), putF64(out, f.origin.z);
    for (const auto& row : f.r)
        for (const double v : row)
            putF64(out, v);
}
bool getFrame(ByteReader& in, Frame& f) {
    getF64(in, f.origin.x), getF64(in, f.origin.y), getF64(in, f.origin.z);
    for (auto& row : f.r)
        for (double& v : row)
            getF64(in, v);
    return !in.failed();
}
void putVec(ByteWriter& out, const Vec3& v) {
    putF64(out, v.x), putF64(out, v.y), putF64(out, v.z);
}
bool getVec(ByteReader& in, Vec3& v) {
    return getF64(in, v.x) && getF64(in, v.y) && getF64(in, v.z);
}

int rtdSizeOf(const Cell& cell) {
    if (cell.isComposite()) return 0;
    const CellType* row = resolveCellType(cell.type);
    // Clamped to kRtdSize so a row's declared size never exceeds the buffer; unknown types and
    // composites carry no run-time data.
    return row ? std::clamp(row->rtdSize, 0, kRtdSize) : 0;
}

std::unique_ptr<MachineCell> readCell(ByteReader& in, int depth) {
    if (depth > kMaxTreeDepth) {
        in.fail();
        return nullptr;
    }
    auto cell = std::make_shared<Cell>();
    auto m = std::make_unique<MachineCell>(cell);
    std::uint8_t kind = 0;
    // Kind 0 (Inactive) is accepted and read as an element, since isElement is true for every kind
    // but Composite.
    if (!getText(in, cell->name) || !getU8(in, kind) || kind > 2) {
        in.fail();
        return nullptr;
    }
    cell->kind = static_cast<CellKind>(kind);
    std::int32_t count = 0;
    if (cell->isElement()) {
        if (!getText(in, cell->type) || !getI32(in, count)) return nullptr;
        // Every attribute needs at least a name terminator, a kind byte and one value byte.
        if (count < 0 || static_cast<std::size_t>(count) > in.remaining() / 3) {
            in.fail();
            return nullptr;
        }
        // Attributes are appended in stream order, which is the reverse of the written cell's
        // order, since the writer emits them last first.
        for (std::int32_t i = 0; i < count; ++i) {
            Attribute a;
            std::uint8_t k = 0;
            if (!getText(in, a.name) || !getU8(in, k)) return nullptr;
            if (k == 1) {
                a.kind = AttributeKind::Number;
                if (!getF64(in, a.number)) return nullptr;
            } else if (k == 2) {
                a.kind = AttributeKind::Text;
                if (!getText(in, a.text)) return nullptr;
            } else {
                in.fail();
                return nullptr;
            }
            cell->attributes.push_back(std::move(a));
        }
    } else {
        if (!getI32(in, count)) return nullptr;
        // A child takes at least its name terminator, kind, count and the 152 bytes of geometry.
        if (count < 0 || static_cast<std::size_t>(count) > in.remaining() / 158) {
            in.fail();
            return nullptr;
        }
        // Both child vectors are sized first and filled from the back, undoing the writer's
        // last-first order so children keep their beamline order.
        cell->children.resize(static_cast<std::size_t>(count));
        m->children.resize(static_cast<std::size_t>(count));
        for (std::int32_t i = count - 1; i >= 0; --i) {
            auto child = readCell(in, depth + 1);
            if (!child) return nullptr;
            // The parsed child and its machine cell share one Cell, linking the parsed tree to the
            // machine tree.
            cell->children[static_cast<std::size_t>(i)] = child->cell;
            m->children[static_cast<std::size_t>(i)] = std::move(child);
        }
    }
    // Geometry follows the body: arc, entry frame, box min and max, 152 bytes in all.
    if (!getF64(in, m->arc) || !getFrame(in, m->entry) || !getVec(in, m->box.min) || !getVec(in, m->box.max))
        return nullptr;
    // The run-time data length comes from the resolved type row, not from the stream, matching the
    // size writeCellTree cut or padded it to.
    m->rtd.resize(rtdSizeOf(*cell));
    if (m->rtd.size() > 0 && !in.raw(m->rtd.data(), static_cast<std::size_t>(m->rtd.size()))) return nullptr;
    return m;
}

void rebind(MachineCell& m, int gridDivisions) {
    // Children are rebound before the composite's proximity grid is built, so the grid is built
    // over children that already have their rows and geometry.
    if (m.isComposite()) {
        for (auto& c : m.children)
            rebind(*c, gridDivisions);
        buildProximityGrid(m, gridDivisions);
        return;
    }
    m.row = resolveCellType(m.type());
    m.readGeometry();
    m.component = componentFrame(*m.cell, m.entry);
}

void dump(const MachineCell& m, bool coordinates, std::string& out) {
    const Cell& cell = *m.cell;
    if (cell.isComposite()) {
        // Children are dumped first, then the composite's own definition line listing them by
        // name, for example "ring: a,b,c;".
        out += "\n#// " + cell.name + " - Composite cell of " + std::to_string(m.children.size()) +
               " elements:\n\n";
        for (const auto& c : m.children) {
            dump(*c, coordinates, out);
            out += "\n";
        }
        out += "\n" + cell.name + ": ";
        // "name: child;" would rename the child itself; one round of it keeps the composite.
        if (m.children.size() == 1) out += "1*";
        for (std::size_t i = 0; i < m.children.size(); ++i)
            out += (i ? "," : "") + m.children[i]->name();
        out += ";\n\n";
        return;
    }
    // An element becomes a header line naming its type and attribute names, then a line with its
    // name and the values in the same order. For example, "{drift Length}" is followed by "d1" and
    // the formatted length; text values are single-quoted.
    out += "{" + cell.type;
    for (const auto& a : cell.attributes)
        out += " " + a.name;
    out += "}\n" + cell.name;
    for (const auto& a : cell.attributes)
        out += a.kind == AttributeKind::Number ? " " + formatLg(a.number) : " '" + a.text + "'";
    // Inactive elements are still listed and are marked only by a trailing comment.
    if (cell.kind == CellKind::Inactive) out += " #// Nonmachine";
    if (coordinates) {
        // The end point is the frame after passing through the element, derived from the entry
        // frame rather than stored.
        const Vec3 a = m.entry.origin, b = frameThrough(cell, m.entry).origin;
        char buf[256];
        std::snprintf(buf, sizeof buf, "\n#// Coords (%lg,%lg,%lg) to (%lg,%lg,%lg)", a.x, a.y, a.z, b.x, b.y,
                      b.z);
        out += buf;
    }
}

} // namespace

void writeCellTree(ByteWriter& out, const MachineCell& m) {
    const Cell& cell = *m.cell;
    putText(out, cell.name);
    putU8(out, static_cast<std::uint8_t>(cell.kind));
    if (cell.isElement()) {
        putText(out, cell.type);
        // The count is written unsigned, but the reader takes it as int32 and rejects a negative
        // value.
        putU32(out, static_cast<std::uint32_t>(cell.attributes.size()));
        // Attributes go out last first, so the reader's stream-order appends hand them back
        // reversed.
        for (auto it = cell.attributes.rbegin(); it != cell.attributes.rend(); ++it) {
            putText(out, it->name);
            putU8(out, static_cast<std::uint8_t>(it->kind));
            if (it->kind == AttributeKind::Number)
                putF64(out, it->number);
            else
                putText(out, it->text);
        }
    } else {
        putU32(out, static_cast<std::uint32_t>(m.children.size()));
        // Children also go out last first, and the reader fills them from the back, restoring the
        // order.
        for (auto it = m.children.rbegin(); it != m.children.rend(); ++it)
            writeCellTree(out, **it);
    }
    putF64(out, m.arc);
    putFrame(out, m.entry);
    putVec(out, m.box.min);
    putVec(out, m.box.max);
    // Exactly the size of the type's row, whatever the element holds: the reader expects that many.
    const auto n = static_cast<std::size_t>(rtdSizeOf(cell));
    // Stored data is cut or zero-padded to the row's size. A 48-byte row holding 40 bytes writes 8
    // zero bytes after them, and one holding 60 writes only the first 48.
    std::vector<std::uint8_t> rtd(m.rtd.data(), m.rtd.data() + std::min(n, std::size_t(m.rtd.size())));
    rtd.resize(n);
    if (n > 0) out.raw(rtd.data(), n);
}

std::unique_ptr<MachineCell> readCellTree(ByteReader& in, int gridDivisions) {
    // Whichever path of readCell stopped, a null result always leaves the reader failed here.
    auto cell = readCell(in, 0);
    if (!cell || in.failed()) {
        in.fail();
        return nullptr;
    }
    // Rebinding happens only once the whole tree has been read, so a damaged stream never leaves a
    // partly bound tree.
    rebind(*cell, gridDivisions);
    return cell;
}

void writeSimulationRecord(ByteWriter& out, const Simulation& sim) {
    // readSimulationRecord skips these two slots and the three beam counts after them.
    putU32(out, 0); // machine reference
    putU32(out, 0); // first particle
    putU32(out, static_cast<std::uint32_t>(sim.beam.active));
    putU32(out, static_cast<std::uint32_t>(sim.beam.particles.size()));
    putU32(out, static_cast<std::uint32_t>(sim.beam.particles.capacity()));
    putU32(out, sim.seed);
    putU32(out, sim.seedPitch);
    putU32(out, sim.effectiveSeed);
    putU32(out, static_cast<std::uint32_t>(sim.particleDivisor));
    putU32(out, static_cast<std::uint32_t>(sim.nDecays));
    putU32(out, static_cast<std::uint32_t>(sim.boundsLoop));
    putU32(out, static_cast<std::uint32_t>(sim.gridDivisions));
    for (const double v : {sim.t, sim.t0, sim.tMax, sim.dt, sim.work})
        putF64(out, v);
    putU64(out, sim.steps);
    putF64(out, sim.errRate);
    putF64(out, sim.twissInterval);
    out.raw(sim.allow.data(), sim.allow.size());
    putU8(out, sim.decaysOff ? 1 : 0);
    putU8(out, sim.scatteringOff ? 1 : 0);
}

bool readSimulationRecord(ByteReader& in, Simulation& sim) {
    std::uint32_t ignored = 0, u = 0;
    // Skips the machine reference, first particle and the beam's active, size and capacity counts;
    // the beam comes from its own block.
    for (int i = 0; i < 5; ++i)
        getU32(in, ignored);
    getU32(in, sim.seed);
    getU32(in, sim.seedPitch);
    getU32(in, sim.effectiveSeed);
    // These int32 settings are read as unsigned and cast back, undoing the writer's casts.
    std::int32_t* ints[] = {&sim.particleDivisor, &sim.nDecays, &sim.boundsLoop, &sim.gridDivisions};
    for (auto* p : ints) {
        getU32(in, u);
        *p = static_cast<std::int32_t>(u);
    }
    for (double* p : {&sim.t, &sim.t0, &sim.tMax, &sim.dt, &sim.work})
        getF64(in, *p);
    getU64(in, sim.steps);
    getF64(in, sim.errRate);
    getF64(in, sim.twissInterval);
    in.raw(sim.allow.data(), sim.allow.size());
    std::uint8_t b = 0;
    getU8(in, b);
    sim.decaysOff = b != 0;
    getU8(in, b);
    sim.scatteringOff = b != 0;
    // Individual reads are unchecked, so one failure anywhere is reported only through the
    // reader's flag, after the fields before it have already been stored in sim.
    return !in.failed();
}

namespace {

void putF32(ByteWriter& out, double v) {
    // Inactive particles store position and velocity in single precision, taking 24 bytes for the
    // six fields instead of 48.
    putU32(out, std::bit_cast<std::uint32_t>(static_cast<float>(v)));
}
bool getF32(ByteReader& in, double& v) {
    std::uint32_t u = 0;
    if (!getU32(in, u)) return false;
    v = std::bit_cast<float>(u);
    return true;
}

// The smallest particle record: 8 bytes of weight, 4 of seed, 2 of species and state, 24 of floats
// and 4 of cell index. It bounds the particle count before anything is allocated.
constexpr std::size_t kInactiveRecordBytes = 42;

} // namespace

void writeBeamBlock(ByteWriter& out, const Beam& beam) {
    putU32(out, static_cast<std::uint32_t>(beam.active));
    putU32(out, static_cast<std::uint32_t>(beam.particles.size()));
    for (const Particle& p : beam.particles) {
        const bool active = p.state == ParticleState::Active;
        putF64(out, p.weight);
        putU32(out, p.seed);
        putU8(out, static_cast<std::uint8_t>(p.species));
        // The state goes through int32 to a byte, so a negative state keeps only its low byte.
        putU8(out, static_cast<std::uint8_t>(static_cast<std::int32_t>(p.state)));
        for (const double v : {p.pos.x, p.pos.y, p.pos.z, p.u.x, p.u.y, p.u.z})
            active ? putF64(out, v) : putF32(out, v);
        putU32(out, static_cast<std::uint32_t>(p.cellIndex));
        // Only active records carry the clocks, stream and draw counter, 36 more bytes for 102 in
        // all.
        if (!active) continue;
        putF64(out, p.tau);
        putF64(out, p.time);
        putF64(out, p.decayTau);
        putU32(out, static_cast<std::uint32_t>(p.decaysLeft));
        putU32(out, p.stream);
        putU32(out, p.draws);
    }
}

bool readBeamBlock(ByteReader& in, Beam& beam, MachineCell* machine) {
    beam = Beam{};
    std::int32_t active = 0, total = 0;
    if (!getI32(in, active) || !getI32(in, total)) return false;
    // Counts the remaining bytes cannot hold are damage, not an allocation request.
    if (active < 0 || total < active ||
        static_cast<std::size_t>(total) > in.remaining() / kInactiveRecordBytes) {
        in.fail();
        return false;
    }
    const auto n = static_cast<std::size_t>(total);
    // Capacity is rounded to a multiple of 5000 with more than 1000 spare slots: 0 particles
    // reserve 5000, 4000 reserve 10000, and 12000 reserve 15000.
    beam.particles.reserve((n + 6000) / 5000 * 5000);
    const int speciesCount = static_cast<int>(speciesTable().size());
    for (std::size_t i = 0; i < n; ++i) {
        // Fields an inactive record lacks keep the values of Particle(0, 0).
        Particle p(0, 0);
        std::uint8_t species = 0, state = 0;
        getF64(in, p.weight);
        getU32(in, p.seed);
        getU8(in, species);
        getU8(in, state);
        p.species = static_cast<std::int8_t>(species);
        // The byte is reinterpreted as signed, so 0xFF reads back as the negative state whose low
        // byte the writer kept.
        p.state = static_cast<ParticleState>(static_cast<std::int8_t>(state));
        const bool isActive = p.state == ParticleState::Active;
        for (double* v : {&p.pos.x, &p.pos.y, &p.pos.z, &p.u.x, &p.u.y, &p.u.z})
            isActive ? getF64(in, *v) : getF32(in, *v);
        getI32(in, p.cellIndex);
        if (isActive) {
            getF64(in, p.tau);
            getF64(in, p.time);
            getF64(in, p.decayTau);
            getI32(in, p.decaysLeft);
            getU32(in, p.stream);
            getU32(in, p.draws);
        }
        // A species the table does not have would be looked up out of range by the tracker, a
        // cell index outside the machine likewise; an active particle belongs to the active
        // prefix and only there.
        const std::size_t cells = machine ? machine->children.size() : 0;
        // A failed read anywhere in the record is caught here, after all its fields. With a null
        // machine, cells is 0, so only cell index −1 passes.
        if (in.failed() || p.species < 0 || p.species >= speciesCount || p.cellIndex < -1 ||
            (p.cellIndex >= 0 && static_cast<std::size_t>(p.cellIndex) >= cells) ||
            isActive != (i < static_cast<std::size_t>(active))) {
            in.fail();
            beam = Beam{};
            return false;
        }
        // Every particle points at the given machine, which may be null.
        p.machine = machine;
        beam.particles.push_back(std::move(p));
    }
    beam.active = static_cast<std::size_t>(active);
    return true;
}

std::string dumpCellTree(const MachineCell& m, bool coordinates) {
    std::string out;
    // A kind beyond Composite yields an error text instead of a dump.
    if (m.kind() > CellKind::Composite) {
        return "\n#//Cell_print error: " + m.name() + " - UNKNOWN TYPE OF CELL\n\n";
    }
    dump(m, coordinates, out);
    return out;
}

} // namespace trakona
