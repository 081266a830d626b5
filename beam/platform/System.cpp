#include "platform/System.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <string>
#include <thread>

#include <dirent.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace trakona::platform {

int logicalProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0) return n;
    }
    const long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? static_cast<int>(n) : 0;
}

namespace {
// Linux keeps a nice level per thread; PRIO_PROCESS with a thread id addresses one thread.
id_t currentThreadId() {
    return static_cast<id_t>(syscall(SYS_gettid));
}

void raiseNice(int target) {
    const id_t tid = currentThreadId();
    errno = 0;
    const int now = getpriority(PRIO_PROCESS, tid);
    if (errno == 0 && now >= target) return;
    setpriority(PRIO_PROCESS, tid, std::min(target, 19));
}
} // namespace

void setProcessClass(ProcessClass c) {
    // Threads started later inherit the nice level of the thread that starts them, and the main
    // thread sets the class before any worker exists.
    if (c == ProcessClass::Idle) raiseNice(19);
}

void setThreadPriority(ThreadPriority p) {
    switch (p) {
    case ThreadPriority::Normal:
        break;
    case ThreadPriority::Lowest: {
        errno = 0;
        const int now = getpriority(PRIO_PROCESS, currentThreadId());
        raiseNice((errno == 0 ? now : 0) + 10);
        break;
    }
    case ThreadPriority::Idle: {
        sched_param sp{};
        sp.sched_priority = 0;
        if (sched_setscheduler(0, SCHED_IDLE, &sp) != 0) raiseNice(19);
        break;
    }
    }
}

namespace {
std::string readWord(const std::string& path) {
    std::ifstream in(path);
    std::string w;
    in >> w;
    return w;
}
} // namespace

AcLine acLineStatus(const char* root) {
    DIR* dir = opendir(root);
    if (!dir) return AcLine::Unknown;
    bool mains = false, mainsOnline = false, battery = false, discharging = false;
    while (const dirent* e = readdir(dir)) {
        if (e->d_name[0] == '.') continue;
        const std::string base = std::string(root) + "/" + e->d_name + "/";
        const std::string type = readWord(base + "type");
        if (type == "Mains" || type == "USB") {
            mains = true;
            if (readWord(base + "online") == "1") mainsOnline = true;
        } else if (type == "Battery") {
            battery = true;
            if (readWord(base + "status") == "Discharging") discharging = true;
        }
    }
    closedir(dir);
    if (!battery || mainsOnline) return AcLine::Online;
    // A battery without a mains entry: its charging state tells whether the mains is there.
    return mains || discharging ? AcLine::Offline : AcLine::Online;
}

} // namespace trakona::platform
