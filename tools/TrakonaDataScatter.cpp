// Scatter tables: per momentum bin the continuous mean momentum loss, its variance and the
// transverse kick variance per metre, and the discrete interactions of the bin.
//
// Energy loss (Particle Data Group, "Passage of particles through matter", Review of Particle
// Physics): the Bethe mean loss with Sternheimer's density-effect correction δ,
//   −dE/dx = K Z/A (1/β²) [½ ln(2 m_e c² β²γ² W_max / I²) − β² − δ/2],
// W_max = 2 m_e c² β²γ² / (1 + 2γ m_e/M + (m_e/M)²),
// δ = 2 ln10 x − Cbar (+ a (x1 − x)^k below x1), δ0 10^(2(x − x0)) below x0, x = log10 βγ.
// Knock-on electrons with kinetic energy T above a cut are discrete interactions, drawn from
//   d²N/dT dx = ½ K Z/A (1/β²) F(T)/T²,  F = 1 − β² T/W_max (+ T²/2E² for spin ½),
// and the continuous part keeps the restricted loss below the cut,
//   −dE/dx = K Z/A (1/β²) [½ ln(2 m_e c² β²γ² T_up / I²) − (β²/2)(1 + T_up/W_max) − δ/2];
// both together give the full Bethe loss. Straggling: the variance of the energy given to
// electrons below the cut, ∫ T² d²N/dT dx dT (for T_up = W_max this is Bohr's
// ξ W_max (1 − β²/2)), plus the spread of T inside each discrete record's range.
// Momentum: dp = dE/β, so losses are divided by β and variances by β².
// A knock-on of energy T takes the longitudinal momentum T (E + m_e)/p from the particle and
// gives it the transverse momentum of the electron, √(T(T + 2 m_e) − that²) (two-body
// kinematics), so the particle's energy falls by exactly T.
// Multiple scattering: Highland's formula as given by the PDG (Lynch and Dahl, Nucl. Instr.
// Meth. B58 (1991) 6), θ0 = 13.6 MeV/(βcp) √(x/X0) [1 + 0.038 ln(x/(X0 β²))], gives the plane kick
// variance per length (p θ0)²/x = (13.6 MeV/β)² [1 + 0.038 ln(t/β²)]² / X0, with the log term
// taken at a reference thickness of t radiation lengths; the transverse momentum the discrete
// knock-ons already give is taken out of it so that electrons are not counted twice.
// Pions also meet nuclei: inelastic interactions (rate 1/λ_I) remove the pion (the record takes
// the bin momentum); elastic ones (rate 1/λ_T − 1/λ_I) turn it by a transverse momentum q with
// the diffraction law dσ/dq² ∝ exp(−q² R²/4), R = 1.2 A^(1/3) fm (black-disk nucleus), split into
// equally probable records that keep the mean q². Muon–nucleus interactions other than Coulomb
// scattering are negligible at these momenta and have no records.
#include "TrakonaData.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace trakona::data {

