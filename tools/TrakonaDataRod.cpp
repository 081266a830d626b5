// Pions from a proton beam on the tantalum rod.
//
// Production cross-section: the modified Sanford–Wang parametrization
//   d²σ/dp dΩ = c1 p^c2 (1 − p/(pB − c9)) exp[−c3 p^c4 / pB^c5 − c6 θ (p − c7 pB cos^c8 θ)]
// (p pion momentum, pB beam momentum in GeV/c, θ lab angle in rad; mb/(GeV/c sr) per nucleus),
// with the parameters fitted by MiniBooNE to HARP p+Be data at 8.89 GeV/c and BNL E910 p+Be data
// at 6.4 and 12.3 GeV/c: A. A. Aguilar-Arevalo et al., Phys. Rev. D 79 (2009) 072002,
// arXiv:0806.1449 (table of Sanford–Wang parameters; c3 and c9 fixed in the π+ fit). The original
// form is J. R. Sanford and C. L. Wang, BNL AGS internal reports 11299 and 11479 (1967).
//
// From beryllium to tantalum the cross-section is scaled by (A_Ta/A_Be)^α(xF, pT) with
//   α = (0.74 − 0.55 xF + 0.26 xF²)(0.98 + 0.21 pT²)   (pT in GeV/c),
// the xF dependence of D. S. Barton et al., Phys. Rev. D 27 (1983) 2580, with the pT factor used
// by M. Bonesini et al., Eur. Phys. J. C 20 (2001) 13; pT is taken at most 1 GeV/c, the range of
// those systematics (beyond it the factor would grow without bound where the spectrum vanishes).
//
// The fit covers p > 0.75 GeV/c and θ < 0.21 rad; the slow, wide-angle pions a muon front end
// captures are an extrapolation of it (in momentum, angle and target nucleus). The pion yield
// per proton is the rod's interaction probability times the cross-section of the momentum and
// angle range over the inelastic cross-section of tantalum, σ_inel = A/(N_A λ_I). Re-interactions
// of secondaries and the absorption of pions on their way out are left to the tracking.
#include "TrakonaData.h"

#include <algorithm>
#include <cstdio>

