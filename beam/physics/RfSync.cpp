/*
 * Sets RF cavity phases from the timing of the synchronous particle and writes the optional log.
 * syncrfphases_track finds the "Synchronous-particle" element among the top-level children and
 * launches one particle from it on a copy of the run record. It steps that particle until
 * cavitiesLeft() reaches 0, t reaches tMax, or the particle stops being active. If the particle is
 * lost, syncrfphases_arclength rewrites each cavity's "Phase" from arc-length timing instead. The
 * log switch, header flag and cavity count are process-wide state.
 */
#include "physics/RfSync.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "common/Ascii.h"
#include "common/MessageChannel.h"
#include "physics/Constants.h"
#include "physics/Kinematics.h"
#include "physics/Proximity.h"
#include "physics/Tracking.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"

namespace trakona {

namespace {

// The log's header is written once: a process with -rfsync builds one machine and stops.
bool headerWritten = false;

void appendRaw(const std::string& text) {
    // A log that cannot be opened is skipped silently; closing after each record writes it out at
    // once.
    if (std::FILE* f = std::fopen("rfsync.log", "a")) {
        std::fputs(text.c_str(), f);
        std::fclose(f);
    }
}

bool isSynchronousParticle(const MachineCell& c) {
    return equalsIgnoringCase(c.type(), "Synchronous-particle");
}

// The synchronous particle's species from the "SpeciesOrd" its setup stored; −1 when unusable.
int synchronousSpecies(const MachineCell& c) {
    const double s = c.number("SpeciesOrd");
    // The range test also rejects NaN, since every comparison with NaN is false.
    return s >= 0 && s < static_cast<double>(speciesTable().size()) ? static_cast<int>(s) : -1;
}

// This is the ordinary speed βc, unlike the proper speed γv that syncrfphases_track gives the
// particle.
double speedOfGamma(double gamma) {
    return kSpeedOfLight * betaOfGamma(gamma);
}

} // namespace

bool& rfSyncLogging() {
    static bool on = false;
    return on;
}

int& cavitiesLeft() {
    static int left = 0;
    return left;
}

std::string rfSyncFormat(const char* fmt, ...) {
    std::va_list args, again;
    va_start(args, fmt);
    va_copy(again, args);
    // The first pass only measures and uses up args, so the second pass writes through the
    // va_copy. Passing s.size() + 1 leaves room for the terminating null; a negative length (a
    // format error) yields an empty string.
    const int n = std::vsnprintf(nullptr, 0, fmt, args);
    va_end(args);
    std::string s(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
    std::vsnprintf(s.data(), s.size() + 1, fmt, again);
    va_end(again);
    return s;
}

void rfSyncHeader() {
    if (!rfSyncLogging() || headerWritten) return;
    headerWritten = true;
    appendRaw("\n---------- Started " + platform::formatLocalTime("yyyy-MMM-dd HH:mm:ss") + " ----------\n");
}

void rfSyncAppend(const std::string& text) {
    if (!rfSyncLogging()) return;
    rfSyncHeader();
    appendRaw(text);
}

void syncrfphases_track(Simulation& sim) {
    if (!sim.machine || !sim.machine->isComposite()) {
        show("[FATAL] Called syncrfphases_track on non-composite cell: aborting.");
        return;
    }
    MachineCell& machine = *sim.machine;
    // With an empty beam and zero steps, the synchronous particle travels alone, and copy.steps
    // drives the every-100-steps log.
    Simulation copy = sim;
    copy.beam = Beam{};
    copy.steps = 0;
    rfSyncHeader();
    rfSyncAppend("syncrfphases_track\n");

    auto& cells = machine.children;
    std::size_t first = 0;
    while (first < cells.size() && !isSynchronousParticle(*cells[first])) ++first;
    if (first == cells.size()) {
        show("[FATAL] Could not find synchronous particle!\n(It may have been defined but not included in the "
             "beamline)");
        return;
    }
    const MachineCell& element = *cells[first];
    const int s = synchronousSpecies(element);
    if (s < 0) {
        show("[FATAL] Particle species not specified in lattice file");
        return;
    }
    const Species& sp = species(s);
    Vec3 direction;
    bool found = false;
    // The travel direction is the third column of the entry frame of the first element from the
    // synchronous one on that has a positive length.
    for (std::size_t i = first; i < cells.size() && !found; ++i)
        if (cells[i]->number("length") > 0) {
            direction = cells[i]->entry.column(2);
            found = true;
        }
    if (!found || norm(direction) == 0) {
        show("[FATAL] syncrfphases_track couldn't work out what direction the synchronous particle is supposed "
             "to be travelling in.");
        return;
    }
    direction = direction / norm(direction);
    const double energy = element.number("Energy");
    const double gamma = 1 + energy / sp.restEnergy;
    // This is the proper speed γβc = c·√(γ² − 1), matching Particle::u. For example, γ = 2 gives u
    // = √3·c along the direction.
    const double speed = kSpeedOfLight * std::sqrt(gamma * gamma - 1);
    const double z = element.number("Z");
    copy.t = element.number("t_start");
    Particle& p = addParticle(copy, s, 0);
    // The particle starts Z along the direction from the element's entry origin, at time t_start.
    p.pos = element.entry.origin;
    if (z != 0) p.pos += direction * z;
    p.u = direction * speed;
    p.time = copy.t;
    nearbyThings(p);
    rfSyncAppend(rfSyncFormat("Particle species: %s\nInitial t:%.9lg z:%.9lg k.e:%lgJ=%lgeV gammav:%lg "
                              "(%.9lg,%.9lg,%.9lg)\n",
                              sp.name.c_str(), copy.t, z, energy, energy / kElementaryCharge, speed, p.u.x, p.u.y,
                              p.u.z));

    show("Tracking central particle to synchronise RF phases...");
    const CellType* rf = cellTypeRow("RF");
    cavitiesLeft() = 0;
    // Counts the top-level cells whose type row shares the "RF" row's crossing handler; a null
    // handler counts nothing.
    for (const auto& c : cells)
        if (c->row && rf && c->row->crossing == rf->crossing && rf->crossing) ++cavitiesLeft();
    double nextProgress = platform::programClock();
    while (copy.t < copy.tMax && cavitiesLeft() > 0) {
        const Particle& q = copy.beam.particles[0];
        if (rfSyncLogging() && copy.steps % 100 == 0) {
            const bool inside = q.cellIndex >= 0 && static_cast<std::size_t>(q.cellIndex) < cells.size();
            std::string line = rfSyncFormat("t=%.9lg,x=%.9lg,y=%.9lg,z=%.9lg %d:%s [", copy.t, q.pos.x, q.pos.y,
                                            q.pos.z, q.cellIndex,
                                            inside ? cells[static_cast<std::size_t>(q.cellIndex)]->name().c_str()
                                                   : "-");
            for (std::size_t i = 0; i < q.nearby.size(); ++i)
                line += (i ? "," : "") + q.nearby[i]->name();
            rfSyncAppend(line + "]\n");
        }
        if (platform::programClock() >= nextProgress) {
            update(rfSyncFormat("Tracking central particle to synchronise RF phases... %.1f%%",
                                100 * copy.t / copy.tMax));
            nextProgress = platform::programClock() + 0.25;
        }
        trackOneStep(copy, false, TrackMethod::Synchronous, 1);
        // A positive state (Stopped, Reimpact, WrongEnergy, a scatter-data range, Decayed) counts
        // as lost. Finished is negative and ends the loop at the break below.
        if (copy.beam.particles.empty() || static_cast<int>(copy.beam.particles[0].state) > 0) {
            show(rfSyncFormat("syncrfphases_track lost the central particle after %.2lfns; falling back to "
                              "syncrfphases_arclength.",
                              copy.t * 1e9));
            copy.beam = Beam{};
            syncrfphases_arclength(machine);
            return;
        }
        // Past the end of the machine: the cavities it did not reach keep their phases.
        if (!copy.beam.particles[0].active()) break;
    }
    copy.beam = Beam{};
    update("Tracking central particle to synchronise RF phases... Done");
}

void syncrfphases_arclength(MachineCell& machine) {
    if (!machine.isComposite()) return;
    int s = -1;
    double e0 = 0, q = 0, energy = 0, t = 0;
    bool first = true;
    for (auto& c : machine.children) {
        if (first) {
            rfSyncHeader();
            rfSyncAppend("syncrfphases_arclength\n");
            first = false;
        }
        // A later synchronous element restarts the timing from its own values.
        if (isSynchronousParticle(*c) && synchronousSpecies(*c) >= 0) {
            s = synchronousSpecies(*c);
            e0 = species(s).restEnergy;
            q = species(s).chargeC;
            energy = c->number("Energy");
            t = c->number("t_start");
            // t_start holds at distance Z along the element, so the time at its entry is t_start −
            // Z/v.
            if (const double z = c->number("Z"); z != 0) t -= z / speedOfGamma(1 + energy / e0);
        }
        // Each element with positive length adds its transit time at the current energy. A
        // cavity's own length is added before its phase is shifted, so t is the time at its end.
        if (const double length = c->number("Length"); s >= 0 && length > 0)
            t += length / speedOfGamma(1 + energy / e0);
        rfSyncAppend(rfSyncFormat("End of %s: t=%lg\n", c->name().c_str(), t));
        // Cavities before the synchronous particle are met with t = 0 and no charge: unchanged.
        if (s >= 0 && c->has("Phase")) {
            // The energy gain V·q·cos(phase) uses the phase before the shift. The shift subtracts
            // 2πft; for example, f = 100 MHz and t = 2.5 ns shift the phase by π/2.
            const double phase = c->number("Phase");
            energy += c->number("Voltage") * q * std::cos(phase);
            c->cell->setNumber("Phase", phase - 2 * kPi * c->number("Frequency") * t);
        }
    }
}

} // namespace trakona
