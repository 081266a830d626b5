// Running one task as a child process: start with redirected standard streams, non-blocking
// poll, suspend, resume and kill.
#pragma once

#include "job.h"

// Starts `task` with the wrapper's arguments (argv[1] on) appended to its command line. Logical
// names are resolved before the fork, so the child only opens files and executes the program.
// A child that cannot open a stream exits with ERR_FOPEN, one that cannot execute the program
// with ERR_EXEC. Returns 0, or ERR_FORK when no child could be made.
int start_task(Task& task, int argc, const char* const* argv);

// Non-blocking check of the child. When it has ended: stores its user CPU seconds in
// task.final_cpu (user plus system time), its wait status in `status`, clears task.pid and returns true.
bool poll_task(Task& task, int& status);

// Stops the child (SIGSTOP) unless it is stopped already, or continues it (SIGCONT) unless it
// runs; repeated requests do nothing.
void suspend_task(Task& task);
void resume_task(Task& task);

// Kills the child (SIGKILL) and reaps it.
void kill_task(Task& task);

// CPU seconds the running child has used so far, from the process table.
double task_cpu_time(const Task& task);
