// Spreading one tracking step over threads: how many threads a step uses, how the active
// particles are divided among them by share weights that adapt from step to step so that the
// threads finish together, the worker threads that run the shares, and the load-balancing log.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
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
// for every job, so that results do not depend on the thread that computes them. A step lasts
// well under a millisecond, and a thread woken through the kernel may take about as long to run
// again. So a thread that is done first spins for a while on the next start (a worker) or on the
// others' completion (the caller) before it sleeps, and the caller, once done with its own job,
// takes over every job that no worker has begun yet: a sleeping worker delays no step.
class WorkerPool {
public:
    WorkerPool() = default;
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Runs job(0) on the calling thread and job(i), i = 1 … workers, each once on a pool thread
    // (starting the missing ones) or on the calling thread after job(0); returns when all have
    // finished: the index of the job that finished last, 0 when every other job was done before
    // job(0). An exception from a job is rethrown once all have finished (job 0's first, then the
    // others' by index).
    int run(int workers, const std::function<void(int)>& job);
    // Threads started so far.
    int threads() const { return static_cast<int>(workers_.size()); }

private:
    // One per pool thread and its job (index i + 1), each in lines of its own.
    struct alignas(64) Worker {
        std::thread thread;
        std::atomic<std::uint32_t> claimed{0}; // the last run whose job for it was begun
        std::exception_ptr error;              // written by whoever ran the job
    };
    void work(int index, Worker& w);
    // Begins w's job of `run` unless someone did: false when the run's job was taken already or
    // the run is over (then its fields may have changed: they are not read).
    bool claim(Worker& w, std::uint32_t run);
    void runJob(int index, Worker& w);

    // Written by the caller before it raises generation_, read by the workers after they see it.
    const std::function<void(int)>* job_ = nullptr;
    std::atomic<bool> stop_{false}; // read by workers that may have seen a run late

    std::vector<std::unique_ptr<Worker>> workers_;
    alignas(64) std::atomic<std::uint32_t> generation_{0}; // one per run (and one to stop)
    alignas(64) std::atomic<int> pending_{0};              // worker jobs of the current run not yet done
    std::atomic<int> lastJob_{0}; // the worker job that finished the run; 0 while it runs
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
