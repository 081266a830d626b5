// Tracking speed of trakona on the reference channel (solenoids, an RF section, an absorber and
// apertures; pions decaying into muons, fixed seed):
//   - ns per particle-step on one thread;
//   - the floor: the same particles pushed by a bare fourth-order Runge–Kutta kernel over the
//     solenoid field formula, with as many field evaluations per particle-step as the tracking
//     made, and nothing else; the ratio tracking / floor;
//   - the speed-up of 2 threads over 1 on the same run (wall-clock time);
//   - peak memory per particle of a large beam.
// The machine may be shared: every figure is the best of a few repeats, and the load average is
// printed with it.
//
//   trakona_tracking_bench [particles=2000] [repeats=3] [large beam=200000]
//   trakona_tracking_bench track [particles=2000] [threads=1] [load-balance log]
//                                                 (only the tracking, for a profiler)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "common/MessageChannel.h"
#include "physics/Kinematics.h"
#include "physics/components/Solenoid.h"
#include "physics/tests/ReferenceChannel.h"
#include "physics/tests/WorkFolder.h"

namespace {

using namespace trakona;

double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double cpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one;
    in >> one;
    return one.empty() ? "?" : one;
}

// A size line of /proc/self/status (kB): "VmHWM:" the peak resident memory so far, "VmRSS:" the
// current one.
long residentKb(const char* field) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
    return -1;
}

struct Run {
    double wall = 0, cpu = 0;
    std::int64_t particleSteps = 0;
    double score = 0;
};

Simulation referenceBeam(int particles) {
    test::ReferenceOptions o;
    o.particles = particles;
    return test::referenceChannel(o);
}

// Tracks the reference beam through the whole channel.
Run trackChannel(Simulation sim, int threads, std::FILE* loadBalanceLog = nullptr) {
    StepThreading how;
    how.threads = threads;
    how.loadBalanceLog = loadBalanceLog;
    Run r;
    const double w0 = wallSeconds(), c0 = cpuSeconds();
    while (sim.beam.active > 0 && sim.t < 4e-8) {
        r.particleSteps += static_cast<std::int64_t>(sim.beam.active);
        trackOneStep(sim, true, TrackMethod::Normal, how);
    }
    r.wall = wallSeconds() - w0;
    r.cpu = cpuSeconds() - c0;
    r.score = score(sim);
    return r;
}

// Component field evaluations of a tracking run, counted by wrapping the field operations.
std::int64_t fieldEvaluations = 0;
template <int Row> FieldOp& wrappedField() {
    static FieldOp original = nullptr;
    return original;
}
template <int Row> void countingField(const RunTimeData& rtd, const Vec3& pos, double t, Vec3& e, Vec3& b) {
    ++fieldEvaluations;
    wrappedField<Row>()(rtd, pos, t, e, b);
}
template <int... Rows> double fieldEvaluationsPerStep(int particles, std::integer_sequence<int, Rows...>) {
    Simulation sim = referenceBeam(particles); // sets up the rows first
    auto& table = cellTypeTable();
    const auto wrap = [&]<int Row>() {
        if (!table[Row].field) return;
        wrappedField<Row>() = table[Row].field;
        table[Row].field = countingField<Row>;
    };
    (wrap.template operator()<Rows>(), ...);
    fieldEvaluations = 0;
    const Run r = trackChannel(std::move(sim), 1);
    const auto unwrap = [&]<int Row>() {
        if (wrappedField<Row>()) table[Row].field = wrappedField<Row>();
    };
    (unwrap.template operator()<Rows>(), ...);
    return static_cast<double>(fieldEvaluations) / static_cast<double>(r.particleSteps);
}

