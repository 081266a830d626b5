// wrapper: runs the tasks of a job description as child processes under the BOINC client,
// reports their progress and CPU time, obeys the client's suspend, resume, quit and abort
// requests and checkpoints the completed tasks.
#include "checkpoint.h"
#include "graphics_shmem.h"
#include "job.h"
#include "progress.h"
#include "task_process.h"

#include <boinc/boinc_api.h>
#include <boinc/filesys.h>
#include <boinc/graphics2.h>
#include <boinc/util.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace {

const char* const checkpoint_file = "checkpoint.txt";
const char* const progress_file = "eProgress.txt";
// Files an interrupted simulator leaves behind; a fresh task must not resume from them.
const char* const stale_files[] = {" IntermediateResult", "position_in_run_file.txt"};
// The progress file is read when the poll counter exceeds this, i.e. every 31 polls of 1 s.
const int progress_poll_period = 30;

GraphicsShmem* shmem = nullptr;
double shmem_cpu_time = 0; // worker CPU time last stored by the timer callback

// Called by the library's timer thread every 0.1 s.
void update_graphics() {
    if (!shmem) {
        return;
    }
    double fraction = boinc_get_fraction_done();
    if (fraction > 0) {
        shmem->set_fraction_done(fraction);
    }
    double cpu = boinc_worker_thread_cpu_time();
    if (cpu != shmem_cpu_time) {
        shmem->set_cpu_time(cpu);
        shmem_cpu_time = cpu;
    }
    shmem->set_update_time(dtime());
    BOINC_STATUS status;
    boinc_get_status(&status);
    shmem->set_status(status);
}

void init_boinc() {
    BOINC_OPTIONS options{};
    options.main_program = 1;
    options.check_heartbeat = 1;
    options.handle_process_control = 1;
    options.normal_thread_priority = 1;
    int result = boinc_init_options(&options);
    if (result) {
        std::fprintf(stderr, "boinc_init_options failed: %d\n", result);
        boinc_finish(result);
    }
    std::fprintf(stderr, "wrapper: starting ZAMB\n");
}

void delete_stale_files() {
    for (const char* name : stale_files) {
        if (boinc_file_exists(name)) {
            boinc_delete_file(name);
            std::fprintf(stderr, "wrapper: delete file '%s'\n", name);
        }
    }
}

// Reads the progress file; updates `fraction` from line 7 and the screensaver's texts.
void read_progress(int index, int count, double& fraction) {
    std::ifstream in(progress_file);
    if (!in) {
        std::fprintf(stderr, "can't open eProgress.txt file\n");
        return;
    }
    ProgressReport report = parse_progress(in, shmem != nullptr);
    if (report.percent) {
        fraction = job_fraction(index, count, *report.percent);
    }
    if (shmem) {
        for (std::size_t field = 0; field < report.words.size(); ++field) {
            shmem->set_text(field, report.words[field]);
        }
    }
}

// Acts on the client's requests. Quit, abort and a lost client end the wrapper at once.
void handle_boinc_status(Task& task) {
    BOINC_STATUS status;
    boinc_get_status(&status);
    if (status.no_heartbeat || status.quit_request || status.abort_request) {
        kill_task(task);
        std::exit(0);
    }
    if (status.suspended) {
        suspend_task(task);
    } else {
        resume_task(task);
    }
}

// Runs task `index` to its end; returns its wait status.
int run_task(Task& task, int index, int count, double cpu_total, int argc, char** argv) {
    double fraction = job_fraction(index, count, 0);
    std::fprintf(stderr, "running %s\n", task.application.c_str());
    task.starting_cpu = cpu_total;
    int result = start_task(task, argc, argv);
    if (result) {
        std::fprintf(stderr, "can't run app: %d\n", result);
        boinc_finish(result);
    }
    int counter = 0;
    int status = 0;
    while (!poll_task(task, status)) {
        handle_boinc_status(task);
        if (++counter > progress_poll_period) {
            counter = 0;
            read_progress(index, count, fraction);
        }
        double cpu = cpu_total + task_cpu_time(task);
        if (shmem) {
            shmem->set_fraction_done(fraction);
            shmem->set_cpu_time(cpu);
        }
        boinc_report_app_status(cpu, cpu_total, fraction);
        boinc_sleep(1);
    }
    return status;
}

} // namespace

int main(int argc, char** argv) {
    init_boinc();
    delete_stale_files();

    std::vector<Task> tasks;
    int result = read_job_file("job.xml", tasks);
    if (result) {
        std::fprintf(stderr, "can't parse job file: %d\n", result);
        boinc_finish(result);
    }
    const int count = static_cast<int>(tasks.size());

    Checkpoint checkpoint = read_checkpoint(checkpoint_file);
    if (checkpoint.tasks_done > count) {
        std::fprintf(stderr, "Checkpoint file: ntasks %d too large\n", checkpoint.tasks_done);
        boinc_finish(1);
    }

    if (void* memory = boinc_graphics_make_shmem(GraphicsShmem::name, GraphicsShmem::size)) {
        static GraphicsShmem segment(memory);
        segment.format();
        segment.set_fraction_done(0);
        segment.set_cpu_time(checkpoint.cpu_seconds);
        shmem = &segment;
    } else {
        std::fprintf(stderr, "failed to create shared mem segment\n");
    }
    boinc_register_timer_callback(update_graphics);

    for (int i = checkpoint.tasks_done; i < count; ++i) {
        int status = run_task(tasks[i], i, count, checkpoint.cpu_seconds, argc, argv);
        if (status != 0) {
            std::fprintf(stderr, "app exit status: 0x%x\n", status);
            boinc_finish(195);
        }
        checkpoint.tasks_done = i + 1;
        checkpoint.cpu_seconds += tasks[i].final_cpu;
        if (!write_checkpoint(checkpoint_file, checkpoint)) {
            std::fprintf(stderr, "can't write %s\n", checkpoint_file);
        }
    }
    boinc_finish(0);
}
