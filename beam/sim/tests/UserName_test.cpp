/*
 * Tests how the username is obtained: from the first line of user.txt, trimmed of trailing white
 * space, or by asking on the console and saving the answer. Names with forbidden characters end
 * the run with exit code 1. An empty console answer cancels with exit code 0. Background mode
 * reports a missing file on stderr. Messages are collected through the fixture's CapturedMessages,
 * and console tests swap standard input for a pipe.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "common/tests/TempFolder.h"
#include "common/MessageChannel.h"
#include "common/tests/CapturedMessages.h"
#include "sim/UserName.h"

using namespace trakona;
using ::testing::internal::CaptureStderr;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStderr;
using ::testing::internal::GetCapturedStdout;

namespace {

class UserNameFile : public ::testing::Test {
protected:
    // Runs body with standard input reading the given text.
    template <class F> auto withInput(const std::string& input, F body) {
        // The whole input is written before body runs and nothing reads it until then, so it must
        // fit in the pipe's buffer. Closing the write end lets the reader see end of file once the
        // text is used up.
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        EXPECT_EQ(write(fds[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
        close(fds[1]);
        // The original stdin is kept through a duplicate and put back after body, so later tests
        // read the real stdin again.
        const int saved = dup(0);
        dup2(fds[0], 0);
        close(fds[0]);
        auto result = body();
        dup2(saved, 0);
        close(saved);
        return result;
    }
    test::TempFolder dir;
    CapturedMessages captured;
    // Alias for the captured message texts, which accumulate for the whole test.
    std::vector<std::string>& texts = captured.texts;
};

TEST_F(UserNameFile, TrailingWhiteSpaceIsDropped) {
    // Only the first line counts; the trailing spaces, tab and carriage return are all stripped.
    dir.write("user.txt", "alice smith \t\r\nsecond line\n");
    const auto r = readUserName(RunMode::Console, nullptr, dir.file("user.txt"));
    EXPECT_EQ(r.name, "alice smith");
    EXPECT_EQ(texts, std::vector<std::string>{"Hello, alice smith"});
}

TEST_F(UserNameFile, ForbiddenCharactersAreFatal) {
    for (const char bad : std::string("/\\:?*<>|")) {
        // Captured messages accumulate, so each character's check starts from an empty list.
        texts.clear();
        const std::string name = std::string("a") + bad + "b";
        dir.write("user.txt", name);
        const auto r = readUserName(RunMode::Console, nullptr, dir.file("user.txt"));
        EXPECT_FALSE(r.name);
        EXPECT_EQ(r.exitCode, 1);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0],
                  "[FATAL] Bad character '" + std::string(1, bad) + "' found in username '" + name + "'");
    }
}

TEST_F(UserNameFile, ConsoleAsksAndWritesTheFile) {
    CaptureStdout();
    // Leading spaces are dropped as well as trailing ones, and reading stops after the first line.
    const auto r = withInput("  carol \nrest\n",
                             [&] { return readUserName(RunMode::Console, nullptr, dir.file("user.txt")); });
    const std::string out = GetCapturedStdout();
    EXPECT_EQ(r.name, "carol");
    EXPECT_EQ(dir.read("user.txt"), "carol"); // without a line end
    EXPECT_NE(
        out.find("This will identify your results in the Trakona statistics.\nEnter nothing to cancel."),
        std::string::npos);
    EXPECT_NE(out.find("Username: "), std::string::npos);
}

TEST_F(UserNameFile, ConsoleEmptyAnswerCancels) {
    // A file holding only white space counts as no name, so the console asks.
    dir.write("user.txt", "   \n");
    for (const char* input : {"\n", ""}) {
        CaptureStdout();
        const auto r =
            withInput(input, [&] { return readUserName(RunMode::Console, nullptr, dir.file("user.txt")); });
        // Ends this iteration's capture so the next CaptureStdout starts fresh.
        GetCapturedStdout();
        EXPECT_FALSE(r.name);
        EXPECT_EQ(r.exitCode, 0);
    }
}

TEST_F(UserNameFile, BackgroundTellsInAMessageBox) {
    CaptureStderr();
    // No user.txt exists here, and background mode does not ask.
    const auto r = readUserName(RunMode::Background, nullptr, dir.file("user.txt"));
    const std::string err = GetCapturedStderr();
    EXPECT_FALSE(r.name);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(err,
              "Trakona Error: No username specified: Please create a file called 'user.txt' in your Trakona "
              "directory and write your desired project username in it.\n");
}

} // namespace
