#include "physics/StepThreads.h"

#include <algorithm>
#include <chrono>
#include <cfenv>
#include <climits>
#include <cmath>
#include <numeric>

#include "platform/Clock.h"

namespace trakona {

int stepThreadCount(int configured, std::size_t active, int particlesPerExtraThread) {
    const std::size_t perExtra = static_cast<std::size_t>(std::max(particlesPerExtraThread, 1));
    const std::size_t wanted = active / perExtra + 1;
    return std::max(1, static_cast<int>(std::min(static_cast<std::size_t>(std::max(configured, 1)), wanted)));
}

void ShareWeights::prepare(int threads) {
    const std::size_t t = static_cast<std::size_t>(threads);
    if (w_.size() != t) w_.assign(t, 1.0);
    const double floor = 0.01 / threads;
    for (double& w : w_)
        w = std::max(w, floor);
    const double sum = std::accumulate(w_.begin(), w_.end(), 0.0);
    for (double& w : w_)
        w /= sum;
}

std::vector<Share> ShareWeights::divide(std::size_t b, std::size_t n) const {
    if (w_.size() < 2) return {{b, b + n}};
    std::vector<Share> shares(w_.size());
    const double total = static_cast<double>(n);
    double sum = 0;
    std::size_t start = b;
    for (std::size_t i = 0; i < w_.size(); ++i) {
        sum += w_[i];
        const std::size_t end =
            i + 1 == w_.size() ? b + n : b + std::min(n, static_cast<std::size_t>(std::floor(sum * total)));
        shares[i] = {start, std::max(start, end)};
        start = shares[i].end;
    }
    return shares;
}

void ShareWeights::slowDown(int thread) {
    if (thread >= 0 && static_cast<std::size_t>(thread) < w_.size()) w_[static_cast<std::size_t>(thread)] *= 0.99;
}

namespace {

inline void spinPause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// How long a thread spins before it sleeps: well beyond the main thread's work between two steps
// and beyond the imbalance of a step, yet short against the gap between runs. (A sleeping thread
// took up to about a millisecond to run again on a 2-core virtual machine.)
constexpr auto kSpin = std::chrono::milliseconds(1);

// Spins until done() holds or kSpin has passed; whether it holds.
template <class Done> bool spinUntil(Done done) {
    const auto until = std::chrono::steady_clock::now() + kSpin;
    for (;;) {
        for (int i = 0; i < 64; ++i) {
            if (done()) return true;
            spinPause();
        }
        if (std::chrono::steady_clock::now() >= until) return done();
    }
}

} // namespace

WorkerPool::~WorkerPool() {
    stop_.store(true, std::memory_order_relaxed);
    generation_.fetch_add(1, std::memory_order_release);
    generation_.notify_all();
    for (auto& w : workers_)
        w->thread.join();
}

void WorkerPool::runJob(int index, Worker& w) {
    try {
        (*job_)(index);
    } catch (...) {
        w.error = std::current_exception();
    }
    if (pending_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        lastJob_.store(index, std::memory_order_release);
        lastJob_.notify_one();
    }
}

bool WorkerPool::claim(Worker& w, std::uint32_t run) {
    // Run numbers wrap: c comes before run when the difference, taken as signed, is negative.
    // Every slot is claimed in every run (those without a job by the caller when it starts the
    // run, the others before the run can end), so a worker that saw a run late finds it taken.
    std::uint32_t c = w.claimed.load(std::memory_order_acquire);
    while (static_cast<std::int32_t>(c - run) < 0)
        if (w.claimed.compare_exchange_weak(c, run, std::memory_order_acq_rel)) return true;
    return false;
}

void WorkerPool::work(int index, Worker& w) {
    std::uint32_t seen = 0;
    for (;;) {
        if (!spinUntil([&] { return generation_.load(std::memory_order_acquire) != seen; }))
            generation_.wait(seen, std::memory_order_acquire);
        const std::uint32_t now = generation_.load(std::memory_order_acquire);
        if (now == seen) continue; // woken without a new run
        seen = now;
        if (stop_.load(std::memory_order_relaxed)) return;
        // a claim means the run is still on, waiting for this job: its fields may be read
        if (claim(w, now)) runJob(index, w);
    }
}

int WorkerPool::run(int workers, const std::function<void(int)>& job) {
    if (workers <= 0) {
        job(0);
        return 0;
    }
    // Every job runs with the caller's rounding and exception settings.
    std::fenv_t env;
    std::fegetenv(&env);
    const std::function<void(int)> withEnv = [&](int i) {
        std::fesetenv(&env);
        job(i);
    };
    // Every worker is idle here: the previous run ended with the last job's report.
    job_ = &withEnv;
    pending_.store(workers, std::memory_order_relaxed);
    lastJob_.store(0, std::memory_order_relaxed);
    const std::uint32_t run = generation_.load(std::memory_order_relaxed) + 1;
    const int started = threads();
    while (threads() < workers) {
        workers_.push_back(std::make_unique<Worker>());
        workers_.back()->claimed.store(run - 1, std::memory_order_relaxed);
    }
    for (int index = 1; index <= threads(); ++index) {
        Worker& w = *workers_[static_cast<std::size_t>(index - 1)];
        w.error = nullptr;
        if (index > workers) w.claimed.store(run, std::memory_order_relaxed); // no job for it
    }
    generation_.store(run, std::memory_order_release);
    for (int index = started + 1; index <= workers; ++index) {
        Worker& w = *workers_[static_cast<std::size_t>(index - 1)];
        w.thread = std::thread([this, index, &w] { work(index, w); });
    }
    generation_.notify_all();
    std::exception_ptr error;
    try {
        job(0);
    } catch (...) {
        error = std::current_exception();
    }
    const bool othersDone = pending_.load(std::memory_order_acquire) == 0;
    for (int index = 1; index <= workers; ++index) {
        Worker& w = *workers_[static_cast<std::size_t>(index - 1)];
        if (claim(w, run)) runJob(index, w);
    }
    if (!spinUntil([&] { return lastJob_.load(std::memory_order_acquire) != 0; }))
        while (lastJob_.load(std::memory_order_acquire) == 0)
            lastJob_.wait(0, std::memory_order_acquire);
    const int last = othersDone ? 0 : lastJob_.load(std::memory_order_relaxed);
    job_ = nullptr;
    for (int i = 0; i < workers && !error; ++i)
        error = workers_[static_cast<std::size_t>(i)]->error;
    if (error) std::rethrow_exception(error);
    return last;
}

namespace {

// ⌊x⌋ as an int, saturated (the log's figures of a clock that did not move).
int floorToInt(double x) {
    if (!(x == x)) return 0;
    return static_cast<int>(std::clamp(std::floor(x), double(INT_MIN), double(INT_MAX)));
}

} // namespace

int StepThreads::run(const StepThreading& how, std::size_t active, const std::function<void(int, Share)>& job) {
    if (how.threads != configured_) {
        weights_.reset();
        configured_ = how.threads;
    }
    const int threads = stepThreadCount(how.threads, active, how.particlesPerExtraThread);
    std::FILE* log = how.loadBalanceLog;
    std::vector<Share> shares{{0, active}};
    if (threads > 1) {
        weights_.prepare(threads);
        shares = weights_.divide(0, active);
        if (log)
            for (const double w : weights_.weights())
                std::fprintf(log, "\t%lg", w);
    }
    timing_.assign(static_cast<std::size_t>(threads), Timing{});
    const auto runShare = [&](int i) {
        Timing& t = timing_[static_cast<std::size_t>(i)];
        if (log) t.start = platform::programClock();
        job(i, shares[static_cast<std::size_t>(i)]);
        if (log) t.end = platform::programClock();
    };
    const int last = pool_.run(threads - 1, runShare);
    if (threads > 1) weights_.slowDown(last);
    if (log) logStep(log, shares);
    return threads;
}

void StepThreads::logStep(std::FILE* log, const std::vector<Share>& shares) {
    double first = timing_[0].start, last = timing_[0].end, busy = 0;
    for (const Timing& t : timing_) {
        first = std::min(first, t.start);
        last = std::max(last, t.end);
        busy += t.end - t.start;
    }
    const double span = last - first;
    const int e = floorToInt(std::log10(std::max(span, 1e-20))) - 2;
    const double unit = std::pow(10.0, e);
    const double util = busy / (span * static_cast<double>(timing_.size()));
    const double gapFactor = span / (last - previousEnd_);
    std::fprintf(log, "\n\tgap=%de%d\tutil=%.1f%%=%.1f%%(wait)*%.1f%%(gap)\n\t\t", floorToInt((first - previousEnd_) / unit),
                 e, 100 * util * gapFactor, 100 * util, 100 * gapFactor);
    for (std::size_t i = 0; i < timing_.size(); ++i)
        std::fprintf(log, "%d:%03d %03d %d%s", static_cast<int>(i), floorToInt((timing_[i].start - first) / unit),
                     floorToInt((timing_[i].end - first) / unit), static_cast<int>(shares[i].size()),
                     i % 4 == 3 ? "\n\t\t" : "\t");
    previousEnd_ = last;
}

} // namespace trakona
