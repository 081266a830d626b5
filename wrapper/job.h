// Job description: the tasks that one work unit runs, read from "job.xml".
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

class MIOFILE;

struct Task {
    std::string application;    // logical name of the program
    std::string stdin_filename; // logical names of the redirected standard streams
    std::string stdout_filename;
    std::string stderr_filename;
    std::string command_line; // the program's own arguments
    pid_t pid = 0;            // the running child, 0 when none
    bool suspended = false;   // stopped by us with SIGSTOP
    double starting_cpu = 0;  // checkpointed CPU total when the task started
    double final_cpu = 0;     // the child's CPU seconds once it has ended
};

// Parses a job description from `in` into `tasks` (appended in file order). Diagnostics go to
// standard error. Returns 0, or ERR_XML_PARSE when the root is not `job_desc` or the text ends
// before `/job_desc`.
int parse_job(MIOFILE& in, std::vector<Task>& tasks);

// Resolves the logical name `logical` (normally "job.xml"), opens it and parses it. Returns 0,
// ERR_FOPEN when the file cannot be opened, or what parse_job returns.
int read_job_file(const char* logical, std::vector<Task>& tasks);