namespace trakona::data {

namespace {

constexpr double kMassBe = 9.0121831; // g/mol
constexpr double kMassTa = 180.94788; // g/mol
constexpr int kGrid = 400;            // Simpson intervals per axis of the spectrum integrals

const Material& tantalum() {
    return *findMaterial("Ta");
}

struct Domain {
    double p0, p1, t0, t1;
};
Domain domainOf(Pion pion, const RodSettings& s) {
    const double end = pionEndpoint(pion, s.beamMomentum);
    const double p1 = s.pMax > 0 ? std::min(s.pMax, end) : end;
    return {s.pMin, std::max(p1, s.pMin), 0.0, std::clamp(s.thetaMax, 0.0, kPi / 2)};
}

// Density of the spectrum per dp dθ (mb per GeV/c per rad per tantalum nucleus).
double density(Pion pion, double pB, double p, double theta) {
    return tantalumCrossSection(pion, pB, p, theta) * 2 * kPi * std::sin(theta);
}

double simpsonWeight(int i) {
    return i == 0 || i == kGrid ? 1.0 : (i % 2 ? 4.0 : 2.0);
}

} // namespace

const SanfordWang& sanfordWang(Pion pion) {
    //                                c1     c2      c3     c4     c5     c6     c7       c8     c9
    static const SanfordWang plus = {220.7, 1.080, 1.000, 1.978, 1.32, 5.572, 0.0868, 9.686, 1.0};
    static const SanfordWang minus = {213.7, 0.9379, 5.454, 1.210, 1.284, 4.781, 0.07338, 8.329, 1.0};
    return pion == Pion::Plus ? plus : minus;
}

double pionEndpoint(Pion pion, double pB) {
    return pB - sanfordWang(pion)[8];
}

double sanfordWangBe(const SanfordWang& c, double pB, double p, double theta) {
    const double end = pB - c[8];
    if (!(p > 0 && p < end && theta >= 0 && theta < kPi / 2)) return 0;
    return c[0] * std::pow(p, c[1]) * (1 - p / end) *
           std::exp(-c[2] * std::pow(p, c[3]) / std::pow(pB, c[4]) -
                    c[5] * theta * (p - c[6] * pB * std::pow(std::cos(theta), c[7])));
}

double scalingExponent(double pB, double p, double theta) {
    const double mp = kProtonMass / 1000, mpi = kPionMass / 1000;
    const double beamEnergy = std::hypot(pB, mp);
    const double rootS = std::sqrt(2 * mp * mp + 2 * mp * beamEnergy);
    const double betaCm = pB / (beamEnergy + mp);
    const double gammaCm = (beamEnergy + mp) / rootS;
    const double pL = gammaCm * (p * std::cos(theta) - betaCm * std::hypot(p, mpi));
    const double xF = 2 * pL / rootS;
    const double pT = std::min(p * std::sin(theta), 1.0);
    return (0.74 - 0.55 * xF + 0.26 * xF * xF) * (0.98 + 0.21 * pT * pT);
}

double tantalumCrossSection(Pion pion, double pB, double p, double theta) {
    const double be = sanfordWangBe(sanfordWang(pion), pB, p, theta);
    return be == 0 ? 0 : be * std::pow(kMassTa / kMassBe, scalingExponent(pB, p, theta));
}

SpectrumMoments spectrumMoments(Pion pion, const RodSettings& s) {
    const Domain d = domainOf(pion, s);
    const double hp = (d.p1 - d.p0) / kGrid, ht = (d.t1 - d.t0) / kGrid;
    double sum = 0, sumP = 0, sumT = 0;
    for (int i = 0; i <= kGrid; ++i) {
        const double p = d.p0 + i * hp;
        for (int j = 0; j <= kGrid; ++j) {
            const double theta = d.t0 + j * ht;
            const double f = simpsonWeight(i) * simpsonWeight(j) * density(pion, s.beamMomentum, p, theta);
            sum += f;
            sumP += f * p;
            sumT += f * theta;
        }
    }
    SpectrumMoments m;
    m.sigma = sum * hp * ht / 9;
    if (sum > 0) {
        m.meanP = sumP / sum;
        m.meanTheta = sumT / sum;
    }
    return m;
}

double rodInteractionProbability(const RodSettings& s) {
    const Material& ta = tantalum();
    return 1 - std::exp(-s.length * ta.density / ta.interactionLength);
}

double pionsPerProton(Pion pion, const RodSettings& s) {
    const Material& ta = tantalum();
    const double inelastic = kMassTa / (kAvogadro * ta.interactionLength) * 1e27; // mb
    return rodInteractionProbability(s) * spectrumMoments(pion, s).sigma / inelastic;
}

std::vector<RodPion> generateRodPions(Pion pion, const RodSettings& s) {
    std::vector<RodPion> out;
    if (s.count <= 0) return out;
    const Domain d = domainOf(pion, s);
    const double pB = s.beamMomentum;
    // Envelope for accepting (p, θ): the largest density on the integration grid, with margin.
    double top = 0;
    for (int i = 0; i <= kGrid; ++i)
        for (int j = 0; j <= kGrid; ++j)
            top = std::max(
                top, density(pion, pB, d.p0 + i * (d.p1 - d.p0) / kGrid, d.t0 + j * (d.t1 - d.t0) / kGrid));
    top *= 1.3;
    if (!(top > 0)) return out;

    const Material& ta = tantalum();
    const double lambda = ta.interactionLength / ta.density; // cm
    // Interaction points stay clear of the rod's faces by 1.5 mm and of its mantle by 2 %, so
    // every pion starts inside the rod as trakona's material test sees it.
    const double z0 = 0.15, z1 = s.length - 0.15, rMax = 0.98 * s.radius;
    const double beamBeta = pB / std::hypot(pB, kProtonMass / 1000);
    const double weight = pionsPerProton(pion, s) / s.count;
    const double mass = kPionMass;
    Rng rng(s.seed * 2 + (pion == Pion::Plus ? 0 : 1));

    out.reserve(static_cast<std::size_t>(s.count));
    while (static_cast<int>(out.size()) < s.count) {
        double p, theta;
        for (;;) {
            p = d.p0 + (d.p1 - d.p0) * rng.uniform();
            theta = d.t0 + (d.t1 - d.t0) * rng.uniform();
            const double f = density(pion, pB, p, theta);
            if (f > top) top = f; // never seen on the grid; widen the envelope
            if (rng.uniform() * top < f) break;
        }
        RodPion r{};
        r.p = p;
        r.theta = theta;
        const double phi = 2 * kPi * rng.uniform();
        r.dx = std::sin(theta) * std::cos(phi);
        r.dy = std::sin(theta) * std::sin(phi);
        r.dz = std::cos(theta);
        const double pMeV = p * 1000;
        r.kinetic = std::hypot(pMeV, mass) - mass;
        r.weight = weight;
        const double e0 = std::exp(-z0 / lambda), e1 = std::exp(-z1 / lambda);
        const double zcm = -lambda * std::log(e0 - rng.uniform() * (e0 - e1));
        double xcm, ycm;
        do {
            xcm = s.beamSigma * rng.normal();
            ycm = s.beamSigma * rng.normal();
        } while (xcm * xcm + ycm * ycm >= rMax * rMax);
        r.x = xcm / 100;
        r.y = ycm / 100;
        r.z = zcm / 100;
        r.t = r.z / (beamBeta * kSpeedOfLight);
        out.push_back(r);
    }
    return out;
}

std::string rodCsv(const std::vector<RodPion>& pions, RodLayout layout) {
    std::string out = layout == RodLayout::Metres ? "k.e.(MeV),wt,x(m),y(m),z(m),dx,dy,dz,t(s)\n"
                                                  : "E(MeV),wt,dx,dy,dz,x(cm),y(cm),z(cm)\n";
    char line[200];
    for (const auto& r : pions) {
        if (layout == RodLayout::Metres)
            std::snprintf(line, sizeof line, "%.9g,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g\n", r.kinetic,
                          r.weight, r.x, r.y, r.z, r.dx, r.dy, r.dz, r.t);
        else
            std::snprintf(line, sizeof line, "%.9g,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g\n", r.kinetic, r.weight,
                          r.dx, r.dy, r.dz, r.x * 100, r.y * 100, r.z * 100);
        out += line;
    }
    return out;
}

} // namespace trakona::data
