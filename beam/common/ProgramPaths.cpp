/*
 * Checks names part by part and joins accepted names to their folder with forward slashes.
 */
#include "common/ProgramPaths.h"

#include "common/MessageChannel.h"

namespace trakona {

bool isContainedName(std::string_view name) {
    if (name.empty() || name.find('\0') != std::string_view::npos) return false;
    if (name[0] == '/' || name[0] == '\\') return false;
    if (name.size() >= 2 && name[1] == ':') return false; // drive letter
    std::size_t start = 0;
    // Using <= also checks the empty part after a trailing separator. Each part is compared whole,
    // so "a/../b" is refused while "a..b" passes.
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = name.size();
        if (name.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

std::optional<std::string> programFilePath(std::string_view folder, std::string_view name,
                                           std::string_view what) {
    // The warning goes through show, so in console or graphics mode the user may end the program
    // here with code 2; none is returned only when the run goes on.
    if (!isContainedName(name)) {
        show("[WARNING] Refused file name '" + std::string(name.substr(0, 200)) + "' (" + std::string(what) +
             "): file names must stay inside the program's folders (no absolute paths, no '..')");
        return std::nullopt;
    }
    std::string path(folder);
    // With an empty folder the result is the name alone, with its separators turned into slashes.
    if (!path.empty()) path += '/';
    for (const char c : name)
        path += c == '\\' ? '/' : c;
    return path;
}

} // namespace trakona
