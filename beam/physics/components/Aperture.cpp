/*
 * Implements aperture elements: planes that a particle either hits on the plate or passes through.
 * Setup turns the element's attributes into a packed ApertureData record. For each tracking step,
 * the crossing operation finds where the particle passes the local z = 0 plane. It then stops the
 * particle on the plate, or it applies the energy window, appends a CSV line and adds the crossing
 * to the moments. The file-level state is the tracking thread count, a list of output file names
 * whose keys are stored in run-time data, and locks for the names and the moments. With several
 * threads, lines go to per-thread files that mergeThreadOutputs later appends to their targets,
 * and reattachApertureOutputs rebuilds the keys after a restore.
 */
#include "physics/components/Aperture.h"

#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <deque>
#include <mutex>
#include <span>

#include "common/Ascii.h"
#include "common/MessageChannel.h"
#include "common/Numbers.h"
#include "common/ProgramPaths.h"
#include "physics/Constants.h"
#include "physics/SharedSums.h"
#include "physics/Simulation.h"
#include "physics/Tracking.h"
#include "platform/DateTime.h"
#include "platform/Files.h"

namespace trakona {

namespace {

// Starts at 1, so lines go straight into the target file until setTrackingThreadCount says
// otherwise; relaxed ordering is used because only the value itself is read.
std::atomic<int> trackingThreads{1};

// Output file names by key (key − 1 indexes the list); names are only ever added.
std::mutex outputNamesMutex;
// A function-local static is built on first use; push_back on a deque leaves the existing names in
// place.
std::deque<std::string>& outputNames() {
    static std::deque<std::string> names;
    return names;
}

// Linear search under the lock. Equal names share a key, so two apertures naming one file both
// append to it; keys start at 1 so that 0 can mean "no file". Example: "a" gives 1, "b" gives 2,
// and "a" again gives 1.
std::int32_t outputKey(const std::string& name) {
    std::lock_guard lock(outputNamesMutex);
    auto& names = outputNames();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<std::int32_t>(i + 1);
    names.push_back(name);
    return static_cast<std::int32_t>(names.size());
}

// Moments of all apertures are added under one lock: crossings made outside a tracking step may
// come from several threads.
std::mutex momentsMutex;

// A lattice names output files; they are written in the working folder, where the thread files
// are merged. A name that would lead elsewhere (a folder part, "..", an absolute name) or that
// holds the thread-file marker is refused with a warning: the aperture then writes nothing.
std::string outputFileFor(const std::string& wanted, const std::string& element) {
    // An empty result means "no output"; setup and reattachApertureOutputs then store key 0.
    const auto path = programFilePath(".", wanted, "output file of aperture " + element);
    if (!path) return {};
    // A name containing the marker would later be taken for a thread file by mergeThreadOutputs.
    if (wanted.find_first_of("/\\") != std::string::npos || wanted.find("$thread$") != std::string::npos) {
        show("[WARNING] Refused file name '" + wanted.substr(0, 200) + "' (output file of aperture " + element +
             "): output files are written in the working folder");
        return {};
    }
    return wanted;
}

// The integer value of a state attribute; values no particle state can take give a warning and
// the default.
std::int32_t stateAttribute(const MachineCell& cell, const char* attr, std::int32_t fallback) {
    if (!cell.has(attr)) return fallback;
    const double v = cell.number(attr);
    // Accepts finite values from −128 to 127 after truncation toward zero; for example, 3.7
    // becomes state 3.
    if (std::isfinite(v) && v > -129 && v < 128) return static_cast<std::int32_t>(v);
    show("[WARNING] Aperture " + cell.name() + ": " + attr + " " + formatLg(v) +
         " is not a particle state; using " + std::to_string(fallback));
    return fallback;
}

// Rᵀ·u: a world vector in the frame's axes.
Vec3 rotateToLocal(const Frame& f, const Vec3& u) {
    // Multiplies by the transpose of f.r: component k is column k of f.r dotted with u.
    return {f.r[0][0] * u.x + f.r[1][0] * u.y + f.r[2][0] * u.z, f.r[0][1] * u.x + f.r[1][1] * u.y + f.r[2][1] * u.z,
            f.r[0][2] * u.x + f.r[1][2] * u.y + f.r[2][2] * u.z};
}

void appendLine(const std::string& file, int thread, const Vec3& local, double t, const Vec3& u, const Particle& p) {
    // A thread's own file holds lines only: the header goes into the file itself, when it is
    // created or when the thread files are merged into it.
    const bool threadFile = trackingThreads.load(std::memory_order_relaxed) > 1;
    const std::string path = threadFile ? file + "$thread$" + std::to_string(thread) : file;
    // The header is written only into a target file that did not exist before this call.
    const bool fresh = !threadFile && !platform::fileExists(path);
    // The file is opened and closed for every line, so no handle is kept between crossings.
    std::FILE* f = std::fopen(path.c_str(), "a");
    if (!f) return; // the line is lost
    if (fresh) std::fputs(kOutputHeader, f);
    // Columns are local x, y, crossing time, the three local proper-velocity components, species
    // name and weight; all but the weight are printed with 12 significant digits.
    std::fprintf(f, "%.12lg,%.12lg,%.12lg,%.12lg,%.12lg,%.12lg,%s,%lg\n", local.x, local.y, t, u.x, u.y, u.z,
                 p.kind().name.c_str(), p.weight);
    std::fclose(f);
}

// Adds increments to the moments of an aperture's run-time data, when it keeps them.
void addToMoments(void* target, std::span<const double> d) {
    // target is the run-time data that addMoments handed over together with this callback.
    auto& rtd = *static_cast<RunTimeData*>(target);
    std::lock_guard lock(momentsMutex);
    auto m = rtd.get<std::array<double, kMomentCount>>(kMomentsOffset);
    // moments[0] = −1 marks an aperture without moments; its record is left untouched. The read,
    // the additions and the write all happen under momentsMutex.
    if (m[0] < 0) return;
    for (std::size_t k = 0; k < m.size(); ++k)
        m[k] += d[k];
    rtd.set(kMomentsOffset, m);
}

// Adds a crossing to the moments (a shared sum of the tracking threads).
void addMoments(RunTimeData& rtd, const Vec3& local, double t, const Vec3& u, double energyEv, double w) {
    // Dividing u by c makes the velocity coordinates dimensionless, like γβ.
    const double v[4] = {local.x, local.y, u.x / kSpeedOfLight, u.y / kSpeedOfLight};
    std::array<double, kMomentCount> d;
    d[0] = w;
    // Layout: d[0] = w, d[1..4] are the first moments, and d[5..20] are the 4×4 second moments row
    // by row at 5 + 4i + j. Example: i = 2, j = 3 lands at d[15] = w·(u_x/c)·(u_y/c).
    for (int i = 0; i < 4; ++i) {
        d[1 + i] = w * v[i];
        for (int j = 0; j < 4; ++j)
            d[5 + 4 * i + j] = w * v[i] * v[j];
    }
    d[21] = w * energyEv;
    d[22] = w * t;
    d[23] = w * energyEv * energyEv;
    d[24] = w * energyEv * t;
    d[25] = w * t * t;
    // addToMoments performs the addition on rtd.
    addToSharedSum(addToMoments, &rtd, d);
}

bool crossingOp(RunTimeData& rtd, const Particle& start, Particle& end, double ta, double tb, int thread,
                const ScatterData* scatter, Simulation&, double& tHit) {
    // Skipping the moments here keeps this unlocked read away from them.
    const ApertureData a = ApertureData::read(rtd, false); // the moments are read under their lock
    // The normal is the local z axis in world coordinates; with d = −n·origin, the plane n·p + d =
    // 0 passes through the frame origin.
    const Vec3 n = a.frame.column(2);
    const double d = -dot(n, a.frame.origin);
    Particle at;
    double tc;
    if (crossingSearch([&](const Particle& q) { return planeDistance(n, d, q.pos); }, start, ta, end, tb,
                       [scatter](const Particle& from, double t, double dt) { return moveAlong(from, t, dt, scatter); },
                       at, tc) == Crossing::None)
        return false;
    const Vec3 local = a.frame.toLocal(at.pos);
    const double x = local.x, y = local.y;
    bool plate = false;
    if (a.kind == ApertureKind::Rectangular) {
        const double x1 = a.p1, y1 = a.p3, x2 = a.p2, y2 = a.p4;
        // The plate is a band 1 m wide around the opening: the rectangle grown by 1 on every side,
        // minus the open interior. Points exactly on the opening's edge count as plate. Example:
        // x1 = −0.1, x2 = 0.1, y1 = −0.05, y2 = 0.05; the point (0.1, 0) hits the plate and (0.05,
        // 0) passes.
        plate = x1 - 1 <= x && x <= x2 + 1 && y1 - 1 <= y && y <= y2 + 1 && !(x1 < x && x < x2 && y1 < y && y < y2);
    } else if (a.kind == ApertureKind::Circular) {
        // Radial distance beyond p2, measured from the local origin; the plate spans from p2 to p2
        // + 1. Edge apertures take neither branch and have no plate.
        const double beyond = std::sqrt(x * x + y * y) - a.p2;
        plate = 0 <= beyond && beyond <= 1;
    }
    // On the plate, the step is cut at the crossing and the particle is stopped there.
    if (plate) {
        end = std::move(at);
        end.state = ParticleState::Stopped;
        tHit = tc;
        return true;
    }
    const double energy = kineticEnergy(at);
    // A zero bound turns off that side of the window. Example: minEnergy 0 and maxEnergy 1e-12 J
    // accept every energy up to 1e-12 J.
    const bool inWindow = (a.minEnergy == 0 || a.minEnergy <= energy) && (a.maxEnergy == 0 || energy <= a.maxEnergy);
    const std::int32_t newState = inWindow ? a.action : a.altaction;
    // Only crossings inside the window are written and counted in the moments.
    if (inWindow) {
        const Vec3 u = rotateToLocal(a.frame, at.u);
        if (a.outputFile != 0) appendLine(outputFileName(a.outputFile), thread, local, tc, u, at);
        // The kinetic energy in joules is divided by the elementary charge to give electronvolts
        // for the moments.
        addMoments(rtd, local, tc, u, energy / kElementaryCharge, at.weight);
    }
    // With no new state, tHit = tb keeps the step whole and end is left unchanged, although the
    // function still returns true.
    tHit = tb;
    if (newState != 0) {
        end = std::move(at);
        end.state = static_cast<ParticleState>(newState);
        end.tau = tc;
        end.time = tc;
        if (end.state == ParticleState::WrongEnergy) {
            // the score reads the low and high energy ratios from these fields
            end.decayTau = a.minEnergy != 0 ? energy / a.minEnergy : 0;
            end.time = a.maxEnergy != 0 ? energy / a.maxEnergy : 0;
        }
        tHit = tc;
    }
    return true;
}

// The box covers the plate as well as the opening, all in the local z = 0 plane.
void boxOp(MachineCell& cell) {
    const ApertureData a = ApertureData::read(cell.rtd);
    if (a.kind == ApertureKind::Rectangular) {
        for (const double x : {a.p1 - 1, a.p2 + 1})
            for (const double y : {a.p3 - 1, a.p4 + 1})
                cell.box.include(a.frame.toWorld({x, y, 0}));
    } else if (a.kind == ApertureKind::Circular) {
        const double r = a.p2 + 1;
        // Angles run from 2π − 0.001 down in steps of π/8 while they stay non-negative, giving 16
        // points on a circle of radius p2 + 1.
        for (double angle = 2 * kPi - 0.001; angle >= 0; angle -= kPi / 8)
            cell.box.include(a.frame.toWorld({r * std::cos(angle), r * std::sin(angle), 0}));
    }
}

void setupOp(MachineCell& cell, Simulation&) {
    ApertureData a;
    // The defaults are no state inside the window and state 4 outside it.
    a.action = stateAttribute(cell, "action", 0);
    a.altaction = stateAttribute(cell, "altaction", 4);
    a.minEnergy = cell.number("minenergy");
    a.maxEnergy = cell.number("maxenergy");
    std::string output;
    if (cell.has("outputfile")) output = cell.text("outputfile");
    const std::string& type = cell.type();
    // The type name is matched in full, ignoring case; an unmatched type keeps kind None, so the
    // aperture has no plate and no box.
    if (equalsIgnoringCase(type, "rectangular-aperture")) {
        a.kind = ApertureKind::Rectangular;
        a.p1 = cell.number("x1"), a.p2 = cell.number("x2"), a.p3 = cell.number("y1"), a.p4 = cell.number("y2");
    } else if (equalsIgnoringCase(type, "circular-aperture")) {
        a.kind = ApertureKind::Circular;
        a.p1 = cell.number("centrex"), a.p3 = cell.number("centrey"), a.p2 = cell.number("radius");
    } else if (equalsIgnoringCase(type, "edge-aperture")) {
        a.kind = ApertureKind::Edge;
        // Edge parameters go into p1, p3, p2 in that order, matching the p-field comment in the
        // header.
        a.p1 = cell.number("distance"), a.p3 = cell.number("normalx"), a.p2 = cell.number("normaly");
    } else if (equalsIgnoringCase(type, "moments-aperture")) {
        a.kind = ApertureKind::Circular;
        a.p2 = cell.has("radius") ? cell.number("radius") : 1;
        // Zeroing the moments replaces the −1 marker, so addToMoments accumulates for this
        // aperture only.
        a.moments.fill(0);
    } else if (equalsIgnoringCase(type, "output-aperture")) {
        a.kind = ApertureKind::Circular;
        a.p2 = cell.number("radius");
        // The default name is built from the element name and the local date and time, so setups
        // made at different seconds write different files.
        if (!cell.has("outputfile"))
            output = "output_" + cell.name() + "_" + platform::formatLocalTime("yyyy-MMM-dd") + "_" +
                     platform::formatLocalTime("HH-mm-ss") + ".csv";
    } else if (equalsIgnoringCase(type, "finish-aperture")) {
        a.kind = ApertureKind::Circular;
        a.p2 = cell.number("radius");
        a.action = static_cast<std::int32_t>(ParticleState::Finished);
    }
    // A nonzero stopping attribute overrides every action chosen above, including the finish
    // state.
    if (cell.number("stopping") != 0) a.action = static_cast<std::int32_t>(ParticleState::Stopped);
    if (!output.empty()) {
        // A refused name becomes empty, and the attribute is then cleared too, so that it is not
        // checked again on a restore.
        output = outputFileFor(output, cell.name());
        // kept as an attribute so that a restored run writes to the same file
        cell.cell->setText("outputfile", output);
        if (!output.empty()) a.outputFile = outputKey(output);
    }
    a.frame = cell.component;
    a.write(cell.rtd);
}

} // namespace

// The layout mirrors write: frame 0–95, action 96, altaction 100, energies 104 and 112, key 120,
// p1/p3/p2/p4 from 124 to 155, 26 moments from 156 to 363, and kind at 364. The total is
// kApertureDataSize, 368.
ApertureData ApertureData::read(const RunTimeData& rtd, bool withMoments) {
    ApertureData a;
    a.frame = rtd.get<Frame>(0);
    a.action = rtd.i32(96), a.altaction = rtd.i32(100);
    a.minEnergy = rtd.f64(104), a.maxEnergy = rtd.f64(112);
    a.outputFile = rtd.i32(120);
    a.p1 = rtd.f64(124), a.p3 = rtd.f64(132), a.p2 = rtd.f64(140), a.p4 = rtd.f64(148);
    if (withMoments) a.moments = rtd.get<std::array<double, kMomentCount>>(kMomentsOffset);
    a.kind = static_cast<ApertureKind>(rtd.i32(364));
    return a;
}

void ApertureData::write(RunTimeData& rtd) const {
    rtd.set(0, frame);
    rtd.set(96, action), rtd.set(100, altaction);
    rtd.set(104, minEnergy), rtd.set(112, maxEnergy);
    rtd.set(120, outputFile);
    rtd.set(124, p1), rtd.set(132, p3), rtd.set(140, p2), rtd.set(148, p4);
    rtd.set(kMomentsOffset, moments);
    rtd.set(364, static_cast<std::int32_t>(kind));
}

std::string outputFileName(std::int32_t key) {
    std::lock_guard lock(outputNamesMutex);
    const auto& names = outputNames();
    // A key of zero or below, or one past the end of the list, gives an empty name.
    if (key <= 0 || static_cast<std::size_t>(key) > names.size()) return {};
    return names[static_cast<std::size_t>(key - 1)];
}

void setTrackingThreadCount(int threads) {
    trackingThreads.store(threads, std::memory_order_relaxed);
}

void mergeThreadOutputs() {
    for (const auto& entry : platform::listFolder(".")) {
        const auto marker = entry.name.find("$thread$");
        if (entry.isFolder || marker == std::string::npos) continue;
        // The target file is the name before the marker, in the same folder.
        const std::string target = entry.name.substr(0, marker);
        const auto contents = platform::readWholeFile(entry.name);
        if (!contents) continue;
        const bool fresh = !platform::fileExists(target);
        std::FILE* f = std::fopen(target.c_str(), "ab");
        if (!f) continue; // stays for a later merge
        // ok records whether every write succeeded. The thread file is deleted only when the
        // writes and fclose all succeed; otherwise it stays in place.
        bool ok = !fresh || std::fputs(kOutputHeader, f) >= 0;
        ok = std::fwrite(contents->data(), 1, contents->size(), f) == contents->size() && ok;
        if (std::fclose(f) == 0 && ok) std::remove(entry.name.c_str());
    }
}

void reattachApertureOutputs(MachineCell& machine) {
    forEachElement(machine, [](MachineCell& cell) {
        // Aperture cells are recognised by both their cell-type row and the size of their run-time
        // data.
        if (!cell.row || cell.rtd.size() != kApertureDataSize || cell.row != cellTypeRow("-aperture")) return;
        const std::string name = cell.has("outputfile") ? cell.text("outputfile") : std::string();
        const std::string file = name.empty() ? name : outputFileFor(name, cell.name());
        // Offset 120 holds outputFile; a refused or missing name stores 0.
        cell.rtd.set(120, file.empty() ? std::int32_t{0} : outputKey(file));
    });
}

void registerAperture(CellType& row) {
    row.setup = setupOp;
    row.crossing = crossingOp;
    row.box = boxOp;
}

} // namespace trakona
