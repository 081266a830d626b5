// Moving one particle through time: fourth-order Runge–Kutta through electromagnetic fields, the
// sub-steps through a material with energy loss, straggling, kicks and discrete interactions, and
// the safeguarded search for the moment a particle crosses a component's surface.
#pragma once

#include <cmath>

#include "physics/Particle.h"
#include "physics/ScatterData.h"
#include "physics/Vec3.h"

namespace trakona {

// The electromagnetic field acting on a particle: E (V/m) and B (T) at a point and time.
class FieldSource {
public:
    virtual void at(const Vec3& pos, double t, Vec3& e, Vec3& b) const = 0;

protected:
    ~FieldSource() = default;
};

// No field at all.
class NoField final : public FieldSource {
public:
    void at(const Vec3&, double, Vec3& e, Vec3& b) const override { e = b = Vec3{}; }
};

// One classical Runge–Kutta step of length h from time t on position and proper velocity; the
// proper time grows by h/γ at the start of the step.
void integrateFields(Particle& p, double t, double h, const FieldSource& field);

// Through a material (or only fields when `data` is null) from t over dt: sub-steps between
// discrete interactions, each with continuous loss, straggling and a transverse kick. Without
// `scattering` one sub-step applies the total mean loss and nothing random. A momentum outside the
// tables' range ends the integration with state BelowScatterData or AboveScatterData.
void integrateMaterial(Particle& p, double t, double dt, const FieldSource& field, const ScatterData* data,
                       bool scattering);

// Result of a crossing search.
enum class Crossing { None = 0, Found = 1, NotConverged = -1 };

// Where a surface function f (signed distance, changing sign across the surface) crosses zero
// between the particle at ta and the candidate at tb. `move(from, tFrom, dt)` re-integrates a
// particle, so the crossing point lies on the particle's curved path. Found: `out` is the state
// just past the surface (on the candidate's side) and `tOut` its time; None: `tOut` = tb and `out`
// untouched, the candidate stands (also when the particle starts on the surface, since its arrival
// there was the event); NotConverged after 200 trials: the state at the upper end of the last
// bracket.
template <class Surface, class Move>
Crossing crossingSearch(const Surface& f, const Particle& a, double ta, const Particle& b, double tb,
                        const Move& move, Particle& out, double& tOut) {
    const double fa = f(a), fb = f(b);
    if (!(fa * fb <= 0) || fa == 0) { // no sign change (or NaN), or starting on the surface
        tOut = tb;
        return Crossing::None;
    }
    Particle lo = a, hi = b;
    double tlo = ta, thi = tb, flo = fa, fhi = fb;
    double tOld = 0, fOld = 0; // the bracket end replaced last: third point of the quadratic
    bool haveOld = false, secant = true;
    double checkedWidth = thi - tlo;
    for (int trial = 0; trial < 200; ++trial) {
        double t;
        const double mid = tlo + 0.5 * (thi - tlo);
        if (secant) {
            t = tlo - flo * (thi - tlo) / (fhi - flo);
        } else if (haveOld && fOld != flo && fOld != fhi && flo != fhi) {
            // inverse quadratic interpolation through the bracket ends and the old point
            t = tlo * fhi * fOld / ((flo - fhi) * (flo - fOld)) + thi * flo * fOld / ((fhi - flo) * (fhi - fOld)) +
                tOld * flo * fhi / ((fOld - flo) * (fOld - fhi));
            // keep it in the half of the bracket on the side of the end nearer zero
            const bool nearLow = std::fabs(flo) < std::fabs(fhi);
            if (!(t > tlo && t < thi) || (nearLow ? t > mid : t < mid)) t = mid;
        } else {
            t = mid;
        }
        // A trial that cannot shrink the bracket (an end already lies on the surface to rounding)
        // bisects instead, so that the end returned is the one just past the surface; the search
        // ends when not even the middle lies strictly inside.
        if (!(t > tlo && t < thi)) t = mid;
        if (!(t > tlo && t < thi)) {
            out = hi, tOut = thi;
            return Crossing::Found;
        }
        Particle c = move(lo, tlo, t - tlo);
        const double fc = f(c);
        if (fc == 0) {
            out = c, tOut = t;
            return Crossing::Found;
        }
        if ((fc < 0) == (flo < 0)) {
            tOld = tlo, fOld = flo, haveOld = true;
            lo = std::move(c), tlo = t, flo = fc;
        } else {
            tOld = thi, fOld = fhi, haveOld = true;
            hi = std::move(c), thi = t, fhi = fc;
        }
        if (secant) {
            secant = false;
        } else {
            const double width = thi - tlo;
            secant = width <= 0.501 * checkedWidth;
            checkedWidth = width;
        }
    }
    out = hi, tOut = thi;
    return Crossing::NotConverged;
}

// Surface functions of the component types: a plane n·P + d and a cylinder of axis (S, â) and
// squared radius ρ²: |(P − S) − ((P − S)·â)·â|² − ρ².
inline double planeDistance(const Vec3& n, double d, const Vec3& p) {
    return dot(n, p) + d;
}
inline double cylinderDistance(const Vec3& s, const Vec3& axis, double rho2, const Vec3& p) {
    const Vec3 d = p - s;
    return norm2(d - axis * dot(d, axis)) - rho2;
}

// Whether every number of the particle's position, proper velocity and times is finite.
bool finiteState(const Particle& p);

} // namespace trakona
