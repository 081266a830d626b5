// The queue of results and quarantine: taking queued results, storing results (quarantine,
// rechecks, release with the trimmed mean), "TEST" records and removing the first record.
#include <gtest/gtest.h>

#include <filesystem>

#include "lattice/ResultQueue.h"
#include "lattice/tests/ResultsTestSupport.h"

namespace trakona {
namespace {

using test::Messages;
using test::TempFolder;

// Fixture for the queue tests. Each test gets its own temporary folder, holding the lattice files,
// the database, the outbox and the queue file, plus a fresh queue state and results list.
class ResultQueueTest : public ::testing::Test {
protected:
    // Both lattice files exist so that records naming "Demo" or "Other" count as present, while a
    // name with no file (such as "Gone") is dropped when taken. runsRequired = 5 means a
    // quarantined result is released only after its fifth stored run.
    void SetUp() override {
        folder_.write("lattices/Demo.txt", "D1 [1m 2m]\n");
        folder_.write("lattices/Other.txt", "D1 [1m 2m]\n");
        files_.database = folder_.file("results.dat");
        files_.outbox = folder_.file("results.txt");
        files_.latticeFolder = folder_.file("lattices");
        queue_.file = folder_.file("queue.txt");
        queue_.runsRequired = 5;
    }
    // The caller's lattice defaults to empty. The signing callback stays null unless a test sets
    // sign_.
    std::shared_ptr<Genome> take(std::string lattice = "") {
        return takeQueuedResult(queue_, lattice, sign_, files_.latticeFolder);
    }
    // Every store names the lattice "Demo" and uses the default format. Depending on the case, it
    // writes into results_, the queue file, or the database and outbox.
    void store(Genome& g, double score, double work) {
        storeResult(g, score, work, "Demo", sign_, results_, ResultsFormat{}, queue_, files_);
    }
    bool queueExists() const { return std::filesystem::exists(queue_.file); }

