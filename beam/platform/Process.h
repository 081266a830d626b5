// Starting another program hidden (no terminal output), waiting for it with a time limit and
// reading its exit code; and a small thread wrapper that can be polled for completion.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace trakona::platform {

struct ProcessResult {
    bool started = false;  // the program could be run
    bool timedOut = false; // killed at the time limit
    int exitCode = -1;     // exit code, or 128 + signal number
};

// Runs argv[0] (looked up in the search path) with its standard streams on /dev/null and waits
// at most timeLimitSeconds (0 or less: no limit); a process still running then is killed.
ProcessResult runHidden(const std::vector<std::string>& argv, double timeLimitSeconds);

// Runs a command line through the system's command interpreter ("/bin/sh -c"), for commands that
// the user configures as a whole line; otherwise like runHidden.
ProcessResult runCommandHidden(const std::string& commandLine, double timeLimitSeconds);

// A worker thread whose end can be polled without blocking.
class PollableThread {
public:
    explicit PollableThread(std::function<void()> body);
    ~PollableThread(); // waits for the body to end
    PollableThread(const PollableThread&) = delete;
    PollableThread& operator=(const PollableThread&) = delete;
    bool finished() const { return done_->load(); }
    void join();

private:
    std::shared_ptr<std::atomic<bool>> done_;
    std::thread thread_;
};

} // namespace trakona::platform
