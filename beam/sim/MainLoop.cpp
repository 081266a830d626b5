/*
 * Runs the program from a command-line string. runProgram makes a MainLoop whose run() enters the
 * program folder, reads the settings and parses the line. It then either performs an immediate
 * action or initialises display and messages and enters runLoop. Each pass of runLoop starts one
 * run: it reacts to changed settings or user-name files, restores the auto-save on the first pass
 * or else chooses and builds a design, and repeats frame, saveIfDue and throttleAndSleep until
 * stopCode_ is set. Code 1 ends the run, which is scored and stored; code 2 saves and leaves the
 * program. All work specific to simulation and results goes through the RunOperations table.
 */
#include "sim/MainLoop.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>

#include "common/Ascii.h"
#include "common/Format.h"
#include "common/MessageChannel.h"
#include "common/Numbers.h"
#include "display/Display.h"
#include "display/DisplaySettings.h"
#include "lattice/Lattices.h"
#include "net/ResultsUpload.h"
#include "physics/Machine.h"
#include "physics/RfSync.h"
#include "platform/BasicRandom.h"
#include "platform/Clock.h"
#include "platform/Console.h"
#include "platform/Files.h"
#include "platform/Signals.h"
#include "platform/System.h"
#include "sim/AutoSave.h"
#include "sim/BatteryWatch.h"
#include "sim/FramePacing.h"
#include "sim/UserName.h"

namespace trakona {

namespace {
// Consecutive failed builds allowed before the loop gives up with exit code 1; each failure starts
// again from an empty design.
constexpr int kMaxBuildAttempts = 1000;
// A frame that computes nothing (paused, or a lattice viewed) waits this long for the user, so
// that the display shows at about 20 frames a second and the processor stays free.
constexpr double kIdleFrameSeconds = 0.05;
const std::string kTitle = std::string("Trakona Simulation ") + kVersion;

class MainLoop {
public:
    // Only a reference to the operations table is kept, so the table must outlive the loop.
    MainLoop(std::string line, RunOperations& ops) : line_(std::move(line)), ops_(ops) {}
    // Also when a fatal text unwinds through the loop: the channel lets go of the display before
    // the display restores the terminal.
    ~MainLoop() {
        if (display_) configureMessageChannel(cmd_.mode, nullptr);
    }
    MainLoop(const MainLoop&) = delete;
    MainLoop& operator=(const MainLoop&) = delete;
    int run();

private:
    // Built afresh on each call, so operations see the settings and command line as they are after
    // any re-read; the log pointer stays owned by loadBalanceLog_.
    RunContext context() const {
        return {settings_, cmd_, template_, userName_, threads_, loadBalanceLog_.get()};
    }
    void applyCommandLine();
    std::optional<int> immediateAction();
    void initialise();
    void readUser();
    int runLoop();
    bool chooseDesign(Design& design);
    void frame(RunSimulation& sim);
    void throttleAndSleep();
    void saveIfDue(RunSimulation& sim, const Design& design, bool force);
    void endDisplay();

    std::string line_;
    RunOperations& ops_;
    Settings settings_;
    CommandLine cmd_;
    SimulationTemplate template_;
    std::string userName_;
    int threads_ = 0;
    std::unique_ptr<Display> display_;
    // Null unless "-loadbalancing" was given and the file could be opened for appending.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> loadBalanceLog_{nullptr, std::fclose};
    // The file name and interval are replaced by applyCommandLine before any load or save.
    AutoSave autoSave_{"autogfx.sav", kVersion};
    BatteryWatch battery_;

