#include "physics/Tracking.h"

#include <algorithm>
#include <cmath>

#include "common/MessageChannel.h"
#include "physics/CellTypes.h"
#include "physics/Decay.h"
#include "physics/Frames.h"
#include "physics/Kinematics.h"
#include "physics/Proximity.h"
#include "physics/RfSync.h"
#include "physics/SharedSums.h"
#include "physics/components/Absorber.h"
#include "physics/components/Aperture.h"
#include "physics/components/BendingMagnet.h"
#include "physics/components/ParticleElement.h"
#include "physics/components/ParticleFileSource.h"
#include "physics/components/RfGap.h"
#include "physics/components/RodSource.h"
#include "physics/components/Solenoid.h"

namespace trakona {

namespace {

// The scattering setting of the step this thread is tracking, for crossing re-integrations.
thread_local bool stepScattering = true;

// The particles an advance works on, kept per thread: copies into them reuse the storage of their
// nearby lists instead of allocating one per copy.
struct AdvanceScratch {
    Particle candidate, end, best;
};
thread_local AdvanceScratch scratch;

// Advances of one particle within one step before it is given up as stuck (an event loop that
// never reaches the end of the step).
constexpr int kMaxAdvancesPerStep = 10000;

const CellType* rfRow() {
    static const CellType* row = cellTypeRow("RF");
    return row;
}

// The top-level cell holding the particle: from its last cell forwards while it lies beyond the
// cell's end, then backwards while it lies before the cell's start. Null for an empty machine.
MachineCell* topLevelCell(Particle& p, LocalPosition& where) {
    auto& cells = p.machine->children;
    if (cells.empty()) return nullptr;
    std::size_t i = p.cellIndex < 0 ? 0 : std::min(static_cast<std::size_t>(p.cellIndex), cells.size() - 1);
    where = localPosition(*cells[i], p.pos);
    while (where.s >= cells[i]->length && i + 1 < cells.size()) where = localPosition(*cells[++i], p.pos);
    while (where.s < 0 && i > 0) where = localPosition(*cells[--i], p.pos);
    p.cellIndex = static_cast<std::int32_t>(i);
    return cells[i].get();
}

// How far along its path a particle is tested for the material of the segment it starts.
constexpr double kMaterialProbe = 1e-9; // m

// The point kMaterialProbe ahead of the particle along its direction of motion. A segment that
// starts where a crossing cut the previous one starts on a surface (or within rounding of it),
// where the strict inside tests cannot tell which side the segment runs on; the point just ahead
// can.
Vec3 materialProbe(const Particle& p) {
    const double speed = norm(p.u);
    return speed > 0 ? p.pos + p.u * (kMaterialProbe / speed) : p.pos;
}

} // namespace

void NearbyFields::at(const Vec3& pos, double t, Vec3& e, Vec3& b) const {
    e = b = Vec3{};
    for (const MachineCell* c : p_.nearby) {
        if (!c->row || !c->row->field) continue;
        Vec3 ce, cb;
        c->row->field(c->rtd, pos, t, ce, cb);
        e += ce;
        b += cb;
    }
}

Particle moveAlong(const Particle& from, double t, double dt, const ScatterData* scatter) {
    Particle p = from;
    integrateMaterial(p, t, dt, NearbyFields(p), scatter, stepScattering);
    p.time = t + dt;
    return p;
}

void lostParticleIn(Particle& p, MachineCell& cell) {
    const double energyEv = kineticEnergy(p) / kElementaryCharge;
    const double loss[3] = {p.weight, std::isfinite(energyEv) ? energyEv : 0, static_cast<double>(p.kind().charge)};
    addToSharedSum([](void* totals, std::span<const double> v) { static_cast<LossTotals*>(totals)->add(v[0], v[1], v[2]); },
                   &cell.loss, loss);
    p.releaseNearby();
}

double advanceParticle(Particle& p, double t0, double t1, int thread, Simulation& sim, TrackMethod method,
                       bool scattering) {
    stepScattering = scattering;
    LocalPosition where;
    MachineCell* top = topLevelCell(p, where);
    if (top) {
        const double bore = top->bore;
        if (bore != 0 && where.r > bore) {
            p.state = ParticleState::Stopped;
            p.time = t0;
            lostParticleIn(p, *top);
            return t0;
        }
    }
    const ScatterData* scatter = nullptr;
    MachineCell* material = nullptr;
    const Vec3 start = p.pos;
    p.pos = materialProbe(p); // tested just ahead, without copying the particle
    for (auto it = p.nearby.rbegin(); it != p.nearby.rend(); ++it) {
        MachineCell* c = *it;
        if (c->scatter && c->row && c->row->material && c->row->material(c->rtd, p)) {
            scatter = c->scatter.get();
            material = c;
            break;
        }
    }
    p.pos = start;
    Particle& candidate = scratch.candidate;
    candidate = p;
    integrateMaterial(candidate, t0, t1 - t0, NearbyFields(candidate), scatter, scattering);
    candidate.time = t1;
    MachineCell* lostIn = !candidate.active() ? material : nullptr;
    if (candidate.active() && !finiteState(candidate)) { // numbers gone bad: never track on
        candidate.state = ParticleState::Stopped;
        lostIn = top;
    }
    double reached = t1;
    if (candidate.active()) {
        MachineCell* eventCell = nullptr;
        Particle& best = scratch.best;
        double tBest = 0;
        Particle& end = scratch.end;
        bool endIsCandidate = false; // an operation that finds nothing leaves `end` unchanged
        for (MachineCell* c : p.nearby) {
            if (!c->row) continue;
            CrossingOp op = c->row->crossing;
            if (method == TrackMethod::Synchronous) {
                if (c->row != rfRow()) continue;
                if (synchronousRfCrossing()) op = synchronousRfCrossing();
            }
            if (!op) continue;
            if (!endIsCandidate) end = candidate;
            double tHit = t1;
            endIsCandidate = !op(c->rtd, p, end, t0, t1, thread, scatter, sim, tHit);
            if (!endIsCandidate && (!eventCell || tHit < tBest)) {
                std::swap(best, end);
                tBest = tHit;
                eventCell = c;
            }
        }
        if (eventCell) {
            std::swap(candidate, best);
            reached = tBest;
            // A stopped particle keeps the time field its component gave it (a finish aperture
            // stores an energy ratio there).
            if (candidate.active())
                candidate.time = tBest;
            else
                lostIn = eventCell;
        }
    }
    std::swap(p, candidate);
    if (lostIn) lostParticleIn(p, *lostIn);
    return reached;
}

void registerComponentTypes() {
    registerSolenoid(*cellTypeRow("solenoid"));
    registerRfGap(*cellTypeRow("RF"));
    registerParticleElement(*cellTypeRow("particle"));
    registerBendingMagnet(*cellTypeRow("bmagnet"));
    registerAbsorber(*cellTypeRow("blockage"));
    registerAperture(*cellTypeRow("-aperture"));
    registerRodSource(*cellTypeRow("rodsource"));
    registerParticleFileSource(*cellTypeRow("marssource"));
    synchronousRfCrossing() = synchronisingRfCrossing();
}

SimulationHooks trackingHooks() {
    SimulationHooks hooks;
    hooks.loadScatterData = [](const std::string& path) { return loadScatterData(path); };
    hooks.setRfPhases = [](Simulation& sim) { syncrfphases_track(sim); };
    hooks.loadFieldMaps = [](Simulation&, const Cell& bmagnet) { loadFieldMaps(bmagnet); };
    hooks.trackStep = [](Simulation& sim, const StepThreading& threading) {
        setTrackingThreadCount(threading.threads);
        trackOneStep(sim, true, TrackMethod::Normal, threading);
    };
    return hooks;
}

void installTracking() {
    registerComponentTypes();
}

CrossingOp& synchronousRfCrossing() {
    static CrossingOp op = nullptr;
    return op;
}

void trackThread(const ThreadRecord& record) {
    Simulation& sim = *record.sim;
    if (!sim.machine) {
        show("[FATAL] bl is NULL in Simulation_advance_t");
        return;
    }
    const double tEnd = sim.t + sim.dt;
    std::int64_t count = 0;
    auto& ps = sim.beam.particles;
    for (std::size_t i = record.first; i < record.end; ++i) {
        Particle& p = ps[i];
        if (p.time <= tEnd) {
            double t0 = std::max(p.time, sim.t);
            for (int n = 0; t0 < tEnd && p.active(); ++n) {
                if (n == kMaxAdvancesPerStep) {
                    p.state = ParticleState::Stopped;
                    if (p.cellIndex >= 0)
                        lostParticleIn(p, *p.machine->children[static_cast<std::size_t>(p.cellIndex)]);
                    break;
                }
                t0 = advanceParticle(p, t0, tEnd, record.index, sim, record.method, record.scattering);
            }
            if (p.active()) {
                if (record.refresh) nearbyThings(p);
                if (record.created) decay(p, sim.nDecays, sim.allow, *record.created);
            }
            ++count;
        }
        if (record.fates) record.fates[i] = fateOf(p);
    }
    *record.steps += (count + 7) / 8;
}

namespace {

// What one thread of a step produces besides its particles: decay products, additions to the
// shared sums and its particle-step count. A line of its own: threads append to theirs.
struct alignas(64) ThreadScratch {
    std::vector<Particle> created;
    SumLedger sums;
    std::int64_t steps = 0;
};

// The threading of steps, kept across steps and runs: the split state and one scratch per
// configured thread (recreated when the configured count changes).
struct TrackingThreads {
    StepThreads split;
    std::vector<ThreadScratch> scratch;
    std::vector<ParticleFate> fates;
};

// Normal steps use the configured threads; synchronous-particle steps never split and keep apart,
// so that they do not disturb the weights of the run they prepare.
TrackingThreads& trackingThreads(bool allowed) {
    static TrackingThreads normal, single;
    return allowed ? normal : single;
}

// Appends the threads' decay products behind the active particles, in thread order: the array
// then holds them in the order one thread would have made them.
void appendCreated(Beam& beam, std::span<ThreadScratch> threads) {
    std::size_t k = 0;
    for (const ThreadScratch& s : threads)
        k += s.created.size();
    if (k == 0) return;
    auto& ps = beam.particles;
    const std::size_t total = ps.size(), a = beam.active;
    if (ps.capacity() < total + k) ps.reserve(total + k + 5000);
    ps.resize(total + k);
    // inactive particles displaced by the new ones go to the end of the array
    const std::size_t moved = std::min(k, total - a);
    for (std::size_t j = 0; j < moved; ++j)
        ps[total + k - moved + j] = std::move(ps[a + j]);
    std::size_t slot = a;
    for (ThreadScratch& s : threads) {
        for (Particle& p : s.created)
            ps[slot++] = std::move(p);
        s.created.clear();
    }
    beam.active += k;
}

} // namespace

void trackOneStep(Simulation& sim, bool decaysAllowed, TrackMethod method, int threads) {
    StepThreading threading;
    threading.threads = threads;
    trackOneStep(sim, decaysAllowed, method, threading);
}

void trackOneStep(Simulation& sim, bool decaysAllowed, TrackMethod method, const StepThreading& threading) {
    Beam& beam = sim.beam;
    const std::size_t n = beam.active;
    if (n > 0) {
        const bool allowed = method != TrackMethod::Synchronous;
        const StepThreading how = allowed ? threading : StepThreading{};
        TrackingThreads& state = trackingThreads(allowed);
        const std::size_t configured = static_cast<std::size_t>(std::max(how.threads, 1));
        if (state.scratch.size() != configured) state.scratch = std::vector<ThreadScratch>(configured);
        const bool decaysOn = decaysAllowed && !sim.decaysOff;
        state.fates.resize(n);
        ThreadRecord base;
        base.sim = &sim;
        base.method = method;
        base.refresh = sim.boundsLoop <= 1 || sim.steps % static_cast<std::uint64_t>(sim.boundsLoop) == 0;
        base.scattering = method != TrackMethod::Synchronous && !sim.scatteringOff;
        const int used = state.split.run(how, n, [&](int i, Share share) {
            ThreadScratch& own = state.scratch[static_cast<std::size_t>(i)];
            own.steps = 0;
            own.created.clear();
            own.sums.clear();
            const LedgerScope sums(own.sums);
            ThreadRecord record = base;
            record.first = share.first;
            record.end = share.end;
            record.index = i;
            record.steps = &own.steps;
            record.created = decaysOn ? &own.created : nullptr;
            record.fates = state.fates.data();
            trackThread(record);
        });
        const std::span<ThreadScratch> threads(state.scratch.data(), static_cast<std::size_t>(used));
        for (std::size_t i = 1; i < threads.size(); ++i)
            sim.work += static_cast<double>(threads[i].steps) * 1e-6;
        sim.work += static_cast<double>(threads[0].steps) * 1e-6;
        for (ThreadScratch& s : threads)
            s.sums.apply();
        appendCreated(beam, threads);
        for (std::size_t i = n; i < beam.active; ++i)
            state.fates.push_back(fateOf(beam.particles[i]));
        reorderActive(beam, state.fates);
    } else {
        reorderActive(beam);
    }
    sim.t += sim.dt;
    ++sim.steps;
}

ParticleFate fateOf(const Particle& p) {
    return p.active() ? ParticleFate::Active
           : p.state == ParticleState::Decayed ? ParticleFate::Decayed
                                                : ParticleFate::Inactive;
}

void reorderActive(Beam& beam) {
    std::vector<ParticleFate> fates(beam.active);
    for (std::size_t i = 0; i < fates.size(); ++i)
        fates[i] = fateOf(beam.particles[i]);
    reorderActive(beam, fates);
}

void reorderActive(Beam& beam, std::vector<ParticleFate>& fates) {
    auto& ps = beam.particles;
    const auto active = [&](std::ptrdiff_t k) { return fates[static_cast<std::size_t>(k)] == ParticleFate::Active; };
    std::ptrdiff_t i = 0, j = static_cast<std::ptrdiff_t>(beam.active) - 1;
    for (;;) {
        while (i <= j && active(i)) ++i;
        while (j >= i && !active(j)) --j;
        if (i >= j) break;
        Particle& pi = ps[static_cast<std::size_t>(i)];
        Particle& pj = ps[static_cast<std::size_t>(j)];
        // position j lies behind the active region from now on: its fate is not read again
        if (fates[static_cast<std::size_t>(i)] == ParticleFate::Decayed) {
            pi = std::move(pj);
            const std::size_t last = ps.size() - 1;
            if (static_cast<std::size_t>(j) != last) pj = std::move(ps[last]);
            ps.pop_back();
        } else {
            std::swap(pi, pj);
        }
        fates[static_cast<std::size_t>(i)] = ParticleFate::Active;
        --j;
    }
    beam.active = static_cast<std::size_t>(j + 1);
}

double score(const Simulation& sim) {
    constexpr double lo = 0.0005, hi = 0.001;
    const auto isMuon = [](const Particle& p) { return p.species == MuPlus || p.species == MuMinus; };
    double wf = 0, ww = 0, penaltySum = 0;
    for (const Particle& p : sim.beam.particles) {
        if (!isMuon(p)) continue;
        if (p.state == ParticleState::Finished) wf += p.weight;
        if (p.state != ParticleState::WrongEnergy) continue;
        ww += p.weight;
        const double low = p.decayTau, high = p.time; // energy ratios stored by the finish aperture
        const double penalty = low != 0 && low < 1 ? low - 1 : high != 0 && high > 1 ? 1 / high - 1 : 0;
        penaltySum += penalty * p.weight;
    }
    if (wf >= hi) return 100 * wf;
    const auto s4 = [&] {
        const MachineCell* machine = sim.machine.get();
        if (!machine || machine->children.empty()) return -2.0;
        const MachineCell& last = *machine->children.back();
        const double full = last.arc + last.number("length");
        struct Reached {
            double progress;
            const Particle* p;
        };
        std::vector<Reached> muons;
        for (const Particle& p : sim.beam.particles) {
            if (!isMuon(p)) continue;
            double progress = -1;
            if (p.cellIndex >= 0 && static_cast<std::size_t>(p.cellIndex) < machine->children.size()) {
                const MachineCell& c = *machine->children[static_cast<std::size_t>(p.cellIndex)];
                progress = localPosition(c, p.pos).s + c.arc;
            }
            muons.push_back({progress, &p});
        }
        // most advanced first; ties in a fixed order so that the beam's order does not matter
        std::sort(muons.begin(), muons.end(), [](const Reached& a, const Reached& b) {
            if (a.progress != b.progress) return a.progress > b.progress;
            if (a.p->weight != b.p->weight) return a.p->weight > b.p->weight;
            if (a.p->seed != b.p->seed) return a.p->seed < b.p->seed;
            return a.p->stream < b.p->stream;
        });
        double weight = 0, sum = 0;
        for (const Reached& r : muons) {
            if (weight >= 0.001) break;
            weight += r.p->weight;
            sum += r.p->weight * r.progress;
        }
        if (weight <= 0 || !(full > 0)) return -2.0;
        return -2 + sum / weight / full;
    };
    const double arrived = wf + ww;
    const double s3 = arrived > 0 ? penaltySum / arrived : -1;
    const double s2 = ww >= hi ? s3 : ww < lo ? s4() : (s3 * (ww - lo) + s4() * (hi - ww)) / (hi - lo);
    if (wf < lo) return s2;
    return (100 * wf * (wf - lo) + s2 * (hi - wf)) / (hi - lo);
}

} // namespace trakona
