// trakona-data: writes the data files trakona reads into a folder (by default "datafiles"):
// the rod particle files, the scatter tables, the bending-magnet field maps and a particle file.
#include "TrakonaData.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>

namespace fs = std::filesystem;
using namespace trakona::data;

namespace {

// The bracketed defaults here are only text. The values actually used are the initial members of
// RodSettings, ScatterSettings, DipoleSettings and BeamSettings that main reads, so a default
// changed there must be changed here as well.
const char* const kHelp =
    "Usage: trakona-data [options]\n"
    "\n"
    "Writes trakona's data files, computed from published physics, into a folder:\n"
    "  rod_piplus.csv, rod_piminus.csv\n"
    "        pions from a proton beam on the tantalum rod (1 cm radius, 20 cm long), for the\n"
    "        rod source: interaction points along the rod with tantalum's nuclear interaction\n"
    "        length, momenta and angles from the Sanford-Wang fit of Phys. Rev. D 79 (2009)\n"
    "        072002 scaled from beryllium to tantalum; the weights of a file sum to the pions\n"
    "        per proton in its momentum and angle range.\n"
    "  scatter/<material>_mu_%d.dat, scatter/<material>_pi_%d.dat\n"
    "        scatter tables for muons and pions (file 0: momentum, mean loss, loss variance,\n"
    "        kick variance per metre; files 1, 2, ...: the discrete interactions of each\n"
    "        momentum bin) for LH2, LiH, Be, Al, Cu and Ta.\n"
    "  bmagnet_y0cm.txt, bmagnet_y5cm.txt, bmagnet_y10cm.txt, bmagnet_y13cm.txt\n"
    "        field maps (gauss) of an ideal dipole with fringe fields, for File1..File4 of a\n"
    "        bending magnet.\n"
    "  muons.dat\n"
    "        a particle file (whitespace format) of a muon beam.\n"
    "\n"
    "Options (defaults in brackets):\n"
    "  --out DIR              output folder [datafiles]\n"
    "  --only KIND            write only rod, scatter, field or particles (may be repeated)\n"
    "  --seed N               random seed of the rod and particle files [1]\n"
    "  --pions N              pions per rod file [100000]\n"
    "  --layout k|cm          rod file layout: k = metres with times, cm = centimetres [k]\n"
    "  --beam-momentum P      proton momentum, GeV/c [8.89]\n"
    "  --beam-sigma S         rms proton beam spot on the rod, cm [0.3]\n"
    "  --pion-pmin P          lowest pion momentum, GeV/c [0.05]\n"
    "  --pion-pmax P          highest pion momentum, GeV/c [0: the kinematic end]\n"
    "  --pion-thetamax T      largest pion angle to the beam, rad [1.5]\n"
    "  --bins N               momentum bins of the scatter tables [150]\n"
    "  --pmin P, --pmax P     momentum range of the scatter tables, MeV/c [20, 10000]\n"
    "  --knock-on-cut T       knock-on electrons above T MeV are discrete interactions [1]\n"
    "  --ms-thickness X       thickness (radiation lengths) for Highland's log term [0.1]\n"
    "  --dipole-field B       dipole field, T [1]\n"
    "  --dipole-length L      dipole effective length, m [1]\n"
    "  --dipole-gap G         half-height of the pole gap, m [0.2]\n"
    "  --particles N          particles in muons.dat [10000]\n"
    "  --muon-momentum P      muon momentum, MeV/c [200]\n"
    "  --help                 this text\n";

// The stream is checked once, after close. A failed open, a short write or a failed flush all
// leave the fail bit set, because later operations on a failed stream do nothing. So one check
// catches all three and prints the single message.
bool writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    f.close();
    if (!f) {
        std::cerr << "trakona-data: cannot write " << path.string() << "\n";
        return false;
    }
    return true;
}

// The whole string must be consumed and the result finite. "1e3" gives 1000, while "12x" and ""
// are rejected, and "inf" or "nan" parse but fail isfinite. value is already overwritten when
// false is returned, but main exits then, so the bad value is never used.
bool parseNumber(const std::string& text, double& value) {
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && end && *end == '\0' && std::isfinite(value);
}

