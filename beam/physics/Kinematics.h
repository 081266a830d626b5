// Relativistic conversions. Particles carry the proper velocity u = γ·v (m/s) instead of the
// momentum; p = m·u.
#pragma once

#include "physics/Constants.h"
#include "physics/Vec3.h"

#include <cmath>

namespace trakona {

// γ(u) = sqrt(1 + u²/c²).
inline double gammaOfU(const Vec3& u) {
    return std::sqrt(1 + norm2(u) * kInvSpeedOfLight2);
}
// 1/γ(u) = c / sqrt(u² + c²).
inline double invGammaOfU(const Vec3& u) {
    return kSpeedOfLight / std::sqrt(norm2(u) + kSpeedOfLight2);
}
// γ(u) − 1, computed without cancellation for slow particles.
inline double gammaMinusOneOfU(const Vec3& u) {
    double a = norm2(u) * kInvSpeedOfLight2;
    return a / (std::sqrt(1 + a) + 1);
}
// Velocity v = u/γ(u); its magnitude is 1 / sqrt(1/u² + 1/c²).
inline Vec3 velocityOfU(const Vec3& u) {
    return u * invGammaOfU(u);
}
inline double speedOfU(double u) {
    return 1 / std::sqrt(1 / (u * u) + kInvSpeedOfLight2);
}
// γ(v) = 1/sqrt(1 − v²/c²) and its inverse.
inline double gammaOfSpeed(double v) {
    return 1 / std::sqrt(1 - v * v * kInvSpeedOfLight2);
}
inline double invGammaOfSpeed(double v) {
    return std::sqrt(1 - v * v * kInvSpeedOfLight2);
}
// β(γ) = sqrt(1 − 1/γ²); proper speed u(γ) = c·sqrt(γ² − 1).
inline double betaOfGamma(double g) {
    return std::sqrt(1 - 1 / (g * g));
}
inline double properSpeedOfGamma(double g) {
    return kSpeedOfLight * std::sqrt(g * g - 1);
}
// Speed and proper speed of a particle of kinetic energy T and rest energy E0 (same units).
inline double speedOfKinetic(double T, double E0) {
    double g = 1 + T / E0;
    return kSpeedOfLight * std::sqrt(1 - 1 / (g * g));
}
inline double properSpeedOfKinetic(double T, double E0) {
    double d = T / E0;
    return kSpeedOfLight * std::sqrt(d * (d + 2));
}
// Kinetic energy (units of E0) of proper velocity u: (γ(u) − 1)·E0.
inline double kineticOfU(const Vec3& u, double E0) {
    return gammaMinusOneOfU(u) * E0;
}
// Momentum magnitude m·|u| (kg·m/s for m in kg).
inline double momentumOfU(const Vec3& u, double m) {
    return m * norm(u);
}

// Lorentz boost: p is the 3-momentum of a particle of mass m (same units as p, c = 1) in a frame
// that moves with proper velocity w (in units of c) relative to the target frame; returns the
// momentum in the target frame. With E = sqrt(m² + p²) and γ_w = sqrt(1 + w²):
// p' = p + w·((γ_w − 1)(w·p)/w² + E), where w² = 0 counts as 1.
inline Vec3 boost(const Vec3& p, double m, const Vec3& w) {
    double E = std::sqrt(m * m + norm2(p));
    double w2 = norm2(w);
    double gw = std::sqrt(1 + w2);
    if (w2 == 0) w2 = 1;
    return p + w * ((gw - 1) * dot(w, p) / w2 + E);
}

} // namespace trakona
