// A particle file in the whitespace format of the particle-file source: a header line, then one
// particle per line: index, MARS particle code, kinetic energy (GeV), weight, x, y, z (cm),
// direction x, y, z, time (s). The beam is Gaussian in position, angle, momentum and time around
// the z axis; its weights sum to 1.
#include "TrakonaData.h"

#include <cstdio>

namespace trakona::data {

std::string particleFileText(const BeamSettings& b) {
    std::string out = "index code k.e.(GeV) weight x(cm) y(cm) z(cm) dx dy dz t(s)\n";
    Rng rng(b.seed);
    char line[240];
    for (int i = 0; i < b.count; ++i) {
        const double x = b.sigmaX * rng.normal(), y = b.sigmaX * rng.normal();
        const double ax = b.sigmaAngle * rng.normal(), ay = b.sigmaAngle * rng.normal();
        const double norm = std::sqrt(1 + ax * ax + ay * ay);
        const double p = b.momentum * std::max(0.01, 1 + b.momentumSpread * rng.normal());
        const double kinetic = (std::hypot(p, b.mass) - b.mass) / 1000;
        const double t = b.sigmaT * rng.normal();
        std::snprintf(line, sizeof line, "%d %d %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g\n", i + 1,
                      b.marsCode, kinetic, 1.0 / b.count, x, y, 0.0, ax / norm, ay / norm, 1 / norm, t);
        out += line;
    }
    return out;
}

} // namespace trakona::data
