/*
 * Implements the durable file operations on POSIX calls. Each write goes through open, a write
 * loop, fsync and close. A replacement or deletion is followed by an fsync of the working folder,
 * so the changed folder entry is on disk too. The rotation and the waiting-file append are ordered
 * so that a kill between steps leaves a state a repeat can finish. voiKillPoint marks those steps.
 */
#include "SFileSystem.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool booExists(const std::string& name) {
    // lstat does not follow a symbolic link, so a dangling link counts as existing.
    struct stat info {};
    return lstat(name.c_str(), &info) == 0;
}

// Writes all of `text` to the descriptor, repeating after partial writes and interruptions.
bool booWriteAll(int descriptor, const std::string& text) {
    const char* data = text.data();
    std::size_t left = text.size();
    // write may take fewer bytes than asked; the loop moves past what was written, e.g. 10 bytes
    // with 4 written leaves 6 for the next call.
    while (left > 0) {
        const ssize_t written = write(descriptor, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

enum class EWrite { enuDone, enuOpenFailed, enuWriteFailed };

// Opens `name` with `flags`, writes `text`, flushes it to disk and closes it.
EWrite enuWriteAndSync(const std::string& name, int flags, const std::string& text) {
    const int descriptor = open(name.c_str(), flags | O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (descriptor < 0) return EWrite::enuOpenFailed;
    bool good = booWriteAll(descriptor, text);
    // Every step runs even after an earlier one failed, so the descriptor is always closed; a
    // failure of any step makes the result enuWriteFailed.
    good = fsync(descriptor) == 0 && good;
    good = close(descriptor) == 0 && good;
    return good ? EWrite::enuDone : EWrite::enuWriteFailed;
}

// Flushes the working folder's entries (renames, creations, deletions) to disk.
void voiSyncFolder() {
    const int descriptor = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;
    fsync(descriptor);
    close(descriptor);
}

} // namespace

bool booRenameWithoutReplacing(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    // Only EINVAL or ENOSYS, meaning the flag or call is unsupported, falls back to linking; any
    // other failure, such as an existing target, returns false.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // File systems without RENAME_NOREPLACE: a hard link fails when the target exists, too.
    if (link(from.c_str(), to.c_str()) != 0) return false;
    // The removal is unchecked; after the link both names lead to the same file, and a kill here
    // leaves both.
    unlink(from.c_str());
    return true;
}

void voiDeleteFile(const std::string& name) {
    std::remove(name.c_str());
}

void voiDeleteFileDurably(const std::string& name) {
    if (std::remove(name.c_str()) == 0) voiSyncFolder();
}

bool booFileOpensForReading(const std::string& name) {
    std::ifstream probe(name);
    return probe.is_open();
}

void voiShiftGenerations(const std::string& x0, const std::string& x1, const std::string& x2) {
    // Nothing to free when x0 is absent; with x1 absent only x0 moves.
    if (!booExists(x0)) return;
    if (booExists(x1)) {
        // The oldest generation is dropped so x1 can move into x2 without replacing.
        voiDeleteFile(x2);
        voiKillPoint("rotation", x2);
        booRenameWithoutReplacing(x1, x2);
        voiKillPoint("rotation", x1);
    }
    booRenameWithoutReplacing(x0, x1);
    voiKillPoint("rotation", x0);
}

void voiRotateIntoThreeGenerations(const std::string& x, const std::string& x0, const std::string& x1,
                                   const std::string& x2) {
    voiShiftGenerations(x0, x1, x2);
    booRenameWithoutReplacing(x, x0);
}

std::string strCurrentDirectory() {
    char buffer[PATH_MAX + 1];
    if (getcwd(buffer, sizeof buffer) == nullptr) return "";
    std::string path(buffer);
    if (path.size() > 1000) path.resize(1000);
    return path;
}

bool booReplaceFileAtomically(const std::string& name, const std::string& text) {
    const std::string temporary = name + ".tmp";
    if (enuWriteAndSync(temporary, O_TRUNC, text) != EWrite::enuDone) {
        // A failed write can leave a partial temporary file, which is removed so name stays
        // untouched.
        unlink(temporary.c_str());
        return false;
    }
    voiKillPoint("replace", name);
    if (std::rename(temporary.c_str(), name.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    // The rename is on disk only once the folder entry is flushed.
    voiSyncFolder();
    return true;
}

bool booAppendToFileDurably(const std::string& name, const std::string& text) {
    return enuWriteAndSync(name, O_APPEND, text) == EWrite::enuDone;
}

bool booFileEndsWith(const std::string& name, const std::string& text) {
    std::ifstream in(name, std::ios::binary | std::ios::ate);
    if (!in.is_open()) return false;
    const std::streamoff size = in.tellg();
    const auto length = static_cast<std::streamoff>(text.size());
    // A file shorter than text cannot end with it; an empty text matches any file that opens.
    if (size < length) return false;
    std::string tail(text.size(), '\0');
    in.seekg(size - length);
    in.read(tail.data(), length);
    return in.gcount() == length && tail == text;
}

bool booReadWholeFile(const std::string& name, std::string& text) {
    std::ifstream in(name, std::ios::binary);
    if (!in.is_open()) return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool booSameFile(const std::string& first, const std::string& second) {
    struct stat a {};
    struct stat b {};
    return stat(first.c_str(), &a) == 0 && stat(second.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

EWaitingAppend enuAppendWaitingFile(const std::string& waiting, const std::string& target) {
    std::string text;
    if (!booReadWholeFile(waiting, text)) return EWaitingAppend::enuWriteFailed;
    voiKillPoint("append", waiting);
    EWaitingAppend outcome = EWaitingAppend::enuAlreadyThere;
    // Matching bytes at the end mean an earlier run appended them and was killed before deleting
    // waiting, so they are not appended twice.
    if (!booFileEndsWith(target, text)) {
        switch (enuWriteAndSync(target, O_APPEND, text)) {
        case EWrite::enuOpenFailed:
            return EWaitingAppend::enuOpenFailed;
        case EWrite::enuWriteFailed:
            return EWaitingAppend::enuWriteFailed;
        case EWrite::enuDone:
            outcome = EWaitingAppend::enuAppended;
        }
    }
    voiKillPoint("appended", waiting);
    // Reached only after the append is synced or found present; on the failures above waiting
    // stays for a later retry.
    voiDeleteFileDurably(waiting);
    return outcome;
}

void voiKillPoint(const std::string& step, const std::string& file) {
    const char* setting = std::getenv("M317_TEST_KILL_AT");
    if (setting == nullptr || *setting == '\0') return;
    // Plain storage: the hook also runs in the exit handler, after static strings are destroyed.
    static char loSetting[512] = "";
    static long loPassed = 0;
    // A changed setting restarts the pass count.
    if (std::strncmp(loSetting, setting, sizeof loSetting) != 0) {
        std::snprintf(loSetting, sizeof loSetting, "%s", setting);
        loPassed = 0;
    }
    std::string point = setting;
    long wanted = 1;
    // Only the last '@' splits off the count, e.g. "append:a@b@2" gives point "append:a@b" and
    // wanted 2; "@2x" matches no point.
    const std::size_t at = point.rfind('@');
    if (at != std::string::npos) {
        char* end = nullptr;
        wanted = std::strtol(point.c_str() + at + 1, &end, 10);
        if (end == point.c_str() + at + 1 || *end != '\0') return; // not a count: no valid point
        point.resize(at);
    }
    if (point != "*" && point != step + ":" + file) return;
    // loPassed counts only passes at a matching point, so "*@3" kills at the third point passed of
    // any kind.
    if (++loPassed == wanted) std::raise(SIGKILL);
}
