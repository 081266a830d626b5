/*
 * Drives runProgram end to end against fakes: each test sets fixture fields, calls run with a
 * command line, and checks what the fakes recorded. The nested Operations implements RunOperations
 * by reading and writing the fixture's fields. Tests use it to steer lattice choice, build
 * success, step count and the close step before a run, and read back builds, chosen, modes and
 * stored afterwards. StepSimulation finishes after a set number of steps or raises SIGTERM at one,
 * which is how a quit is produced. The shared FakeDisplay Log carries scripted frames, pointer
 * moves and quits in, and controls, statuses and notices out.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <type_traits>
#include <utility>

#include "FakeDisplay.h"
#include "common/tests/TempFolder.h"
#include "common/MessageChannel.h"
#include "common/tests/CapturedMessages.h"
#include "platform/Signals.h"
#include "sim/MainLoop.h"

using namespace trakona;

namespace {

// A simulation that finishes after a number of steps, or asks to close at one.
class StepSimulation : public RunSimulation {
public:
    // steps is the count at which activeParticles drops to zero; closeAt is the step that raises
    // SIGTERM, and -1 never matches because done_ starts at 0 and only grows.
    StepSimulation(int steps, int closeAt) : steps_(steps), closeAt_(closeAt) {}
    // Raising SIGTERM from inside a step hits the run loop's close handling mid-run; the signal
    // handler and close request are reset afterwards so the next run is not affected.
    void trackStep(int) override {
        ++done_;
        if (done_ == closeAt_) std::raise(SIGTERM);
    }
    // Each step counts as 10 ps (1e-11 s): 4 steps give 0.04 ns, shown as "0.0ns" after a restore,
    // and about 400 steps reach 4 ns.
    double time() const override { return done_ * 1e-11; }
    double tMax() const override { return tMax_; }
    void setTMax(double t) override { tMax_ = t; }
    // Ten live particles until done_ reaches steps_, then none; with the default steps = 3 the
    // tests expect a stored result after the third step.
    int activeParticles() const override { return done_ < steps_ ? 10 : 0; }
    int totalParticles() const override { return 10; }
    // Also the score, through Operations::score: 3 steps give 3e-5, which std::to_string prints as
    // 0.000030.
    double workMpts() const override { return done_ * 1e-5; }
    std::string machineName() const override { return "machine"; }
    // Public so saveRun can read the step count and restoreRun can set it directly.
    int done_ = 0;

private:
    int steps_, closeAt_;
    // Far beyond any run, so only the step count or a close ends a run unless the loop calls
    // setTMax.
    double tMax_ = 1e20;
};

// A genome the fakes recognise: the gene "mark" at level 42.
std::shared_ptr<Genome> markedGenome() {
    // Gene "mark" at level 42 is what isMarked checks, so a design that reaches buildSimulation
    // must have had its genome from one of these fakes.
    auto g = std::make_shared<Genome>();
    g->set("mark", 42);
    return g;
}

// The design's genome is typed: anything but a genome does not compile.
static_assert(!std::is_assignable_v<decltype((std::declval<Design&>().genome)), int>);
// The same compile-time check for the design's queue; the extra parentheses make decltype give a
// reference to the member, so assignability is tested on the member itself.
static_assert(!std::is_assignable_v<decltype((std::declval<Design&>().queue)), int>);

// The && chain short-circuits, so a null genome or a missing gene gives false instead of
// dereferencing a null result.
bool isMarked(const Design& d) {
    return d.genome && d.genome->find("mark") && d.genome->find("mark")->level == 42;
}

class RunLoop : public ::testing::Test {
protected:
    // The run loop's collaborators, faked on the fixture's fields: a lattice to choose, marked
    // genomes, simulations of a number of steps, results kept as text.
    struct Operations : RunOperations {
        // Holds only a reference to the fixture, so every call reads the fixture fields as they
        // are at that moment, not as they were when ops was built.
        explicit Operations(RunLoop& t) : t(t) {}
        RunLoop& t;
        std::string lastResult, queued;
        // Default reply to newestVersion; NewVersionNoticeWithAutoSend replaces it to get a notice
        // shown.
        std::pair<std::string, std::string> newest{"Unknown", ""};
        // Optional hooks: onBuild sees each build's context and design, onStore, when set, runs
        // instead of recording into stored.
        std::function<void(const RunContext&, const Design&)> onBuild;
        std::function<void(const RunContext&)> onStore;

        // Counted so tests can prove no lattice was chosen when a recheck, the queue or a named
        // lattice supplied one.
        std::string chooseLattice(const RunContext&) override {
            ++t.chosen;
            return t.lattice;
        }
        std::string latticeOfLastResult() override { return lastResult; }
        // With queued empty the design is left alone; otherwise it gets the queued lattice and a
        // marked genome, so makeGenome is never called and modes stays empty.
        void takeQueuedResult(const RunContext&, Design& d) override {
            if (queued.empty()) return;
            d.lattice = queued;
            d.genome = markedGenome();
        }
        // Records each mode; tests expect -2 for a single -once run and -1 for each recheck.
        void makeGenome(const RunContext&, Design& d, int mode) override {
            t.modes.push_back(mode);
            d.genome = markedGenome();
        }
        // onBuild runs before the buildWorks check, so hooks also see failing builds; nullptr
        // stands for a lattice that cannot be built, and ThousandFailedBuildsAreFatal counts 1000
        // such calls.
        std::unique_ptr<RunSimulation> buildSimulation(const RunContext& ctx, const Design& d) override {
            ++t.builds;
            t.threads = ctx.threads;
            if (onBuild) onBuild(ctx, d);
            if (!t.buildWorks) return nullptr;
            EXPECT_TRUE(isMarked(d));
            return std::make_unique<StepSimulation>(t.steps, t.closeAt);
        }
        // Every display opened shares the fixture's Log, so scripted quits and records outlive the
        // display object the run destroys.
        std::unique_ptr<Display> openDisplay() override {
            auto d = std::make_unique<test::FakeDisplay>();
            d->log = t.display;
            return d;
        }
        std::pair<std::string, std::string> newestVersion() override { return newest; }
        // Bytes and result count of the results file; OnlyResultsFilesWorthSendingAreSent varies
        // them around the sending threshold.
        std::pair<std::uint64_t, int> stats{0, 0};
        int sends = 0;
        std::pair<std::uint64_t, int> resultsFileStats() override { return stats; }
        // Counts the attempt; the result is true for every call, since sends is at least 1 after
        // the increment.
        bool sendResults(const RunContext&, const std::string&) override { return ++sends > 0; }
        double score(const RunSimulation& s) override { return s.workMpts(); }
        // With onStore set only the hook runs; otherwise stores "lattice name score", with score
        // formatted by std::to_string to six decimals.
        void storeResult(const RunContext& ctx, const Design& d, double score, double,
                         const std::string& name) override {
            if (onStore) return onStore(ctx);
            t.stored.push_back(d.lattice + " " + name + " " + std::to_string(score));
        }
        // Writes "lattice:steps", the exact text restoreRun splits at the first colon.
        std::string saveRun(const RunSimulation& s, const Design& d) override {
            return d.lattice + ":" + std::to_string(static_cast<const StepSimulation&>(s).done_);
        }
        // Reads every remaining byte, takes the lattice before the first colon and the step count
        // after it, and resumes a StepSimulation with no close step; std::stoi throws if the count
        // part holds no number.
        std::unique_ptr<RunSimulation> restoreRun(const RunContext&, ByteReader& in, Design& d) override {
            std::string bytes(in.remaining(), '\0');
            in.raw(bytes.data(), bytes.size());
            t.restoredFrom = bytes;
            d.lattice = bytes.substr(0, bytes.find(':'));
            d.genome = markedGenome();
            auto sim = std::make_unique<StepSimulation>(t.steps, -1);
            sim->done_ = std::stoi(bytes.substr(bytes.find(':') + 1));
            return sim;
        }
    };

    // The working directory is saved because a run changes into the temp folder; the config turns
    // auto-send and battery sleep off so runs neither send nor pause.
    void SetUp() override {
        cwd_ = std::filesystem::current_path();
        // Normal priority keeps the test process as it is.
        dir.write("config.txt", "Auto-send results ([Y]es, [N]o): N\nSleep on battery power: N\n"
                                "Priority for background running ([N]ormal, [L]ow, [B]ackground): N\n");
    }
    // Undoes what a run may leave: the changed working directory, a SIGTERM handler and a pending
    // close request, so the next test starts without them.
    void TearDown() override {
        std::filesystem::current_path(cwd_);
        std::signal(SIGTERM, SIG_DFL);
        platform::clearCloseRequest();
    }
    // The program path sits inside the temp folder; OneRunIsStoredAndLeavesNoAutoSave expects the
    // run to end with that folder as working directory.
    int run(const std::string& switches) { return runProgram(dir.file("trakona") + " " + switches, ops); }
    // Exact match against any captured message, not a substring search.
    bool shown(const std::string& text) const {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    test::TempFolder dir;
    // Shared with every FakeDisplay a run opens; tests script it before a run and inspect it
    // after.
    std::shared_ptr<test::FakeDisplay::Log> display = std::make_shared<test::FakeDisplay::Log>();
    Operations ops{*this};
    CapturedMessages captured;
    // Alias for the captured messages, so tests can clear and search them between runs.
    std::vector<std::string>& texts = captured.texts;
    std::vector<std::string> stored;
    std::vector<int> modes;
    std::string lattice = "muon_v5", restoredFrom;
    // steps = 3 gives a short run scoring 3e-5; closeAt = -1 never raises SIGTERM.
    int chosen = 0, builds = 0, threads = 0, steps = 3, closeAt = -1;
    bool buildWorks = true;

private:
    std::filesystem::path cwd_;
};

// -singlethread gives the build context 1 thread; the run completes, so no console auto-save file
// (autocli.sav) is left behind.
TEST_F(RunLoop, OneRunIsStoredAndLeavesNoAutoSave) {
    EXPECT_EQ(run("-c -once -singlethread"), 0);
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(dir.path()));
    EXPECT_EQ(stored, std::vector<std::string>{"muon_v5 machine 0.000030"});
    EXPECT_EQ(modes, std::vector<int>{-2});
    EXPECT_EQ(threads, 1);
    EXPECT_TRUE(shown("- Starting -"));
    EXPECT_TRUE(shown("No file present"));
    EXPECT_FALSE(dir.exists("autocli.sav"));
}

// -r3 stores three results, each from latticeOfLastResult with makeGenome mode -1, and
// chooseLattice is never called.
TEST_F(RunLoop, RecheckRunsAsOftenAsAsked) {
    ops.lastResult = "newest";
    EXPECT_EQ(run("-c -r3"), 0);
    EXPECT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0].substr(0, 7), "newest ");
    EXPECT_EQ(modes, std::vector<int>(3, -1));
    EXPECT_EQ(chosen, 0);
    EXPECT_FALSE(shown("Searching for auto-saved file...")); // no restore in recheck mode
}

TEST_F(RunLoop, QueuedResultIsRecheckedFirst) {
    ops.queued = "queued";
    EXPECT_EQ(run("-c -once"), 0);
    EXPECT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].substr(0, 7), "queued ");
    EXPECT_EQ(chosen, 0);
    EXPECT_TRUE(modes.empty());
}

// With -q and nothing queued, the run ends before any build.
TEST_F(RunLoop, QueueOnlyEndsWhenTheQueueIsEmpty) {
    EXPECT_EQ(run("-c -q"), 0);
    EXPECT_TRUE(shown("No more results from queue to check."));
    EXPECT_EQ(builds, 0);
}

TEST_F(RunLoop, NoLatticeIsFatal) {
    lattice.clear();
    run("-c");
    EXPECT_EQ(texts.back(), "[FATAL] No lattice files, or lattice directory doesn't exist.");
}

// Each attempt returns nullptr; the loop gives up after exactly 1000 builds, with exit code 1 and
// the fatal text last.
TEST_F(RunLoop, ThousandFailedBuildsAreFatal) {
    buildWorks = false;
    EXPECT_EQ(run("-c"), 1);
    EXPECT_EQ(builds, 1000);
    EXPECT_EQ(texts.back(),
              "[FATAL] No lattices found compatible with current Trakona version - please upgrade.");
}

// -init builds once and stops before any result is stored.
TEST_F(RunLoop, HaltAfterInitialisation) {
    EXPECT_EQ(run("-init"), 0);
    EXPECT_EQ(builds, 1);
    EXPECT_TRUE(stored.empty());
}

// The lower-case name on the command line matches lattices/Muon_V7.txt without regard to case, and
// the build receives the file's own spelling.
TEST_F(RunLoop, LatticeNameTakesTheFileSpelling) {
    std::filesystem::create_directories(dir.path() / "lattices");
    dir.write("lattices/Muon_V7.txt", "");
    std::string built;
    ops.onBuild = [&](const RunContext&, const Design& d) { built = d.lattice; };
    EXPECT_EQ(run("-c -once muon_v7"), 0);
    EXPECT_EQ(built, "Muon_V7");
    EXPECT_EQ(chosen, 0);
}

// The first -b run closes at step 4 and saves "muon_v5:4" in auto.sav instead of storing. The
// second run restores it, runs the remaining 6 of 10 steps, stores once and removes the save.
// builds is not reset between the runs, so the count of 1 is the first run's build.
TEST_F(RunLoop, QuitSavesTheRunAndTheNextStartResumesIt) {
    steps = 10;
    closeAt = 4;
    EXPECT_EQ(run("-b"), 0);
    EXPECT_TRUE(stored.empty());
    ASSERT_TRUE(dir.exists("auto.sav"));
    std::signal(SIGTERM, SIG_DFL);
    platform::clearCloseRequest();

    closeAt = -1;
    texts.clear();
    EXPECT_EQ(run("-b -once"), 0);
    EXPECT_EQ(restoredFrom, "muon_v5:4");
    EXPECT_TRUE(shown("Restored simulation at 0.0ns"));
    EXPECT_EQ(builds, 1); // the restored run needed no new build
    EXPECT_EQ(stored.size(), 1u);
    EXPECT_FALSE(dir.exists("auto.sav"));
}

// A stored score starting 0.0040 means 400 to 409 steps at 1e-5 each, so the run stopped near 4 ns
// of simulated time, far short of a million steps.
TEST_F(RunLoop, OuterLoopDebuggingLimitsTheRunTime) {
    steps = 1000000;
    EXPECT_EQ(run("-c -once -outerloop"), 0);
    ASSERT_EQ(stored.size(), 1u); // about 400 steps of 10 ps reach 4 ns
    EXPECT_EQ(stored[0].substr(0, 22), "muon_v5 machine 0.0040");
}

// quitAtFrame 3 gives frames 0 to 3, so four controls and statuses; steps per frame start at 1 and
// double after each quick frame to 2, 4, 8.
TEST_F(RunLoop, GraphicsFramesAdaptUntilTheUserQuits) {
    steps = 1000000;
    display->quitAtFrame = 3;
    EXPECT_EQ(run(""), 0);
    EXPECT_TRUE(stored.empty());
    EXPECT_TRUE(dir.exists("autogfx.sav")); // quitting saves the run
    EXPECT_EQ(display->settingsSaved, 1);
    EXPECT_EQ(display->shutdowns, 1);
    EXPECT_EQ(display->prepared, 1);
    ASSERT_EQ(display->controls.size(), 4u);
    // Quick frames double the steps per frame each time.
    EXPECT_EQ(display->controls[0].stepsPerFrame, 2);
    EXPECT_EQ(display->controls[1].stepsPerFrame, 4);
    EXPECT_EQ(display->controls[2].stepsPerFrame, 8);
    ASSERT_EQ(display->statuses.size(), 4u);
    EXPECT_EQ(display->statuses[3].lattice, "muon_v5");
    EXPECT_EQ(display->statuses[3].totalParticles, 10);
}

TEST_F(RunLoop, ScreensaverEndsWhenThePointerMovesAwayFromWhereItWasAtTheStart) {
    // The pointer starts far from the middle of the 80 x 25 screen (where a window that is still
    // going full screen may not have put it): only moving more than a tenth of the screen's width
    // from there ends the run.
    steps = 1000000;
    display->pointer = {3, 2};
    display->pointerMovesAtFrame = 4;
    display->pointerMovedTo = {3 + 7, 2};
    display->quitAtFrame = 12;
    const int quitCode = run("-scr");
    // A tenth of 80 columns is 8: the move of 7 leaves the run going until the scripted quit, 13
    // frames in all.
    EXPECT_EQ(display->frames, 13); // a move of 7 is not enough: the user's quit ends it
    *display = test::FakeDisplay::Log{};
    display->pointer = {3, 2};
    display->pointerMovesAtFrame = 4;
    display->pointerMovedTo = {3 + 9, 2};
    display->quitAtFrame = 12;
    EXPECT_EQ(run("-scr"), quitCode); // ended as a quit ends it
    EXPECT_EQ(display->frames, 4);
}

TEST_F(RunLoop, NewVersionNoticeWithAutoSend) {
    dir.write("config.txt", "Auto-send results ([Y]es, [N]o): Y\nSleep on battery power: N\n"
                            "Priority for background running ([N]ormal, [L]ow, [B]ackground): N\n");
    dir.write("user.txt", "tester");
    // Frame 0 quits at once, so the run only gets as far as showing the notice and the greeting.
    display->quitAtFrame = 0;
    ops.newest = {"v4.50", "Faster tracking."};
    EXPECT_EQ(run(""), 0);
    ASSERT_EQ(display->notices.size(), 1u);
    EXPECT_EQ(
        display->notices[0],
        "New version v4.50 available from website!  (You are using version v4.44d)\n\nFaster tracking.");
    EXPECT_TRUE(shown("Hello, tester"));
}

// Sending needs at least 100000 bytes or at least 50 results: 99999 bytes with 49 results is
// refused with exit code 1, and each border case sends.
TEST_F(RunLoop, OnlyResultsFilesWorthSendingAreSent) {
    dir.write("user.txt", "tester");
    ops.stats = {99999, 49};
    EXPECT_EQ(run("-s"), 1);
    EXPECT_EQ(ops.sends, 0);
    EXPECT_TRUE(shown("The results file you are trying to send is less than 100000 bytes long and contains less "
                      "than 50 results."));
    for (const auto& stats : {std::pair<std::uint64_t, int>{100000, 0}, {0, 50}}) {
        ops.stats = stats;
        EXPECT_EQ(run("-s"), 0);
    }
    EXPECT_EQ(ops.sends, 2);

    // After a run, with auto-send on, by the same rule.
    dir.write("config.txt", "Auto-send results ([Y]es, [N]o): Y\nSleep on battery power: N\n"
                            "Priority for background running ([N]ormal, [L]ow, [B]ackground): N\n");
    // After a run with auto-send on: 99999 bytes and 49 results add no send, 50 results add one.
    ops.stats = {99999, 49};
    EXPECT_EQ(run("-c -once"), 0);
    EXPECT_EQ(ops.sends, 2);
    ops.stats = {1000, 50};
    EXPECT_EQ(run("-c -once"), 0);
    EXPECT_EQ(ops.sends, 3);
}

TEST_F(RunLoop, LoadBalancingLogIsOpenForTheRun) {
    bool open = false;
    // Checked during the build, so the log is open for the run and not only created at the end.
    ops.onBuild = [&](const RunContext& c, const Design&) { open = c.loadBalanceLog != nullptr; };
    EXPECT_EQ(run("-loadbalancing -once"), 0);
    EXPECT_TRUE(open);
    EXPECT_TRUE(dir.exists("load_balance.log"));
}

// onStore records the user name and, after the first run only, rewrites both files with write
// times an hour back. The second run still reads 3 threads and the new name. The old "Threads" key
// also comes back under its current name in config.txt.
TEST_F(RunLoop, ChangedSettingsAndUserNameAreReadBetweenRuns) {
    dir.write("user.txt", "first");
    std::vector<int> threadCounts;
    ops.onBuild = [&](const RunContext& c, const Design&) { threadCounts.push_back(c.threads); };
    ops.onStore = [&](const RunContext& c) {
        stored.push_back(c.userName);
        if (stored.size() > 1) return;
        // Another editor changes both files while the first run finishes; file times need to
        // differ, so the new files get a time in the past.
        dir.write("config.txt", "Threads: 3\nAuto-send results ([Y]es, [N]o): Y\nSleep on battery power: N\n"
                                "Priority for background running ([N]ormal, [L]ow, [B]ackground): N\n");
        dir.write("user.txt", "second");
        const auto past = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
        std::filesystem::last_write_time(dir.file("config.txt"), past);
        std::filesystem::last_write_time(dir.file("user.txt"), past);
    };
    dir.write("config.txt", "Threads: 2\nAuto-send results ([Y]es, [N]o): Y\nSleep on battery power: N\n"
                            "Priority for background running ([N]ormal, [L]ow, [B]ackground): N\n");
    EXPECT_EQ(run("-c -r2"), 0);
    EXPECT_EQ(threadCounts, (std::vector<int>{2, 3}));
    EXPECT_EQ(stored, (std::vector<std::string>{"first", "second"})); // -r2 still counts two runs
    EXPECT_TRUE(shown("Username changed..."));
    EXPECT_NE(dir.read("config.txt").find("Threads (number or 'auto'): 3"), std::string::npos);
}

// -g keeps one step per frame even though every frame is quick.
TEST_F(RunLoop, GraphicsShowsEveryStepWithG) {
    steps = 1000000;
    display->quitAtFrame = 2;
    EXPECT_EQ(run("-g"), 0);
    for (const auto& c : display->controls)
        EXPECT_EQ(c.stepsPerFrame, 1);
}

// -view never simulates: time stays 0, no graphics auto-save is written, and the display settings
// are still saved once.
TEST_F(RunLoop, ViewModeNeverSimulatesNorSaves) {
    display->quitAtFrame = 5;
    EXPECT_EQ(run("-view"), 0);
    for (const auto& c : display->controls)
        EXPECT_FALSE(c.simulating);
    EXPECT_EQ(display->statuses.back().simulationTimeNs, 0);
    EXPECT_FALSE(dir.exists("autogfx.sav"));
    EXPECT_EQ(display->settingsSaved, 1);
}

// Outside graphics, -view builds the lattice once per mode and ends without a run or a stored
// result.
TEST_F(RunLoop, ViewModeOutsideGraphicsEndsAfterBuilding) {
    for (const char* mode : {"-c", "-b"}) {
        builds = 0;
        EXPECT_EQ(run(std::string("-view ") + mode), 0) << mode;
        EXPECT_EQ(builds, 1) << mode;
        EXPECT_TRUE(stored.empty()) << mode;
    }
    EXPECT_TRUE(shown("Lattice viewing mode needs graphics mode: the lattice was built, nothing more to do"));
}

// Frames that compute nothing wait for the user instead of drawing as fast as they can; frames
// that compute never wait.
TEST_F(RunLoop, FramesWithoutComputingArePaced) {
    // Quitting at frame 4 gives waits after frames 0 to 3 only, each of at least 20 ms.
    display->quitAtFrame = 4;
    EXPECT_EQ(run("-view"), 0);
    EXPECT_EQ(display->waitFrames, (std::vector<int>{0, 1, 2, 3})); // not after the quitting frame
    for (const double w : display->waits)
        EXPECT_GE(w, 0.02);

    *display = test::FakeDisplay::Log{};
    // A computing run of a million steps records no waits at all.
    steps = 1000000;
    display->quitAtFrame = 3;
    EXPECT_EQ(run(""), 0);
    EXPECT_TRUE(display->waits.empty());
}

TEST_F(RunLoop, DisplayPreferencesAndTogglesLastAcrossRuns) {
    // display.dat turns auto view off from the first frame on.
    display->preferences.autoView = false;
    display->quitAtFrame = 0;
    EXPECT_EQ(run(""), 0);
    ASSERT_EQ(display->controls.size(), 1u);
    EXPECT_FALSE(display->controls[0].autoView);
    EXPECT_TRUE(display->controls[0].autoFrameRate);

    // R and A pressed in the first run stay off in the next one.
    std::filesystem::remove(dir.file("autogfx.sav"));
    *display = test::FakeDisplay::Log{};
    // The toggles on frame 0 make later frames single-step, so the 3-step run ends after three
    // frames and stores one result. A second run is prepared, and its frame 3 control still has
    // both toggles off.
    display->toggleAtFrame = 0;
    display->quitAtFrame = 3; // the first run ends after three single-step frames
    EXPECT_EQ(run(""), 0);
    ASSERT_EQ(stored.size(), 1u);
    ASSERT_EQ(display->controls.size(), 4u);
    EXPECT_EQ(display->prepared, 2);
    EXPECT_FALSE(display->controls[3].autoFrameRate);
    EXPECT_FALSE(display->controls[3].autoView);
}

// -cfg:net writes auto-send Y, 3 sample days and a lattice update of 12; reading the file
// afterwards turns the 3 days into 24 hours. -cfg:nonet turns these off, and an unknown set leaves
// the file byte for byte as it was.
TEST_F(RunLoop, ConfigurationSets) {
    EXPECT_EQ(run("-cfg:net"), 0);
    EXPECT_TRUE(shown("Applying predefined configuration settings..."));
    EXPECT_TRUE(shown("Configuration set for always-online computer"));
    SettingsList list;
    loadSettingsFile(dir.file("config.txt"), list);
    EXPECT_EQ(list.getByPrefix("Auto-send"), "Y");
    EXPECT_EQ(list.getByPrefix("Download sample results file after a number of days"), "3");
    EXPECT_EQ(list.getByPrefix("Update lattice"), "12");
    // The next reading turns the days into hours.
    Settings s;
    readSettings(s, dir.file("config.txt"));
    EXPECT_EQ(s.sampleDownloadHours, 24);

    texts.clear();
    EXPECT_EQ(run("-cfg:nonet"), 0);
    EXPECT_TRUE(shown("Configuration set for seldom-online computer - use manualsend.bat"));
    readSettings(s, dir.file("config.txt"));
    EXPECT_FALSE(s.autoSend);
    EXPECT_EQ(s.sampleDownloadHours, 0);
    EXPECT_EQ(s.latticeUpdateHours, 0);

    const std::string before = dir.read("config.txt");
    texts.clear();
    EXPECT_EQ(run("-cfg:other"), 0);
    EXPECT_TRUE(shown("Unknown configuration set"));
    EXPECT_EQ(dir.read("config.txt"), before);
}

} // namespace
