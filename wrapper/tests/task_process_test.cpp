/*
 * Tests starting and controlling a task's child process on a POSIX system. shell_task wraps a
 * script in a /bin/sh command line, and start_task launches it with the wrapper's own arguments
 * appended. wait_end then polls poll_task until the child ends and returns its wait status. The
 * tests cover redirected streams, the exit codes the child reports when its program or input file
 * is missing, and the suspend, resume and kill path. Process state is read from /proc/PID/stat,
 * and each test runs in a fresh TempFolder because the files are relative.
 */
#include "task_process.h"
#include "temp_folder.h"

#include <boinc/error_numbers.h>
#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>

namespace {

Task shell_task(const std::string& script) {
    Task task;
    task.application = "/bin/sh";
    // The script goes inside single quotes, so it must not contain a single quote itself.
    task.command_line = "-c '" + script + "'";
    return task;
}

// Polls until the child ends (at most 10 s); returns its wait status.
int wait_end(Task& task) {
    // If the child is still running after 1000 polls 10 ms apart (about 10 s), the status stays
    // -1.
    int status = -1;
    for (int i = 0; i < 1000 && !poll_task(task, status); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return status;
}

char process_state(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    // The state letter follows ") " in /proc/PID/stat; searching from the last ')' copes with a
    // command name that contains parentheses, and an unreadable file gives '?'.
    std::size_t close = text.rfind(')');
    return close == std::string::npos ? '?' : text[close + 2];
}

void wait_state(pid_t pid, char state) {
    // Waits at most about 5 s; if the state never appears, the caller's own check reports the
    // failure.
    for (int i = 0; i < 500 && process_state(pid) != state; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

int start_quietly(Task& task, int argc, const char* const* argv) {
    testing::internal::CaptureStderr();
    // The launch log start_task prints to stderr is captured and dropped to keep test output
    // quiet.
    int result = start_task(task, argc, argv);
    testing::internal::GetCapturedStderr();
    return result;
}

TEST(WrapperTaskProcess, RunsWithRedirectedStreamsAndAppendedArguments) {
    TempFolder folder;
    folder.write("in.txt", "from stdin\n");
    Task task = shell_task("cat; echo \"args:$*\"; echo oops >&2");
    task.command_line += " sh first"; // $0 and $1 of the script
    task.stdin_filename = "in.txt";
    task.stdout_filename = "out.txt";
    task.stderr_filename = "err.txt";
    // The wrapper's arguments after argv[0], here x and y, are appended to the task's command
    // line.
    const char* argv[] = {"wrapper", "x", "y"};
    testing::internal::CaptureStderr();
    ASSERT_EQ(start_task(task, 3, argv), 0);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("wrapper: running /bin/sh (-c"), std::string::npos) << log;
    EXPECT_GT(task.pid, 0);
    EXPECT_EQ(wait_end(task), 0);
    // Once poll_task reports the end, the task's pid is reset to 0.
    EXPECT_EQ(task.pid, 0);
    // "first" and the first wrapper argument are joined: the rule of the job's command line.
    EXPECT_EQ(folder.read("out.txt"), "from stdin\nargs:firstx y\n");
    EXPECT_EQ(folder.read("err.txt"), "oops\n");
    EXPECT_GE(task.final_cpu, 0);
}

TEST(WrapperTaskProcess, ExitStatusAndFailuresOfTheChild) {
    TempFolder folder;
    const char* argv[] = {"wrapper"};
    Task failing = shell_task("exit 3");
    ASSERT_EQ(start_quietly(failing, 1, argv), 0);
    int status = wait_end(failing);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);

    Task missing_program;
    missing_program.application = "no_such_program";
    // start_task still returns 0, because the failure happens in the child; it shows up as the
    // exit code ERR_EXEC or ERR_FOPEN, masked to its low byte since an exit status keeps only 8
    // bits.
    ASSERT_EQ(start_quietly(missing_program, 1, argv), 0);
    EXPECT_EQ(WEXITSTATUS(wait_end(missing_program)), ERR_EXEC & 0xff);

    Task missing_input = shell_task("true");
    missing_input.stdin_filename = "absent.txt";
    ASSERT_EQ(start_quietly(missing_input, 1, argv), 0);
    EXPECT_EQ(WEXITSTATUS(wait_end(missing_input)), ERR_FOPEN & 0xff);
}

TEST(WrapperTaskProcess, SuspendStopsOnceAndResumeContinues) {
    TempFolder folder;
    const char* argv[] = {"wrapper"};
    // exec makes sleep replace the shell, so task.pid is the sleeping process itself and its state
    // can be read directly.
    Task task = shell_task("exec sleep 30");
    ASSERT_EQ(start_quietly(task, 1, argv), 0);
    suspend_task(task);
    EXPECT_TRUE(task.suspended);
    // Stopping happens asynchronously, so the test waits for state 'T' (stopped) before checking
    // it, and after resuming waits for 'S' (sleeping).
    wait_state(task.pid, 'T');
    EXPECT_EQ(process_state(task.pid), 'T');
    suspend_task(task); // a repeated request changes nothing
    EXPECT_TRUE(task.suspended);
    resume_task(task);
    EXPECT_FALSE(task.suspended);
    wait_state(task.pid, 'S');
    EXPECT_EQ(process_state(task.pid), 'S');
    int status = 0;
    // poll_task returns false while the child is still alive.
    EXPECT_FALSE(poll_task(task, status));
    kill_task(task);
    EXPECT_EQ(task.pid, 0);
}

} // namespace
