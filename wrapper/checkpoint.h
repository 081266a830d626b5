// Checkpoint "checkpoint.txt": the number of completed tasks and the CPU seconds they used.
#pragma once

struct Checkpoint {
    int tasks_done = 0;
    double cpu_seconds = 0;
};

// Reads the checkpoint at `path`. A missing, empty or unreadable file, and one whose numbers
// cannot be a real state (a negative count, a negative or non-finite time), give 0 tasks and 0 s.
Checkpoint read_checkpoint(const char* path);

// Writes the checkpoint as one line "%d %f\n". The text goes to a temporary file that then
// replaces `path`, so a crash while writing leaves the previous checkpoint intact. Returns false
// when the file could not be written.
bool write_checkpoint(const char* path, const Checkpoint& checkpoint);
