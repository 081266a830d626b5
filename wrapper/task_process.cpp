#include "task_process.h"

#include "command_line.h"

#include <boinc/app_ipc.h>
#include <boinc/error_numbers.h>
#include <boinc/util.h>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Redirection {
    int target; // 0, 1 or 2
    std::string path;
    int flags;
};

// After fork() in a threaded process only async-signal-safe calls are allowed: plain write(2)
// of a prepared text.
void child_fail(const std::string& message, int code) {
    ssize_t ignored = write(STDERR_FILENO, message.data(), message.size());
    (void)ignored;
    _exit(code);
}

std::string resolve(const std::string& logical) {
    std::string path;
    boinc_resolve_filename_s(logical.c_str(), path);
    return path;
}

} // namespace

int start_task(Task& task, int argc, const char* const* argv) {
    std::string path = resolve(task.application);
    std::string line = join_command_line(task.command_line, argc, argv);
    std::vector<Redirection> redirections;
    if (!task.stdout_filename.empty()) {
        redirections.push_back({STDOUT_FILENO, resolve(task.stdout_filename), O_WRONLY | O_CREAT | O_TRUNC});
    }
    if (!task.stdin_filename.empty()) {
        redirections.push_back({STDIN_FILENO, resolve(task.stdin_filename), O_RDONLY});
    }
    if (!task.stderr_filename.empty()) {
        redirections.push_back({STDERR_FILENO, resolve(task.stderr_filename), O_WRONLY | O_CREAT | O_TRUNC});
    }
    std::vector<std::string> args = split_command_line(path, line);
    std::vector<char*> arg_pointers;
    for (std::string& arg : args) {
        arg_pointers.push_back(arg.data());
    }
    arg_pointers.push_back(nullptr);
    const std::string open_failure = "can't run app: " + std::to_string(ERR_FOPEN) + "\n";
    const std::string exec_failure = "wrapper: can't execute " + path + "\n";

    std::fprintf(stderr, "wrapper: running %s (%s)\n", path.c_str(), line.c_str());
    std::fflush(stderr);
    const pid_t parent = getpid();
    pid_t pid = fork();
    if (pid < 0) {
        return ERR_FORK;
    }
    if (pid == 0) {
        // The task must die with the wrapper: a task left running after a crash of the wrapper
        // would work on in the folder beside the task that the restarted wrapper starts again.
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) {
            _exit(ERR_EXEC);
        }
        for (const Redirection& r : redirections) {
            int fd = open(r.path.c_str(), r.flags, 0666);
            if (fd < 0 || (fd != r.target && dup2(fd, r.target) < 0)) {
                child_fail(open_failure, ERR_FOPEN);
            }
            if (fd != r.target) {
                close(fd);
            }
        }
        setpriority(PRIO_PROCESS, 0, PROCESS_IDLE_PRIORITY);
        execv(path.c_str(), arg_pointers.data());
        child_fail(exec_failure, ERR_EXEC);
    }
    task.pid = pid;
    task.suspended = false;
    return 0;
}

bool poll_task(Task& task, int& status) {
    if (task.pid <= 0) {
        return false;
    }
    struct rusage usage {};
    int wait_status = 0;
    if (wait4(task.pid, &wait_status, WNOHANG, &usage) != task.pid) {
        return false;
    }
    // User and system time, as the process table gives for a running child; user time alone
    // would make the reported total drop back at the end of every task.
    task.final_cpu = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
                     usage.ru_stime.tv_usec / 1e6;
    task.pid = 0;
    status = wait_status;
    return true;
}

void suspend_task(Task& task) {
    if (task.pid > 0 && !task.suspended) {
        kill(task.pid, SIGSTOP);
        task.suspended = true;
    }
}

void resume_task(Task& task) {
    if (task.pid > 0 && task.suspended) {
        kill(task.pid, SIGCONT);
        task.suspended = false;
    }
}

void kill_task(Task& task) {
    if (task.pid > 0) {
        kill(task.pid, SIGKILL);
        waitpid(task.pid, nullptr, 0);
        task.pid = 0;
    }
}

double task_cpu_time(const Task& task) {
    return task.pid > 0 ? linux_cpu_time(task.pid) : 0;
}
