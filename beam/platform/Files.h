// Directory listing with file times, and the file facts the main loop watches.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace trakona::platform {

struct DirEntry {
    std::string name; // without the folder
    bool isFolder = false;
    std::int64_t modified = 0; // modification time, nanoseconds since the epoch
    std::uint64_t size = 0;
};

// Entries of a folder (without "." and ".."), sorted by name; empty when it cannot be read.
std::vector<DirEntry> listFolder(const std::string& folder);

// Modification time of a file in nanoseconds since the epoch; none when it does not exist.
std::optional<std::int64_t> modificationTime(const std::string& path);

bool fileExists(const std::string& path);

// Whole contents of a file; none when it cannot be opened.
std::optional<std::string> readWholeFile(const std::string& path);

// Changes the working folder to the folder part of a program path (cut at its last '/'); for a
// bare name (found through the search path) the folder of the running executable is used.
// Returns whether the folder is now set.
bool enterProgramFolder(const std::string& programPath);

} // namespace trakona::platform