namespace {

constexpr double kLn10 = 2.302585092994046;
constexpr double kHbarC = 197.3269804; // MeV fm
constexpr double kNuclearRadius = 1.2; // fm, R = r0 A^(1/3)
constexpr int kElasticRecords = 8;

struct Kinematics {
    double b2g2, beta2, energy, wmax; // β²γ², β², E (MeV), W_max (MeV)
};
Kinematics kinematicsOf(double mass, double p) {
    Kinematics k;
    k.b2g2 = (p / mass) * (p / mass);
    k.beta2 = k.b2g2 / (1 + k.b2g2);
    k.energy = std::hypot(p, mass);
    k.wmax = maxTransfer(mass, p);
    return k;
}

// Integrals of F(T)/T², T F(T)/T², T² F(T)/T² over [t1, t2] (without the factor ½ K Z/A/β²).
struct KnockOnIntegrals {
    double n, t, t2;
};
KnockOnIntegrals knockOns(const Kinematics& k, bool spinHalf, double t1, double t2) {
    const double b = k.beta2 / k.wmax;
    const double s = spinHalf ? 1 / (2 * k.energy * k.energy) : 0;
    return {(1 / t1 - 1 / t2) - b * std::log(t2 / t1) + s * (t2 - t1),
            std::log(t2 / t1) - b * (t2 - t1) + s * (t2 * t2 - t1 * t1) / 2,
            (t2 - t1) - b * (t2 * t2 - t1 * t1) / 2 + s * (t2 * t2 * t2 - t1 * t1 * t1) / 3};
}

double lossBracket(const Material& m, const Kinematics& k, double tUp) {
    const double i = m.excitation * 1e-6;
    return 0.5 * std::log(2 * kElectronMass * k.b2g2 * tUp / (i * i)) - k.beta2 / 2 * (1 + tUp / k.wmax) -
           densityEffect(m, std::sqrt(k.b2g2)) / 2;
}

ScatterRow rowAt(const Material& m, double mass, bool hadron, double p, bool discrete,
                 const ScatterSettings& s) {
    const Kinematics k = kinematicsOf(mass, p);
    const double beta = std::sqrt(k.beta2);
    const double perMetre = m.density * 100;                        // g/cm² per metre
    const double c = 0.5 * kBetheK * m.zOverA / k.beta2 * perMetre; // knock-ons per MeV⁻¹ per m
    const bool spinHalf = !hadron;
    const double cut = discrete ? std::min(s.knockOnCut, k.wmax) : k.wmax;

    ScatterRow row{p, 0, 0, 0, {}};
    double energyLoss = kBetheK * m.zOverA / k.beta2 * lossBracket(m, k, cut) * perMetre; // MeV per m
    double energyVar = c * knockOns(k, spinHalf, 1e-30, cut).t2; // from 0 (only the T² integral is used)
    double knockOnKick = 0;                                      // Σ rate q² of the discrete knock-ons
    if (cut < k.wmax) {
        const int n = std::clamp(static_cast<int>(std::ceil(std::log(k.wmax / cut) / std::log(1.5))), 1, 40);
        for (int j = 0; j < n; ++j) {
            const double t1 = cut * std::pow(k.wmax / cut, static_cast<double>(j) / n);
            const double t2 = cut * std::pow(k.wmax / cut, static_cast<double>(j + 1) / n);
            const KnockOnIntegrals in = knockOns(k, spinHalf, t1, t2);
            if (!(in.n > 0)) continue;
            const double mean = in.t / in.n;
            energyVar += c * (in.t2 - in.t * mean);
            const double along = mean * (k.energy + kElectronMass) / p;
            const double across2 = std::max(0.0, mean * (mean + 2 * kElectronMass) - along * along);
            row.records.push_back({static_cast<float>(c * in.n), static_cast<float>(along),
                                   static_cast<float>(std::sqrt(across2)), 2});
            knockOnKick += c * in.n * across2;
        }
    }
    row.meanLoss = energyLoss / beta;
    row.lossVar = energyVar / k.beta2;

    const double x0 = m.radiationLength / perMetre; // m
    const double log = 1 + 0.038 * std::log(s.msThickness / k.beta2);
    row.kickVar = std::max(0.0, 13.6 * 13.6 / k.beta2 * log * log / x0 - knockOnKick / 2);

    if (hadron && discrete) {
        const double inelastic = perMetre / m.interactionLength;
        row.records.push_back({static_cast<float>(inelastic), static_cast<float>(p), 0.0f, 1});
        const double elastic = perMetre * (1 / m.collisionLength - 1 / m.interactionLength);
        const double radius = kNuclearRadius * std::cbrt(m.massNumber);
        const double meanQ2 = 4 * kHbarC * kHbarC / (radius * radius); // (MeV/c)²
        for (int j = 0; j < kElasticRecords && elastic > 0; ++j) {
            // mean of the exponential q² distribution between its j-th and (j+1)-th n-tiles
            const double a = -meanQ2 * std::log(1 - static_cast<double>(j) / kElasticRecords);
            const double ea = std::exp(-a / meanQ2);
            double q2 = meanQ2 + a;
            if (j + 1 < kElasticRecords) {
                const double b = -meanQ2 * std::log(1 - static_cast<double>(j + 1) / kElasticRecords);
                const double eb = std::exp(-b / meanQ2);
                q2 = meanQ2 + (a * ea - b * eb) / (ea - eb);
            }
            const double q = std::min(std::sqrt(q2), p);
            row.records.push_back({static_cast<float>(elastic / kElasticRecords),
                                   static_cast<float>(p - std::sqrt(p * p - q * q)), static_cast<float>(q),
                                   1});
        }
    }
    return row;
}

void putFloat(std::string& out, float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((bits >> (8 * i)) & 0xff);
}

} // namespace

double densityEffect(const Material& m, double betaGamma) {
    const double x = std::log10(betaGamma);
    if (x >= m.x1) return 2 * kLn10 * x - m.cBar;
    if (x >= m.x0) return 2 * kLn10 * x - m.cBar + m.a * std::pow(m.x1 - x, m.k);
    return m.delta0 * std::pow(10.0, 2 * (x - m.x0));
}

double maxTransfer(double mass, double p) {
    const double b2g2 = (p / mass) * (p / mass);
    const double gamma = std::sqrt(1 + b2g2);
    const double r = kElectronMass / mass;
    return 2 * kElectronMass * b2g2 / (1 + 2 * gamma * r + r * r);
}

double betheLoss(const Material& m, double mass, double p) {
    const Kinematics k = kinematicsOf(mass, p);
    return kBetheK * m.zOverA / k.beta2 * lossBracket(m, k, k.wmax);
}

double highlandAngle(const Material& m, double mass, double p, double x) {
    const Kinematics k = kinematicsOf(mass, p);
    const double t = x / m.radiationLength;
    return 13.6 / (std::sqrt(k.beta2) * p) * std::sqrt(t) * (1 + 0.038 * std::log(t / k.beta2));
}

std::vector<ScatterRow> scatterTable(const Material& m, double mass, bool hadron, const ScatterSettings& s) {
    std::vector<ScatterRow> rows;
    for (int i = 0; i < s.bins; ++i) {
        const double p = s.pMin * std::pow(s.pMax / s.pMin, static_cast<double>(i) / (s.bins - 1));
        // bin 0 has no record file: all of its loss is continuous
        rows.push_back(rowAt(m, mass, hadron, p, i > 0, s));
    }
    return rows;
}

std::string scatterText(const std::vector<ScatterRow>& rows) {
    std::string out;
    char line[160];
    for (const auto& r : rows) {
        std::snprintf(line, sizeof line, "%.10g\t%.10g\t%.10g\t%.10g\n", r.p, r.meanLoss, r.lossVar,
                      r.kickVar);
        out += line;
    }
    return out;
}

std::string recordBytes(const std::vector<Record>& records) {
    std::string out;
    for (const auto& r : records) {
        putFloat(out, r.rate);
        putFloat(out, r.loss);
        putFloat(out, r.transverse);
        out += static_cast<char>(r.process);
    }
    return out;
}

} // namespace trakona::data
