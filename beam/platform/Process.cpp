/*
 * Starts a child with fork and execvp, learns whether exec failed through a close-on-exec pipe,
 * then polls waitpid every 10 ms until the child ends or the time limit passes. runHidden passes
 * argv straight through, while runCommandHidden wraps the line in /bin/sh -c. The child leads its
 * own process group, so a timeout kill also reaches programs it started. PollableThread runs a
 * body on a std::thread and sets a shared atomic flag when the body returns, which finished()
 * reads without blocking.
 */
#include "platform/Process.h"

#include "platform/Clock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace trakona::platform {

namespace {
ProcessResult runArgv(const std::vector<std::string>& argv, double timeLimitSeconds) {
    ProcessResult r;
    // An empty argv gives the default result: started false, exitCode -1.
    if (argv.empty()) return r;
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    // execvp needs a null-terminated array; the pointers borrow the argv strings, which live until
    // this call returns.
    args.push_back(nullptr);
    int errPipe[2];
    // With O_CLOEXEC a successful exec closes the write end in the child, so the parent reads end
    // of file; a failed exec writes its errno instead.
    if (pipe2(errPipe, O_CLOEXEC) != 0) return r;
    const pid_t pid = fork();
    if (pid < 0) {
        close(errPipe[0]);
        close(errPipe[1]);
        return r;
    }
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
        }
        // A group of its own lets kill(-pid) reach grandchildren, such as those started by sh -c.
        setpgid(0, 0);
        execvp(args[0], args.data());
        const int err = errno;
        (void)!write(errPipe[1], &err, sizeof err);
        // _exit skips atexit handlers and the flushing of stdio buffers copied from the parent.
        _exit(127);
    }
    // The parent must drop its copy of the write end, or the read below would never see end of
    // file after a successful exec.
    close(errPipe[1]);
    int err = 0;
    // The read returns 0 bytes when exec succeeded and a full int when it failed, so only the
    // latter marks failure.
    const bool execFailed = read(errPipe[0], &err, sizeof err) == static_cast<ssize_t>(sizeof err);
    close(errPipe[0]);
    // After a failed exec the loop below still reaps the child, which exits with 127.
    r.started = !execFailed;
    const double start = programClock();
    int status = 0;
    for (;;) {
        const pid_t w = waitpid(pid, &status, WNOHANG);
        if (w == pid) break;
        // Any other waitpid error returns with exitCode -1 and timedOut false.
        if (w < 0 && errno != EINTR) return r;
        if (timeLimitSeconds > 0 && programClock() - start > timeLimitSeconds) {
            kill(-pid, SIGKILL);
            kill(pid, SIGKILL);
            // The blocking wait reaps the killed child, so no zombie is left behind.
            waitpid(pid, &status, 0);
            r.timedOut = true;
            break;
        }
        sleepMilliseconds(10);
    }
    // Example: exit 3 gives 3; a child killed by signal 9 gives 128 + 9 = 137.
    if (WIFEXITED(status))
        r.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        r.exitCode = 128 + WTERMSIG(status);
    return r;
}
} // namespace

ProcessResult runHidden(const std::vector<std::string>& argv, double timeLimitSeconds) {
    return runArgv(argv, timeLimitSeconds);
}

ProcessResult runCommandHidden(const std::string& commandLine, double timeLimitSeconds) {
    return runArgv({"/bin/sh", "-c", commandLine}, timeLimitSeconds);
}

PollableThread::PollableThread(std::function<void()> body)
    : done_(std::make_shared<std::atomic<bool>>(false)) {
    // The lambda holds its own copy of the shared flag, and the flag is set only after the body
    // has returned.
    thread_ = std::thread([done = done_, body = std::move(body)] {
        body();
        done->store(true);
    });
}

PollableThread::~PollableThread() {
    // Joining here matters because destroying a std::thread that is still joinable calls
    // std::terminate.
    join();
}

void PollableThread::join() {
    if (thread_.joinable()) thread_.join();
}

} // namespace trakona::platform
