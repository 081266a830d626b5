/*
 * Keeps a checkpoint of tasks done and CPU seconds as one text line. Reading returns a default
 * Checkpoint when the file is missing, malformed or negative. Writing syncs a ".new" file, then
 * renames it over the old one.
 */
#include "checkpoint.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>

Checkpoint read_checkpoint(const char* path) {
    Checkpoint result;
    FILE* file = std::fopen(path, "r");
    if (!file) {
        return result;
    }
    int tasks = 0;
    double cpu = 0;
    int fields = std::fscanf(file, "%d %lf", &tasks, &cpu);
    std::fclose(file);
    if (fields == 2 && tasks >= 0 && std::isfinite(cpu) && cpu >= 0) {
        result.tasks_done = tasks;
        result.cpu_seconds = cpu;
    }
    return result;
}

bool write_checkpoint(const char* path, const Checkpoint& checkpoint) {
    std::string temporary = std::string(path) + ".new";
    FILE* file = std::fopen(temporary.c_str(), "w");
    if (!file) {
        return false;
    }
    // Each step runs even after an earlier one fails, so the file is always closed.
    bool ok = std::fprintf(file, "%d %f\n", checkpoint.tasks_done, checkpoint.cpu_seconds) > 0;
    ok = std::fflush(file) == 0 && ok;
    ok = fsync(fileno(file)) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    if (!ok || std::rename(temporary.c_str(), path) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}
