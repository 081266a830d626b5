/*
 * Builds the particles of the "marssource" element from a particle-transport output file. setupOp
 * gathers the frame, copy counts and time spread into ParticleFileSettings and calls
 * loadParticleFile, which opens the file and passes it to readParticleFile. That function counts
 * the lines, divides the count by the simulation's particle divisor and checks the limit. It then
 * rewinds, parses records with parseParticleFileLine, drops unusable species and emits every
 * record's copies, turned about z and spread in time when asked.
 */
#include "physics/components/ParticleFileSource.h"

#include <climits>
#include <cmath>

#include "common/MessageChannel.h"
#include "common/ProgramPaths.h"
#include "physics/Constants.h"
#include "physics/Kinematics.h"
#include "physics/Simulation.h"
#include "physics/components/SourceFiles.h"

namespace trakona {

namespace {

// Converts the file's GeV energies to joules before the proper speed is computed.
constexpr double kJoulesPerGeV = 1.602176462e-10;

// Only whole values inside the int range pass, so the code field can be cast to int without
// overflow.
bool isIntegral(double v) {
    return v == std::trunc(v) && v >= INT_MIN && v <= INT_MAX;
}

void setupOp(MachineCell& cell, Simulation& sim) {
    // In all cases the element leaves the machine once it is set up.
    cell.cell->kind = CellKind::Inactive;
    if (!cell.has("file")) {
        show("[FATAL] MARSsource component lacking 'file' attribute");
        return;
    }
    const std::string file = cell.text("file");
    ParticleFileSettings settings;
    settings.frame = cell.component;
    settings.timeSpread = integerAttribute(cell, "timespread");
    settings.sigma = std::isfinite(cell.number("sigma")) ? cell.number("sigma") : 0;
    settings.axial = integerAttribute(cell, "axial");
    // Draw indices start at the element's top-level index times 1234567, wrapping in 32 bits.
    settings.counter = static_cast<std::uint32_t>(topLevelIndex(sim, cell)) * 1234567u;
    const auto path = programFilePath("datafiles", file, "file of particle source " + cell.name());
    if (!path || !loadParticleFile(*path, settings, sim))
        show("[FATAL] ERROR: Failed to load particle data from file '" + file + "'");
}

} // namespace

std::optional<ParticleFileLine> parseParticleFileLine(std::string_view text) {
    // Exactly 11 space-separated numeric fields are required. Positions are given in cm and scaled
    // by 0.01 to metres, and the plausibility check takes the energy in MeV (GeV × 1000).
    const auto f = parseNumberFields(text, ' ', 11);
    if (!f) return std::nullopt;
    const auto& v = *f;
    if (!isIntegral(v[0]) || !isIntegral(v[1])) return std::nullopt;
    ParticleFileLine r;
    r.code = static_cast<int>(v[1]);
    r.kineticGeV = v[2];
    r.weight = v[3];
    r.pos = Vec3{v[4], v[5], v[6]} * 0.01;
    r.time = v[10];
    const auto unit = unitDirection({v[7], v[8], v[9]});
    if (!unit || !plausibleEnergyAndWeight(r.kineticGeV * 1000, r.weight) || !plausiblePlace(r.pos, r.time))
        return std::nullopt;
    r.direction = *unit;
    return r;
}

bool loadParticleFile(const std::string& path, const ParticleFileSettings& settings, Simulation& sim) {
    show("Loading '" + path + "' particle data...");
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        show("CSV read of '" + path + "' failed, generating error box");
        return false;
    }
    const bool ok = readParticleFile(file, path, settings, sim);
    std::fclose(file);
    return ok;
}

bool readParticleFile(std::FILE* file, const std::string& path, const ParticleFileSettings& settings,
                      Simulation& sim) {
    SourceLines lines(file);
    // The first line is skipped, but it counts.
    const std::size_t count = countSourceLines(
        lines, [&](std::size_t c) { return "Counting particles in '" + path + "'... " + std::to_string(c); });
    // For example, with a divisor of 4 and 1000 counted lines, n = 250 records are read. A divisor
    // below 1 is treated as 1.
    const std::size_t n = count / static_cast<std::size_t>(std::max(sim.particleDivisor, 1));
    const SourceCopies copies(settings.timeSpread, settings.axial);
    if (!withinSourceLimit(n, copies, path)) return false;

    // After counting, the file is rewound and its first line is consumed again, so that parsing
    // starts at the second line.
    lines.rewind();
    SourceLines::Line first;
    lines.nextAny(first);
    auto read = readSourceRecords<ParticleFileLine>(lines, n, parseParticleFileLine);
    // Lines of unknown codes (with a warning), of species the lattice does not allow and of
    // massless species (which have no proper speed) give no particle.
    std::vector<int> kinds(n, -1);
    for (std::size_t i = 0; i < n; ++i) {
        auto& r = read.records[i];
        if (!r) continue;
        const int s = speciesByMarsCode(r->code);
        if (s < 0 || !allowed(sim.allow, s) || !(species(s).restEnergy > 0))
            r.reset();
        else
            kinds[i] = s;
    }
    // j advances once per draw (the turn angle, then the time offset) across all copies, so
    // successive draws of this element use successive indices of the seeded stream.
    const std::uint32_t key = sim.effectiveSeed;
    std::uint32_t j = settings.counter;
    emitSourceCopies(
        read, copies,
        [&](std::size_t done, std::size_t total) {
            return "Reading particle file '" + path + "'... " + std::to_string(done) + " / " + std::to_string(total);
        },
        [&](const ParticleFileLine& r, std::uint32_t i, std::uint32_t k) {
            const int s = kinds[i];
            Particle& p = addParticle(sim, s, copies.id(i, k));
            Vec3 pos = r.pos;
            Vec3 u = r.direction * properSpeedOfKinetic(r.kineticGeV * kJoulesPerGeV, species(s).restEnergy);
            if (settings.axial != 0) {
                const double beta = 2 * kPi * streamUniform(key, j++);
                const double c = std::cos(beta), sn = std::sin(beta);
                pos = turnAboutZ(pos, c, sn);
                u = turnAboutZ(u, c, sn);
            }
            p.pos = settings.frame.toWorld(pos);
            p.u = settings.frame.rotate(u);
            // The line's weight is shared evenly by its copies, so their total equals the line's
            // weight.
            p.weight = r.weight / copies.count;
            p.time = r.time;
            if (settings.timeSpread != 0) p.time += settings.sigma * streamNormal(key, j++, 0, 1);
        });
    update(loadedText("'" + path + "' particle data loaded.", read.skipped));
    return true;
}

void registerParticleFileSource(CellType& row) {
    row.setup = setupOp;
}

} // namespace trakona
