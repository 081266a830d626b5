/*
 * Computes the field of bending magnets from one shared set of measured field-map planes.
 * loadFieldMaps reads all planes once into a process-wide holder, and every magnet uses them.
 * Setup stores each magnet's position, rotation angle and scale factor in its run-time data. The
 * field operation rotates a world point into the magnet's frame, interpolates the map and rotates
 * the field back. While no maps are loaded, every magnet gives zero field.
 */
#include "physics/components/BendingMagnet.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "common/Ascii.h"
#include "common/MessageChannel.h"
#include "common/ProgramPaths.h"
#include "physics/Constants.h"
#include "physics/Simulation.h"

namespace trakona {

namespace {

constexpr int kHeaderLines = 8;
constexpr double kGaussToTesla = 1e-4;
// At |y| ≥ kMapTop, mapValue returns zero, and the box stops at this height.
constexpr double kMapTop = 0.15; // m; no field from this height up

std::unique_ptr<const FieldMaps>& maps() {
    static std::unique_ptr<const FieldMaps> m;
    return m;
}

// Grid point coordinates in the magnet's frame.
double gridU(int i, int j) {
    // The grid is rotated 45° in the (u, w) plane, with each index moving u and w by 0.05.
    // Example: i = j = 0 gives u = −2.45, w = 0. mapValue inverts this with I = (u + w +
    // 2.45)/0.1.
    return 0.05 * (i + j) - 2.45;
}
double gridW(int i, int j) {
    return 0.05 * (i - j);
}

// Bilinear value of one plane at grid coordinates (I, J), already known to lie inside the grid.
Vec3 planeValue(const FieldMapPlane& m, double I, double J) {
    // For a whole-number I, floor and ceil give the same index and fi = 0, so the interpolation
    // never reads past the grid's last row.
    const auto i0 = static_cast<std::size_t>(std::floor(I)), i1 = static_cast<std::size_t>(std::ceil(I));
    const auto j0 = static_cast<std::size_t>(std::floor(J)), j1 = static_cast<std::size_t>(std::ceil(J));
    const double fi = I - std::floor(I), fj = J - std::floor(J);
    // Example: fi = 0.25 takes three quarters of row i0 and one quarter of row i1, and the same
    // weighting is applied along j.
    return (m[i0][j0] * (1 - fj) + m[i0][j1] * fj) * (1 - fi) + (m[i1][j0] * (1 - fj) + m[i1][j1] * fj) * fi;
}

// The map field at magnet-local (u, y, w): bilinear in each plane, linear between planes, mirrored
// below the mid-plane.
Vec3 mapValue(const FieldMaps& maps, double u, double y, double w) {
    const double I = (u + w + 2.45) / 0.1, J = (u - w + 2.45) / 0.1;
    const double ay = std::fabs(y);
    // A point outside the grid or at or above kMapTop gets zero field; the negated comparisons
    // also return zero for NaN coordinates.
    if (!(I >= 0 && J >= 0 && I <= kMapGrid - 1 && J <= kMapGrid - 1) || !(ay < kMapTop)) return {};
    Vec3 b;
    // At or above the height of plane 3, that plane's field is used unchanged.
    if (ay >= kMapHeights[3]) {
        b = planeValue(maps[3], I, J);
    } else {
        std::size_t k = 0;
        while (ay >= kMapHeights[k + 1]) ++k;
        // lower is the weight of plane k. It is 1 when ay equals kMapHeights[k] and falls linearly
        // to 0 at kMapHeights[k + 1].
        const double lower = (kMapHeights[k + 1] - ay) / (kMapHeights[k + 1] - kMapHeights[k]);
        b = planeValue(maps[k], I, J) * lower + planeValue(maps[k + 1], I, J) * (1 - lower);
    }
    // Mirror symmetry about the mid-plane: below it, the horizontal components flip sign and By
    // keeps its sign.
    if (y < 0) b.x = -b.x, b.z = -b.z;
    return b;
}

BendingMagnetData load(const RunTimeData& rtd) {
    return rtd.get<BendingMagnetData>(0);
}

void fieldOp(const RunTimeData& rtd, const Vec3& pos, double, Vec3& e, Vec3& b) {
    e = Vec3{};
    bendingMagnetField(load(rtd), pos, b);
}

void setupOp(MachineCell& cell, Simulation&) {
    BendingMagnetData m;
    const auto& r = cell.component.r;
    m.angle = std::atan2(r[2][0], r[2][2]) + kPi;
    m.factor = cell.has("field") ? cell.number("field") : 1;
    // A name starting with '~' reverses the field and turns the map a further π.
    if (!cell.name().empty() && cell.name()[0] == '~') { // mirror image
        m.factor = -m.factor;
        m.angle += kPi;
    }
    m.x0 = cell.component.origin.x;
    m.z0 = cell.component.origin.z;
    // The sine and cosine are stored so that each field evaluation needs no trigonometry.
    m.cosAngle = std::cos(m.angle);
    m.sinAngle = std::sin(m.angle);
    cell.rtd.set(0, m);
}

// The corners of the map grid at the top and bottom of the field region.
void boxOp(MachineCell& cell) {
    const BendingMagnetData m = load(cell.rtd);
    // Eight points: the four grid corners at the bottom and the top of the field region, rotated
    // as in bendingMagnetField.
    for (int i : {0, kMapGrid - 1})
        for (int j : {0, kMapGrid - 1})
            for (double y : {-kMapTop, kMapTop}) {
                const double u = gridU(i, j), w = gridW(i, j);
                cell.box.include(Vec3{m.x0 + m.cosAngle * u - m.sinAngle * w, y, m.z0 + m.sinAngle * u + m.cosAngle * w});
            }
}

} // namespace

std::string parseFieldMapPlane(std::string_view text, FieldMapPlane& plane) {
    std::size_t at = 0;
    // Lines end at '\n'; text after the sixth number, such as a trailing '\r', is ignored by
    // sscanf.
    auto nextLine = [&](std::string& line) {
        if (at >= text.size()) return false;
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        line.assign(text.substr(at, end - at));
        at = end + 1;
        return true;
    };
    std::string line;
    for (int n = 0; n < kHeaderLines; ++n)
        if (!nextLine(line)) return "it ends within its header";
    for (int n = 0; n < kMapGrid * kMapGrid; ++n) {
        if (!nextLine(line))
            return "it ends after " + std::to_string(n) + " of " + std::to_string(kMapGrid * kMapGrid) + " field lines";
        float ignored[3];
        double by, bz, bx;
        if (std::sscanf(line.c_str(), "%f %f %f %lf %lf %lf", &ignored[0], &ignored[1], &ignored[2], &by, &bz, &bx) !=
                6 ||
            !std::isfinite(by) || !std::isfinite(bz) || !std::isfinite(bx))
            return "line " + std::to_string(kHeaderLines + n + 1) + " is not six numbers";
        // The first index is n % kMapGrid, so it varies fastest. Example: n = kMapGrid + 1 fills
        // plane[1][1].
        plane[static_cast<std::size_t>(n % kMapGrid)][static_cast<std::size_t>(n / kMapGrid)] =
            Vec3{bx, by, bz} * kGaussToTesla;
    }
    // An empty message means the whole plane was read.
    return "";
}

const FieldMaps* fieldMaps() {
    return maps().get();
}

void setFieldMaps(std::unique_ptr<const FieldMaps> m) {
    maps() = std::move(m);
}

void loadFieldMaps(const Cell& element) {
    // The maps are loaded only once. After a failure they stay null, so the next call tries again.
    if (maps()) return;
    show("Loading bending magnet fields...");
    auto loaded = std::make_unique<FieldMaps>();
    for (int k = 0; k < kMapPlanes; ++k) {
        // The height in centimetres is used for the progress text; for example, 0.05 m shows as 5.
        const int cm = static_cast<int>(std::lround(kMapHeights[static_cast<std::size_t>(k)] * 100));
        update("Loading bending magnet fields... y=" + std::to_string(cm) + "cm");
        // Plane k comes from attribute File<k+1>, so the files follow the order of kMapHeights.
        const std::string name = element.text("File" + std::to_string(k + 1));
        const auto path = programFilePath("datafiles", name, "B-field file");
        if (!path) return;
        std::ifstream in(*path, std::ios::binary);
        if (!in) {
            show("[FATAL] Could not load B-field file " + *path);
            return;
        }
        std::ostringstream text;
        text << in.rdbuf();
        if (const std::string wrong = parseFieldMapPlane(text.str(), (*loaded)[static_cast<std::size_t>(k)]);
            !wrong.empty()) {
            show("[FATAL] Could not load B-field file " + *path + ": " + wrong);
            return;
        }
    }
    // The maps are installed only after every plane has parsed, so a partial set is never used.
    maps() = std::move(loaded);
    update("Loading bending magnet fields... Done");
}

void bendingMagnetField(const BendingMagnetData& m, const Vec3& pos, Vec3& b) {
    b = Vec3{};
    const FieldMaps* fm = fieldMaps();
    if (!fm) return;
    const double dx = pos.x - m.x0, dz = pos.z - m.z0;
    // Rotates the offset by −angle into the magnet's (u, w) axes; the next lines rotate the map
    // field back by +angle and scale it by factor.
    const double u = m.cosAngle * dx + m.sinAngle * dz, w = m.cosAngle * dz - m.sinAngle * dx;
    const Vec3 v = mapValue(*fm, u, pos.y, w);
    b = Vec3{m.cosAngle * v.x - m.sinAngle * v.z, v.y, m.cosAngle * v.z + m.sinAngle * v.x} * m.factor;
}

void registerBendingMagnet(CellType& row) {
    row.setup = setupOp;
    row.field = fieldOp;
    row.box = boxOp;
}

} // namespace trakona
