/*
 * Reads a job description with the BOINC XML parser. parse_job checks for the `job_desc` root,
 * then hands each `task` element to parse_task, which fills one Task until its closing tag. A task
 * is appended only when its closing tag was seen. Text that ends inside a task also ends the outer
 * loop and gives ERR_XML_PARSE. read_job_file opens the resolved file and feeds it to parse_job.
 */
#include "job.h"

#include <boinc/app_ipc.h>
#include <boinc/error_numbers.h>
#include <boinc/filesys.h>
#include <boinc/miofile.h>
#include <boinc/parse.h>
#include <cstdio>
#include <memory>

namespace {

// Reads the elements of one task up to `/task`. Tags the wrapper does not know are skipped.
// Returns false when the text ends first.
bool parse_task(XML_PARSER& xp, Task& task) {
    while (!xp.get_tag()) {
        if (!xp.is_tag) {
            continue;
        }
        if (xp.match_tag("/task")) {
            return true;
        }
        if (xp.parse_string("application", task.application)) continue;
        if (xp.parse_string("stdin_filename", task.stdin_filename)) continue;
        if (xp.parse_string("stdout_filename", task.stdout_filename)) continue;
        if (xp.parse_string("stderr_filename", task.stderr_filename)) continue;
        if (xp.parse_string("command_line", task.command_line)) continue;
    }
    return false;
}

} // namespace

int parse_job(MIOFILE& in, std::vector<Task>& tasks) {
    XML_PARSER xp(&in);
    if (xp.get_tag() || !xp.is_tag || !xp.match_tag("job_desc")) {
        return ERR_XML_PARSE;
    }
    while (!xp.get_tag()) {
        if (!xp.is_tag) {
            std::fprintf(stderr, "SCHED_CONFIG::parse(): unexpected text %s\n", xp.parsed_tag);
            continue;
        }
        if (xp.match_tag("/job_desc")) {
            return 0;
        }
        if (xp.match_tag("task")) {
            Task task;
            if (parse_task(xp, task)) {
                // Tasks are appended in file order; a task with none of the known elements still
                // counts, with empty fields.
                tasks.push_back(task);
            }
        }
    }
    return ERR_XML_PARSE;
}

int read_job_file(const char* logical, std::vector<Task>& tasks) {
    std::string path;
    boinc_resolve_filename_s(logical, path);
    // The unique_ptr closes the file on every return, including after a parse error.
    std::unique_ptr<FILE, int (*)(FILE*)> file(boinc_fopen(path.c_str(), "r"), std::fclose);
    if (!file) {
        std::fprintf(stderr, "can't open job file %s\n", path.c_str());
        return ERR_FOPEN;
    }
    MIOFILE in;
    in.init_file(file.get());
    return parse_job(in, tasks);
}
