// The scatter tables' physics against published reference values: minimum ionisation of muons,
// muon ranges in aluminium, Highland's multiple-scattering angle, Bohr straggling, and the split
// of the mean loss between the continuous part and the knock-on records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "TrakonaData.h"

namespace trakona::data {
namespace {

const Material& material(const char* key) {
    const Material* m = findMaterial(key);
    EXPECT_NE(m, nullptr) << key;
    return *m;
}

// Minimum of the muon's mean loss over momentum, MeV cm²/g.
double minimumIonisation(const Material& m) {
    double best = 1e9;
    for (double p = 150; p < 1500; p *= 1.002)
        best = std::min(best, betheLoss(m, kMuonMass, p));
    return best;
}

// The energy loss (MeV cm²/g) a row of a generated table gives a particle of this mass: the
// continuous loss plus the knock-on records' (each electron's energy from its longitudinal momentum).
double rowEnergyLoss(const ScatterRow& row, const Material& m, double mass) {
    const double energy = std::hypot(row.p, mass);
    double loss = row.meanLoss * row.p / energy;
    for (const auto& r : row.records)
        if (r.process == 2) loss += r.rate * r.loss * row.p / (energy + kElectronMass);
    return loss / (m.density * 100);
}

// The same minimum from the generated muon table, the smallest over the bins.
double tableMinimumIonisation(const Material& m) {
    double best = 1e9;
    for (const auto& row : scatterTable(m, kMuonMass, false, ScatterSettings{}))
        best = std::min(best, rowEnergyLoss(row, m, kMuonMass));
    return best;
}

// The material constants agree with each other as the published tables do, which catches a
// constant copied wrongly: the density-effect Cbar = 2 ln(I/ħω_p) + 1 with the plasma energy
// ħω_p = 28.816 √(ρ Z/A) eV; Sternheimer's a = (Cbar − 2 ln10 x0 + δ0)/(x1 − x0)^k (copper's
// published a is 0.7 % off its own relation); the radiation length from Tsai's formula (PDG review
// "Passage of particles through matter"), 1/X0 = Σ w_j (Z²(L_rad − f(Z)) + Z L'_rad)/(716.408 A)
// over the elements' mass fractions w_j.
TEST(TrakonaDataPhysics, MaterialConstantsAgreeWithEachOther) {
    struct Element {
        double z, a, weight;
    };
    const auto tsai = [](const Element& e) {
        const double alphaZ = e.z / 137.035999, a2 = alphaZ * alphaZ;
        const double f = a2 * (1 / (1 + a2) + 0.20206 - 0.0369 * a2 + 0.0083 * a2 * a2 - 0.002 * a2 * a2 * a2);
        // L_rad and L'_rad: tabulated for Z ≤ 4, Thomas–Fermi beyond
        double lrad = std::log(184.15 / std::cbrt(e.z)), lprime = std::log(1194 / std::pow(e.z, 2.0 / 3));
        if (e.z == 1) lrad = 5.31, lprime = 6.144;
        if (e.z == 3) lrad = 4.74, lprime = 5.805;
        if (e.z == 4) lrad = 4.71, lprime = 5.924;
        return (e.z * e.z * (lrad - f) + e.z * lprime) / (716.408 * e.a);
    };
    const double lihH = 1.00794 / (1.00794 + 6.941);
    const struct {
        const char* key;
        std::vector<Element> elements;
    } cases[] = {{"LH2", {{1, 1.00794, 1}}},
                 {"LiH", {{1, 1.00794, lihH}, {3, 6.941, 1 - lihH}}},
                 {"Be", {{4, 9.012182, 1}}},
                 {"Al", {{13, 26.9815385, 1}}},
                 {"Cu", {{29, 63.546, 1}}},
                 {"Ta", {{73, 180.94788, 1}}}};
    for (const auto& c : cases) {
        const Material& m = material(c.key);
        const double plasma = 28.816 * std::sqrt(m.density * m.zOverA);
        EXPECT_NEAR(2 * std::log(m.excitation / plasma) + 1, m.cBar, 2e-3) << c.key;
        const double a = (m.cBar - 2 * std::log(10.0) * m.x0 + m.delta0) / std::pow(m.x1 - m.x0, m.k);
        EXPECT_NEAR(a / m.a, 1, 0.008) << c.key;
        double inverse = 0;
        for (const Element& e : c.elements) inverse += e.weight * tsai(e);
        EXPECT_NEAR(1 / inverse / m.radiationLength, 1, 1e-3) << c.key;
    }
}

// Muon (dE/dx)_min from the Particle Data Group's "Atomic and Nuclear Properties of Materials"
// muon tables (D. E. Groom, N. V. Mokhov, S. I. Striganov, At. Data Nucl. Data Tables 78 (2001)
// 183; pdg.lbl.gov/2020/AtomicNuclearProperties), MeV cm²/g.
TEST(TrakonaDataPhysics, MuonMinimumIonisationMatchesThePdgTablesWithinTwoPercent) {
    const struct {
        const char* key;
        double table;
    } cases[] = {{"LH2", 4.034}, {"LiH", 1.897}, {"Be", 1.595}, {"Al", 1.615}, {"Cu", 1.403}, {"Ta", 1.149}};
    for (const auto& c : cases) {
        EXPECT_NEAR(minimumIonisation(material(c.key)) / c.table, 1, 0.02) << c.key;
        EXPECT_NEAR(tableMinimumIonisation(material(c.key)) / c.table, 1, 0.02) << c.key;
    }
}

// CSDA range (g/cm²) of a muon of this kinetic energy (MeV), ∫ dT / (dE/dx) from 0.2 MeV (the
// part below adds well under 0.01 g/cm²), with the energy loss (MeV cm²/g) at momentum p given.
template <class Loss> double muonRange(double kinetic, const Loss& lossAt) {
    double range = 0;
    const int steps = 20000;
    const double t0 = 0.2, ratio = std::pow(kinetic / t0, 1.0 / steps);
    for (int i = 0; i < steps; ++i) {
        const double ta = t0 * std::pow(ratio, i), tb = ta * ratio, t = std::sqrt(ta * tb);
        range += (tb - ta) / lossAt(std::sqrt(t * (t + 2 * kMuonMass)));
    }
    return range;
}

// CSDA range of muons in aluminium, PDG muon table for aluminium (same source; rows T = 50, 100,
// 200, 300 MeV): T (MeV), range (g/cm²). Both from Bethe's formula and from the generated muon
// table as trakona reads it (linear between its bins; below its lowest bin, 20 MeV/c, Bethe's).
TEST(TrakonaDataPhysics, MuonRangeInAluminiumMatchesThePdgTableWithinThreePercent) {
    const Material& al = material("Al");
    const auto rows = scatterTable(al, kMuonMass, false, ScatterSettings{});
    std::vector<double> rowLoss;
    for (const auto& row : rows) rowLoss.push_back(rowEnergyLoss(row, al, kMuonMass));
    const auto bethe = [&](double p) { return betheLoss(al, kMuonMass, p); };
    const auto table = [&](double p) {
        if (p < rows.front().p) return bethe(p);
        const auto above = std::partition_point(rows.begin() + 1, rows.end() - 1,
                                                [p](const ScatterRow& r) { return r.p <= p; });
        const std::size_t i = static_cast<std::size_t>(above - rows.begin()) - 1;
        const double f = (p - rows[i].p) / (rows[i + 1].p - rows[i].p);
        return rowLoss[i] + f * (rowLoss[i + 1] - rowLoss[i]);
    };
    const struct { double kinetic, range; } cases[] = {{50, 13.93}, {100, 39.34}, {200, 98.71}, {300, 160.5}};
    for (const auto& c : cases) {
        EXPECT_NEAR(muonRange(c.kinetic, bethe) / c.range, 1, 0.03) << c.kinetic << " MeV";
        EXPECT_NEAR(muonRange(c.kinetic, table) / c.range, 1, 0.03) << c.kinetic << " MeV, table";
    }
}

// Highland's θ0 for a 200 MeV/c muon in four absorbers: values of the PDG formula
// θ0 = 13.6 MeV/(βcp) √(x/X0)(1 + 0.038 ln(x/(X0β²))) worked by hand (mrad).
TEST(TrakonaDataPhysics, HighlandAngleAndTheTablesKickVariance) {
    const struct {
        const char* key;
        double cm, mrad;
    } cases[] = {{"LiH", 6.5, 18.0}, {"LH2", 35, 13.5}, {"Al", 1, 23.9}, {"Ta", 1, 125}};
    for (const auto& c : cases) {
        const Material& m = material(c.key);
        EXPECT_NEAR(highlandAngle(m, kMuonMass, 200, c.cm * m.density) * 1000 / c.mrad, 1, 0.01) << c.key;
    }
    // The tables' plane kick variance (plus the knock-ons' share) over the reference thickness
    // gives back Highland's angle for that thickness.
    ScatterSettings s;
    for (const char* key : {"LiH", "Ta"}) {
        const Material& m = material(key);
        for (const auto& row : scatterTable(m, kMuonMass, false, s)) {
            double kick = row.kickVar;
            for (const auto& r : row.records)
                kick += r.rate * r.transverse * r.transverse / 2;
            const double x = s.msThickness * m.radiationLength; // g/cm²
            const double metres = x / m.density / 100;
            const double theta = std::sqrt(kick * metres) / row.p;
            ASSERT_NEAR(theta / highlandAngle(m, kMuonMass, row.p, x), 1, 1e-5) << key << " " << row.p;
        }
    }
}

// The continuous loss and the knock-on records together give the full Bethe loss (energy), and
// the straggling variance with the records' spread gives Bohr's ξ W_max (1 − β²/2) (pions: spin 0).
TEST(TrakonaDataPhysics, ContinuousPartAndRecordsAddUpToBetheAndBohr) {
    ScatterSettings s;
    for (const auto& m : materials()) {
        const auto rows = scatterTable(m, kPionMass, true, s);
        for (std::size_t i = 0; i < rows.size(); i += 7) {
            const auto& row = rows[i];
            const double energy = std::hypot(row.p, kPionMass), beta = row.p / energy;
            double loss = row.meanLoss * beta, variance = row.lossVar * beta * beta;
            int knockOns = 0;
            for (const auto& r : row.records) {
                if (r.process != 2) continue;
                ++knockOns;
                const double t = r.loss * row.p / (energy + kElectronMass); // energy of the electron
                loss += r.rate * t;
                variance += r.rate * t * t;
                // two-body kinematics: the particle's energy falls by exactly t
                const double after = std::hypot(row.p - r.loss, r.transverse);
                ASSERT_NEAR(energy - std::hypot(after, kPionMass), t, 1e-4 * t + 1e-6);
            }
            const double perMetre = m.density * 100;
            EXPECT_NEAR(loss / perMetre / betheLoss(m, kPionMass, row.p), 1, 1e-5) << m.key << " " << row.p;
            const double wmax = maxTransfer(kPionMass, row.p);
            const double xi = 0.5 * kBetheK * m.zOverA / (beta * beta) * perMetre;
            EXPECT_NEAR(variance / (xi * wmax * (1 - beta * beta / 2)), 1, 1e-4) << m.key << " " << row.p;
            EXPECT_EQ(knockOns > 0, i > 0 && wmax > s.knockOnCut) << m.key << " " << row.p;
        }
    }
}

// Pions meet nuclei at 1/λ_I (removed) and 1/λ_T − 1/λ_I (turned); muons have no nuclear records.
TEST(TrakonaDataPhysics, NuclearRecordsForPionsOnly) {
    ScatterSettings s;
    const Material& ta = material("Ta");
    const auto pions = scatterTable(ta, kPionMass, true, s);
    const auto muons = scatterTable(ta, kMuonMass, false, s);
    for (std::size_t i = 1; i < pions.size(); i += 13) {
        double removed = 0, turned = 0;
        for (const auto& r : pions[i].records) {
            if (r.process != 1) continue;
            if (r.transverse == 0) {
                EXPECT_FLOAT_EQ(r.loss, static_cast<float>(pions[i].p)); // the pion stops
                removed += r.rate;
            } else {
                turned += r.rate;
            }
            EXPECT_LE(r.transverse, pions[i].p * (1 + 1e-6));
        }
        EXPECT_NEAR(removed, ta.density * 100 / ta.interactionLength, 1e-3);
        EXPECT_NEAR(turned, ta.density * 100 * (1 / ta.collisionLength - 1 / ta.interactionLength), 1e-3);
        for (const auto& r : muons[i].records)
            EXPECT_EQ(r.process, 2);
    }
}

// The files as trakona reads them: tab-separated lines of four numbers; records of 13 bytes,
// little-endian floats then the process byte.
TEST(TrakonaDataPhysics, FileLayouts) {
    const std::vector<ScatterRow> rows = {{100, 2.5, 0.25, 3, {}}, {200, 1.5, 0.125, 2, {}}};
    EXPECT_EQ(scatterText(rows), "100\t2.5\t0.25\t3\n200\t1.5\t0.125\t2\n");
    const std::string bytes = recordBytes({{1.0f, 2.0f, -0.5f, 2}, {0.25f, 0, 0, 1}});
    ASSERT_EQ(bytes.size(), 26u);
    EXPECT_EQ(bytes.substr(0, 13), std::string("\x00\x00\x80\x3f\x00\x00\x00\x40\x00\x00\x00\xbf\x02", 13));
    EXPECT_EQ(bytes[25], '\x01');
}

// The particle file: a header, then index, MARS code, kinetic energy (GeV), weight, position
// (cm), unit direction and time per line; the beam's momenta and weights as set.
TEST(TrakonaDataPhysics, ParticleFileLines) {
    BeamSettings b;
    b.count = 2000;
    std::istringstream in(particleFileText(b));
    std::string line;
    std::getline(in, line);
    double weights = 0, momenta = 0;
    int n = 0;
    while (std::getline(in, line)) {
        int index = 0, code = 0;
        double v[9];
        ASSERT_EQ(std::sscanf(line.c_str(), "%d %d %lg %lg %lg %lg %lg %lg %lg %lg %lg", &index, &code, &v[0],
                              &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8]),
                  11);
        EXPECT_EQ(index, ++n);
        EXPECT_EQ(code, 7);
        EXPECT_NEAR(v[5] * v[5] + v[6] * v[6] + v[7] * v[7], 1, 1e-8);
        weights += v[1];
        const double e = v[0] * 1000 + kMuonMass;
        momenta += std::sqrt(e * e - kMuonMass * kMuonMass);
    }
    EXPECT_EQ(n, 2000);
    EXPECT_NEAR(weights, 1, 1e-6);
    EXPECT_NEAR(momenta / n, 200, 4 * 200 * 0.02 / std::sqrt(2000.0));
}

} // namespace
} // namespace trakona::data
