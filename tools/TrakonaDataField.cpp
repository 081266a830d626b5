// Field maps of an ideal dipole for the bending magnet: four planes (heights 0, 5, 10, 13 cm) of
// a 46 × 46 grid whose point (i, j) lies at the magnet-local u = 0.05 (i + j) − 2.45 m (across
// the beam) and w = 0.05 (i − j) m (along it), i running fastest; 8 header lines, then one line
// per point: u, y, w (cm), then B_y, B_w, B_u in gauss.
//
// The field is uniform between the poles and falls off at both ends with the first-order Enge
// function B/B0 = 1/(1 + exp(−2s/d)) = ½(1 + tanh(s/d)) (H. A. Enge, "Effect of extended fringing
// fields on ion-focusing properties of deflecting magnets", Rev. Sci. Instr. 35 (1964) 278), s
// the distance from the effective edge. Off the mid-plane the field is the analytic continuation
// f(w + iy) = B0 ½[tanh((w + L/2 + iy)/d) − tanh((w − L/2 + iy)/d)], B_y = Re f, B_w = Im f,
// which is free of divergence and curl in the (w, y) plane. Its singularities, at y = ±πd/2, are
// the pole faces: d = 2g/π for a gap of half-height g.
#include "TrakonaData.h"

#include <complex>
#include <cstdio>

namespace trakona::data {

std::array<double, 3> dipoleField(const DipoleSettings& d, double /*u*/, double y, double w) {
    const double fringe = 2 * d.gap / kPi;
    const std::complex<double> z(w, y);
    const std::complex<double> f =
        0.5 * d.field * (std::tanh((z + d.length / 2) / fringe) - std::tanh((z - d.length / 2) / fringe));
    return {0.0, f.real(), f.imag()};
}

std::string fieldMapText(const DipoleSettings& d, int plane) {
    const double y = kFieldPlanes[static_cast<std::size_t>(plane)];
    char line[200];
    std::string out = "Ideal dipole field map written by trakona-data\n";
    std::snprintf(line, sizeof line, "Central field %g T, effective length %g m, pole gap half-height %g m\n",
                  d.field, d.length, d.gap);
    out += line;
    out += "Fringe fields: first-order Enge fall-off 1/(1 + exp(-2 s/d)), d = 2 g/pi, continued off the "
           "mid-plane\n";
    std::snprintf(line, sizeof line, "Plane y = %g cm\n", y * 100);
    out += line;
    out += "Grid 46 x 46: point (i, j) at u = 0.05 (i + j) - 2.45 m, w = 0.05 (i - j) m; i runs fastest\n";
    out += "u runs across the beam, w along it, y up\n";
    out += "Columns: u, y, w (cm), By, Bw, Bu (gauss)\n";
    out += "u y w By Bw Bu\n";
    for (int n = 0; n < kFieldGrid * kFieldGrid; ++n) {
        const int i = n % kFieldGrid, j = n / kFieldGrid;
        const double u = 0.05 * (i + j) - 2.45, w = 0.05 * (i - j);
        const auto b = dipoleField(d, u, y, w);
        std::snprintf(line, sizeof line, "%.2f %.2f %.2f %.6f %.6f %.6f\n", u * 100, y * 100, w * 100,
                      b[1] * 1e4, b[2] * 1e4, b[0] * 1e4);
        out += line;
    }
    return out;
}

} // namespace trakona::data
