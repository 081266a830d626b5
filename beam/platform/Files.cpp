/*
 * Wraps POSIX directory and file calls: listings with type, size and modification time,
 * single-file checks, whole-file reads and changing into the program's folder. Times come from
 * st_mtim, turned by nanos into one integer of nanoseconds so that they compare directly.
 */
#include "platform/Files.h"

#include <algorithm>
#include <cstdio>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace trakona::platform {

namespace {
std::int64_t nanos(const struct timespec& t) {
    return std::int64_t(t.tv_sec) * 1000000000LL + t.tv_nsec;
}
} // namespace

std::vector<DirEntry> listFolder(const std::string& folder) {
    std::vector<DirEntry> out;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return out;
    while (const dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        struct stat st {};
        // stat follows symbolic links; an entry that cannot be examined, for instance one removed
        // after readdir, is left out.
        if (stat((folder + "/" + name).c_str(), &st) != 0) continue;
        out.push_back({name, S_ISDIR(st.st_mode), nanos(st.st_mtim), static_cast<std::uint64_t>(st.st_size)});
    }
    closedir(dir);
    // readdir gives no set order, so names are sorted by byte value: "B" comes before "a".
    std::sort(out.begin(), out.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    return out;
}

std::optional<std::int64_t> modificationTime(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return std::nullopt;
    return nanos(st.st_mtim);
}

bool fileExists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

std::optional<std::string> readWholeFile(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return std::nullopt;
    std::string data;
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        data.append(buf, n);
    // The loop ends at end of file or on an error; ferror tells the two apart so that partial data
    // is not returned.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return std::nullopt;
    return data;
}

bool enterProgramFolder(const std::string& programPath) {
    std::string path = programPath;
    if (path.find('/') == std::string::npos) {
        // Started through the search path: the running executable tells where it lives.
        char buf[4096];
        const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
        // When the executable's path cannot be read, the folder stays as it is and true is
        // returned.
        if (n <= 0) return true;
        path.assign(buf, static_cast<std::size_t>(n));
    }
    const auto cut = path.find_last_of('/');
    // A path such as /prog cuts at 0, which would leave an empty folder name, so the root is used;
    // bin/prog gives bin.
    const std::string folder = cut == 0 ? "/" : path.substr(0, cut);
    return chdir(folder.c_str()) == 0;
}

} // namespace trakona::platform
