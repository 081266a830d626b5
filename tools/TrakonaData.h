// trakona-data: writes the data files trakona reads (rod particle files, scatter tables,
// bending-magnet field maps, a particle file) from published physics. One source file per kind of
// data: TrakonaDataMaterials (the material constants), TrakonaDataRod (pion production in the
// tantalum rod), TrakonaDataScatter (energy loss and scattering tables), TrakonaDataField (dipole
// field maps), TrakonaDataParticles (the whitespace particle file). Units: MeV, MeV/c, cm or m as
// each declaration says.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace trakona::data {

// ---- constants (Particle Data Group, Review of Particle Physics; CODATA 2018) ------------------
inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kElectronMass = 0.51099895;  // MeV
inline constexpr double kMuonMass = 105.6583755;     // MeV
inline constexpr double kPionMass = 139.57039;       // MeV
inline constexpr double kProtonMass = 938.27208816;  // MeV
inline constexpr double kBetheK = 0.307075;          // 4π N_A r_e² m_e c², MeV cm²/mol
inline constexpr double kAvogadro = 6.02214076e23;   // per mol
inline constexpr double kSpeedOfLight = 299792458.0; // m/s

// ---- random numbers: splitmix64, the same numbers on every platform ----------------------------
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // uniform in [0, 1)
    double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    // standard normal (Box–Muller)
    double normal() {
        const double u = 1.0 - uniform();
        return std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * kPi * uniform());
    }

private:
    std::uint64_t state_;
};

// ---- materials --------------------------------------------------------------------------------
struct Material {
    std::string key;   // short name used in file names ("LiH")
    std::string name;  // full name
    double density;    // g/cm³
    double zOverA;     // <Z/A>, mol/g
    double excitation; // mean excitation energy I, eV
    // Sternheimer density-effect parameters (PDG order a, k, x0, x1, Cbar, delta0)
    double a, k, x0, x1, cBar, delta0;
    double radiationLength;   // X0, g/cm²
    double interactionLength; // λ_I, nuclear interaction length, g/cm²
    double collisionLength;   // λ_T, nuclear collision length, g/cm²
    double massNumber;        // A of the (heaviest) nucleus, for the nuclear size
};
const std::vector<Material>& materials();
// The material with this key (ignoring case), or null.
const Material* findMaterial(std::string_view key);

// ---- rod production -----------------------------------------------------------------------------
// Sanford–Wang parameters c1 … c9 of d²σ/dp dΩ (mb per GeV/c per sr, p in GeV/c).
using SanfordWang = std::array<double, 9>;
enum class Pion { Plus, Minus };
const SanfordWang& sanfordWang(Pion pion);

struct RodSettings {
    double beamMomentum = 8.89;   // proton momentum, GeV/c
    double beamSigma = 0.3;       // rms beam spot on the rod face, cm
    double radius = 1.0;          // rod radius, cm
    double length = 20.0;         // rod length, cm
    double pMin = 0.05, pMax = 0; // pion momentum range, GeV/c (pMax 0: the kinematic end)
    double thetaMax = 1.5;        // largest pion angle to the beam, rad
    int count = 100000;           // pions per file
    std::uint64_t seed = 1;
};

// d²σ/dp dΩ of p + Be at beam momentum pB (GeV/c), mb/(GeV/c sr); 0 outside its domain.
double sanfordWangBe(const SanfordWang& c, double pB, double p, double theta);
// Exponent α(xF, pT) of the A-scaling from beryllium to a heavier nucleus.
double scalingExponent(double pB, double p, double theta);
// d²σ/dp dΩ per tantalum nucleus (A-scaled from beryllium), mb/(GeV/c sr).
double tantalumCrossSection(Pion pion, double pB, double p, double theta);
// The momentum (GeV/c) where the cross-section vanishes at beam momentum pB.
double pionEndpoint(Pion pion, double pB);

