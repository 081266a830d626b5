// Spreading a step over threads: the thread count of a step, the division by share weights, the
// 1 % rule and its floor, the reset on a new configured count, the last finisher, errors of a
// worker, and the load-balancing log.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>

#include "physics/StepThreads.h"

namespace trakona {
namespace {

TEST(StepThreads, ThreadCountOfAStep) {
    struct Case {
        int configured;
        std::size_t active;
        int perExtra;
        int expected;
    };
    for (const Case& c : {Case{4, 250, 100, 3}, Case{4, 1000, 100, 4}, Case{4, 99, 100, 1}, Case{4, 100, 100, 2},
                          Case{1, 100000, 100, 1}, Case{8, 3, 1, 4}, Case{0, 500, 100, 1}, Case{4, 500, 0, 4}}) {
        EXPECT_EQ(stepThreadCount(c.configured, c.active, c.perExtra), c.expected)
            << c.configured << " " << c.active << " " << c.perExtra;
    }
}

TEST(StepThreads, EqualWeightsDivideIntoConsecutiveShares) {
    ShareWeights w;
    w.prepare(3);
    EXPECT_EQ(w.divide(0, 10), (std::vector<Share>{{0, 3}, {3, 6}, {6, 10}}));
    EXPECT_EQ(w.divide(5, 2), (std::vector<Share>{{5, 5}, {5, 6}, {6, 7}}));
    EXPECT_EQ(w.divide(0, 0), (std::vector<Share>{{0, 0}, {0, 0}, {0, 0}}));
    ShareWeights none;
    EXPECT_EQ(none.divide(2, 8), (std::vector<Share>{{2, 10}}));
}

TEST(StepThreads, TheLastFinisherLosesOnePercentDownToTheFloor) {
    ShareWeights w;
    w.prepare(3);
    w.slowDown(0);
    w.prepare(3);
    EXPECT_DOUBLE_EQ(w.weights()[0] / w.weights()[1], 0.99);
    EXPECT_DOUBLE_EQ(w.weights()[1], w.weights()[2]);
    for (int step = 0; step < 2000; ++step) {
        w.slowDown(0);
        w.prepare(3);
    }
    // the floor is 1 % of an equal share
    EXPECT_NEAR(w.weights()[0], 0.01 / 3, 1e-12);
    EXPECT_DOUBLE_EQ(w.weights()[1], w.weights()[2]);
    const auto shares = w.divide(0, 3000);
    EXPECT_EQ(shares[0], (Share{0, 10}));
    EXPECT_EQ(shares[2].end, 3000u);
    // another thread count starts again from equal weights
    w.prepare(2);
    EXPECT_EQ(w.weights(), (std::vector<double>{0.5, 0.5}));
}

// A step whose thread 0 ends after every worker has ended.
int mainLastStep(StepThreads& split, const StepThreading& how, std::size_t active) {
    std::atomic<int> workersDone{0};
    return split.run(how, active, [&](int i, Share) {
        if (i > 0) {
            ++workersDone;
            return;
        }
        while (workersDone.load() < 2)
            std::this_thread::yield();
        // the workers report their end right after their job returns
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    });
}

TEST(StepThreads, WorkersRunTheSharesAndTheWeightsFollowTheLastFinisher) {
    StepThreads split;
    StepThreading how;
    how.threads = 4;
    how.particlesPerExtraThread = 100;
    // T = 1: everything on the calling thread, no worker started, no weights
    std::vector<Share> seen(4);
    std::vector<std::thread::id> ids(4);
    const auto record = [&](int i, Share s) {
        seen[static_cast<std::size_t>(i)] = s;
        ids[static_cast<std::size_t>(i)] = std::this_thread::get_id();
        // the caller takes over the jobs no worker has begun once its own is done: give the
        // new workers time to begin theirs
        if (i == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    };
    EXPECT_EQ(split.run(how, 50, record), 1);
    EXPECT_EQ(seen[0], (Share{0, 50}));
    EXPECT_EQ(ids[0], std::this_thread::get_id());
    EXPECT_EQ(split.workerThreads(), 0);
    EXPECT_TRUE(split.weights().weights().empty());

    EXPECT_EQ(split.run(how, 250, record), 3);
    EXPECT_EQ(split.workerThreads(), 2);
    EXPECT_EQ(seen[0].first, 0u);
    EXPECT_EQ(seen[0].end, seen[1].first);
    EXPECT_EQ(seen[1].end, seen[2].first);
    EXPECT_EQ(seen[2].end, 250u);
    EXPECT_EQ(ids[0], std::this_thread::get_id());
    EXPECT_NE(ids[1], ids[0]);
    EXPECT_NE(ids[2], ids[1]);

    const std::vector<double> before = split.weights().weights();
    EXPECT_EQ(mainLastStep(split, how, 250), 3);
    const auto& after = split.weights().weights();
    ASSERT_EQ(after.size(), 3u);
    // main was last: 1 % less for it relative to the others
    EXPECT_DOUBLE_EQ(after[0] / after[1], 0.99 * before[0] / before[1]);
    EXPECT_DOUBLE_EQ(after[1] / after[2], before[1] / before[2]);

    // a new configured count resets the weights
    how.threads = 3;
    split.run(how, 250, [](int, Share) {});
    how.threads = 4;
    split.run(how, 250, [](int, Share) {});
    EXPECT_NEAR(split.weights().weights()[0] / split.weights().weights()[2], 1, 0.011);
}

TEST(StepThreads, EveryJobRunsOnceWhetherAWorkerOrTheCallerTakesIt) {
    WorkerPool pool;
    std::vector<std::atomic<int>> runs(4);
    std::atomic<int> onCaller{0};
    const auto caller = std::this_thread::get_id();
    for (int round = 0; round < 300; ++round) {
        // jobs of varied length, so that workers are sometimes still busy, spinning or asleep
        const int last = pool.run(3, [&](int i) {
            ++runs[static_cast<std::size_t>(i)];
            if (i != 0 && std::this_thread::get_id() == caller) ++onCaller;
            if ((round + i) % 7 == 0) std::this_thread::sleep_for(std::chrono::microseconds(300));
        });
        EXPECT_GE(last, 0);
        EXPECT_LE(last, 3);
        if (round % 100 == 99) std::this_thread::sleep_for(std::chrono::milliseconds(5)); // workers fall asleep
    }
    for (const auto& n : runs)
        EXPECT_EQ(n.load(), 300);
    EXPECT_LT(onCaller.load(), 3 * 300); // the workers took part
}

TEST(StepThreads, AWorkersErrorReachesTheCallerAfterAllHaveFinished) {
    WorkerPool pool;
    std::atomic<int> finished{0};
    EXPECT_THROW(pool.run(3,
                          [&](int i) {
                              if (i == 2) throw std::runtime_error("worker");
                              std::this_thread::sleep_for(std::chrono::milliseconds(5));
                              ++finished;
                          }),
                 std::runtime_error);
    EXPECT_EQ(finished.load(), 3);
    // the pool is still usable
    std::atomic<int> ran{0};
    pool.run(3, [&](int) { ++ran; });
    EXPECT_EQ(ran.load(), 4);
}

TEST(StepThreads, LoadBalancingLogShowsWeightsGapUtilisationAndShares) {
    std::FILE* log = std::tmpfile();
    ASSERT_NE(log, nullptr);
    StepThreads split;
    StepThreading how;
    how.threads = 5;
    how.particlesPerExtraThread = 10;
    how.loadBalanceLog = log;
    for (int step = 0; step < 2; ++step)
        split.run(how, 100, [](int, Share) { std::this_thread::sleep_for(std::chrono::milliseconds(2)); });
    std::rewind(log);
    std::string text(4096, '\0');
    text.resize(std::fread(text.data(), 1, text.size(), log));
    std::fclose(log);
    const std::string weight = R"(\t[0-9.e-]+)";
    const std::string head = R"(\n\tgap=-?\d+e-?\d+\tutil=[0-9.]+%=[0-9.]+%\(wait\)\*[0-9.]+%\(gap\)\n\t\t)";
    const std::string share = R"(\d:\d{3,} \d{3,} \d+)";
    const std::string oneStep = "(" + weight + "){5}" + head + share + R"(\t)" + share + R"(\t)" + share + R"(\t)" +
                                share + R"(\n\t\t)" + share + R"(\t)";
    EXPECT_TRUE(std::regex_match(text, std::regex(oneStep + oneStep))) << text;
}

} // namespace
} // namespace trakona
