#include "physics/Integrate.h"

#include <algorithm>

#include "physics/Constants.h"
#include "physics/Kinematics.h"

namespace trakona {

namespace {

struct Derivative {
    Vec3 dx; // velocity
    Vec3 du; // (q/m)(E + v × B)
};

// Inlined into the steps: called through a reference, the halfway points were stored piece by piece
// and reloaded whole, which stalled every stage.
[[gnu::always_inline]] inline Derivative derivative(const Vec3& x, const Vec3& u, double t, double qm,
                                                   const FieldSource& field) {
    const Vec3 v = velocityOfU(u);
    if (qm == 0) return {v, {}};
    Vec3 e, b;
    field.at(x, t, e, b);
    return {v, (e + cross(v, b)) * qm};
}

// Discrete sub-steps per advance before the rest of the step is taken as one last sub-step: a
// table with absurd rates must not stall the run.
constexpr int kMaxSubSteps = 100000;

// A unit ball draw without its component along u.
Vec3 perpendicularDraw(Particle& p, const Vec3& u) {
    Vec3 w = drawInUnitBall(p);
    const double u2 = norm2(u);
    if (u2 > 0) w -= u * (dot(w, u) / u2);
    return w;
}

// The bin of the particle's momentum, or −1 after setting its out-of-range state.
int binOrStop(Particle& p, const ScatterData& data, double mass) {
    const int b = scatterBinOf(data, mass * norm(p.u) / kMeVPerC, drawUniform(p));
    if (b < 0) p.state = ParticleState::BelowScatterData;
    if (b >= static_cast<int>(data.bins.size())) p.state = ParticleState::AboveScatterData;
    return p.active() ? b : -1;
}

// Whether a record takes the whole momentum of its bin (up to the rounding of its 32-bit loss): an
// absorption, which removes the particle whatever its momentum within the bin's range, not only
// when the particle happens to lie at or below the bin momentum.
bool absorbs(const InteractionRecord& r, const ScatterBin& bin) {
    return r.loss >= bin.p * (1 - 1e-6);
}

} // namespace

void integrateFields(Particle& p, double t, double h, const FieldSource& field) {
    const double qm = p.kind().chargeOverMass;
    const Vec3 x = p.pos, u = p.u;
    const Derivative k1 = derivative(x, u, t, qm, field);
    const Derivative k2 = derivative(x + k1.dx * (h / 2), u + k1.du * (h / 2), t + h / 2, qm, field);
    const Derivative k3 = derivative(x + k2.dx * (h / 2), u + k2.du * (h / 2), t + h / 2, qm, field);
    const Derivative k4 = derivative(x + k3.dx * h, u + k3.du * h, t + h, qm, field);
    p.pos = x + (k1.dx + 2 * k2.dx + 2 * k3.dx + k4.dx) * (h / 6);
    p.u = u + (k1.du + 2 * k2.du + 2 * k3.du + k4.du) * (h / 6);
    p.tau += h * invGammaOfU(u);
}

void integrateMaterial(Particle& p, double t, double dt, const FieldSource& field, const ScatterData* data,
                       bool scattering) {
    if (!data || data->bins.empty()) {
        integrateFields(p, t, dt, field);
        return;
    }
    const double mass = p.kind().mass;
    const double toU = kMeVPerC / mass; // MeV/c to proper-velocity units
    const double tEnd = t + dt;
    for (int sub = 0;; ++sub) {
        int b = binOrStop(p, *data, mass);
        if (b < 0) return;
        const ScatterBin* bin = &data->bins[static_cast<std::size_t>(b)];
        const double speed = speedOfU(norm(p.u));
        const double remaining = tEnd - t;
        double length = 0, tau = remaining;
        bool last = true;
        if (scattering && sub < kMaxSubSteps) {
            length = -std::log(std::max(1e-8, drawUniform(p))) / bin->totalRate;
            tau = length / speed;
            last = !(tau < remaining) || !(t + tau > t);
        }
        if (last) {
            tau = remaining;
            length = speed * remaining;
        }
        integrateFields(p, t, tau, field);
        t += tau;

        double dp = -bin->totalLoss * length, k1 = 0, k2 = 0;
        if (scattering) {
            dp = drawNormal(p, -bin->meanLoss * length, bin->lossVar * length);
            k1 = drawNormal(p, 0, bin->kickVar * length);
            k2 = drawNormal(p, 0, bin->kickVar * length);
        }
        const double un = norm(p.u);
        const double scale = 1 + dp * toU / un;
        if (!(scale > 0)) { // the loss exceeds the momentum: the particle stops in the material
            p.state = ParticleState::BelowScatterData;
            return;
        }
        Vec3 kick;
        if (scattering) {
            const Vec3 w = perpendicularDraw(p, p.u);
            const double w2 = norm2(w);
            if (w2 > 0) kick = w * std::sqrt((k1 * k1 + k2 * k2) * toU * toU / w2);
        }
        p.u = p.u * scale + kick;
        if (last) return;

        // the discrete interaction that ends this sub-step
        b = binOrStop(p, *data, mass);
        if (b < 0) return;
        bin = &data->bins[static_cast<std::size_t>(b)];
        const InteractionRecord* r = pickRecord(*bin, drawUniform(p, bin->totalRate));
        if (!r) continue;
        if (absorbs(*r, *bin)) {
            p.state = ParticleState::BelowScatterData;
            return;
        }
        Vec3 w = perpendicularDraw(p, p.u);
        const double wn = norm(w);
        w = wn > 0 ? w / wn : Vec3{};
        const double u1 = norm(p.u);
        const double loss = r->loss * toU;
        if (!(loss < u1)) {
            p.state = ParticleState::BelowScatterData;
            return;
        }
        p.u = p.u + w * (r->transverse * toU) - p.u * (loss / u1);
    }
}

bool finiteState(const Particle& p) {
    return std::isfinite(p.pos.x) && std::isfinite(p.pos.y) && std::isfinite(p.pos.z) && std::isfinite(p.u.x) &&
           std::isfinite(p.u.y) && std::isfinite(p.u.z) && std::isfinite(p.tau) && std::isfinite(p.time);
}

} // namespace trakona
