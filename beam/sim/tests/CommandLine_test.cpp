/*
 * Tests parseCommandLine case by case on whole command-line strings, each table row pairing a line
 * with the fields it must set. It also checks that joinArguments quotes arguments so that
 * splitCommandLine gives them back. Switches are recognised only after " -", and word switches
 * only when white space or the end of the line follows them.
 */
#include <gtest/gtest.h>

#include "sim/CommandLine.h"

using namespace trakona;

namespace {

// One command line with the run mode and the auto-save and queue file names that mode must give.
struct ModeCase {
    const char* line;
    RunMode mode;
    const char* autoSave;
    const char* queue;
};

TEST(CommandLine, RunModeChainAndFileNames) {
    // Each mode has its own file pair: autogfx/queuegfx for graphics, autocli/queuecli for console
    // and auto/queue for background. "-s" and "-rfsync" give console, and "-view" gives graphics.
    // "-cx" and "trakona-c" match no switch, so they keep the default graphics mode.
    const ModeCase cases[] = {
        {"trakona", RunMode::Graphics, "autogfx.sav", "queuegfx.txt"},
        {"trakona -c", RunMode::Console, "autocli.sav", "queuecli.txt"},
        {"trakona -b", RunMode::Background, "auto.sav", "queue.txt"},
        {"trakona -b -c", RunMode::Console, "autocli.sav", "queuecli.txt"},
        {"trakona -C", RunMode::Console, "autocli.sav", "queuecli.txt"},
        {"trakona -scr -b", RunMode::Background, "auto.sav", "queue.txt"},
        {"trakona -g", RunMode::Graphics, "autogfx.sav", "queuegfx.txt"},
        {"trakona -s", RunMode::Console, "autocli.sav", "queuecli.txt"},
        {"trakona -s -b", RunMode::Background, "auto.sav", "queue.txt"},
        {"trakona -init -g", RunMode::Graphics, "autogfx.sav", "queuegfx.txt"}, // a later row overrides
        {"trakona -view", RunMode::Graphics, "autogfx.sav", "queuegfx.txt"},
        {"trakona -rfsync", RunMode::Console, "autocli.sav", "queuecli.txt"},
        {"trakona -cx", RunMode::Graphics, "autogfx.sav", "queuegfx.txt"}, // not -c
        {"trakona-c", RunMode::Graphics, "autogfx.sav", "queuegfx.txt"},   // needs " -"
    };
    for (const auto& c : cases) {
        const CommandLine cl = parseCommandLine(c.line);
        EXPECT_EQ(cl.mode, c.mode) << c.line;
        EXPECT_EQ(cl.autoSaveFile(), c.autoSave) << c.line;
        EXPECT_EQ(cl.queueFile(), c.queue) << c.line;
    }
}

// -init sets haltAfterInit, and -g alone turns the automatic frame rate off. -scr sets
// screensaver, except when -c also appears.
TEST(CommandLine, ModeChainFlags) {
    EXPECT_TRUE(parseCommandLine("p -init -g").haltAfterInit);
    EXPECT_FALSE(parseCommandLine("p -g").autoFrameRate);
    EXPECT_TRUE(parseCommandLine("p -scr").screensaver);
    EXPECT_FALSE(parseCommandLine("p -c -scr").screensaver);
}

struct RecheckCase {
    const char* line;
    bool recheck;
    int runsLeft;
    bool autoFrameRate;
};

TEST(CommandLine, RecheckSwitches) {
    // "-r" alone means one recheck run and turns the automatic frame rate off, while "-r5" means
    // five runs and keeps it on. In "-r 5" the 5 is a separate token, so it is still one run. "-R"
    // rechecks with no limit (-1) and "-once" sets one run. "-rfsync" and "-rx" are not recheck
    // switches.
    const RecheckCase cases[] = {
        {"p", false, -1, true},         {"p -r", true, 1, false},        {"p -r5", true, 5, true},
        {"p -r 5", true, 1, false},     {"p -R", true, -1, true},        {"p -R lat", true, -1, true},
        {"p -rfsync", false, -1, true}, {"p -once", false, 1, true},     {"p -once -r12", true, 12, true},
        {"p -rx", false, -1, true},     {"p -r123 -c", true, 123, true},
    };
    for (const auto& c : cases) {
        const CommandLine cl = parseCommandLine(c.line);
        EXPECT_EQ(cl.recheck, c.recheck) << c.line;
        EXPECT_EQ(cl.runsLeft, c.runsLeft) << c.line;
        EXPECT_EQ(cl.autoFrameRate, c.autoFrameRate) << c.line;
    }
}

// "-ONCE" shows that word switches ignore case. A digit or letter straight after the word stops
// the match, while a tab ends the word.
TEST(CommandLine, WordSwitchesNeedWhiteSpaceOrEnd) {
    EXPECT_EQ(parseCommandLine("p -once").runsLeft, 1);
    EXPECT_EQ(parseCommandLine("p -once\tx").runsLeft, 1);
    EXPECT_EQ(parseCommandLine("p -once1").runsLeft, -1);
    EXPECT_EQ(parseCommandLine("p -ONCE").runsLeft, 1);
    EXPECT_TRUE(parseCommandLine("p -singlethread").singleThread);
    EXPECT_FALSE(parseCommandLine("p -singlethreads").singleThread);
    EXPECT_EQ(parseCommandLine("p -version").action, ImmediateAction::Version);
    EXPECT_EQ(parseCommandLine("p -version2").action, ImmediateAction::None);
    EXPECT_TRUE(parseCommandLine("p -q").queueOnly);
    EXPECT_TRUE(parseCommandLine("p -queue").queueOnly);
    EXPECT_FALSE(parseCommandLine("p -queued").queueOnly);
}

TEST(CommandLine, NumbersAfterSwitches) {
    struct {
        const char* line;
        int boundsLoop, divisor;
        bool signing;
    } cases[] = {
        {"p", 10, 1, true},
        {"p -bounds_loop=0", 1, 1, true},
        {"p -bounds_loop=5000", 1000, 1, true},
        {"p -bounds_loop=37", 37, 1, true},
        {"p -bounds_loop=x", 1, 1, true},
        {"p -BOUNDS_LOOP=37", 10, 1, true}, // matched case-sensitively
        {"p -/100", 10, 100, false},
        {"p -/0", 10, 1, false},
        {"p -/-5", 10, 1, false},
    };
    for (const auto& c : cases) {
        const CommandLine cl = parseCommandLine(c.line);
        EXPECT_EQ(cl.boundsLoop, c.boundsLoop) << c.line;
        EXPECT_EQ(cl.particleDivisor, c.divisor) << c.line;
        EXPECT_EQ(cl.signing, c.signing) << c.line;
    }
}

TEST(CommandLine, SigningClearedByDebuggingSwitches) {
    // Listing, viewing, outer-loop and -param switches clear signing, whatever their case. Mode
    // and recheck switches keep it.
    for (const char* line :
         {"p -outerloop", "p -view", "p -l", "p -l42", "p -param:dt=1e-12", "p -PARAM:a.b=1"})
        EXPECT_FALSE(parseCommandLine(line).signing) << line;
    for (const char* line : {"p", "p -c -once", "p -r5", "p -g"})
        EXPECT_TRUE(parseCommandLine(line).signing) << line;
}

TEST(CommandLine, ParamsListAndCoordinates) {
    // -param: values are kept in order with their prefix removed, even when other switches come
    // between them. -L is -l with coordinates, and -l42 gives the old-lattice listing rather than
    // the component listing.
    const CommandLine cl = parseCommandLine("p -param:dt=1e-12 -c -param:S1.field=2");
    ASSERT_EQ(cl.params.size(), 2u);
    EXPECT_EQ(cl.params[0], "dt=1e-12");
    EXPECT_EQ(cl.params[1], "S1.field=2");
    EXPECT_TRUE(parseCommandLine("p -L").listWithCoordinates);
    EXPECT_TRUE(parseCommandLine("p -L").listComponents);
    EXPECT_FALSE(parseCommandLine("p -l").listWithCoordinates);
    EXPECT_TRUE(parseCommandLine("p -l42").listOldLattice);
    EXPECT_FALSE(parseCommandLine("p -l42").listComponents);
}

TEST(CommandLine, ImmediateActionsInTableOrder) {
    struct {
        const char* line;
        ImmediateAction action;
    } cases[] = {
        {"p ?", ImmediateAction::Help},
        {"p lat?tice", ImmediateAction::Help},
        {"p -c -x?", ImmediateAction::Help},
        {"p -version ?", ImmediateAction::Version},
        {"p -cfg:net ?", ImmediateAction::ApplyConfigSet},
        {"p -bintotxt f -cfg:net", ImmediateAction::BinToTxt},
        {"p -txttobin f", ImmediateAction::TxtToBin},
        {"p -cfg:nonet", ImmediateAction::ApplyConfigSet},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseCommandLine(c.line).action, c.action) << c.line;
    // The config-set name keeps its case, while the switch itself matches in any case.
    EXPECT_EQ(parseCommandLine("p -cfg:nonet -c").configSet, "nonet");
    EXPECT_EQ(parseCommandLine("p -CFG:Net").configSet, "Net");
}

TEST(CommandLine, ConversionArguments) {
    struct {
        const char* line;
        const char* input;
        const char* output;
    } cases[] = {
        {"p -bintotxt", "", ""},
        {"p -bintotxt results.bin", "results.bin", "results.txt"},
        {"p -bintotxt results", "results", "results.txt"},
        {"p -bintotxt a.b.bin out.txt", "a.b.bin", "out.txt"},
        {"p -txttobin results.txt", "results.txt", "results.bin"},
        {"p -txttobin \"my results.txt\"", "my results.txt", "my results.bin"},
        {"p -bintotxt dir.v2/results", "dir.v2/results", "dir.v2/results.txt"},
    };
    for (const auto& c : cases) {
        const CommandLine cl = parseCommandLine(c.line);
        EXPECT_EQ(cl.convertInput, c.input) << c.line;
        EXPECT_EQ(cl.convertOutput, c.output) << c.line;
    }
}

TEST(CommandLine, LatticeNameIsFirstTokenNotASwitch) {
    // The first token is the program path and is skipped even when quoted. The lattice is the next
    // token that is not a switch, and quotes keep two words together as one token.
    EXPECT_EQ(parseCommandLine("p -c muon_v5 other").lattice, "muon_v5");
    EXPECT_EQ(parseCommandLine("\"/opt/my dir/trakona\" -c").lattice, "");
    EXPECT_EQ(parseCommandLine("\"/opt/my dir/trakona\" \"two words\"").lattice, "two words");
}

TEST(CommandLine, SplitAndJoinRoundTrip) {
    const char* argv[] = {"/opt/my dir/trakona", "-c", "a b", ""};
    // joinArguments quotes only arguments that hold spaces or are empty, so splitCommandLine gets
    // back the empty last argument too.
    const std::string line = joinArguments(4, argv);
    EXPECT_EQ(line, "\"/opt/my dir/trakona\" -c \"a b\" \"\"");
    const auto tokens = splitCommandLine(line);
    ASSERT_EQ(tokens.size(), 4u);
    EXPECT_EQ(tokens[0], "/opt/my dir/trakona");
    EXPECT_EQ(tokens[2], "a b");
    EXPECT_EQ(tokens[3], "");
}

} // namespace
