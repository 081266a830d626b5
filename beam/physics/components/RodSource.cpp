/*
 * Implements the rod source. setupOp stores the rod geometry as RodData and then reads the
 * particle file through loadRodParticles and readRodParticles. crossingOp, materialOp and boxOp
 * later use the stored geometry so the rod stays a solid body during tracking. Lines are parsed by
 * parseRodLine in the layout chosen by rodFileLayout, copied as SourceCopies asks, turned about
 * the axis at random and moved from the rod frame into the world.
 */
#include "physics/components/RodSource.h"

#include <cmath>

#include "common/MessageChannel.h"
#include "common/ProgramPaths.h"
#include "physics/Constants.h"
#include "physics/Kinematics.h"
#include "physics/Simulation.h"
#include "physics/Tracking.h"
#include "physics/components/SourceFiles.h"

namespace trakona {

namespace {

// Between the file's production time and the tracking start, the time the proton beam is taken
// to arrive (s).
constexpr double kRodTimeOffset = 5e-9;

RodData load(const RunTimeData& rtd) {
    return rtd.get<RodData>(0);
}

// Squared distance from the axis and signed distance along it from the centre.
struct RodPosition {
    double radial2;
    double axial;
};
// The offset from the centre splits into its projection on the axis and a remainder; the
// remainder's squared length is the radial term.
RodPosition rodPosition(const RodData& rod, const Vec3& pos) {
    const Vec3 d = pos - rod.centre();
    const double axial = dot(d, rod.axis());
    return {norm2(d - rod.axis() * axial), axial};
}

bool materialOp(const RunTimeData& rtd, const Particle& p) {
    return insideRod(load(rtd), p.pos);
}

// A particle coming back into the rod: through its mantle or either end face, each crossed from
// outside inwards (particles made inside the rod leave it freely). The earliest entry stops the
// particle at the surface with state Reimpact.
bool crossingOp(RunTimeData& rtd, const Particle& start, Particle& end, double ta, double tb, int,
                const ScatterData* scatter, Simulation&, double& tHit) {
    const RodData rod = load(rtd);
    const auto move = [scatter](const Particle& from, double t, double dt) { return moveAlong(from, t, dt, scatter); };
    const Vec3 axis = rod.axis(), centre = rod.centre();
    // These are the same 0.99 and 0.495 factors that insideRod uses, so entries are sought on the
    // very surface that bounds the material.
    const double r2 = 0.99 * rod.radius * rod.radius, half = 0.495 * rod.length;
    double best = 9e99;
    Particle hit;
    // `outside` is positive outside the surface's half of space, so an entry goes from + to −.
    const auto consider = [&](const auto& outside, const auto& accept) {
        // Only a start strictly outside a surface can enter through it; starts on or inside it are
        // ignored.
        if (!(outside(start) > 0)) return;
        Particle at;
        double t;
        if (crossingSearch(outside, start, ta, end, tb, move, at, t) == Crossing::None) return;
        // The crossing must fall on the finite part of the surface, meaning the mantle within the
        // length or a face within the radius. It must also be earlier than any crossing found so
        // far.
        if (!accept(rodPosition(rod, at.pos)) || !(t < best)) return;
        best = t;
        hit = std::move(at);
    };
    const auto alongRod = [&](const RodPosition& q) { return std::fabs(q.axial) <= half; };
    const auto acrossFace = [&](const RodPosition& q) { return q.radial2 <= r2; };
    // The three surfaces are the mantle, the upstream face (axial < −half) and the downstream face
    // (axial > half).
    consider([&](const Particle& q) { return cylinderDistance(centre, axis, r2, q.pos); }, alongRod);
    consider([&](const Particle& q) { return -planeDistance(axis, -dot(axis, centre), q.pos) - half; }, acrossFace);
    consider([&](const Particle& q) { return planeDistance(axis, -dot(axis, centre), q.pos) - half; }, acrossFace);
    if (best >= 9e99) return false;
    end = std::move(hit);
    end.state = ParticleState::Reimpact;
    tHit = best;
    return true;
}

void boxOp(MachineCell& cell) {
    const RodData rod = load(cell.rtd);
    // h is the distance from the centre to a rim corner, so the cube of half-side h about (0, 0,
    // zc) holds the rod at any angle.
    const double h = std::sqrt(rod.length * rod.length / 4 + rod.radius * rod.radius);
    cell.box.include(Vec3{-h, -h, rod.zc - h});
    cell.box.include(Vec3{h, h, rod.zc + h});
}

void setupOp(MachineCell& cell, Simulation& sim) {
    RodData rod;
    // Radius and length keep their RodData defaults; only the centre and angle come from
    // attributes.
    rod.zc = cell.number("z");
    rod.angle = cell.number("rodangle");
    rod.cosAngle = std::cos(rod.angle);
    rod.sinAngle = std::sin(rod.angle);
    cell.rtd.set(0, rod);

    const std::string file = cell.text("file");
    RodSourceSettings settings;
    // Without a "species" attribute, settings.species keeps its default of index 0.
    if (cell.has("species")) {
        settings.species = speciesByName(cell.text("species"), NameMatch::Exact);
        if (settings.species < 0) {
            show("[FATAL] Unrecognised particle species name in lattice file");
            return;
        }
        if (!(species(settings.species).restEnergy > 0)) {
            show("[FATAL] A rod source cannot emit massless " + species(settings.species).name);
            return;
        }
    }
    settings.timeSpread = integerAttribute(cell, "timespread");
    settings.axial = integerAttribute(cell, "axial");
    settings.counter = static_cast<std::uint32_t>(topLevelIndex(sim, cell)) * 7654321u;
    const auto path = programFilePath("datafiles", file, "file of rod source " + cell.name());
    if (!path || !loadRodParticles(*path, rod, settings, sim))
        show("[FATAL] ERROR: Failed to load pion data from file '" + file + "'");
}

} // namespace

bool insideRod(const RodData& rod, const Vec3& pos) {
    const RodPosition q = rodPosition(rod, pos);
    return q.radial2 < 0.99 * rod.radius * rod.radius && std::fabs(q.axial) < 0.495 * rod.length;
}

RodFileLayout rodFileLayout(std::string_view header) {
    // Only the first character decides: "k" selects the metre layout with time, while an empty
    // header gives centimetres.
    return !header.empty() && header.front() == 'k' ? RodFileLayout::Metres : RodFileLayout::Centimetres;
}

std::optional<RodLine> parseRodLine(std::string_view text, RodFileLayout layout) {
    const bool metres = layout == RodFileLayout::Metres;
    const auto f = parseNumberFields(text, ',', metres ? 9 : 8);
    if (!f) return std::nullopt;
    const auto& v = *f;
    RodLine r;
    r.kineticMeV = v[0];
    r.weight = v[1];
    Vec3 direction;
    if (metres) {
        r.pos = {v[2], v[3], v[4]};
        direction = {v[5], v[6], v[7]};
        r.time = v[8];
    } else {
        direction = {v[2], v[3], v[4]};
        r.pos = Vec3{v[5], v[6], v[7]} * 0.01;
    }
    const auto unit = unitDirection(direction);
    if (!unit || !plausibleEnergyAndWeight(r.kineticMeV, r.weight) || !plausiblePlace(r.pos, r.time))
        return std::nullopt;
    r.direction = *unit;
    return r;
}

bool loadRodParticles(const std::string& path, const RodData& rod, const RodSourceSettings& settings,
                      Simulation& sim) {
    // The file opened is the csv path. The failure text names the path as given, while
    // readRodParticles' texts name the csv path.
    const std::string csv = replaceFileExtension(path, "csv");
    show("Loading tantalum rod source data...");
    std::FILE* file = std::fopen(csv.c_str(), "rb");
    if (!file) {
        show("CSV read of " + path + " failed, generating error box");
        return false;
    }
    const bool ok = readRodParticles(file, csv, rod, settings, sim);
    std::fclose(file);
    return ok;
}

bool readRodParticles(std::FILE* file, const std::string& path, const RodData& rod,
                      const RodSourceSettings& settings, Simulation& sim) {
    SourceLines lines(file);
    SourceLines::Line header;
    // The header is read before counting and again after the rewind, so that parsing starts at the
    // first particle line.
    lines.nextAny(header);
    const RodFileLayout layout = rodFileLayout(header.text);
    const std::size_t count =
        countSourceLines(lines, [](std::size_t c) { return "Counting particles... " + std::to_string(c); });
    const std::size_t n = count / static_cast<std::size_t>(std::max(sim.particleDivisor, 1));
    const SourceCopies copies(settings.timeSpread, settings.axial);
    if (!withinSourceLimit(n, copies, path)) return false;

    lines.rewind();
    lines.nextAny(header);
    const auto read = readSourceRecords<RodLine>(lines, n, [layout](std::string_view t) { return parseRodLine(t, layout); });
    // A single rest energy serves every line because all particles share the element's species.
    // setupOp refuses a massless species.
    const double restEnergy = species(settings.species).restEnergy;
    const std::uint32_t key = sim.effectiveSeed;
    std::uint32_t j = settings.counter;
    emitSourceCopies(
        read, copies,
        [](std::size_t done, std::size_t total) {
            return "Reading CSV file... " + std::to_string(done) + " / " + std::to_string(total);
        },
        [&](const RodLine& r, std::uint32_t i, std::uint32_t k) {
            Particle& p = addParticle(sim, settings.species, copies.id(i, k));
            Vec3 pos = r.pos, dir = r.direction;
            if (settings.axial != 0) {
                const double beta = 2 * kPi * streamUniform(key, j++);
                const double c = std::cos(beta), s = std::sin(beta);
                pos = turnAboutZ(pos, c, s);
                dir = turnAboutZ(dir, c, s);
            }
            // from the rod's frame (z from its upstream end) into the world
            const double ca = rod.cosAngle, sa = rod.sinAngle;
            const double z = pos.z - rod.length / 2;
            p.pos = {ca * pos.x + sa * z, pos.y, ca * z - sa * pos.x + rod.zc};
            const double speed = properSpeedOfKinetic(r.kineticMeV * kJoulesPerMeV, restEnergy);
            p.u = Vec3{ca * dir.x + sa * dir.z, dir.y, ca * dir.z - sa * dir.x} * speed;
            p.weight = r.weight / copies.count;
            // With a time spread, every copy gets 5 ns plus a normal deviate of 1 ns rms, and the
            // file's time is ignored. Otherwise the metre layout keeps the file time plus 5 ns,
            // and the centimetre layout starts at 0.
            if (settings.timeSpread != 0)
                p.time = kRodTimeOffset + 1e-9 * streamNormal(key, j++, 0, 1);
            else if (layout == RodFileLayout::Metres)
                p.time = r.time + kRodTimeOffset;
            else
                p.time = 0;
        });
    update(loadedText("Tantalum rod source data loaded.", read.skipped));
    return true;
}

void registerRodSource(CellType& row) {
    row.setup = setupOp;
    row.crossing = crossingOp;
    row.material = materialOp;
    row.box = boxOp;
}

} // namespace trakona
