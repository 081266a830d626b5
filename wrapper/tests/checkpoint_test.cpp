/*
 * Checks read_checkpoint against well-formed, missing, empty and impossible contents. It also
 * checks that write_checkpoint leaves exactly one line and no temporary file, and that a failed
 * write leaves the old checkpoint untouched.
 */
#include "checkpoint.h"
#include "temp_folder.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

TEST(WrapperCheckpoint, ReadsCountAndCpuTimeOrStartsFresh) {
    struct Case {
        const char* text; // nullptr: no file
        int tasks;
        double cpu;
    } cases[] = {
        {"2 150.5\n", 2, 150.5}, {"5 0\n", 5, 0},  {"0 0.000000\n", 0, 0}, {nullptr, 0, 0}, {"", 0, 0},
        {"garbage\n", 0, 0},     {"3\n", 0, 0}, // only one number
        {"-1 10\n", 0, 0},                      // a negative count would index before the first task
        {"1 nan\n", 0, 0},       {"1 -5\n", 0, 0},
    };
    for (const Case& c : cases) {
        // Each case gets its own TempFolder; the null case writes nothing into it, which is how a
        // missing file is tested.
        TempFolder folder;
        if (c.text) {
            folder.write("checkpoint.txt", c.text);
        }
        Checkpoint read = read_checkpoint("checkpoint.txt");
        EXPECT_EQ(read.tasks_done, c.tasks) << (c.text ? c.text : "(no file)");
        EXPECT_DOUBLE_EQ(read.cpu_seconds, c.cpu) << (c.text ? c.text : "(no file)");
    }
}

TEST(WrapperCheckpoint, WriteReplacesTheFileWithOneLine) {
    TempFolder folder;
    folder.write("checkpoint.txt", "1 10.000000\n");
    ASSERT_TRUE(write_checkpoint("checkpoint.txt", {2, 150.5}));
    EXPECT_EQ(folder.read("checkpoint.txt"), "2 150.500000\n");
    // The temporary copy must be gone once it has replaced the file.
    EXPECT_FALSE(std::filesystem::exists("checkpoint.txt.new"));
    Checkpoint read = read_checkpoint("checkpoint.txt");
    EXPECT_EQ(read.tasks_done, 2);
    EXPECT_DOUBLE_EQ(read.cpu_seconds, 150.5);
}

TEST(WrapperCheckpoint, FailedWriteKeepsThePreviousCheckpoint) {
    TempFolder folder;
    folder.write("checkpoint.txt", "1 10.000000\n");
    // A directory under the temporary name makes that write fail before anything can replace the
    // real file.
    std::filesystem::create_directory("checkpoint.txt.new"); // the temporary file cannot be made
    EXPECT_FALSE(write_checkpoint("checkpoint.txt", {2, 20}));
    EXPECT_EQ(folder.read("checkpoint.txt"), "1 10.000000\n");
}

} // namespace
