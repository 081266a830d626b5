// Auto-save of a real run: the program's own build, save and restore operations driven by the run
// loop, with a lattice file and the auto-save file on disk. A run is asked to close (SIGTERM in
// background mode), saved, and resumed by the next start.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "common/tests/TempFolder.h"
#include "common/tests/CapturedMessages.h"
#include "physics/CellTree.h"
#include "platform/Signals.h"
#include "sim/MainLoop.h"
#include "sim/RunState.h"
#include "sim/SimulationOperations.h"

namespace trakona {
namespace {

// What a run looked like when it was saved or restored.
struct Snapshot {
    double t = 0;
    std::uint64_t steps = 0;
    std::uint32_t seed = 0;
    std::size_t active = 0;
    std::vector<Vec3> positions;
    std::vector<std::uint32_t> draws;
    std::string tree; // the machine's cell tree bytes
    std::string genome;
    QueueState queue;
};

Snapshot snapshot(const Simulation& sim, const Design& d) {
    Snapshot s{sim.t, sim.steps, sim.effectiveSeed, sim.beam.active, {}, {}, {}, {}, d.queue};
    for (const auto& p : sim.beam.particles) {
        s.positions.push_back(p.pos);
        s.draws.push_back(p.draws);
        EXPECT_EQ(p.machine, sim.machine.get());
    }
    ByteWriter tree;
    writeCellTree(tree, *sim.machine);
    s.tree = tree.data();
    s.genome = d.genome->text();
    return s;
}

class AutoSaveRun : public ::testing::Test {
protected:
    void SetUp() override {
        cwd_ = std::filesystem::current_path();
        dir.write("config.txt", "Auto-send results ([Y]es, [N]o): N\nSleep on battery power: N\n"
                                "Priority for background running ([N]ormal, [L]ow, [B]ackground): N\n");
        std::filesystem::create_directory(dir.path() / "lattices");
        dir.write("lattices/line.txt", "dt=1e-11\nseed=5\n{Solenoid Radius(cm) Field(T) Length(m)}\n"
                                       "S1 [20 40] [1 5] 1\n{Drift Length}\nD1 0.5\nline: S1, D1, S1;\n");
        // A stand-in for the tracker: every step moves the active particles along z and
        // draws once from their streams; the last particle stops at step 6, the others at 20.
        trackStep = [this](Simulation& sim, const StepThreading&) {
            for (std::size_t i = 0; i < sim.beam.active; ++i) {
                Particle& p = sim.beam.particles[i];
                p.pos.z += 0.01 * static_cast<double>(i + 1);
                p.time = sim.t + sim.dt;
                drawUniform(p);
            }
            sim.t += sim.dt;
            ++sim.steps;
            if (sim.steps == 6 && sim.beam.active > 0) {
                sim.beam.particles[sim.beam.active - 1].state = ParticleState::Stopped;
                --sim.beam.active;
            }
            if (sim.steps == 20)
                for (std::size_t i = 0; i < sim.beam.active; ++i)
                    sim.beam.particles[i].state = ParticleState::Finished;
            if (sim.steps == 20) sim.beam.active = 0;
            if (sim.steps == closeAt) std::raise(SIGTERM);
        };
    }
    void TearDown() override {
        std::filesystem::current_path(cwd_);
        std::signal(SIGTERM, SIG_DFL);
        platform::clearCloseRequest();
    }

    // The program's operations; the built simulation gets three particles, as a source would
    // give it, and the design comes from the queue.
    struct Operations : SimulationOperations {
        AutoSaveRun& test;
        explicit Operations(AutoSaveRun& t) : test(t) { hooks.trackStep = t.trackStep; }
        void takeQueuedResult(const RunContext&, Design& d) override {
            d.lattice = "line";
            d.genome = std::make_shared<Genome>();
            d.genome->set("S1R", 250);
            d.genome->set("S1F", 700);
            d.queue = QueueState{.file = "queue.txt", .scores = {1.5, -2.25}, .work = 3, .inQueue = true};
        }
        std::unique_ptr<RunSimulation> buildSimulation(const RunContext& ctx, const Design& d) override {
            auto run = SimulationOperations::buildSimulation(ctx, d);
            if (!run) return run;
            Simulation& sim = dynamic_cast<SimulationRun&>(*run).simulation();
            for (std::uint32_t id = 1; id <= 3; ++id) {
                Particle& p = addParticle(sim, MuPlus, id);
                p.pos = {0.001 * id, 0, 0.1};
                p.u = {0, 0, 1e8};
            }
            sim.t = sim.t0 = 0;
            return run;
        }
        std::string saveRun(const RunSimulation& run, const Design& d) override {
            test.atSave = snapshot(dynamic_cast<const SimulationRun&>(run).simulation(), d);
            return SimulationOperations::saveRun(run, d);
        }
        std::unique_ptr<RunSimulation> restoreRun(const RunContext& ctx, ByteReader& in, Design& d) override {
            auto run = SimulationOperations::restoreRun(ctx, in, d);
            if (run) test.atRestore = snapshot(dynamic_cast<SimulationRun&>(*run).simulation(), d);
            return run;
        }
        void storeResult(const RunContext&, const Design& d, double, double,
                         const std::string& name) override {
            test.stored.push_back(d.lattice + " " + name + " " + d.genome->text());
        }
    };
    int run(const std::string& switches) {
        Operations ops(*this);
        return runProgram(dir.file("trakona") + " " + switches, ops);
    }
    bool shown(const std::string& text) const {
        return std::find(captured.texts.begin(), captured.texts.end(), text) != captured.texts.end();
    }

