// The generated files in trakona's own tracking: a muon beam through a lithium-hydride block
// loses the mean energy and gains the angular spread its scatter tables predict, and a muon
// crossing the generated dipole maps turns by the angle of the dipole's field integral.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "TrakonaData.h"
#include "common/tests/CapturedMessages.h"
#include "physics/Constants.h"
#include "physics/Kinematics.h"
#include "physics/Proximity.h"
#include "physics/ScatterData.h"
#include "physics/components/BendingMagnet.h"
#include "physics/tests/SetUpElement.h"

namespace trakona {
namespace {

namespace td = trakona::data;

// Momentum (MeV/c) and kinetic energy (MeV) of a tracked muon.
double momentumOf(const Particle& p) {
    return species(MuPlus).mass * norm(p.u) / kMeVPerC;
}
double kineticOf(const Particle& p) {
    return kineticOfU(p.u, species(MuPlus).restEnergy) / kElementaryCharge * 1e-6;
}

// The expected mean momentum loss and plane-angle variance growth per metre at momentum p, from
// the table rows (linear between bins, as the tracker's random choice of bin is on average).
struct Growth {
    double loss, angle2;
};
Growth growthAt(const std::vector<td::ScatterRow>& rows, double p) {
    std::size_t i = 1;
    while (i + 1 < rows.size() && rows[i + 1].p <= p)
        ++i;
    const auto one = [&](const td::ScatterRow& r) {
        // continuous: mean loss, and the two kicks lengthen the momentum by k/p on average
        Growth g{r.meanLoss - r.kickVar / p, r.kickVar / (p * p)};
        for (const auto& rec : r.records) {
            g.loss += rec.rate * (p - std::hypot(p - rec.loss, rec.transverse));
            g.angle2 += rec.rate * rec.transverse * rec.transverse / 2 / (p * p);
        }
        return g;
    };
    const Growth a = one(rows[i]), b = one(rows[i + 1]);
    const double f = (p - rows[i].p) / (rows[i + 1].p - rows[i].p);
    return {a.loss + f * (b.loss - a.loss), a.angle2 + f * (b.angle2 - a.angle2)};
}

class GeneratedFolder {
public:
    GeneratedFolder()
        : path_(std::filesystem::temp_directory_path() / ("trakona_data_" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(path_);
    }
    ~GeneratedFolder() { std::filesystem::remove_all(path_); }
    std::string write(const std::string& name, const std::string& bytes) const {
        const auto file = path_ / name;
        std::ofstream(file, std::ios::binary) << bytes;
        return file.string();
    }

private:
    std::filesystem::path path_;
};

// n particles of a species along the axis at momentum p0 (MeV/c), tracked through a block of the
// generated table's material (written as files "<stem>_0.dat", "<stem>_1.dat", ...; a cylinder of
// the given thickness starting 0.1 m from the origin) until every active one is 0.1 m past it.
// Their start points are spread over one step of 2e-11 s: the block does not absorb, so its faces
// do not cut the steps and it takes its material for whole steps by where each step starts; a
// beam in phase would see a thickness rounded to steps.
std::vector<Particle> throughBlock(const std::vector<td::ScatterRow>& rows, const std::string& stem,
                                   double thickness, int speciesIndex, double p0, int n) {
    GeneratedFolder dir;
    const std::string tables = dir.write(stem + "_0.dat", td::scatterText(rows));
    for (std::size_t i = 1; i < rows.size(); ++i)
        dir.write(stem + "_" + std::to_string(i) + ".dat", td::recordBytes(rows[i].records));
    const std::string nameTemplate = tables.substr(0, tables.size() - 5) + "%d.dat";

    CapturedMessages quiet;
    installTracking();
    clearScatterDataCache();
    auto block = test::element("BLOCK", "Cylinder-blockage", {{"radius", 1}, {"length", thickness}});
    block->setText("ScatterData", stem + "_%d.dat");
    Simulation sim;
    sim.machine = test::machineOf({test::element("D1", "Drift", {{"length", 0.1}}), block,
                                   test::element("D2", "Drift", {{"length", 0.3}})});
    sim.dt = 2e-11;
    sim.decaysOff = true;
    SimulationHooks hooks = trackingHooks();
    hooks.loadScatterData = [&](const std::string& path) {
        EXPECT_EQ(path, "datafiles/" + stem + "_%d.dat");
        return loadScatterData(nameTemplate);
    };
    BLfromcell(sim, Frame{}, hooks);
    const double u0 = p0 * kMeVPerC / species(speciesIndex).mass;
    for (int i = 0; i < n; ++i) {
        Particle& p = addParticle(sim, speciesIndex, static_cast<std::uint32_t>(i + 1));
        p.u = {0, 0, u0};
        p.pos = {0, 0, 0.04 + 0.01 * (i + 0.5) / n};
        nearbyThings(p);
    }
    const double end = 0.2 + thickness;
    for (int step = 0; step < 100000 && sim.beam.active > 0; ++step) {
        trackOneStep(sim, false, TrackMethod::Normal, 1);
        bool allPast = true;
        for (const Particle& p : sim.beam.particles)
            allPast = allPast && (!p.active() || p.pos.z > end);
        if (allPast) break;
    }
    std::vector<Particle> out = sim.beam.particles;
    freeSimulation(sim);
    clearScatterDataCache();
    return out;
}

TEST(TrakonaDataTracking, MuonsThroughLithiumHydrideLoseTheTablesEnergyAndGainTheirAngle) {
    const td::Material& lih = *td::findMaterial("LiH");
    const auto rows = td::scatterTable(lih, td::kMuonMass, false, td::ScatterSettings{});
    constexpr double thickness = 0.065, p0 = 200; // m, MeV/c
    constexpr int n = 4000;
    const auto beam = throughBlock(rows, "LiH_mu", thickness, MuPlus, p0, n);
    Particle start;
    start.species = MuPlus;
    start.u = {0, 0, p0 * kMeVPerC / species(MuPlus).mass};
    const double e0 = kineticOf(start);
    double loss = 0, angle2 = 0;
    for (const Particle& p : beam) {
        ASSERT_EQ(p.state, ParticleState::Active);
        ASSERT_GT(p.pos.z, 0.2);
        loss += e0 - kineticOf(p);
        angle2 += (std::pow(p.u.x / p.u.z, 2) + std::pow(p.u.y / p.u.z, 2)) / 2;
    }
    loss /= n;
    angle2 /= n;

    // What the tables predict, and the Bethe loss itself, integrated through the block.
    double p = p0, predicted2 = 0, bethe = 0, pBethe = p0;
    const int steps = 6500;
    for (int i = 0; i < steps; ++i) {
        const double dz = thickness / steps;
        const Growth g = growthAt(rows, p);
        p -= g.loss * dz;
        predicted2 += g.angle2 * dz;
        const double de = td::betheLoss(lih, td::kMuonMass, pBethe) * lih.density * 100 * dz;
        bethe += de;
        pBethe -= de * std::hypot(pBethe, td::kMuonMass) / pBethe;
    }
    const auto kinetic = [](double q) { return std::hypot(q, td::kMuonMass) - td::kMuonMass; };
    const double predicted = kinetic(p0) - kinetic(p);
    EXPECT_NEAR(loss / predicted, 1, 0.01) << loss << " MeV against " << predicted;
    EXPECT_NEAR(loss / bethe, 1, 0.01) << loss << " MeV against Bethe's " << bethe;
    EXPECT_NEAR(std::sqrt(angle2 / predicted2), 1, 0.04) << std::sqrt(angle2) << " rad";
}

// Pions of 3.05 GeV/c, half-way between bins 130 MeV/c apart (wider than the lowest bin momentum),
// through 3 cm of lithium hydride: a nuclear absorption removes the pion (no survivor with the
// 65 MeV/c a lower bin's record would leave, enough to come out of a thin block), and the fraction
// that comes through is that of the inelastic interaction length.
TEST(TrakonaDataTracking, PionsAbsorbedInLithiumHydrideAreRemoved) {
    const td::Material& lih = *td::findMaterial("LiH");
    const auto rows = td::scatterTable(lih, td::kPionMass, true, td::ScatterSettings{});
    constexpr double thickness = 0.03, p0 = 3050; // m, MeV/c
    constexpr int n = 4000;
    const auto beam = throughBlock(rows, "LiH_pi", thickness, PiPlus, p0, n);
    int through = 0;
    for (const Particle& p : beam) {
        if (!p.active()) {
            EXPECT_EQ(p.state, ParticleState::BelowScatterData);
            continue;
        }
        ++through;
        // ionisation takes about 5 MeV/c
        EXPECT_GT(species(PiPlus).mass * norm(p.u) / kMeVPerC, p0 / 2);
    }
    const double expected = std::exp(-thickness * lih.density * 100 / lih.interactionLength);
    EXPECT_NEAR(through / double(n), expected, 4 * std::sqrt(expected * (1 - expected) / n));
}

TEST(TrakonaDataTracking, DipoleMapsReadByTheBendingMagnetGiveTheFieldAndTheBend) {
    const td::DipoleSettings dipole; // 1 T, 1 m
    auto maps = std::make_unique<FieldMaps>();
    for (int k = 0; k < kMapPlanes; ++k)
        ASSERT_EQ(parseFieldMapPlane(td::fieldMapText(dipole, k), (*maps)[static_cast<std::size_t>(k)]), "");
    setFieldMaps(std::move(maps));

    // The magnet's field at grid points (u = −0.05 m; w = 0 in the middle and −0.5 m at the
    // entrance edge), on the mid-plane and mirrored below the plane at 5 cm.
    const BendingMagnetData straight{}; // u = x, w = z
    Vec3 b;
    bendingMagnetField(straight, {-0.05, 0, 0}, b);
    EXPECT_NEAR(b.y, dipole.field, 2e-3);
    EXPECT_NEAR(b.y, td::dipoleField(dipole, -0.05, 0, 0)[1], 1e-9);
    bendingMagnetField(straight, {-0.05, 0, -dipole.length / 2}, b);
    EXPECT_NEAR(b.y, dipole.field / 2, 1e-6);
    const auto edge = td::dipoleField(dipole, -0.05, 0.05, -0.5);
    EXPECT_GT(std::abs(edge[2]), 0.05); // the fringe field leans along the beam off the mid-plane
    bendingMagnetField(straight, {-0.05, 0.05, -0.5}, b);
    EXPECT_NEAR(b.z, edge[2], 1e-9);
    EXPECT_NEAR(b.y, edge[1], 1e-9);
    EXPECT_EQ(b.x, 0);
    bendingMagnetField(straight, {-0.05, -0.05, -0.5}, b);
    EXPECT_NEAR(b.z, -edge[2], 1e-9);
    bendingMagnetField(straight, {-0.05, 0, -2.05}, b);
    EXPECT_LT(std::abs(b.y), 1e-4);

    // A 300 MeV/c muon through the magnet at a tenth of the field turns by e ∫B dl / p.
    CapturedMessages quiet;
    installTracking();
    Simulation sim;
    sim.machine = test::machineOf({test::element("D1", "Drift", {{"length", 2}}),
                                   test::element("BM", "bmagnet", {{"field", 0.1}}),
                                   test::element("D2", "Drift", {{"length", 3}})});
    sim.dt = 2e-11;
    sim.decaysOff = true;
    BLfromcell(sim);
    const double p0 = 300;
    Particle& mu = addParticle(sim, MuPlus, 1);
    mu.u = {0, 0, p0 * kMeVPerC / species(MuPlus).mass};
    mu.pos = {0, 0, 0.1};
    nearbyThings(mu);
    for (int step = 0; step < 2000 && sim.beam.particles[0].pos.z < 4; ++step)
        trackOneStep(sim, false, TrackMethod::Normal, 1);
    const Particle& out = sim.beam.particles[0];
    ASSERT_EQ(out.state, ParticleState::Active);
    const double expected = std::asin(kSpeedOfLight * 1e-6 * 0.1 * dipole.field * dipole.length / p0);
    EXPECT_NEAR(std::abs(std::atan2(out.u.x, out.u.z)) / expected, 1, 0.01);
    EXPECT_NEAR(momentumOf(out), p0, 1e-6 * p0);
    freeSimulation(sim);
    setFieldMaps(nullptr);
}

} // namespace
} // namespace trakona
