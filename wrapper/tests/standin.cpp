// Stand-in for the simulator in the end-to-end tests: works for a number of seconds of its own
// (time spent stopped does not count), rewrites "eProgress.txt" as the simulator does (line 7
// begins with the percentage done and a "%"), leaves the simulator's restart files behind while
// it works, appends a result record to "M317_RESULTS.txt" and exits with a chosen status.
//   standin --seconds=S --name=N [--exit=C] [--trace=PATH]
// The trace file (outside the task folder) receives "start N" and "done N" lines.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {

std::string option(int argc, char** argv, const std::string& name, const std::string& fallback) {
    const std::string prefix = "--" + name + "=";
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg.rfind(prefix, 0) == 0) {
            return arg.substr(prefix.size());
        }
    }
    return fallback;
}

void trace(const std::string& path, const std::string& line) {
    if (!path.empty()) {
        std::ofstream(path, std::ios::app) << line << std::endl;
    }
}

void write_progress(double percent, int step) {
    std::ofstream out("eProgress.txt", std::ios::trunc);
    out << "Current simulation progress data: \n"
        << step << " Timesteps \n"
        << "0 GigaIndividuals \n0 Seconds computing time \n1 MINDS performance on this CPU \n"
        << "Estimated progress: \n"
        << percent << " % of \n";
    for (int line = 8; line <= 34; ++line) {
        out << "word" << line << " line " << line << " \n";
    }
}

} // namespace

int main(int argc, char** argv) {
    const double seconds = std::atof(option(argc, argv, "seconds", "5").c_str());
    const std::string name = option(argc, argv, "name", "task");
    const int exit_code = std::atoi(option(argc, argv, "exit", "0").c_str());
    const std::string trace_path = option(argc, argv, "trace", "");
    trace(trace_path, "start " + name);
    std::ofstream(" IntermediateResult") << name << '\n';
    std::ofstream("position_in_run_file.txt") << "&1#\n";

    // Steps of 0.1 s of sleep plus a little CPU work, so the process shows CPU time.
    const int steps = static_cast<int>(seconds * 10);
    volatile double sink = 0;
    for (int step = 0; step < steps; ++step) {
        write_progress(100.0 * step / steps, step);
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(10);
        while (std::chrono::steady_clock::now() < until) {
            sink = sink + 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(90));
    }
    write_progress(100, steps);
    std::ofstream("M317_RESULTS.txt", std::ios::app) << "&ProcessResultM317 " << name << "#\n";
    std::remove(" IntermediateResult");
    std::remove("position_in_run_file.txt");
    trace(trace_path, "done " + name);
    return exit_code;
}