// One CSV is written per pion charge, and the function returns at the first failed write, so the
// minus file is skipped if the plus file fails. The printed moments, pions per proton and
// interaction probability are computed from the settings again, not from the generated sample.
bool writeRod(const fs::path& out, const RodSettings& s, RodLayout layout) {
    for (const Pion pion : {Pion::Plus, Pion::Minus}) {
        const char* name = pion == Pion::Plus ? "rod_piplus.csv" : "rod_piminus.csv";
        const auto pions = generateRodPions(pion, s);
        if (!writeFile(out / name, rodCsv(pions, layout))) return false;
        const SpectrumMoments m = spectrumMoments(pion, s);
        std::printf("%s: %zu pions, %.4g pions per proton (interaction probability %.3f), mean p %.3f GeV/c, "
                    "mean angle %.3f rad\n",
                    name, pions.size(), pionsPerProton(pion, s), rodInteractionProbability(s), m.meanP,
                    m.meanTheta);
    }
    return true;
}

// Each material is written for muons and then pions. File 0 holds the whole table as text, and
// file i (i ≥ 1) holds the discrete records of row i, so row 0's records get no file of their own.
// For example, LiH muons with three rows give LiH_mu_0.dat, LiH_mu_1.dat and LiH_mu_2.dat.
// create_directories is the throwing overload, so a folder that cannot be made raises an exception
// here rather than returning false.
bool writeScatter(const fs::path& out, const ScatterSettings& s) {
    const fs::path folder = out / "scatter";
    fs::create_directories(folder);
    for (const auto& m : materials()) {
        for (const bool pion : {false, true}) {
            const auto rows = scatterTable(m, pion ? kPionMass : kMuonMass, pion, s);
            const std::string stem = m.key + (pion ? "_pi_" : "_mu_");
            if (!writeFile(folder / (stem + "0.dat"), scatterText(rows))) return false;
            std::size_t records = 0;
            for (std::size_t i = 1; i < rows.size(); ++i) {
                records += rows[i].records.size();
                if (!writeFile(folder / (stem + std::to_string(i) + ".dat"), recordBytes(rows[i].records)))
                    return false;
            }
            // The doubled %% prints a literal "%d", so the line shows the same name template that
            // the tracker's ScatterData setting uses.
            std::printf("scatter/%s%%d.dat: %s, %s, %zu bins, %zu records\n", stem.c_str(), m.name.c_str(),
                        pion ? "pions" : "muons", rows.size(), records);
        }
    }
    return true;
}

// The loop count of 4 must match the planes in kFieldPlanes and the File1..File4 of the help text.
// Names use the plane height in whole centimetres, and adding 0.5 before the int cast rounds
// instead of truncating. A height of 0.13 m can come out as 12.999… cm, which would otherwise
// print 12.
bool writeField(const fs::path& out, const DipoleSettings& d) {
    for (int k = 0; k < 4; ++k) {
        const std::string name =
            "bmagnet_y" + std::to_string(static_cast<int>(kFieldPlanes[k] * 100 + 0.5)) + "cm.txt";
        if (!writeFile(out / name, fieldMapText(d, k))) return false;
        std::printf("%s: dipole %.3g T, %.3g m, plane y = %.0f cm\n", name.c_str(), d.field, d.length,
                    kFieldPlanes[k] * 100);
    }
    return true;
}

} // namespace

