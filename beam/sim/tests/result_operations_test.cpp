// The run loop's results operations in a program folder: the known results of a lattice come from
// results.dat and the lattice's sample file, the newest result's lattice, storing signed and
// unsigned results and the statistics of results.txt.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/tests/CapturedMessages.h"
#include "platform/BasicRandom.h"
#include "sim/ResultOperations.h"
#include "common/tests/TempFolder.h"

namespace trakona {
namespace {

class ResultOperationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        cwd_ = std::filesystem::current_path();
        std::filesystem::create_directories(folder_.path() / "lattices");
        std::filesystem::create_directories(folder_.path() / "samplefiles");
        folder_.write("lattices/Demo.txt", "D1 [1m 2m]\n");
        std::filesystem::current_path(folder_.path());
        cmd_ = parseCommandLine("trakona -c");
    }
    void TearDown() override { std::filesystem::current_path(cwd_); }
    RunContext context() const { return {settings_, cmd_, template_, user_, 1, nullptr}; }

    test::TempFolder folder_;
    CapturedMessages messages_;
    std::filesystem::path cwd_;
    Settings settings_;
    CommandLine cmd_;
    SimulationTemplate template_;
    std::string user_ = "tester";
    ResultOperations ops_;
};

TEST_F(ResultOperationsTest, KnownResultsComeFromTheDatabaseAndTheSampleFile) {
    folder_.write("results.dat", "a=100;\r\n1.0 [v4.44d] <Demo>\r\na=200;\r\n2.0 [v4.44d] <Other>\r\n");
    folder_.write("samplefiles/Demo.txt", "a=300;\r\n3.0 [v4.44d] <Demo>\r\n");
    ops_.loadResults();
    EXPECT_EQ(ops_.latticeOfLastResult(), "Other");
    Design design;
    design.lattice = "Demo";
    ops_.makeGenome(context(), design, kSetFromFile); // the newest local result of the lattice
    ASSERT_TRUE(design.genome);
    EXPECT_EQ(design.genome->text(), "a=100;");
    folder_.write("results.dat", "");
    ops_.loadResults();
    design.genome.reset();
    ops_.makeGenome(context(), design, kSetFromFile); // else the sample results' last
    EXPECT_EQ(design.genome->text(), "a=300;");
    platform::seedBasicRandom(1);
    design.genome.reset();
    ops_.makeGenome(context(), design, kMutate); // bred from the one sample result
    EXPECT_EQ(design.genome->find("#gen")->level, kMutate);
    EXPECT_TRUE(design.genome->find("a"));
}

TEST_F(ResultOperationsTest, StoredResultsAreSignedUnlessTheCommandLineSaysOtherwise) {
    // a rechecked result out of reach, so that new results are stored at once
    folder_.write("results.dat", "a=999;#runs=5;\r\n100.000000 [v4.44d] <Demo>\r\n");
    ops_.loadResults();
    Design design;
    design.lattice = "Demo";
    design.genome = std::make_shared<Genome>(Genome::fromText("a=001;#gen=1;", true));
    ops_.storeResult(context(), design, 12.5, 3.4, "Demo");
    cmd_ = parseCommandLine("trakona -c -/2");
    ops_.storeResult(context(), design, 12.5, 3.4, "Demo");
    const std::string text = folder_.read("results.txt");
    const std::string unsigned_ = "a=001;#gen=1;#runs=1;\r\n12.500000 (3.4 Mpts) [v4.44d] <Demo>\r\n";
    ASSERT_GT(text.size(), unsigned_.size());
    EXPECT_EQ(text.substr(text.size() - unsigned_.size()), unsigned_);
    EXPECT_NE(text.find("<Demo> {"), std::string::npos);
    EXPECT_EQ(ops_.results().size(), 3u);
    EXPECT_EQ(ops_.resultsFileStats(), (std::pair<std::uint64_t, int>{text.size(), 2}));
    EXPECT_FALSE(folder_.exists("queuecli.txt"));
}

} // namespace
} // namespace trakona
