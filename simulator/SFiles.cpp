#include "SFiles.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>

bool booRenameWithoutReplacing(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
#endif
    // Fallback for file systems without an atomic no-replace rename: a hard link fails when the
    // target exists; then the old name goes.
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    ::unlink(from.c_str());
    return true;
}

bool booDeleteFile(const std::string& name) { return std::remove(name.c_str()) == 0; }

bool booFileExists(const std::string& name) {
    std::ifstream probe(name);
    return probe.is_open();
}
