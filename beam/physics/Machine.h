// The machine of a built simulation. The lattice gives a tree of parsed cells (name, kind, type,
// attributes, children: nothing else); building the simulation mirrors that tree with one
// MachineCell per placed cell, which holds what tracking needs:
//
//   MachineCell
//     cell       the parsed cell (shared with the lattice tree): name, kind, type, attributes
//     children   composite: the placed children in beamline order (mirrors cell->children)
//     row        element: its row of the cell-type table (operations, run-time data size), or null
//     arc        distance along the beamline at the entry (m)
//     entry      the beamline frame at the entry
//     component  the frame in which the element's own geometry is described
//     box        bounding box, enlarged by the distance a particle covers between proximity
//                refreshes; a composite's box is the union of its children's
//     scatter    element: material scattering tables named by "ScatterData", or null
//     rtd        element: run-time data, row->rtdSize raw little-endian bytes (at most 400) that the
//                type's setup writes and its field/crossing/material/box operations read; they go
//                into the auto-save file as they are
//     loss       element: losses counted by the tracker (several threads add at once)
//     grid       composite: proximity grid over its children
//     length, angle, bore   the parsed cell's numbers that tracking reads at every advance
//
// Simulation::machine is the root composite (shared by the copies of the run record that RF
// synchronisation tracks with); Particle::machine points to it, Particle::nearby and the proximity
// grids list MachineCells, Particle::cellIndex indexes machine->children. The type operations
// (CellTypes.h) get the element's RunTimeData or its MachineCell. The auto-save file stores this
// tree (CellTree.h): the parsed fields and the placed data of each cell, in one record per cell.
#pragma once

#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "physics/Cell.h"
#include "physics/Vec3.h"

namespace trakona {

struct CellType;
struct ProximityGrid;
struct ScatterData; // material scattering tables, owned by the tracker

// Origin and rotation R (row by row): world = origin + R·local, local = Rᵀ·(world − origin). The
// columns of R are the local axes in world coordinates; local z is the beam direction.
struct Frame {
    Vec3 origin;
    std::array<std::array<double, 3>, 3> r{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

    Vec3 column(int i) const { return {r[0][i], r[1][i], r[2][i]}; }
    void setColumn(int i, const Vec3& v) { r[0][i] = v.x, r[1][i] = v.y, r[2][i] = v.z; }
    Vec3 toWorld(const Vec3& local) const; // origin + R·local
    Vec3 rotate(const Vec3& local) const;  // R·local
    Vec3 toLocal(const Vec3& world) const; // Rᵀ·(world − origin)
};

// Axis-aligned box, minimum then maximum; the empty box has minimum 1e20 and maximum −1e20.
struct Box {
    Vec3 min{1e20, 1e20, 1e20};
    Vec3 max{-1e20, -1e20, -1e20};

    bool empty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
    bool contains(const Vec3& p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
    }
    void include(const Vec3& p);
    void include(const Box& b);
    void enlarge(double by);
};

inline constexpr int kRtdSize = 400; // bytes of run-time data a cell type may use

// An element's run-time data: as many raw bytes as its cell type uses, zero at first. Types lay
// their fields out as packed little-endian doubles and 32-bit integers at byte offsets.
class RunTimeData {
public:
    static_assert(std::endian::native == std::endian::little,
                  "run-time data are stored as they are in memory");

    // Zero-filled, at most kRtdSize bytes.
    void resize(int bytes) {
        bytes_.assign(static_cast<std::size_t>(bytes < 0 ? 0 : bytes > kRtdSize ? kRtdSize : bytes), 0);
    }
    int size() const { return static_cast<int>(bytes_.size()); }
    std::uint8_t* data() { return bytes_.data(); }
    const std::uint8_t* data() const { return bytes_.data(); }

    // A field at a byte offset; reading or writing past the end is a programming error.
    template <class T> T get(std::size_t offset) const {
        T v;
        std::memcpy(&v, bytes_.data() + check(offset, sizeof v), sizeof v);
        return v;
    }
    template <class T> void set(std::size_t offset, const T& v) {
        std::memcpy(bytes_.data() + check(offset, sizeof v), &v, sizeof v);
    }
    double f64(std::size_t offset) const { return get<double>(offset); }
    std::int32_t i32(std::size_t offset) const { return get<std::int32_t>(offset); }

private:
    // A type that reaches beyond the size it declared is a programming error, never input. Inline:
    // the field operations read their data several times per particle-step.
    std::size_t check(std::size_t offset, std::size_t n) const {
        if (offset > bytes_.size() || n > bytes_.size() - offset) std::abort();
        return offset;
    }
    std::vector<std::uint8_t> bytes_;
};

// What the tracker counts of the particles lost in an element; several tracking threads add at
// once.
struct LossTotals {
    std::atomic<double> weight{0};   // weight lost here
    std::atomic<double> energyEv{0}; // kinetic energy (eV) × weight
    std::atomic<double> positive{0}; // weight lost with positive charge
    std::atomic<double> negative{0}; // weight lost with negative charge

    void add(double w, double kineticEv, double charge);
    void clear();
};

struct MachineCell {
    std::shared_ptr<Cell> cell;                         // the parsed cell
    std::vector<std::unique_ptr<MachineCell>> children; // composite: placed children in order
    const CellType* row = nullptr;                      // element: its cell type, or none
    double arc = 0;                                     // beamline distance at the entry (m)
    Frame entry;
    Frame component;
    Box box;
    std::shared_ptr<const ScatterData> scatter; // element: material named by "ScatterData"
    RunTimeData rtd;                            // element: sized by its row
    LossTotals loss;                            // element
    std::unique_ptr<ProximityGrid> grid;        // composite
    // The parsed "length", "angle" and "Bore", which tracking reads at every advance: taken from
    // the parsed cell when the cell is mirrored, placed or restored (readGeometry).
    double length = 0, angle = 0, bore = 0;

    explicit MachineCell(std::shared_ptr<Cell> parsed);
    ~MachineCell();
    MachineCell(const MachineCell&) = delete;
    MachineCell& operator=(const MachineCell&) = delete;

    // The parsed cell's name, type and attributes.
    const std::string& name() const { return cell->name; }
    const std::string& type() const { return cell->type; }
    CellKind kind() const { return cell->kind; }
    bool isElement() const { return cell->isElement(); }
    bool isComposite() const { return cell->isComposite(); }
    bool has(std::string_view attr) const { return cell->has(attr); }
    double number(std::string_view attr) const { return cell->number(attr); }
    std::string text(std::string_view attr) const { return cell->text(attr); }
    void readGeometry();
};

// Mirrors a parsed tree: one MachineCell per cell, sharing it, with no simulation data yet.
std::unique_ptr<MachineCell> mirrorTree(std::shared_ptr<Cell> parsed);

// Bytes the machine of a parsed tree will hold once built: its MachineCells, their run-time data
// and the parsed cells themselves.
std::size_t machineBytes(const Cell& parsed);
// The most a machine may hold; a lattice needing more is refused.
inline constexpr std::size_t kMaxMachineBytes = std::size_t(512) << 20;

// Visits every element of a machine in beamline order.
template <class F> void forEachElement(MachineCell& m, F&& f) {
    if (m.isElement()) {
        f(m);
        return;
    }
    for (auto& c : m.children)
        forEachElement(*c, f);
}

} // namespace trakona
