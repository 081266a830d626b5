/*
 * Builds and queries a composite's proximity grid. buildProximityGrid sizes the grid from the
 * composite's box and registers each active child with a box in every grid cell its box overlaps.
 * ProximityGrid::at maps a position to one grid cell's list. fillNearby filters that list by exact
 * box containment into the particle's nearby list. A composite without a grid, or a position
 * outside it, gives an empty list.
 */
#include "physics/Proximity.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/MessageChannel.h"

namespace trakona {

namespace {

double axis(const Vec3& v, int i) {
    return i == 0 ? v.x : i == 1 ? v.y : v.z;
}

// Index of a coordinate on one axis, unclamped; an axis without extent has the single index 0 at
// its one coordinate.
long long gridIndex(double p, double gmin, double extent, int n) {
    // A zero or non-numeric extent is a one-cell axis that only a position exactly at gmin falls
    // in. On a normal axis, gmin 0, extent 10, n 4 and p 7.5 give floor(3.0) = 3.
    if (!(extent > 0)) return p == gmin ? 0 : -1;
    const double f = std::floor((p - gmin) * n / extent);
    // NaN, infinities and huge values would make the conversion to long long undefined, so they
    // are reported as outside.
    if (!(f > -1e18 && f < 1e18)) return -1;
    return static_cast<long long>(f);
}

int clampIndex(double value, int n) {
    if (!(value > 0)) return 0; // also NaN
    return static_cast<int>(std::min(value, static_cast<double>(n - 1)));
}

} // namespace

const std::vector<MachineCell*>* ProximityGrid::at(const Vec3& p) const {
    long long idx[3];
    for (int i = 0; i < 3; ++i) {
        idx[i] = gridIndex(axis(p, i), axis(min, i), axis(extent, i), n[static_cast<std::size_t>(i)]);
        if (idx[i] < 0 || idx[i] >= n[static_cast<std::size_t>(i)]) return nullptr;
    }
    // x varies fastest, the same layout buildProximityGrid fills.
    return &entries[static_cast<std::size_t>(idx[0] + n[0] * (idx[1] + n[1] * idx[2]))];
}

void buildProximityGrid(MachineCell& composite, int divisions) {
    auto grid = std::make_unique<ProximityGrid>();
    const Box& box = composite.box;
    if (!box.empty()) {
        grid->min = box.min;
        grid->extent = box.max - box.min;
    }
    const double longest = std::max({grid->extent.x, grid->extent.y, grid->extent.z});
    // The division count is capped so that a damaged record cannot ask for billions of grid cells.
    const double d = longest / std::clamp(divisions, 1, kMaxGridDivisions);
    for (int i = 0; i < 3; ++i) {
        const double e = axis(grid->extent, i);
        // Each axis gets about extent/d cells, rounded. Extents 10 × 2 × 4 with 10 divisions give
        // d = 1 and a 10 × 2 × 4 grid. A zero longest side makes d 0 and every axis one cell.
        const double cells = d > 0 ? std::floor(e / d + 0.5) : 1;
        // Infinite or undefined extents (a damaged box) give a single grid cell on that axis.
        grid->n[static_cast<std::size_t>(i)] =
            cells >= 1 ? static_cast<int>(std::min(cells, double(kMaxGridDivisions))) : 1;
    }
    const auto& n = grid->n;
    update("Building proximity grid " + std::to_string(n[0]) + "x" + std::to_string(n[1]) + "x" +
           std::to_string(n[2]) + " (" + std::to_string(n[0] * n[1] * n[2]) + " cells)...");
    grid->entries.assign(static_cast<std::size_t>(n[0]) * n[1] * n[2], {});
    // Children go last to first, so each grid cell's list begins with the last child; fillNearby
    // reads the lists backwards to restore child order.
    for (auto it = composite.children.rbegin(); it != composite.children.rend(); ++it) {
        MachineCell* child = it->get();
        if (child->kind() == CellKind::Inactive || child->box.empty()) continue;
        int lo[3], hi[3];
        for (int i = 0; i < 3; ++i) {
            const int ni = n[static_cast<std::size_t>(i)];
            const double e = axis(grid->extent, i), g = axis(grid->min, i);
            if (!(e > 0)) {
                lo[i] = hi[i] = 0;
                continue;
            }
            // The low edge uses floor and the high edge ceil, both inclusive, so a box can
            // register one cell beyond the ones it touches. With extent 10 and ten cells, a box
            // from 2.3 to 4.1 lands in cells 2 to 5. Parts outside the grid clamp to the edge
            // cells.
            lo[i] = clampIndex(std::floor((axis(child->box.min, i) - g) * ni / e), ni);
            hi[i] = clampIndex(std::ceil((axis(child->box.max, i) - g) * ni / e), ni);
        }
        for (int k = lo[2]; k <= hi[2]; ++k)
            for (int j = lo[1]; j <= hi[1]; ++j)
                for (int i = lo[0]; i <= hi[0]; ++i)
                    grid->entries[static_cast<std::size_t>(i + n[0] * (j + n[1] * k))].push_back(child);
    }
    // The grid replaces the previous one only after it is complete.
    composite.grid = std::move(grid);
    update("Building proximity grid " + std::to_string(n[0]) + "x" + std::to_string(n[1]) + "x" +
           std::to_string(n[2]) + " (" + std::to_string(n[0] * n[1] * n[2]) + " cells)... Done");
}

namespace {

void fillNearby(Particle& p) {
    // clear keeps the capacity, so refreshing at every advance need not reallocate.
    p.nearby.clear();
    const ProximityGrid* grid = p.machine->grid.get();
    const std::vector<MachineCell*>* list = grid ? grid->at(p.pos) : nullptr;
    if (!list) return;
    // A grid cell spans more space than the boxes listed in it, so every candidate is tested
    // against the exact position.
    for (auto it = list->rbegin(); it != list->rend(); ++it)
        if ((*it)->box.contains(p.pos)) p.nearby.push_back(*it);
}

} // namespace

void nearbyThings(Particle& p) {
    // Both overloads leave the nearby list of a particle without machine as it was.
    if (!p.machine) {
        show("[WARNING] bl is NULL in Particle_nearbythings");
        return;
    }
    fillNearby(p);
}

void nearbyThings(std::span<Particle> particles) {
    for (Particle& p : particles) {
        if (!p.machine) {
            show("[WARNING] bl is NULL in Particle_seg_nearbythings");
            continue;
        }
        fillNearby(p);
    }
}

} // namespace trakona