// The floor: the reference beam's particles moved by classical Runge–Kutta steps of the run's dt
// through solenoid fields only, `perStep` solenoid evaluations per particle-step on average
// (spread over the four stages; a fractional part is carried from step to step). A particle that
// leaves the coils' bore starts again from where it started, so that every evaluation computes the
// whole formula (the formula gives 0 at once beyond 1.2 coil radii; the tracker stops such particles
// at the coil).
Run bareRungeKutta(int particles, double perStep, int steps) {
    const Simulation sim = referenceBeam(particles);
    std::vector<SolenoidData> coils;
    for (const auto& c : sim.machine->children)
        if (c->row == cellTypeRow("solenoid")) coils.push_back(c->rtd.get<SolenoidData>(0));
    struct State {
        Vec3 x, u;
        double tau, qm;
    };
    std::vector<State> initial, beam;
    for (const Particle& p : sim.beam.particles)
        initial.push_back({p.pos, p.u, p.tau, p.kind().chargeOverMass});
    beam = initial;
    const double bore2 = coils.front().radius * coils.front().radius;
    const double h = sim.dt;
    Run r;
    const double w0 = wallSeconds(), c0 = cpuSeconds();
    double carried = 0;
    std::size_t next = 0; // coil of the next evaluation
    for (int step = 0; step < steps; ++step) {
        const double t = sim.t + step * h;
        carried += perStep;
        const int budget = static_cast<int>(carried);
        carried -= budget;
        for (std::size_t i = 0; i < beam.size(); ++i) {
            State& s = beam[i];
            if (s.x.x * s.x.x + s.x.y * s.x.y > bore2) s = initial[i];
            const auto derivative = [&](const Vec3& x, const Vec3& u, double tt, int evaluations, Vec3& dx, Vec3& du) {
                dx = velocityOfU(u);
                Vec3 b;
                for (int k = 0; k < evaluations; ++k) {
                    Vec3 ce, cb;
                    solenoidField(coils[next], x, tt, ce, cb);
                    next = next + 1 == coils.size() ? 0 : next + 1;
                    b += cb;
                }
                du = cross(dx, b) * s.qm;
            };
            const int n1 = budget / 4, n2 = budget * 2 / 4 - n1, n3 = budget * 3 / 4 - budget * 2 / 4,
                      n4 = budget - budget * 3 / 4;
            Vec3 d1x, d1u, d2x, d2u, d3x, d3u, d4x, d4u;
            derivative(s.x, s.u, t, n1, d1x, d1u);
            derivative(s.x + d1x * (h / 2), s.u + d1u * (h / 2), t + h / 2, n2, d2x, d2u);
            derivative(s.x + d2x * (h / 2), s.u + d2u * (h / 2), t + h / 2, n3, d3x, d3u);
            derivative(s.x + d3x * h, s.u + d3u * h, t + h, n4, d4x, d4u);
            s.tau += h * invGammaOfU(s.u);
            s.x += (d1x + 2 * d2x + 2 * d3x + d4x) * (h / 6);
            s.u += (d1u + 2 * d2u + 2 * d3u + d4u) * (h / 6);
        }
    }
    r.wall = wallSeconds() - w0;
    r.cpu = cpuSeconds() - c0;
    r.particleSteps = static_cast<std::int64_t>(beam.size()) * steps;
    double check = 0; // keeps the work observable
    for (const State& s : beam)
        check += s.x.z + s.tau;
    r.score = check;
    return r;
}

double nsPerStep(double seconds, std::int64_t steps) {
    return 1e9 * seconds / static_cast<double>(steps);
}

} // namespace