    test::TempFolder dir;
    CapturedMessages captured;
    std::optional<Snapshot> atSave, atRestore;
    std::vector<std::string> stored;
    std::uint64_t closeAt = 10;
    std::function<void(Simulation&, const StepThreading&)> trackStep;

private:
    std::filesystem::path cwd_;
};

TEST_F(AutoSaveRun, QuitSavesTheBuiltRunAndTheNextStartResumesIt) {
    EXPECT_EQ(run("-b"), 0);
    ASSERT_TRUE(atSave);
    EXPECT_TRUE(stored.empty());
    ASSERT_TRUE(dir.exists("auto.sav"));
    EXPECT_EQ(atSave->steps, 10u);
    EXPECT_EQ(atSave->active, 2u);
    std::signal(SIGTERM, SIG_DFL);
    platform::clearCloseRequest();

    closeAt = 0;
    captured.texts.clear();
    EXPECT_EQ(run("-b -once"), 0);
    ASSERT_TRUE(atRestore);
    EXPECT_TRUE(shown("Restored simulation at 0.1ns"));
    EXPECT_EQ(atRestore->t, atSave->t);
    EXPECT_EQ(atRestore->steps, atSave->steps);
    EXPECT_EQ(atRestore->seed, atSave->seed);
    EXPECT_EQ(atRestore->active, atSave->active);
    // Active particles keep their full state; the stopped one its position in single precision.
    ASSERT_EQ(atRestore->positions.size(), 3u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(atRestore->positions[i], atSave->positions[i]);
        EXPECT_EQ(atRestore->draws[i], atSave->draws[i]);
    }
    EXPECT_FLOAT_EQ(static_cast<float>(atRestore->positions[2].z),
                    static_cast<float>(atSave->positions[2].z));
    // The tree writes back to the same bytes once its reversed attributes are reversed again.
    ByteReader tree(atRestore->tree);
    auto again = readCellTree(tree, 50);
    ASSERT_TRUE(again);
    ByteWriter rewritten;
    writeCellTree(rewritten, *again);
    EXPECT_EQ(rewritten.data(), atSave->tree);
    EXPECT_EQ(atRestore->genome, atSave->genome);
    EXPECT_EQ(atRestore->genome, "S1R=250;S1F=700;");
    EXPECT_TRUE(atRestore->queue.inQueue);
    EXPECT_EQ(atRestore->queue.scores, (std::vector<double>{1.5, -2.25}));
    EXPECT_EQ(atRestore->queue.work, 3);
    EXPECT_EQ(atRestore->queue.file, "queue.txt"); // background mode's
    // The resumed run finishes and is stored under its lattice with the saved design.
    EXPECT_EQ(stored, std::vector<std::string>{"line line S1R=250;S1F=700;"});
    EXPECT_FALSE(dir.exists("auto.sav"));
}

TEST_F(AutoSaveRun, DamagedOrForeignSavesStartANewRun) {
    EXPECT_EQ(run("-b"), 0);
    ASSERT_TRUE(dir.exists("auto.sav"));
    std::signal(SIGTERM, SIG_DFL);
    platform::clearCloseRequest();
    std::string bytes = dir.read("auto.sav");
    // A payload cut short behind a valid integrity block: the restore fails, a new run is built.
    const std::string body = bytes.substr(0, bytes.size() - kIntegrityBlockSize - 30);
    const auto block = integrityBlock(body);
    dir.write("auto.sav", body + std::string(block.begin(), block.end()));
    closeAt = 0;
    captured.texts.clear();
    EXPECT_EQ(run("-b -once"), 0);
    EXPECT_FALSE(atRestore);
    EXPECT_TRUE(shown("No file present"));
    EXPECT_EQ(stored.size(), 1u);
}

} // namespace
} // namespace trakona
