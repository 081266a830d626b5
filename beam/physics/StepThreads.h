// Spreading one tracking step over threads: how many threads a step uses, how the active
// particles are divided among them by share weights that adapt from step to step so that the
// threads finish together, the worker threads that run the shares, and the load-balancing log.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace trakona {

// How a step may spread over threads.
struct StepThreading {
    int threads = 1;                     // configured count (after detection); 1: the main thread only
    int particlesPerExtraThread = 100;   // active particles that justify one more thread (at least 1)
    std::FILE* loadBalanceLog = nullptr; // "load_balance.log" with -loadbalancing, else null
};

// Threads used by a step with n active particles: min(configured, n div perExtra + 1), at least 1.
int stepThreadCount(int configured, std::size_t active, int particlesPerExtraThread);

// [first, end) of the beam array one thread tracks.
struct Share {
    std::size_t first = 0, end = 0;
    std::size_t size() const { return end - first; }
    bool operator==(const Share&) const = default;
};

// One weight per thread, kept from step to step while the thread count stays the same.
class ShareWeights {
public:
    // For a step of T > 1 threads: equal weights when T differs from the last step's (or at the
    // first), every weight raised to at least 0.01/T, then normalised to sum 1.
    void prepare(int threads);
    // Thread 0 takes [b, b + ⌊w0·n⌋), thread i [b + ⌊S_i·n⌋, b + ⌊S_(i+1)·n⌋) with S_i the sum of the
    // weights before i; the last thread ends at b + n. One share of everything without weights.
    std::vector<Share> divide(std::size_t b, std::size_t n) const;
    // The thread that finished last gets 1 % less next step (before renormalisation).
    void slowDown(int thread);
    void reset() { w_.clear(); }
    const std::vector<double>& weights() const { return w_; }

private:
    std::vector<double> w_;
};

// Worker threads kept waiting between steps. Their floating-point environment is the caller's
// for every job, so that results do not depend on the thread that computes them.
class WorkerPool {
public:
    WorkerPool() = default;
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Runs job(i) for i = 1 … workers on the pool's threads (starting the missing ones) and job(0)
    // on the calling thread, and returns when all have finished: the index of the job that
    // finished last, 0 when every worker was done before job(0). An exception from a job is
    // rethrown once all have finished (job 0's first, then the workers' by index).
    int run(int workers, const std::function<void(int)>& job);
    // Threads started so far.
    int threads() const { return static_cast<int>(threads_.size()); }

private:
    void work(int index);

    std::mutex mutex_;
    std::condition_variable start_, done_;
    std::vector<std::thread> threads_;
    std::vector<std::exception_ptr> errors_; // per worker, index − 1
    const std::function<void(int)>* job_ = nullptr;
    unsigned long long generation_ = 0; // one per run
    int workers_ = 0;                   // jobs of the current run
    int pending_ = 0;                   // workers of the current run still working
    int lastWorker_ = 0;
    bool stop_ = false;
};

// The threading of tracking steps: the share weights, the workers and the load-balancing log's
// memory, kept across steps. Not reentrant: one step at a time.
class StepThreads {
public:
    // Divides the active particles [0, active) among the step's threads and runs job(thread,
    // share) on each, the main thread taking thread 0; returns the number of threads used. With
    // more than one thread the weights move 1 % away from the thread that finished last. A
    // change of the configured count resets the weights.
    int run(const StepThreading& how, std::size_t active, const std::function<void(int, Share)>& job);

    const ShareWeights& weights() const { return weights_; }
    int workerThreads() const { return pool_.threads(); }

private:
    struct Timing {
        double start = 0, end = 0;
    };
    void logStep(std::FILE* log, const std::vector<Share>& shares);

    ShareWeights weights_;
    WorkerPool pool_;
    int configured_ = 0;
    std::vector<Timing> timing_;
    double previousEnd_ = 0; // the previous logged step's last end
};

} // namespace trakona