int main(int argc, char** argv) {
    const trakona::test::WorkFolder folder; // the output aperture's file goes there
    if (argc > 1 && std::strcmp(argv[1], "track") == 0) {
        trakona::setMessageSink([](const std::string&, bool) {});
        const int particles = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2000;
        std::FILE* log = argc > 4 ? std::fopen(argv[4], "w") : nullptr;
        const Run r = trackChannel(referenceBeam(particles), argc > 3 ? std::max(1, std::atoi(argv[3])) : 1, log);
        if (log) std::fclose(log);
        std::printf("%.3f s wall, %.3f s cpu, %.1f ns per particle-step, score %.17g [load %s]\n", r.wall, r.cpu,
                    nsPerStep(r.cpu, r.particleSteps), r.score, loadAverage().c_str());
        return 0;
    }
    const int particles = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const int large = argc > 3 ? std::max(1, std::atoi(argv[3])) : 200000;
    trakona::setMessageSink([](const std::string&, bool) {});
    trakona::installTracking();

    // Memory first, while the process's peak is still that of its start.
    {
        const long before = residentKb("VmHWM:");
        trakona::test::ReferenceOptions o;
        o.particles = large;
        trakona::Simulation sim = trakona::test::referenceChannel(o);
        for (int step = 0; step < 20; ++step)
            trakona::trackOneStep(sim, true, trakona::TrackMethod::Normal, 1);
        const long after = residentKb("VmHWM:"), now = residentKb("VmRSS:");
        std::printf("peak memory per particle (%d particles, 20 steps): %.0f bytes (peak RSS %.1f MB, %.1f MB before;"
                    " %.0f bytes per particle after the steps; a particle record is %zu bytes)  [load %s]\n",
                    large, 1024.0 * static_cast<double>(after - before) / large, after / 1024.0, before / 1024.0,
                    1024.0 * static_cast<double>(now - before) / large, sizeof(trakona::Particle),
                    loadAverage().c_str());
    }

    const double perStep =
        fieldEvaluationsPerStep(particles, std::make_integer_sequence<int, trakona::kCellTypeCount>{});
    std::printf("reference channel: %d pions, field evaluations per particle-step: %.2f\n", particles, perStep);

    Run one, two, floor;
    one.cpu = one.wall = two.wall = floor.cpu = 1e300;
    double twoCpu = 1e300; // the least process cpu time of a 2-thread run
    for (int rep = 0; rep < repeats; ++rep) {
        const Run a = trackChannel(referenceBeam(particles), 1);
        const std::string loadA = loadAverage();
        const Run b = trackChannel(referenceBeam(particles), 2);
        const std::string loadB = loadAverage();
        const Run f = bareRungeKutta(particles, perStep,
                                     static_cast<int>(a.particleSteps / std::max<std::int64_t>(1, particles)));
        const std::string loadF = loadAverage();
        std::printf("repeat %d: 1 thread %.3f s wall %.3f s cpu (%lld particle-steps, score %.17g) [load %s]; "
                    "2 threads %.3f s wall %.3f s cpu (score %s) [load %s]; floor %.3f s cpu [load %s]\n",
                    rep + 1, a.wall, a.cpu, static_cast<long long>(a.particleSteps), a.score, loadA.c_str(), b.wall, b.cpu,
                    std::memcmp(&a.score, &b.score, sizeof a.score) == 0 ? "identical" : "DIFFERENT", loadB.c_str(),
                    f.cpu, loadF.c_str());
        if (a.cpu < one.cpu) one = a;
        one.wall = std::min(one.wall, a.wall);
        if (b.wall < two.wall) two = b;
        twoCpu = std::min(twoCpu, b.cpu);
        if (f.cpu / static_cast<double>(f.particleSteps) < floor.cpu / std::max<double>(1, floor.particleSteps))
            floor = f;
    }
    const double tracking = nsPerStep(one.cpu, one.particleSteps);
    const double bare = nsPerStep(floor.cpu, floor.particleSteps);
    std::printf("tracking, 1 thread:       %8.1f ns per particle-step (cpu time, best of %d)\n", tracking, repeats);
    std::printf("floor (bare RK4):         %8.1f ns per particle-step\n", bare);
    std::printf("ratio tracking / floor:   %8.2f\n", tracking / bare);
    std::printf("speed-up of 2 threads:    %8.2f (wall %.3f s -> %.3f s, best of %d)\n", one.wall / two.wall, one.wall,
                two.wall, repeats);
    // Without other load the speed-up is at most 2 / this (the threads' extra work and waits).
    std::printf("cpu time 2 threads / 1:   %8.2f (best of %d each)\n", twoCpu / one.cpu, repeats);
    return 0;
}
