// The bending magnet: reading field-map planes, loading them once from datafiles/, the field of a
// placed magnet (grid, planes, mirror symmetry, rotation, "~" mirror images) and its box.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "common/tests/CapturedMessages.h"
#include "physics/Constants.h"
#include "physics/Integrate.h"
#include "physics/Kinematics.h"
#include "physics/Simulation.h"
#include "physics/components/BendingMagnet.h"

namespace trakona {
namespace {

constexpr int kLines = kMapGrid * kMapGrid;

// A test map of plane k: at grid point (i, j) the field is x = −k gauss... written in the file's
// column order (ignored three, then y, z, x), so that every component and index can be told apart.
Vec3 testField(int k, int i, int j) {
    return Vec3{-static_cast<double>(k + 1), 10000.0 * (k + 1) + i, static_cast<double>(j)} * 1e-4;
}

std::string mapText(int k, int lines = kLines) {
    std::ostringstream s;
    for (int n = 0; n < 8; ++n)
        s << "header line " << n << "\n";
    for (int n = 0; n < lines; ++n) {
        const int i = n % kMapGrid, j = n / kMapGrid;
        s << i << " 0 " << j << " " << 10000 * (k + 1) + i << " " << j << " " << -(k + 1) << "\n";
    }
    return s.str();
}

std::unique_ptr<FieldMaps> testMaps() {
    auto maps = std::make_unique<FieldMaps>();
    for (int k = 0; k < kMapPlanes; ++k)
        EXPECT_EQ(parseFieldMapPlane(mapText(k), (*maps)[static_cast<std::size_t>(k)]), "");
    return maps;
}

void expectNear(const Vec3& a, const Vec3& b, double tol = 1e-9) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

BendingMagnetData magnetAt(double x0, double z0, double angle, double factor = 1) {
    BendingMagnetData m;
    m.x0 = x0, m.z0 = z0, m.angle = angle, m.factor = factor;
    m.cosAngle = std::cos(angle), m.sinAngle = std::sin(angle);
    return m;
}

// The world point of grid point (i, j) at height y for a magnet.
Vec3 gridPoint(const BendingMagnetData& m, int i, int j, double y) {
    const double u = 0.05 * (i + j) - 2.45, w = 0.05 * (i - j);
    return {m.x0 + m.cosAngle * u - m.sinAngle * w, y, m.z0 + m.sinAngle * u + m.cosAngle * w};
}

TEST(FieldMap, PlaneLayoutColumnsAndUnits) {
    FieldMapPlane plane;
    ASSERT_EQ(parseFieldMapPlane(mapText(2), plane), "");
    for (int i : {0, 7, 45})
        for (int j : {0, 30, 45})
            expectNear(plane[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)], testField(2, i, j), 1e-12);
}

TEST(FieldMap, ShortOrGarbageMapsAreRefused) {
    FieldMapPlane plane;
    const std::string good = mapText(0);
    const struct {
        std::string text;
        const char* says;
    } cases[] = {
        {"", "header"},
        {mapText(0, 100), "ends after 100 of 2116"},
        {good.substr(0, good.find("\n", good.size() / 2) + 1) + "1 2 3 4 five 6\n", "is not six numbers"},
        {mapText(0, 5) + "1 2 3 nan 0 0\n", "line 14 is not six numbers"},
    };
    for (const auto& c : cases)
        EXPECT_NE(parseFieldMapPlane(c.text, plane).find(c.says), std::string::npos) << c.says;
}

TEST(BendingMagnetField, GridPlanesAndMirrorSymmetry) {
    setFieldMaps(testMaps());
    const BendingMagnetData m = magnetAt(0, 0, 0);
    Vec3 b;
    bendingMagnetField(m, gridPoint(m, 10, 20, 0), b);
    expectNear(b, testField(0, 10, 20));
    // halfway between grid points and between planes 0 and 1
    bendingMagnetField(m, (gridPoint(m, 10, 20, 0.025) + gridPoint(m, 11, 20, 0.025)) / 2, b);
    expectNear(b, (testField(0, 10, 20) + testField(0, 11, 20) + testField(1, 10, 20) + testField(1, 11, 20)) / 4);
    // below the mid-plane: the plane's vector with x and z negated
    bendingMagnetField(m, gridPoint(m, 3, 4, -0.05), b);
    const Vec3 up = testField(1, 3, 4);
    expectNear(b, {-up.x, up.y, -up.z});
    bendingMagnetField(m, gridPoint(m, 3, 4, 0.14), b);
    expectNear(b, testField(3, 3, 4));
    // nothing from 15 cm up or outside the grid
    for (const Vec3& p : {gridPoint(m, 3, 4, 0.15), gridPoint(m, 3, 4, -0.2), Vec3{3, 0, 0}, Vec3{0, 0, 2.3}}) {
        bendingMagnetField(m, p, b);
        expectNear(b, {});
    }
    setFieldMaps(nullptr);
    bendingMagnetField(m, gridPoint(m, 10, 20, 0), b);
    expectNear(b, {}); // no maps, no field
}

TEST(BendingMagnetField, TurnedAndScaledMagnet) {
    setFieldMaps(testMaps());
    const BendingMagnetData m = magnetAt(1, 2, kPi / 2, -2);
    Vec3 b;
    bendingMagnetField(m, gridPoint(m, 10, 20, 0), b);
    const Vec3 v = testField(0, 10, 20);
    expectNear(b, Vec3{-v.z, v.y, v.x} * -2); // the map's x and z axes turned with the magnet
    setFieldMaps(nullptr);
}

class MagnetField final : public FieldSource {
public:
    explicit MagnetField(const BendingMagnetData& m) : m_(m) {}
    void at(const Vec3& pos, double, Vec3& e, Vec3& b) const override {
        e = Vec3{};
        bendingMagnetField(m_, pos, b);
    }

private:
    BendingMagnetData m_;
};

TEST(BendingMagnetField, IdealDipoleBendsAMuonOnItsCircle) {
    // Every grid point 1 T vertical (10000 gauss in the y column).
    std::string text(8 * 2, ' ');
    for (int n = 0; n < 8; ++n)
        text[static_cast<std::size_t>(2 * n + 1)] = '\n';
    for (int n = 0; n < kLines; ++n)
        text += "0 0 0 10000 0 0\n";
    auto maps = std::make_unique<FieldMaps>();
    for (auto& plane : *maps)
        ASSERT_EQ(parseFieldMapPlane(text, plane), "");
    setFieldMaps(std::move(maps));
    const MagnetField field(magnetAt(0, 0, 0));
    const Species& mu = species(MuPlus);
    Particle p;
    p.species = MuPlus;
    p.pos = {-0.2, 0.03, -1};
    p.u = {0, 0, properSpeedOfKinetic(200 * 1e6 * kElementaryCharge, mu.restEnergy)};
    const double radius = mu.mass * p.u.z / mu.chargeC; // p / qB with B = 1 T
    const double quarter = kPi / 2 * radius / (p.u.z / gammaOfU(p.u));
    // A positive charge moving along z in a field along y turns towards −x.
    const Vec3 centre{-0.2 - radius, 0.03, -1};
    const int steps = 400;
    for (int i = 0; i < steps; ++i) {
        integrateFields(p, i * quarter / steps, quarter / steps, field);
        ASSERT_NEAR(norm(p.pos - centre) / radius, 1, 1e-7) << "step " << i;
    }
    expectNear(p.pos, centre + Vec3{0, 0, radius}, 1e-6 * radius);
    setFieldMaps(nullptr);
}

std::shared_ptr<Cell> magnetCell(const char* name, double field) {
    auto c = Cell::element(name, "BMagnet");
    c->setNumber("field", field);
    return c;
}

TEST(BendingMagnet, SetupMirrorImagesAndBox) {
    CapturedMessages quiet;
    registerBendingMagnet(*cellTypeRow("bmagnet"));
    auto parsed = Cell::composite("m");
    parsed->children = {magnetCell("B1", 2), magnetCell("~B1", 2)};
    Simulation sim;
    sim.machine = mirrorTree(parsed);
    sim.dt = 1e-15;
    sim.boundsLoop = 1;
    BLfromcell(sim);
    const auto a = sim.machine->children[0]->rtd.get<BendingMagnetData>(0);
    const auto b = sim.machine->children[1]->rtd.get<BendingMagnetData>(0);
    EXPECT_DOUBLE_EQ(a.angle, kPi); // an unturned frame
    EXPECT_DOUBLE_EQ(a.factor, 2);
    EXPECT_DOUBLE_EQ(b.angle, 2 * kPi);
    EXPECT_DOUBLE_EQ(b.factor, -2);
    EXPECT_EQ(a.reserved, 0);
    // The grid corners at ±15 cm: u from −2.45 to 2.05 and w within ±2.25, turned by π.
    const Box& box = sim.machine->children[0]->box;
    expectNear(box.min, {-2.05, -0.15, -2.25}, 1e-6);
    expectNear(box.max, {2.45, 0.15, 2.25}, 1e-6);
}

// Runs `body` in a fresh folder holding datafiles/.
template <class F> void inTempFolder(F body) {
    const auto folder = std::filesystem::temp_directory_path() /
                        ("trakona_bmagnet_" + std::to_string(::getpid()) + "_" +
                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder / "datafiles");
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    body();
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(folder);
}

TEST(FieldMapLoading, LoadedOnceFromDatafiles) {
    inTempFolder([] {
        CapturedMessages messages;
        setFieldMaps(nullptr);
        auto cell = Cell::element("B", "BMagnet");
        for (int k = 0; k < kMapPlanes; ++k) {
            const std::string name = "plane" + std::to_string(k) + ".txt";
            std::ofstream("datafiles/" + name) << mapText(k);
            cell->setText("File" + std::to_string(k + 1), name);
        }
        loadFieldMaps(*cell);
        ASSERT_NE(fieldMaps(), nullptr);
        expectNear((*fieldMaps())[3][45][45], testField(3, 45, 45), 1e-12);
        EXPECT_EQ(messages.texts.front(), "Loading bending magnet fields...");
        EXPECT_EQ(messages.texts.back(), "Loading bending magnet fields... Done");
        const FieldMaps* first = fieldMaps();
        loadFieldMaps(*Cell::element("other", "BMagnet")); // already loaded: nothing is read
        EXPECT_EQ(fieldMaps(), first);
        setFieldMaps(nullptr);
    });
}

TEST(FieldMapLoading, MissingShortOrOutsideFilesAreReported) {
    inTempFolder([] {
        std::ofstream("datafiles/short.txt") << mapText(0, 10);
        const struct {
            const char* file;
            const char* says;
        } cases[] = {
            {"absent.txt", "[FATAL] Could not load B-field file datafiles/absent.txt"},
            {"short.txt", "[FATAL] Could not load B-field file datafiles/short.txt: it ends after 10"},
            {"../escape.txt", "[WARNING] Refused file name"},
        };
        for (const auto& c : cases) {
            CapturedMessages messages;
            setFieldMaps(nullptr);
            auto cell = Cell::element("B", "BMagnet");
            for (int k = 1; k <= kMapPlanes; ++k)
                cell->setText("File" + std::to_string(k), c.file);
            loadFieldMaps(*cell);
            EXPECT_EQ(fieldMaps(), nullptr) << c.file;
            bool said = false;
            for (const auto& t : messages.texts)
                said |= t.rfind(c.says, 0) == 0;
            EXPECT_TRUE(said) << c.says;
        }
    });
}

} // namespace
} // namespace trakona
