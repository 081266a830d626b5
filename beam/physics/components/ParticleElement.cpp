/*
 * Sets up a "particle" element once. It resolves the species, then either records the synchronous
 * particle's species and kinetic energy on the cell or adds one particle to the simulation in the
 * element's frame. The cell is marked inactive whatever the outcome.
 */
#include "physics/components/ParticleElement.h"

#include <cmath>

#include "common/Ascii.h"
#include "common/MessageChannel.h"
#include "physics/Constants.h"
#include "physics/Kinematics.h"
#include "physics/Simulation.h"

namespace trakona {

namespace {

// The "species" attribute is matched exactly first; failing that, a species name contained in the
// cell's name is taken. A negative result is reported as fatal and returned to the caller.
int speciesOf(const MachineCell& cell) {
    int s = speciesByName(cell.text("species"), NameMatch::Exact);
    if (s < 0) s = speciesByName(cell.name(), NameMatch::Contains);
    if (s < 0)
        show(cell.has("species") ? "[FATAL] Unrecognised particle species name in lattice file"
                                 : "[FATAL] Particle species not specified in lattice file");
    return s;
}

void setupOp(MachineCell& cell, Simulation& sim) {
    const int s = speciesOf(cell);
    cell.cell->kind = CellKind::Inactive; // removed from the machine once everything is set up
    if (s < 0) return;
    const Species& sp = species(s);
    if (startsWithIgnoringCase(cell.type(), "Synchronous-")) {
        // the synchronous particle of the RF phasing: its species and kinetic energy (J)
        cell.cell->setNumber("SpeciesOrd", s);
        // An Energy of zero means none was given, so it is derived from the speed of the vx, vy,
        // vz velocity and the rest energy.
        if (cell.number("Energy") == 0) {
            const Vec3 v{cell.number("vx"), cell.number("vy"), cell.number("vz")};
            cell.cell->setNumber("Energy", (gammaOfSpeed(norm(v)) - 1) * sp.restEnergy);
        }
        return;
    }
    Particle& p = addParticle(sim, s, static_cast<std::uint32_t>(static_cast<std::int64_t>(cell.number("id"))));
    p.pos = cell.component.toWorld({cell.number("x"), cell.number("y"), cell.number("z")});
    p.u = cell.component.rotate({cell.number("Vx"), cell.number("Vy"), cell.number("Vz")});
    const double energy = cell.number("Energy");
    // A non-zero energy replaces the magnitude of the Vx, Vy, Vz vector while keeping its
    // direction.
    if (energy != 0 && sp.restEnergy > 0) {
        const double n = norm(p.u);
        // without a direction of its own the particle moves along the beamline
        const Vec3 direction = n > 0 ? p.u / n : cell.component.column(2);
        p.u = direction * properSpeedOfKinetic(energy, sp.restEnergy);
    }
    p.time = cell.number("t_start");
}

} // namespace

void registerParticleElement(CellType& row) {
    row.setup = setupOp;
}

} // namespace trakona
