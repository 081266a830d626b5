// Fuzz target: the progress file reader on arbitrary text.
#include "progress.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    ProgressReport report = parse_progress(in, true);
    if (report.percent && !(*report.percent >= 0 && *report.percent <= 100)) {
        std::abort(); // a fraction done outside its task
    }
    for (const std::string& word : report.words) {
        if (word.size() > progress_line_max || word.find(' ') != std::string::npos) {
            std::abort();
        }
    }
    return 0;
}
