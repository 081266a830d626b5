#include "SFileSystem.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>

bool booRenameWithoutReplacing(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // File systems without RENAME_NOREPLACE: a hard link fails when the target exists, too.
    if (link(from.c_str(), to.c_str()) != 0) return false;
    unlink(from.c_str());
    return true;
}

void voiDeleteFile(const std::string& name) {
    std::remove(name.c_str());
}

bool booFileOpensForReading(const std::string& name) {
    std::ifstream probe(name);
    return probe.is_open();
}

void voiRotateIntoThreeGenerations(const std::string& x, const std::string& x0, const std::string& x1,
                                   const std::string& x2) {
    voiDeleteFile(x2);
    booRenameWithoutReplacing(x1, x2);
    booRenameWithoutReplacing(x0, x1);
    booRenameWithoutReplacing(x, x0);
}

std::string strCurrentDirectory() {
    char buffer[PATH_MAX + 1];
    if (getcwd(buffer, sizeof buffer) == nullptr) return "";
    std::string path(buffer);
    if (path.size() > 1000) path.resize(1000);
    return path;
}
