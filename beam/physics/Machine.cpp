/*
 * Implements the frame transforms, bounding-box growth and atomic loss counts of the machine, and
 * the MachineCell that stores its geometry numbers. It also mirrors a parsed cell tree and
 * estimates that tree's memory, both recursively.
 */
#include "physics/Machine.h"

#include <algorithm>
#include <cstdlib>

#include "physics/CellTypes.h"
#include "physics/Proximity.h"

namespace trakona {

Vec3 Frame::rotate(const Vec3& l) const {
    return {r[0][0] * l.x + r[0][1] * l.y + r[0][2] * l.z, r[1][0] * l.x + r[1][1] * l.y + r[1][2] * l.z,
            r[2][0] * l.x + r[2][1] * l.y + r[2][2] * l.z};
}

Vec3 Frame::toWorld(const Vec3& local) const {
    return origin + rotate(local);
}

// Applies Rᵀ, which undoes rotate only while R stays orthonormal.
Vec3 Frame::toLocal(const Vec3& world) const {
    const Vec3 d = world - origin;
    return {r[0][0] * d.x + r[1][0] * d.y + r[2][0] * d.z, r[0][1] * d.x + r[1][1] * d.y + r[2][1] * d.z,
            r[0][2] * d.x + r[1][2] * d.y + r[2][2] * d.z};
}

void Box::include(const Vec3& p) {
    min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
}

void Box::include(const Box& b) {
    // An empty box would otherwise insert its ±1e20 corners and span everything.
    if (b.empty()) return;
    include(b.min);
    include(b.max);
}

void Box::enlarge(double by) {
    min -= Vec3{by, by, by};
    max += Vec3{by, by, by};
}

// Relaxed atomic adds let threads count at once; the four totals change separately, so a reader
// during tracking may see them out of step. Zero charge adds to neither signed total.
void LossTotals::add(double w, double kineticEv, double charge) {
    weight.fetch_add(w, std::memory_order_relaxed);
    energyEv.fetch_add(kineticEv * w, std::memory_order_relaxed);
    if (charge > 0) positive.fetch_add(w, std::memory_order_relaxed);
    if (charge < 0) negative.fetch_add(w, std::memory_order_relaxed);
}

void LossTotals::clear() {
    for (auto* total : {&weight, &energyEv, &positive, &negative})
        total->store(0, std::memory_order_relaxed);
}

MachineCell::MachineCell(std::shared_ptr<Cell> parsed) : cell(std::move(parsed)) {
    // Only this call and later readGeometry calls refresh length, angle and bore from the parsed
    // attributes.
    readGeometry();
}

void MachineCell::readGeometry() {
    length = number("length");
    angle = number("angle");
    bore = number("Bore");
}
MachineCell::~MachineCell() = default;

std::unique_ptr<MachineCell> mirrorTree(std::shared_ptr<Cell> parsed) {
    auto m = std::make_unique<MachineCell>(parsed);
    if (parsed->isComposite()) {
        m->children.reserve(parsed->children.size());
        // Null parsed children are skipped, so the mirror can hold fewer children than its cell.
        for (const auto& c : parsed->children)
            if (c) m->children.push_back(mirrorTree(c));
    }
    return m;
}

std::size_t machineBytes(const Cell& parsed) {
    // Counts a pointer slot for every parsed child, null ones too. It adds each element type's
    // run-time size clamped as RunTimeData::resize clamps it; an unresolved type adds none.
    std::size_t n = cellBytes(parsed) + sizeof(MachineCell);
    if (parsed.isComposite()) {
        n += parsed.children.size() * sizeof(std::unique_ptr<MachineCell>);
        for (const auto& c : parsed.children)
            if (c) n += machineBytes(*c);
    } else if (const CellType* row = resolveCellType(parsed.type)) {
        n += static_cast<std::size_t>(std::clamp(row->rtdSize, 0, kRtdSize));
    }
    return n;
}

} // namespace trakona
