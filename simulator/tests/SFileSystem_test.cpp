// File operations that must survive a kill: a file replaced whole, a waiting file appended exactly
// once, rotations that lose no generation when cut short, and the test hook that stops the
// process at a named point.
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "M317TempFolder.h"
#include "SFileSystem.h"

namespace {

// The fixture adds nothing of its own; the tests use the helpers it supplies (voiWrite, strRead,
// booExists) on relative file names.
class SFileSystemTest : public M317TempFolder {};

// The old text is longer than "new", so reading back exactly "new" shows the target was replaced
// whole and not overwritten in place with an old tail left behind; the replacement goes through a
// side file named after the target plus ".tmp", which must be gone after success and is blocked by
// a folder below to force the failure path.
TEST_F(SFileSystemTest, AReplacedFileHoldsTheNewTextOrWhenThatFailsTheOldOne) {
    voiWrite("data.txt", "old content that is longer");
    EXPECT_TRUE(booReplaceFileAtomically("data.txt", "new"));
    EXPECT_EQ(strRead("data.txt"), "new");
    EXPECT_FALSE(booExists("data.txt.tmp"));
    EXPECT_TRUE(booReplaceFileAtomically("created.txt", "first"));
    EXPECT_EQ(strRead("created.txt"), "first");

    std::filesystem::create_directory("data.txt.tmp"); // the new text cannot be written
    EXPECT_FALSE(booReplaceFileAtomically("data.txt", "lost"));
    EXPECT_EQ(strRead("data.txt"), "new");
}

// Only an exact suffix of the target equal to the whole waiting text counts as already there:
// "same bytes, not last" shows a match elsewhere in the target is appended again, and "only a part
// of it at the end" ("#\n" ends both) shows a partial suffix is not enough; in every case the
// waiting file is removed afterwards.
TEST_F(SFileSystemTest, AWaitingFileIsAppendedOnlyWhenTheTargetDoesNotAlreadyEndWithIt) {
    struct Case {
        const char* what;
        std::optional<std::string> target; // none: no target file
        EWaitingAppend outcome;
        std::string after;
    };
    const std::string waiting = "\n&record#\n";
    const Case cases[] = {
        {"no target yet", std::nullopt, EWaitingAppend::enuAppended, waiting},
        {"other records", "earlier\n", EWaitingAppend::enuAppended, "earlier\n" + waiting},
        {"appended before a kill", "earlier\n" + waiting, EWaitingAppend::enuAlreadyThere,
         "earlier\n" + waiting},
        {"same bytes, not last", waiting + "later\n", EWaitingAppend::enuAppended,
         waiting + "later\n" + waiting},
        {"only a part of it at the end", "earlier\n#\n", EWaitingAppend::enuAppended,
         "earlier\n#\n" + waiting},
    };
    for (const Case& c : cases) {
        // The target is removed so each case starts from its own text and not from the previous
        // case's result; the waiting file is written again because each successful call deletes
        // it.
        std::filesystem::remove("target.txt");
        if (c.target) voiWrite("target.txt", *c.target);
        voiWrite("waiting.txt", waiting);
        EXPECT_EQ(enuAppendWaitingFile("waiting.txt", "target.txt"), c.outcome) << c.what;
        EXPECT_EQ(strRead("target.txt"), c.after) << c.what;
        EXPECT_FALSE(booExists("waiting.txt")) << c.what;
    }

    std::filesystem::create_directory("folder.txt"); // a target that cannot be opened for writing
    voiWrite("waiting.txt", waiting);
    EXPECT_EQ(enuAppendWaitingFile("waiting.txt", "folder.txt"), EWaitingAppend::enuOpenFailed);
    // When the target cannot be opened, the waiting file keeps its text, so the append can be
    // tried again later.
    EXPECT_EQ(strRead("waiting.txt"), waiting);
}

// A rotation makes x.txt the new x0, x0 the new x1 and x1 the new x2, but stops at the first
// missing slot: in "cut short after x1 moved to x2" ({g0, missing, g1}) only x0 moves into the
// gap, so g1 survives and the result is {new, g0, g1} and not a loss of g1.
TEST_F(SFileSystemTest, ARotationShiftsOnlyAsFarAsTheFirstFreeSlot) {
    struct Case {
        const char* what;
        const char* before[3]; // contents of x0, x1, x2 (nullptr: missing)
        const char* after[3];
    };
    const Case cases[] = {
        {"three generations", {"g0", "g1", "g2"}, {"new", "g0", "g1"}},
        {"cut short after x1 moved to x2", {"g0", nullptr, "g1"}, {"new", "g0", "g1"}},
        {"cut short after x0 moved to x1", {nullptr, "g0", "g1"}, {"new", "g0", "g1"}},
        {"one generation", {"g0", nullptr, nullptr}, {"new", "g0", nullptr}},
        {"none", {nullptr, nullptr, nullptr}, {"new", nullptr, nullptr}},
    };
    const std::string names[3] = {"x0.txt", "x1.txt", "x2.txt"};
    for (const Case& c : cases) {
        for (int i = 0; i < 3; ++i) {
            std::filesystem::remove(names[i]);
            if (c.before[i]) voiWrite(names[i], c.before[i]);
        }
        voiWrite("x.txt", "new");
        // After each call the source x.txt must be gone, and every slot marked nullptr in "after"
        // must not exist.
        voiRotateIntoThreeGenerations("x.txt", names[0], names[1], names[2]);
        EXPECT_FALSE(booExists("x.txt")) << c.what;
        for (int i = 0; i < 3; ++i) {
            if (c.after[i])
                EXPECT_EQ(strRead(names[i]), c.after[i]) << c.what << " " << names[i];
            else
                EXPECT_FALSE(booExists(names[i])) << c.what << " " << names[i];
        }
    }
}

// A setting "step:file" kills at the first passing of that point, "@n" at its nth passing, and "*"
// matches any point. Over the four passes, "replace:a@2" is expected to kill at pass 2 (the second
// replace:a) and "*@4" at pass 3 (the fourth point of any kind). Each case runs in a child process
// through EXPECT_EXIT, because a kill ends the process.
TEST(SFileSystemKillPoint, KillsAtTheNamedPointTheNthTimeAndNowhereElse) {
    struct Case {
        const char* setting;
        int killedAtPass; // -1: never killed
    };
    // The points passed, in order: replace:a, append:b, replace:a, replace:a.
    const Case cases[] = {{"replace:a", 0},  {"replace:a@2", 2},  {"append:b", 1}, {"*@4", 3},
                          {"replace:b", -1}, {"replace:a@x", -1}, {"", -1}};
    for (const Case& c : cases) {
        auto pass = [&] {
            setenv("M317_TEST_KILL_AT", c.setting, 1);
            int passed = 0;
            for (const auto& [step, file] :
                 {std::pair{"replace", "a"}, {"append", "b"}, {"replace", "a"}, {"replace", "a"}}) {
                voiKillPoint(step, file);
                // If voiKillPoint returns at the pass where the kill was expected, exit code 2
                // matches neither SIGKILL nor exit code 0, so either expectation fails.
                if (passed++ == c.killedAtPass) std::_Exit(2); // should have been killed here
            }
            // Reaching the end means no point killed the child, which is the only way to exit with
            // code 0.
            std::_Exit(0);
        };
        if (c.killedAtPass < 0)
            EXPECT_EXIT(pass(), ::testing::ExitedWithCode(0), "") << c.setting;
        else
            EXPECT_EXIT(pass(), ::testing::KilledBySignal(SIGKILL), "") << c.setting;
    }
}

} // namespace
