// Fuzz target: the job description parser on arbitrary text.
#include "job.h"

#include <boinc/miofile.h>
#include <cstdint>
#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The parser reports unexpected tags through stdio's stderr. Only that stream is pointed at
    // /dev/null, and only for the call: libFuzzer keeps its own handle on the terminal and the
    // sanitizers write to descriptor 2, so progress and crash reports (one raised inside the
    // parser too) still show.
    static FILE* const null = std::fopen("/dev/null", "w");
    std::string text(reinterpret_cast<const char*>(data), size); // NUL-terminated copy
    MIOFILE in;
    in.init_buf_read(text.c_str());
    std::vector<Task> tasks;
    FILE* const terminal = stderr;
    if (null != nullptr) stderr = null;
    parse_job(in, tasks);
    stderr = terminal;
    return 0;
}
