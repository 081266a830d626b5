/*
 * Carries the beamline frame through cells by turning and moving its axis columns, builds an
 * element's component frame from its entry frame, and maps a world point into a top-level cell's
 * entry frame. frameThrough recurses into composites, so each child starts from the frame its
 * predecessor left. localPosition reads the MachineCell's stored angle and length, not the parsed
 * attributes.
 */
#include "physics/Frames.h"

#include <cmath>

namespace trakona {

namespace {

// Leaves a zero vector unchanged instead of dividing by zero.
Vec3 unit(const Vec3& v) {
    const double n = norm(v);
    return n > 0 ? v / n : v;
}

void setColumns(Frame& f, const Vec3& x, const Vec3& y, const Vec3& z) {
    f.setColumn(0, x);
    f.setColumn(1, y);
    f.setColumn(2, z);
}

} // namespace

Frame frameThrough(const Cell& cell, const Frame& frame) {
    if (cell.isComposite()) {
        Frame f = frame;
        for (const auto& c : cell.children)
            if (c) f = frameThrough(*c, f);
        return f;
    }
    const double theta = cell.number("angle");
    const double length = cell.number("length");
    const double psi = cell.number("twist");
    const double half = theta / 2;
    // Chord of an arc: L·sin(θ/2)/(θ/2), which tends to L as θ → 0; below 1e-9 the straight length
    // avoids 0/0. Example: L = 2, θ = π/2 gives 2·sin(π/4)/(π/4) ≈ 1.80.
    const double s = std::fabs(half) < 1e-9 ? length : length * std::sin(half) / half;
    const Vec3 d{-s * std::sin(half) * std::cos(psi), -s * std::sin(half) * std::sin(psi),
                 s * std::cos(half)};
    Frame f = frame;
    f.origin = frame.origin + frame.rotate(d);
    const Vec3 x = frame.column(0), y = frame.column(1), z = frame.column(2);
    // Twist by ψ about local z first, then bend the twisted x and z by θ in their plane; y1 keeps
    // its direction through the bend.
    const Vec3 x1 = std::cos(psi) * x + std::sin(psi) * y;
    const Vec3 y1 = std::cos(psi) * y - std::sin(psi) * x;
    const Vec3 x2 = std::cos(theta) * x1 + std::sin(theta) * z;
    const Vec3 z2 = std::cos(theta) * z - std::sin(theta) * x1;
    // Re-orthonormalise so that rounding does not accumulate along a long beamline.
    const double a = dot(x2, y1) / 2, b = dot(z2, x2) / 2, e = dot(z2, y1) / 2;
    // Each axis loses half its overlap with the other two, a symmetric first-order correction, and
    // is then rescaled to unit length.
    setColumns(f, unit(x2 - b * z2 - a * y1), unit(y1 - e * z2 - a * x2), unit(z2 - e * y1 - b * x2));
    return f;
}

Frame componentFrame(const Cell& cell, const Frame& entry) {
    Frame f = entry;
    Vec3 x = f.column(0), y = f.column(1), z = f.column(2);
    // Flips come first, then the rotations in the order XY, YZ, ZX, each acting on axes already
    // changed; another order gives another frame.
    if (cell.number("Xflip") != 0) x = -x;
    if (cell.number("Yflip") != 0) y = -y;
    if (cell.number("Zflip") != 0) z = -z;
    if (const double a = cell.number("rotXY"); a != 0) {
        const Vec3 nx = std::cos(a) * x + std::sin(a) * y, ny = std::cos(a) * y - std::sin(a) * x;
        x = nx, y = ny;
    }
    if (const double a = cell.number("rotYZ"); a != 0) {
        const Vec3 ny = std::cos(a) * y + std::sin(a) * z, nz = std::cos(a) * z - std::sin(a) * y;
        y = ny, z = nz;
    }
    if (const double a = cell.number("rotZX"); a != 0) {
        const Vec3 nz = std::cos(a) * z + std::sin(a) * x, nx = std::cos(a) * x - std::sin(a) * z;
        z = nz, x = nx;
    }
    setColumns(f, x, y, z);
    const Vec3 offset{cell.number("X"), cell.number("Y"), cell.number("Z")};
    const Vec3 here{cell.number("Xhere"), cell.number("Yhere"), cell.number("Zhere")};
    // The offset is in world axes, but the "here" point is in the new component axes, so it is
    // rotated before being subtracted. That point of the component then lands at entry.origin +
    // offset.
    f.origin = entry.origin + offset - f.rotate(here);
    return f;
}

LocalPosition localPosition(const MachineCell& cell, const Vec3& world) {
    LocalPosition p;
    p.local = cell.entry.toLocal(world);
    const double x = p.local.x, y = p.local.y, z = p.local.z;
    const double theta = cell.angle;
    if (theta == 0) {
        p.s = z;
        p.r = std::sqrt(x * x + y * y);
        return p;
    }
    // Radius signed like θ; for a negative angle the second atan2 form keeps s growing forward.
    // Example: L = 1, θ = 0.5 gives ρ = 2, and local (0,0,0) gives xs = 2, s = 0.
    const double rho = cell.length / theta;
    const double xs = x + rho; // the bend centre lies at local x = −ρ
    p.s = rho > 0 ? rho * std::atan2(z, xs) : -rho * std::atan2(z, -xs);
    p.r = std::sqrt(y * y + std::pow(std::sqrt(z * z + xs * xs) - std::fabs(rho), 2));
    return p;
}

} // namespace trakona
