#include "physics/StepThreads.h"

#include <algorithm>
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

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    start_.notify_all();
    for (auto& t : threads_)
        t.join();
}

void WorkerPool::work(int index) {
    unsigned long long seen = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
        start_.wait(lock, [&] { return stop_ || generation_ != seen; });
        if (stop_) return;
        seen = generation_;
        if (index > workers_) continue;
        const std::function<void(int)>& job = *job_;
        lock.unlock();
        std::exception_ptr error;
        try {
            job(index);
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        errors_[static_cast<std::size_t>(index - 1)] = error;
        if (--pending_ == 0) {
            lastWorker_ = index;
            done_.notify_one();
        }
    }
}

int WorkerPool::run(int workers, const std::function<void(int)>& job) {
    if (workers <= 0) {
        job(0);
        return 0;
    }
    // Workers compute with the caller's rounding and exception settings.
    std::fenv_t env;
    std::fegetenv(&env);
    const std::function<void(int)> withEnv = [&](int i) {
        std::fesetenv(&env);
        job(i);
    };
    {
        std::lock_guard lock(mutex_);
        job_ = &withEnv;
        workers_ = workers;
        pending_ = workers;
        lastWorker_ = 0;
        errors_.assign(static_cast<std::size_t>(std::max(workers, threads())), nullptr);
        ++generation_;
        while (threads() < workers) {
            const int index = threads() + 1;
            threads_.emplace_back([this, index] { work(index); });
        }
    }
    start_.notify_all();
    std::exception_ptr mainError;
    try {
        job(0);
    } catch (...) {
        mainError = std::current_exception();
    }
    int last = 0;
    std::exception_ptr error = mainError;
    {
        std::unique_lock lock(mutex_);
        if (pending_ > 0) {
            done_.wait(lock, [&] { return pending_ == 0; });
            last = lastWorker_;
        }
        job_ = nullptr;
        for (int i = 0; i < workers && !error; ++i)
            error = errors_[static_cast<std::size_t>(i)];
    }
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
