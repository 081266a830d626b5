/*
 * Builds and releases the run record's simulation components. BLfromcell binds leaf cells to their
 * cell types, then walks the machine tree in child order, placing each element where the previous
 * one ended along a running frame and arc length and setting up its scattering tables and run-time
 * data. It then gives boxes, trims solenoid boxes, builds the proximity grid, sets RF phases and
 * drops inactive cells. addParticle grows the beam while keeping the active particles a prefix of
 * the array.
 */
#include "physics/Simulation.h"

#include <algorithm>
#include <cmath>

#include "common/Ascii.h"
#include "common/MessageChannel.h"
#include "common/ProgramPaths.h"
#include "physics/CellTypes.h"
#include "physics/Constants.h"
#include "physics/Decay.h"
#include "physics/Frames.h"
#include "physics/Proximity.h"

namespace trakona {

Particle& addParticle(Simulation& sim, int species, std::uint32_t id) {
    auto& ps = sim.beam.particles;
    // Capacity grows by the larger of 10 and 30% of the size: a full beam of 100 gets room for
    // 130. Growing moves particles, so references returned earlier become invalid.
    if (ps.size() + 1 > ps.capacity()) {
        const std::size_t grow =
            std::max<std::size_t>(10, static_cast<std::size_t>(0.3 * static_cast<double>(ps.size())));
        ps.reserve(ps.capacity() + grow);
    }
    Particle fresh(sim.effectiveSeed, id);
    fresh.species = species;
    fresh.machine = sim.machine.get();
    startDecayClock(fresh, sim.nDecays);
    const std::size_t slot = sim.beam.active;
    // The first inactive particle is copied to the end and the new one takes its slot; capacity
    // was reserved above, so this push_back cannot reallocate while reading ps[slot].
    if (slot < ps.size()) {
        ps.push_back(ps[slot]);
        ps[slot] = std::move(fresh);
    } else {
        ps.push_back(std::move(fresh));
    }
    ++sim.beam.active;
    return ps[slot];
}

namespace {

// Rows are bound before placement so that setBoxes can call each leaf's box function.
void resolveRows(MachineCell& m) {
    if (m.isComposite()) {
        for (auto& c : m.children)
            resolveRows(*c);
        return;
    }
    m.row = resolveCellType(m.type());
}

// Depth-first in child order: frame and arc carry one element's exit frame and accumulated length
// into the next, so positions depend on the order of children.
void placeAndSetUp(MachineCell& m, Simulation& sim, Frame& frame, double& arc, const SimulationHooks& hooks) {
    if (m.isComposite()) {
        for (std::size_t i = 0; i < m.children.size(); ++i)
            placeAndSetUp(*m.children[i], sim, frame, arc, hooks);
        return;
    }
    const Cell& cell = *m.cell;
    m.readGeometry();
    m.entry = frame;
    m.arc = arc;
    m.component = componentFrame(cell, frame);
    m.scatter.reset();
    if (const Attribute* a = cell.attribute("ScatterData")) {
        const std::string value = a->kind == AttributeKind::Text ? a->text : std::string();
        if (const auto path = programFilePath("datafiles", value, "ScatterData of " + cell.name)) {
            // Tables are loaded only when the path resolves and a loader hook is set; otherwise
            // scatter stays reset.
            if (hooks.loadScatterData) m.scatter = hooks.loadScatterData(*path);
        }
    }
    if (const CellType* row = resolveCellType(cell.type)) {
        m.rtd.resize(row->rtdSize);
        if (row->setup) row->setup(m, sim);
    } else {
        show("[WARNING] Unknown cell type: " + cell.type);
    }
    // Frame and arc advance even for an unknown cell type, so later elements keep their positions.
    frame = frameThrough(cell, frame);
    arc += cell.number("length");
}

// A composite's box is the union of its children's, computed after them; only leaf boxes get the
// margin, which BLfromcell sets to the distance light travels in boundsLoop steps.
void setBoxes(MachineCell& m, double margin) {
    m.box = Box{};
    if (m.isComposite()) {
        for (auto& c : m.children) {
            setBoxes(*c, margin);
            m.box.include(c->box);
        }
        return;
    }
    if (m.row && m.row->box) m.row->box(m);
    if (!m.box.empty()) m.box.enlarge(margin);
}

double& component(Vec3& v, int i) {
    return i == 0 ? v.x : i == 1 ? v.y : v.z;
}

} // namespace

void trimSolenoidBoxes(MachineCell& machine) {
    struct Coil {
        MachineCell* cell;
        Vec3 centre;
        double half;
    };
    std::vector<Coil> coils;
    for (auto& c : machine.children)
        if (c->isElement() && equalsIgnoringCase(c->type(), "solenoid")) {
            const double half = c->number("length") / 2;
            coils.push_back({c.get(), c->entry.toWorld({0, 0, half}), half});
        }
    for (auto& j : coils) {
        for (auto& k : coils) {
            if (&j == &k) continue;
            Vec3 d = k.centre - j.centre;
            // The axis is the one where the centres differ most; ties favour z, then y.
            int axis = 2;
            if (std::fabs(d.y) > std::fabs(component(d, axis))) axis = 1;
            if (std::fabs(d.x) > std::fabs(component(d, axis))) axis = 0;
            const double ck = component(k.centre, axis), cj = component(j.centre, axis);
            // A neighbour below on that axis raises j's box minimum to the neighbour's far end
            // (centre plus half length); a neighbour above lowers the maximum to its near end.
            if (ck < cj)
                component(j.cell->box.min, axis) = std::max(component(j.cell->box.min, axis), ck + k.half);
            else
                component(j.cell->box.max, axis) = std::min(component(j.cell->box.max, axis), ck - k.half);
        }
        // The box is then widened to 1.5 times the coil's half-diagonal around its centre, so
        // trimming cannot cut the coil itself: half length 1 m with radius 0 gives 1.5 m each way.
        const double reach = 1.5 * std::sqrt(j.half * j.half + std::pow(j.cell->number("radius"), 2));
        j.cell->box.include(j.centre - Vec3{reach, reach, reach});
        j.cell->box.include(j.centre + Vec3{reach, reach, reach});
    }
}

void BLfromcell(Simulation& sim, const Frame& initial, const SimulationHooks& hooks) {
    if (!sim.machine) {
        show("BLfromcell says: \"That's NULL, you fool.\"");
        return;
    }
    MachineCell& machine = *sim.machine;
    resolveRows(machine);
    show("Adding components to simulation space");
    // Assigning a fresh vector frees the old particles' storage; reserve(1) gives addParticle a
    // capacity to grow from.
    sim.beam.particles = std::vector<Particle>();
    sim.beam.particles.reserve(1);
    sim.beam.active = 0;
    Frame frame = initial;
    double arc = 0;
    placeAndSetUp(machine, sim, frame, arc, hooks);
    setBoxes(machine, kSpeedOfLight * sim.dt * sim.boundsLoop);
    if (!machine.isComposite()) {
        show("[FATAL] machine cell is not Composite in BLfromcell: don't know what's going on");
        return;
    }
    trimSolenoidBoxes(machine);
    // The grid leaves inactive cells out, so that it never refers to them once they are removed;
    // RF synchronisation still finds its synchronous-particle cell among them.
    buildProximityGrid(machine, sim.gridDivisions);
    const bool rf = std::any_of(machine.children.begin(), machine.children.end(),
                                [](const auto& c) { return equalsIgnoringCase(c->type(), "RF"); });
    if (rf && hooks.setRfPhases) hooks.setRfPhases(sim);
    std::erase_if(machine.children, [](const auto& c) { return c->kind() == CellKind::Inactive; });
    // The parsed cell's child list also loses null entries.
    std::erase_if(machine.cell->children, [](const auto& c) { return !c || c->kind == CellKind::Inactive; });
    // Each remaining element starts with empty loss statistics.
    forEachElement(machine, [](MachineCell& c) { c.loss.clear(); });
    show("Done adding components");
}

void freeSimulation(Simulation& sim) {
    sim.machine.reset();
    sim.beam = Beam{};
}

} // namespace trakona