    // Frame state.
    FrameControls controls_;
    // 0 while a run goes on, 1 when the run ends by time or with no active particles, 2 when the
    // user or the system stops the program.
    int stopCode_ = 0;
    double computeSeconds_ = 0;
    double nextProgress_ = 0;
    double throttleReference_ = 0;
    std::pair<int, int> mouseAtStart_{0, 0}; // where the pointer was when the run started
    std::string runLattice_;
    std::string runGenome_;
    bool restored_ = false;
    // The frames' own draws for palette refreshes, apart from the optimiser's C library generator.
    std::minstd_rand paletteRandom_{static_cast<std::minstd_rand::result_type>(platform::tickCount())};
};

// Called at start-up and whenever the settings file changes. On the first call cmd_.text is still
// empty; a later call keeps the runs-left count, so "-r5" still stops after five runs in all.
void MainLoop::applyCommandLine() {
    const int runsLeft = cmd_.runsLeft;
    const bool again = !cmd_.text.empty();
    cmd_ = parseCommandLine(line_);
    rfSyncLogging() = cmd_.rfsyncLog;
    if (again) cmd_.runsLeft = runsLeft; // a re-read keeps counting the runs done
    template_.particleDivisor = cmd_.particleDivisor;
    template_.boundsLoop = cmd_.boundsLoop;
    // A threads_ of 0 or below is resolved in runLoop from the processor count.
    threads_ = cmd_.singleThread ? 1 : settings_.threads;
    autoSave_.setFile(cmd_.autoSaveFile());
    autoSave_.setInterval(settings_.autoSaveInterval);
}

// Returns the exit code when an action took the place of the run loop, and nullopt when the loop
// should go on.
std::optional<int> MainLoop::immediateAction() {
    switch (cmd_.action) {
    case ImmediateAction::None:
        return std::nullopt;
    case ImmediateAction::Version:
        std::printf("Trakona version identifier [%s]\nPress any key to continue...\n", kVersion);
        std::fflush(stdout);
        platform::console::readKey();
        return 0;
    case ImmediateAction::Help:
        std::fputs(kHelpText, stdout);
        std::fflush(stdout);
        return 0;
    case ImmediateAction::BinToTxt:
    case ImmediateAction::TxtToBin: {
        const bool toText = cmd_.action == ImmediateAction::BinToTxt;
        if (cmd_.convertInput.empty()) {
            show(toText ? "Usage: trakona -bintotxt binary_results_file [text_results_file]\n"
                        : "Usage: trakona -txttobin text_results_file [binary_results_file]\n");
            return 0;
        }
        return ops_.convertResults(cmd_.action, cmd_.convertInput, cmd_.convertOutput) ? 0 : 1;
    }
    case ImmediateAction::ApplyConfigSet:
        // The channel is switched to console with no display, so the message reaches the terminal.
        configureMessageChannel(RunMode::Console, nullptr);
        show("Applying predefined configuration settings...");
        show(applyConfigurationSet(cmd_.configSet));
        return 0;
    }
    // Reached only for a value outside the listed enumerators.
    return std::nullopt;
}

void MainLoop::initialise() {
    if (cmd_.mode == RunMode::Graphics) {
        // The display is opened at the configured size; when that fails, a terminal display opened
        // at 0 by 0 takes its place.
        display_ = ops_.openDisplay();
        display_->setFullScreen(cmd_.screensaver);
        if (!display_->open(settings_.screenWidth, settings_.screenHeight, kTitle)) {
            display_ = makeTerminalDisplay();
            display_->open(0, 0, kTitle);
        }
        // The display's preferences (help at start, auto view) govern it from its first frame.
        display_->loadSettings(kDisplaySettingsFile);
        display_->loadFont("font.dat", "normal");
        display_->loadFont("fontsmall.dat", "small");
        display_->setProfileFont("small");
        display_->selectFont("normal");
        display_->prepareRfLegend();
    }
    // The channel is set only after the display exists, so in graphics mode messages go to it from
    // here on.
    configureMessageChannel(cmd_.mode, display_.get());
    if (cmd_.mode != RunMode::Console) platform::catchCloseRequests();
    show("Trakona initialising...");
    // Process class and thread priority are changed only outside interactive graphics; the
    // screensaver counts as non-interactive.
    if (cmd_.mode != RunMode::Graphics || cmd_.screensaver) {
        platform::setProcessClass(settings_.processClass);
        platform::setThreadPriority(settings_.threadPriority);
    }
    // TRAKONA_TEST_SEED fixes the optimiser's generator, so that tests can repeat designs.
    const char* fixedSeed = std::getenv("TRAKONA_TEST_SEED");
    // A non-numeric TRAKONA_TEST_SEED gives strtoul's 0 as the seed.
    platform::seedBasicRandom(fixedSeed ? static_cast<std::uint32_t>(std::strtoul(fixedSeed, nullptr, 10))
                                        : platform::tickCount());
    ops_.buildSpeciesTables();
    for (const auto& [name, size] : ops_.cellTypeDataSizes())
        if (size > kRtdSize)
            show(textf("[FATAL] Cell type '%s' has run-time data size %d bytes > RTD_SIZE=%d", name.c_str(),
                        size, kRtdSize));
    ops_.initTransfer(settings_);
    // The user name is read only when results are sent, automatically or by "-s".
    if (settings_.autoSend || cmd_.sendAndQuit) readUser();
}

void MainLoop::readUser() {
    const UserNameResult r = readUserName(cmd_.mode, display_.get());
    // Without a name the display is closed and the program leaves through ProgramExit carrying the
    // exit code.
    if (!r.name) {
        endDisplay();
        throw ProgramExit(r.exitCode);
    }
    userName_ = *r.name;
}

void MainLoop::endDisplay() {
    if (!display_) return;
    // The channel drops the display before shutdown, so no message is sent to a display that has
    // been shut down.
    configureMessageChannel(cmd_.mode, nullptr);
    display_->shutdown();
}

int MainLoop::run() {
    const auto tokens = splitCommandLine(line_);
    // The program folder comes from the first token; the settings are read from there before the
    // command line is applied, because applyCommandLine uses them.
    platform::enterProgramFolder(tokens.empty() ? std::string() : tokens.front());
    readSettings(settings_);
    applyCommandLine();
    configureMessageChannel(cmd_.mode, nullptr);
    if (const auto code = immediateAction()) return *code;
    if (cmd_.loadBalancingLog) loadBalanceLog_.reset(std::fopen("load_balance.log", "a"));
    initialise();
    if (cmd_.sendAndQuit) {
        const auto [bytes, count] = ops_.resultsFileStats();
        // A send refused by refuseManualSend never calls sendResults and gives exit code 1.
        const bool sent = !net::refuseManualSend(bytes, count) && ops_.sendResults(context(), "results.txt");
        endDisplay();
        return sent ? 0 : 1;
    }
    return runLoop();
}

// Fills the design of a new run: a queued result, else a lattice (the newest result's in recheck
// mode, else one at random) with a new genome. False when the run loop must end.
bool MainLoop::chooseDesign(Design& design) {
    // A queued result, when there is one, fills the design first.
    ops_.takeQueuedResult(context(), design);
    if (design.lattice.empty()) {
        if (cmd_.queueOnly) {
            show("No more results from queue to check.");
            return false;
        }
        if (cmd_.recheck) design.lattice = ops_.latticeOfLastResult();
        if (design.lattice.empty()) design.lattice = ops_.chooseLattice(context());
        if (design.lattice.empty()) {
            show("[FATAL] No lattice files, or lattice directory doesn't exist.");
            return false;
        }
    }
    // The genome is made only when none came with the design, with -1 in recheck mode and -2
    // otherwise.
    if (!design.genome) ops_.makeGenome(context(), design, cmd_.recheck ? -1 : -2);
    return true;
}

int MainLoop::runLoop() {
    bool firstRun = true;
    // Both files are compared only at the start of each run, never during one.
    auto configTime = platform::modificationTime(kSettingsFile);
    auto userTime = platform::modificationTime(kUserNameFile);
    for (;;) {
        if (const auto t = platform::modificationTime(kSettingsFile); t != configTime) {
            readSettings(settings_);
            applyCommandLine();
            configTime = platform::modificationTime(kSettingsFile);
        }
        if (const auto t = platform::modificationTime(kUserNameFile); t != userTime) {
            show("Username changed...");
            userName_.clear();
            readUser();
            userTime = platform::modificationTime(kUserNameFile);
        }
        // Results are loaded once, and the component listing ends the program straight after them.
        if (firstRun) {
            ops_.loadResults();
            if (cmd_.listComponents || cmd_.listOldLattice) {
                show("Outputting listcomponents.txt...");
                ops_.listComponents(context(), cmd_.lattice.empty() ? "" : latticeSpelling(cmd_.lattice));
                update("Outputting listcomponents.txt... Done");
                endDisplay();
                return 0;
            }
        }
        if (settings_.sampleDownloadHours > 0) ops_.downloadSamplesWhenDue(context());
        if (settings_.latticeUpdateHours > 0) ops_.updateLatticesWhenDue(context());
        // Processor count detection runs only while threads_ is not positive, with 1 as the last
        // resort.
        if (threads_ <= 0) {
            threads_ = platform::logicalProcessors();
            show(textf("Detected %d logical processors", threads_));
            if (threads_ <= 0) threads_ = 1;
        }
        show("New simulation");

        Design design;
        // A lattice named on the command line is used for every run.
        if (!cmd_.lattice.empty()) design.lattice = latticeSpelling(cmd_.lattice);
        std::unique_ptr<RunSimulation> sim;
        restored_ = false;
        // The auto-save is tried only on the first run, and only when no lattice was named and
        // neither queue-only nor recheck mode is on.
        if (design.lattice.empty() && firstRun && !cmd_.queueOnly && !cmd_.recheck) {
            if (const auto payload = autoSave_.load()) {
                ByteReader reader(*payload);
                sim = ops_.restoreRun(context(), reader, design);
                // A simulation restored from a reader that ran out of data is thrown away as if
                // restoring had failed.
                if (sim && reader.failed()) sim.reset();
                if (sim) {
                    show(textf("Restored simulation at %.1fns", sim->time() * 1e9));
                    // The next auto-save then waits a full interval from now.
                    autoSave_.markSaved(platform::programClock());
                    restored_ = true;
                } else {
                    design = Design{};
                    show("No file present");
                }
            }
        }
        // A restored simulation skips this loop. When chooseDesign refuses, the program ends with
        // code 0; a failed build retries with a new design until the attempt limit.
        for (int attempt = 0; !sim;) {
            if (!chooseDesign(design)) {
                endDisplay();
                return 0;
            }
            autoSave_.markSaved(platform::programClock());
            sim = ops_.buildSimulation(context(), design);
            if (sim) break;
            if (++attempt >= kMaxBuildAttempts) {
                show("[FATAL] No lattices found compatible with current Trakona version - please upgrade.");
                endDisplay();
                return 1;
            }
            design = Design{};
        }
        runLattice_ = design.lattice;
        // Lattice and genome text are kept for the status drawn on each frame.
        runGenome_ = design.genome ? design.genome->text() : std::string();
        if (cmd_.haltAfterInit) {
            endDisplay();
            return 0;
        }
        if (cmd_.viewMode && cmd_.mode != RunMode::Graphics) {
            // Nothing would ever end a run that is neither simulated nor shown.
            show("Lattice viewing mode needs graphics mode: the lattice was built, nothing more to do");
            return 0;
        }

        stopCode_ = 0;
        show("- Starting -");
        if (cmd_.mode == RunMode::Graphics) {
            // The pointer position is read now, as the reference for the screensaver's movement
            // check.
            display_->prepareRun(restored_);
            // Read, not assumed: the window may still be moving to full screen.
            mouseAtStart_ = display_->mousePosition();
            // Steps per frame start again from 1 every run, and auto frame rate adapts them from
            // there.
            controls_.stepsPerFrame = 1;
            if (firstRun) {
                // Later runs keep what the keys made of these.
                controls_.autoFrameRate = cmd_.autoFrameRate;
                controls_.autoView = cmd_.autoView && display_->preferences().autoView;
            }
        } else {
            // Outside graphics mode no key can start the simulation, so it runs from the first
            // frame.
            if (cmd_.mode == RunMode::Console) std::printf("\n"); // background mode writes nothing
            controls_.simulating = true;
        }
        firstRun = false;
        if (cmd_.viewMode) controls_.simulating = false;
        // "-outerloop" cuts each run to 4e-9 s of simulated time.
        if (cmd_.outerLoop) sim->setTMax(4e-9);
        const double now = platform::programClock();
        nextProgress_ = now;
        // Progress output is due at once, and throttling measures from the start of the run.
        throttleReference_ = now;
        while (stopCode_ == 0) {
            frame(*sim);
            saveIfDue(*sim, design, false);
            throttleAndSleep();
        }
        ops_.forgetLatticeCache();
        // Display settings are saved only when the program is stopped, not at the end of a normal
        // run.
        if (stopCode_ == 2 && display_) display_->saveSettings(kDisplaySettingsFile);
        if (cmd_.viewMode) {
            endDisplay();
            return 0;
        }
        ops_.mergeThreadOutputs();
        if (stopCode_ == 2) {
            // A stopped run is force-saved so that the next start can restore it.
            saveIfDue(*sim, design, true);
            endDisplay();
            return 0;
        }
        // A finished run's auto-save is discarded, so it is never restored.
        autoSave_.discard();
        const double score = ops_.score(*sim);
        show("Run finished: score " + formatLg(score) + " after " + formatLg(sim->workMpts()) + " Mpts");
        ops_.storeResult(context(), design, score, sim->workMpts(), sim->machineName());
        sim.reset();
        if (settings_.autoSend) {
            const auto [bytes, count] = ops_.resultsFileStats();
            if (net::worthSending(bytes, count)) ops_.sendResults(context(), "results.txt");
        }
        if (settings_.resultsMaxBytes != 0) ops_.pruneResults(context());
        // A count of -1 never reaches 0, so such runs go on for ever; a count of 1 ends the
        // program after this run.
        if (cmd_.runsLeft > 0) --cmd_.runsLeft;
        if (cmd_.runsLeft == 0) {
            endDisplay();
            return 0;
        }
    }
}

void MainLoop::frame(RunSimulation& sim) {
    const bool graphics = cmd_.mode == RunMode::Graphics;
    if (controls_.simulating) {
        const double t0 = platform::programClock();
        // Outside graphics mode each frame computes a single step.
        if (!graphics) controls_.stepsPerFrame = 1;
        for (int i = 0; i < controls_.stepsPerFrame; ++i) {
            sim.trackStep(threads_);
            // The test is written so that a NaN time also ends the run.
            if (!(sim.time() < sim.tMax())) {
                stopCode_ = 1;
                break;
            }
        }
        const double t1 = platform::programClock();
        computeSeconds_ += t1 - t0;
        if (graphics && controls_.autoFrameRate)
            controls_.stepsPerFrame = adaptStepsPerFrame(controls_.stepsPerFrame, t1 - t0);
        // The console progress line is rewritten in place at most every 0.05 s.
        if (cmd_.mode == RunMode::Console && t1 >= nextProgress_) {
            std::printf("\rt = %.2fns (%d/%d particles) %.1f Mpts", sim.time() * 1e9, sim.activeParticles(),
                        sim.totalParticles(), sim.workMpts());
            std::fflush(stdout);
            platform::console::clearToEndOfLine();
            nextProgress_ = platform::programClock() + 0.05;
        }
        if (sim.activeParticles() == 0) stopCode_ = 1;
    }
    if (graphics) {
        RunStatus s;
        s.lattice = runLattice_;
        s.simulationTimeNs = sim.time() * 1e9;
        s.tMaxNs = sim.tMax() * 1e9;
        s.activeParticles = sim.activeParticles();
        s.totalParticles = sim.totalParticles();
        s.workMpts = sim.workMpts();
        s.computeSeconds = computeSeconds_;
        s.stepsPerFrame = controls_.stepsPerFrame;
        s.simulating = controls_.simulating;
        s.autoFrameRate = controls_.autoFrameRate;
        s.autoView = controls_.autoView;
        s.restored = restored_;
        s.viewOnly = cmd_.viewMode;
        s.genome = runGenome_;
        // The score is computed again on every graphics frame for the status display.
        s.score = ops_.score(sim);
        s.simulation = sim.record();
        if (settings_.autoSend) {
            const auto [newest, news] = ops_.newestVersion();
            // The notice appears only with automatic sending on and a known newest version that
            // differs from this one.
            if (newest != "Unknown" && newest != kVersion)
                display_->drawNotice(
                    textf("New version %s available from website!  (You are using version %s)\n\n%s",
                           newest.c_str(), kVersion, news.c_str()));
        }
        display_->drawStatus(s);
        // The keyboard handler's own stop request, the Q key or Escape (27) end the program with
        // code 2.
        if (display_->handleKeyboard(controls_) || display_->keyDown('Q') || display_->keyDown(27))
            stopCode_ = 2;
        if (display_->processMessages() || platform::closeRequested()) stopCode_ = 2;
        display_->present();
        // About one frame in ten refreshes the palette.
        if (paletteRandom_() % 10 == 0) display_->refreshPalette();
        // A paused frame waits for input instead of returning at once.
        if (!controls_.simulating && stopCode_ == 0) display_->waitForInput(kIdleFrameSeconds);
    } else if (cmd_.mode == RunMode::Background && platform::closeRequested()) {
        stopCode_ = 2;
    }
    if (cmd_.screensaver) {
        // In screensaver mode any key code from 16 to 255, or a pointer move of more than a tenth
        // of the screen width, stops the program; for a width of 1920 that is 192 pixels.
        for (int vk = 16; vk <= 255; ++vk)
            if (display_->keyDown(vk)) stopCode_ = 2;
        const auto [mx, my] = display_->mousePosition();
        const double moved = std::hypot(mx - mouseAtStart_.first, my - mouseAtStart_.second);
        if (moved > display_->screenSize().first / 10.0) stopCode_ = 2;
    }
}

void MainLoop::saveIfDue(RunSimulation& sim, const Design& design, bool force) {
    // The payload is passed as a callable, so AutoSave decides when ops_.saveRun is called.
    autoSave_.saveIfDue(force, platform::programClock(), [&] { return ops_.saveRun(sim, design); });
}

void MainLoop::throttleAndSleep() {
    // When the battery watch returns false, the program stops with code 2.
    if (settings_.sleepOnBattery && !battery_.sleepWhileOnBattery()) stopCode_ = 2;
    if (settings_.cpuThrottle < 100) {
        const long long ms =
            throttleSleepMs(platform::programClock() - throttleReference_, settings_.cpuThrottle);
        // A -1 leaves the reference in place so that short slices add up; after a sleep, the next
        // slice is measured from the moment it ended.
        if (ms >= 0) {
            platform::sleepMilliseconds(ms);
            throttleReference_ = platform::programClock();
        }
    }
}
} // namespace

// Sets three settings by key prefix for "net" or "nonet". For any other name the settings file is
// still loaded and saved back, and "Unknown configuration set" is returned.
std::string applyConfigurationSet(const std::string& set, const std::string& path) {
    SettingsList list;
    loadSettingsFile(path, list);
    std::string message = "Unknown configuration set";
    if (equalsIgnoringCase(set, "net")) {
        list.setByPrefix(key::kAutoSend, "Y");
        list.setByPrefix(key::kSampleDays, "3");
        list.setByPrefix(key::kLatticeUpdate, "12");
        message = "Configuration set for always-online computer";
    } else if (equalsIgnoringCase(set, "nonet")) {
        list.setByPrefix(key::kAutoSend, "N");
        list.setByPrefix(key::kSampleDays, "0");
        list.setByPrefix(key::kLatticeUpdate, "0");
        message = "Configuration set for seldom-online computer - use manualsend.bat";
    }
    saveSettingsFile(path, list);
    return message;
}

int runProgram(const std::string& commandLine, RunOperations& ops) {
    MainLoop loop(commandLine, ops);
    return loop.run();
}

} // namespace trakona