    TempFolder folder_;
    // Collects the messages printed during a test; the tests query it with contains and count.
    Messages messages_;
    ResultFiles files_;
    QueueState queue_;
    ResultsList results_;
    // With no callback, records are written without a code in braces.
    const SigningCallback* sign_ = nullptr;
};

// The five scores 10, 1, 5, 7, 3 give a trimmed mean of 5: the lowest (1) and highest (10) are
// dropped and 3, 5, 7 are averaged. The work is 1 + 4 × 2 = 9 Mpts.
TEST_F(ResultQueueTest, QuarantineOfFiveRunsReleasesTheTrimmedMeanAndSummedWork) {
    Genome g = Genome::fromText("a=012;b=958;#gen=3;", true);
    store(g, 10, 1.0); // no rechecked result: quarantine starts
    EXPECT_TRUE(messages_.contains("Initiating quarantine of score 10"));
    EXPECT_TRUE(messages_.contains("  (no rechecked scores for Demo found)"));
    EXPECT_TRUE(results_.empty());
    // The first store marks the genome with #runs=1 and #queued=1 and puts the record in the queue
    // file instead of the results.
    EXPECT_EQ(folder_.read("queue.txt"),
              "a=012;b=958;#gen=3;#runs=1;#queued=1;\r\n10.000000 (1.0 Mpts) [v4.44d] <Demo>\r\n");
    const double scores[] = {1, 5, 7, 3};
    for (int i = 0; i < 4; ++i) {
        auto next = take();
        ASSERT_TRUE(next);
        EXPECT_TRUE(queue_.inQueue);
        EXPECT_EQ(queue_.scores.size(), static_cast<std::size_t>(i + 1));
        // The taken genome's #runs equals the number of runs already stored, so it rises by one on
        // each pass.
        EXPECT_EQ(next->find("#runs")->level, i + 1);
        store(*next, scores[i], 2.0);
    }
    EXPECT_TRUE(messages_.contains("Quarantined result has now been run 5 of 5 times"));
    EXPECT_TRUE(messages_.contains("Result passed quarantine with score 5, will be added to results file"));
    EXPECT_FALSE(queueExists());
    // On release the #queued marker is gone, #runs counts all five runs, and the queue file is
    // deleted because this was its only record.
    const std::string expected = "a=012;b=958;#gen=3;#runs=5;\r\n5.000000 (9.0 Mpts) [v4.44d] <Demo>\r\n";
    EXPECT_EQ(folder_.read("results.dat"), expected);
    EXPECT_EQ(folder_.read("results.txt"), expected);
    ASSERT_EQ(results_.size(), 1u);
    EXPECT_DOUBLE_EQ(results_[0].score, 5);
    // With the queue file deleted, there is nothing left to take.
    EXPECT_FALSE(take()); // nothing left
}

// Only the "Demo" record with #runs=5 counts as rechecked, so the best rechecked score is 4. The
// "Other" record (50) is excluded by its lattice, and the #runs=4 record (40) by its run count.
TEST_F(ResultQueueTest, OnlyScoresBelowTheBestRecheckedOneSkipQuarantine) {
    Genome rechecked = Genome::fromText("a=001;#runs=5;", true);
    ResultFields f;
    f.scores = {4};
    f.lattice = "Demo";
    results_.push_back(makeResult(rechecked, f, ResultsFormat{}));
    f.scores = {50};
    f.lattice = "Other"; // another lattice's record does not count
    results_.push_back(makeResult(Genome::fromText("a=002;#runs=5;", true), f, ResultsFormat{}));
    f.scores = {40};
    f.lattice = "Demo"; // not rechecked often enough
    results_.push_back(makeResult(Genome::fromText("a=003;#runs=4;", true), f, ResultsFormat{}));

    Genome lower = Genome::fromText("a=010;", true);
    // 3.99 is below 4, so it goes straight into the results with #runs=1 and no queue file is
    // made.
    store(lower, 3.99, 1);
    EXPECT_FALSE(messages_.contains("Initiating quarantine"));
    EXPECT_FALSE(queueExists());
    EXPECT_EQ(results_.back().genome, "a=010;#runs=1;");

    Genome equal = Genome::fromText("a=011;", true);
    // A score equal to the best rechecked one is not below it, so it is quarantined.
    store(equal, 4, 1);
    EXPECT_TRUE(messages_.contains("  (best rechecked score for Demo is 4)"));
    EXPECT_TRUE(queueExists());
    EXPECT_TRUE(queue_.inQueue);

    queue_.runsRequired = 1;
    Genome quick = Genome::fromText("a=012;", true);
    // Clearing inQueue makes the next store count as a new result rather than as a run of the
    // queued "a=011" record. With runsRequired = 1, the quarantine ends on this same store.
    queue_.inQueue = false;
    store(quick, 99, 1);
    EXPECT_TRUE(messages_.contains("Quarantine finished rather quickly (only 1 result needed)"));
    EXPECT_EQ(results_.back().genome, "a=012;#runs=1;");
}

TEST_F(ResultQueueTest, TestRecordsRunOnceAndLeaveTheQueue) {
    // Two TEST records. The first is taken, and after it is stored it sits at the front of the
    // queue as a quarantine record while the second TEST record stays behind it.
    folder_.write("queue.txt", "x=5;#gen=2;\r\nTEST <Demo>\r\ny=6;\r\nTEST <Demo>\r\n");
    auto g = take();
    ASSERT_TRUE(g);
    EXPECT_TRUE(messages_.contains("Testing result from queue file"));
    // Levels are padded to three digits, #gen is not carried into the taken genome, and #queued is
    // added.
    EXPECT_EQ(g->text(), "x=005;#queued=2;");
    // A TEST record is not a quarantine record, so the queue state is not marked as in a queue.
    EXPECT_FALSE(queue_.inQueue);
    store(*g, 1, 1);
    // an ordinary score is better than nothing rechecked, so it goes into quarantine, at the front
    EXPECT_EQ(folder_.read("queue.txt"), "x=005;#queued=1;#runs=1;\r\n1.000000 (1.0 Mpts) [v4.44d] <Demo>\r\n"
                                         "y=6;\r\nTEST <Demo>\r\n");
}

// Each case rewrites the queue file and calls takeQueuedResult once. The case records whether a
// genome came back and what the file holds afterwards.
TEST_F(ResultQueueTest, WhatTakingLeavesAndDrops) {
    struct Case {
        const char* what;
        const char* queue;
        const char* lattice; // the caller's
        bool taken;
        const char* left; // the queue file afterwards ("" deleted)
    };
    // An ordinary record has no #queued or #runs markers. A quarantined one carries both, plus its
    // comma-separated scores and summed work.
    const std::string ordinary = "a=001;\r\n1.000000 [v4.44d] <Demo>\r\n";
    const std::string quarantined = "a=001;#queued=1;#runs=2;\r\n1.000000,2.000000 (3.0 Mpts) [v4.44d] <Demo>\r\n";
    // The last case passes "demo" for a record of "Demo", so the lattice match ignores case.
    // Dropping the "Gone" record does not take the next record in the same call, while dropping
    // the old version does.
    const Case cases[] = {
        {"an ordinary record is never passed", ordinary.c_str(), "", false, ordinary.c_str()},
        {"a record of another lattice waits", quarantined.c_str(), "Other", false, quarantined.c_str()},
        {"a record without lattice waits", "a=001;\r\nTEST\r\n", "", false, "a=001;\r\nTEST\r\n"},
        {"a lattice no longer present is dropped", "a=001;\r\nTEST <Gone>\r\nb=1;\r\nTEST <Demo>\r\n", "", false,
         "b=1;\r\nTEST <Demo>\r\n"},
        {"an old version is dropped", "a=001;\r\n1.0 [v4.2] <Demo>\r\nb=1;\r\nTEST <Demo>\r\n", "", true,
         "b=1;\r\nTEST <Demo>\r\n"},
        {"a quarantined record", quarantined.c_str(), "demo", true, quarantined.c_str()},
    };
    for (const auto& c : cases) {
        folder_.write("queue.txt", c.queue);
        std::string lattice = c.lattice;
        const auto g = takeQueuedResult(queue_, lattice, sign_, files_.latticeFolder);
        EXPECT_EQ(static_cast<bool>(g), c.taken) << c.what;
        EXPECT_EQ(queueExists() ? folder_.read("queue.txt") : "", c.left) << c.what;
    }
    // the quarantined record filled the queue state
    EXPECT_TRUE(queue_.inQueue);
    EXPECT_EQ(queue_.scores, (std::vector<double>{1, 2}));
    EXPECT_DOUBLE_EQ(queue_.work, 3);
    // With the queue file removed, take returns nothing and also clears inQueue.
    std::filesystem::remove(queue_.file);
    EXPECT_FALSE(take());
    EXPECT_FALSE(queue_.inQueue);
}

TEST_F(ResultQueueTest, RecordsWithABadCodeAreDroppedNotRunInPlaceOfTheNext) {
    // A fixed code of AB CD, so a stored record carries "{ABCD}" and any other code counts as bad.
    const SigningCallback signer = [](const ResultRecord&) { return ResultCode{0xAB, 0xCD}; };
    sign_ = &signer;
    Genome g = Genome::fromText("a=001;", true);
    store(g, 1, 1);
    const std::string good = folder_.read("queue.txt");
    EXPECT_NE(good.find("{ABCD}"), std::string::npos);
    // Puts a record with code {0000} in front of the good one. Taking must drop it with a warning
    // and return the next record, "a=001", rather than the rejected one.
    folder_.write("queue.txt", "b=002;#queued=1;\r\n1.000000 (1.0 Mpts) [v4.44d] <Demo> {0000}\r\n" + good);
    auto next = take();
    ASSERT_TRUE(next);
    EXPECT_TRUE(messages_.contains("[WARNING] Record rejected due to bad checksum: was {0000}"));
    EXPECT_EQ(next->find("a")->level, 1);
    // The file afterwards holds only the good record, since the bad one was removed from it.
    EXPECT_EQ(folder_.read("queue.txt"), good);
}

// The record taken for a recheck is still written back to the queue file, with both scores and
// work 1 + 1 = 2, even though the file vanished and the removal step reports a fatal error.
TEST_F(ResultQueueTest, AQueueThatVanishedDuringARecheckIsFatalButKeepsTheRecord) {
    Genome g = Genome::fromText("a=001;", true);
    store(g, 1, 1);
    auto next = take();
    ASSERT_TRUE(next);
    std::filesystem::remove(queue_.file);
    store(*next, 2, 1);
    EXPECT_TRUE(messages_.contains("[FATAL] Failed to delete result out of non-existant queue."));
    EXPECT_EQ(folder_.read("queue.txt"), "a=001;#runs=2;#queued=1;\r\n1.000000,2.000000 (2.0 Mpts) [v4.44d] <Demo>\r\n");
}

// The leading "garbage" line is dropped along with the first record.
TEST_F(ResultQueueTest, RemovingTheFirstRecord) {
    folder_.write("queue.txt", "garbage\r\na=1;\r\nTEST <Demo>\r\nb=2;\r\nTEST <Demo>\r\n");
    EXPECT_TRUE(removeFirstQueued(queue_.file));
    EXPECT_EQ(folder_.read("queue.txt"), "b=2;\r\nTEST <Demo>\r\n");
    // Removing the last record deletes the file. Once the file is gone, removal returns false and
    // leaves no ".tmp" file behind.
    EXPECT_TRUE(removeFirstQueued(queue_.file));
    EXPECT_FALSE(queueExists());
    EXPECT_FALSE(removeFirstQueued(queue_.file));
    EXPECT_FALSE(std::filesystem::exists(queue_.file + ".tmp"));
}

// An empty queue path disables the queue: the result goes straight to the database, #queued is
// stripped from the genome, and nothing can be taken.
TEST_F(ResultQueueTest, WithoutAQueueResultsAreStoredDirectly) {
    queue_.file.clear();
    Genome g = Genome::fromText("a=001;#queued=1;", true);
    store(g, 12.5, 3.4);
    EXPECT_EQ(folder_.read("results.dat"), "a=001;\r\n12.500000 (3.4 Mpts) [v4.44d] <Demo>\r\n");
    EXPECT_FALSE(take());
}

} // namespace
} // namespace trakona