// Options are read as name/value pairs and every setting is range-checked before anything is
// written. Then the selected kinds are written in a fixed order (rod, scatter, field, particles),
// stopping at the first failure. The exit code is 0 on success, 1 on a folder or write failure and
// 2 on bad usage.
int main(int argc, char** argv) {
    RodSettings rod;
    ScatterSettings scatter;
    DipoleSettings dipole;
    BeamSettings beam;
    RodLayout layout = RodLayout::Metres;
    fs::path out = "datafiles";
    std::set<std::string> only;
    // numeric options and where they go
    double seed = 1, pions = rod.count, bins = scatter.bins, particles = beam.count;
    // Maps each numeric option to the double it overwrites. A repeated option keeps its last
    // value.
    const std::map<std::string, double*> numbers = {
        {"--seed", &seed},
        {"--pions", &pions},
        {"--beam-momentum", &rod.beamMomentum},
        {"--beam-sigma", &rod.beamSigma},
        {"--pion-pmin", &rod.pMin},
        {"--pion-pmax", &rod.pMax},
        {"--pion-thetamax", &rod.thetaMax},
        {"--bins", &bins},
        {"--pmin", &scatter.pMin},
        {"--pmax", &scatter.pMax},
        {"--knock-on-cut", &scatter.knockOnCut},
        {"--ms-thickness", &scatter.msThickness},
        {"--dipole-field", &dipole.field},
        {"--dipole-length", &dipole.length},
        {"--dipole-gap", &dipole.gap},
        {"--particles", &particles},
        {"--muon-momentum", &beam.momentum},
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kHelp, stdout);
            return 0;
        }
        // Every option except --help takes a value, so a final argument without one is rejected
        // here, whether or not its name is known.
        if (i + 1 >= argc) {
            std::cerr << "trakona-data: unknown option or missing value: " << arg << "\n" << kHelp;
            return 2;
        }
        const std::string value = argv[++i];
        if (arg == "--out") {
            out = value;
        } else if (arg == "--only") {
            if (value != "rod" && value != "scatter" && value != "field" && value != "particles") {
                std::cerr << "trakona-data: --only takes rod, scatter, field or particles\n";
                return 2;
            }
            // A set, so repeating a kind is harmless. An empty set means every kind (see wanted).
            only.insert(value);
        } else if (arg == "--layout") {
            if (value != "k" && value != "cm") {
                std::cerr << "trakona-data: --layout takes k or cm\n";
                return 2;
            }
            layout = value == "k" ? RodLayout::Metres : RodLayout::Centimetres;
        } else if (const auto it = numbers.find(arg); it != numbers.end()) {
            if (!parseNumber(value, *it->second)) {
                std::cerr << "trakona-data: " << arg << " needs a number, not '" << value << "'\n";
                return 2;
            }
        } else {
            std::cerr << "trakona-data: unknown option " << arg << "\n" << kHelp;
            return 2;
        }
    }
    // The upper bounds keep the later casts in range: 1e8 fits an int, and 1e15 is below 2^53, so
    // a seed converts to uint64 exactly. pMax = 0 is allowed besides values above pMin because 0
    // selects the kinematic end. pMin must lie below the negative-pion endpoint at the chosen beam
    // momentum.
    if (seed < 0 || seed > 1e15 || pions < 1 || pions > 1e8 || bins < 2 || bins > 10000 || particles < 1 ||
        particles > 1e8 || !(rod.pMin > 0 && rod.pMin < pionEndpoint(Pion::Minus, rod.beamMomentum)) ||
        !(rod.pMax == 0 || rod.pMax > rod.pMin) || !(rod.thetaMax > 0) ||
        !(scatter.pMin > 0 && scatter.pMax > scatter.pMin) || !(scatter.knockOnCut > 0) ||
        !(scatter.msThickness > 0) || !(dipole.length > 0) || !(dipole.gap > 0.15) || !(beam.momentum > 0) ||
        !(rod.beamSigma > 0)) {
        std::cerr
            << "trakona-data: a setting is out of range (see --help; the dipole gap must exceed 0.15 m, "
               "the highest field plane)\n";
        return 2;
    }
    // The rod and particle files get different seeds from the same option. For example, --seed 1
    // gives the rod 1 and the beam 1000004.
    rod.seed = beam.seed = static_cast<std::uint64_t>(seed);
    beam.seed += 1000003;
    rod.count = static_cast<int>(pions);
    scatter.bins = static_cast<int>(bins);
    beam.count = static_cast<int>(particles);

    std::error_code ec;
    // The error_code overload turns a failure into a message and exit code 1 instead of an
    // exception. A folder that already exists is not an error.
    fs::create_directories(out, ec);
    if (ec) {
        std::cerr << "trakona-data: cannot create " << out.string() << ": " << ec.message() << "\n";
        return 1;
    }
    const auto wanted = [&](const char* kind) { return only.empty() || only.count(kind); };
    bool ok = true;
    if (ok && wanted("rod")) ok = writeRod(out, rod, layout);
    if (ok && wanted("scatter")) ok = writeScatter(out, scatter);
    if (ok && wanted("field")) ok = writeField(out, dipole);
    // The success line is printed only after the file was written, like the summaries of the other
    // kinds.
    if (ok && wanted("particles")) {
        ok = writeFile(out / "muons.dat", particleFileText(beam));
        if (ok) std::printf("muons.dat: %d mu+ at %.4g MeV/c\n", beam.count, beam.momentum);
    }
    return ok ? 0 : 1;
}