// Moments of the production spectrum over the settings' momentum and angle range, by numerical
// integration: integral of d²σ/dp dΩ over p and Ω (mb per tantalum nucleus), mean p, mean θ.
struct SpectrumMoments {
    double sigma = 0, meanP = 0, meanTheta = 0;
};
SpectrumMoments spectrumMoments(Pion pion, const RodSettings& s);

// Probability that a proton interacts in the rod, and the pions of the range per proton.
double rodInteractionProbability(const RodSettings& s);
double pionsPerProton(Pion pion, const RodSettings& s);

struct RodPion {
    double kinetic;    // MeV
    double weight;     // pions per proton
    double x, y, z;    // m, rod frame (z from the upstream end)
    double dx, dy, dz; // unit direction, rod frame
    double t;          // s, production time after the proton entered the rod
    double p, theta;   // GeV/c, rad (for checks)
};
std::vector<RodPion> generateRodPions(Pion pion, const RodSettings& s);

// The rod-source CSV layouts: "k" (kinetic energy, weight, position in m, direction, time) or
// the centimetre layout (kinetic energy, weight, direction, position in cm, no time).
enum class RodLayout { Metres, Centimetres };
std::string rodCsv(const std::vector<RodPion>& pions, RodLayout layout);

// ---- scatter tables -----------------------------------------------------------------------------
double densityEffect(const Material& m, double betaGamma);
// Mean energy loss of a singly charged particle of this mass (MeV) at momentum p (MeV/c),
// MeV cm²/g (Bethe with density effect).
double betheLoss(const Material& m, double mass, double p);
// Largest energy a free electron can take, MeV.
double maxTransfer(double mass, double p);
// Highland plane angle θ0 (rad) after thickness x (g/cm²).
double highlandAngle(const Material& m, double mass, double p, double x);

struct ScatterSettings {
    double pMin = 20, pMax = 10000; // MeV/c
    int bins = 150;
    double knockOnCut = 1.0;  // knock-on electrons above this kinetic energy are discrete, MeV
    double msThickness = 0.1; // thickness, in radiation lengths, at which Highland's log term is taken
};
struct Record {
    float rate, loss, transverse; // per m, MeV/c, MeV/c
    std::uint8_t process;         // 1 nuclear, 2 hard electron
};
struct ScatterRow {
    double p, meanLoss, lossVar, kickVar; // MeV/c, MeV/c per m, (MeV/c)² per m, (MeV/c)² per m
    std::vector<Record> records;
};
std::vector<ScatterRow> scatterTable(const Material& m, double mass, bool hadron, const ScatterSettings& s);
std::string scatterText(const std::vector<ScatterRow>& rows); // file 0
std::string recordBytes(const std::vector<Record>& records);  // files 1, 2, ...

// ---- bending-magnet field maps -------------------------------------------------------------------
struct DipoleSettings {
    double field = 1.0;  // central field, T
    double length = 1.0; // effective length along the beam, m
    double gap = 0.2;    // half-height of the pole gap, m
};
inline constexpr int kFieldGrid = 46;
inline constexpr std::array<double, 4> kFieldPlanes = {0.0, 0.05, 0.10, 0.13}; // heights, m
// Field (T) of the dipole at magnet-local u (across), y (up), w (along the beam): {bu, by, bw}.
std::array<double, 3> dipoleField(const DipoleSettings& d, double u, double y, double w);
std::string fieldMapText(const DipoleSettings& d, int plane);

// ---- particle file ----------------------------------------------------------------------------------
struct BeamSettings {
    int marsCode = 7;             // mu+
    double mass = kMuonMass;      // MeV
    double momentum = 200;        // MeV/c
    double momentumSpread = 0.02; // relative rms
    double sigmaX = 1.0;          // rms size, cm
    double sigmaAngle = 0.02;     // rms angle, rad
    double sigmaT = 1e-9;         // rms time, s
    int count = 10000;
    std::uint64_t seed = 2;
};
std::string particleFileText(const BeamSettings& b);

} // namespace trakona::data
