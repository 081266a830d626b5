// Fuzz target: the job description parser on arbitrary text.
#include "job.h"

#include <boinc/miofile.h>
#include <cstdint>
#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = std::freopen("/dev/null", "w", stderr) != nullptr;
    (void)quiet;
    std::string text(reinterpret_cast<const char*>(data), size); // NUL-terminated copy
    MIOFILE in;
    in.init_buf_read(text.c_str());
    std::vector<Task> tasks;
    parse_job(in, tasks);
    return 0;
}
