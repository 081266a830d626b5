/*
 * Lists a folder's lattice files and derives from that listing the preferred names, a random pick
 * among them and a presence test. Each function but latticePresent lists the folder anew on every
 * call. latticePresent keeps one listing in a static cache, shared under a mutex, until the name
 * "forget" clears it.
 */
#include "lattice/Lattices.h"

#include <mutex>
#include <optional>

#include "common/Ascii.h"
#include "lattice/Genome.h"
#include "platform/Files.h"

namespace trakona {

std::vector<std::string> latticeFiles(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : platform::listFolder(folder)) {
        // A name of four characters or fewer is at most the extension itself, so each kept name
        // has at least one character left once ".txt" is cut.
        if (e.isFolder || e.name.empty() || e.name[0] == '_' || e.name.size() <= 4) continue;
        if (!equalsIgnoringCase(e.name.substr(e.name.size() - 4), ".txt")) continue;
        names.push_back(e.name.substr(0, e.name.size() - 4));
    }
    return names;
}

std::string latticeSpelling(const std::string& name, const std::string& folder) {
    for (const auto& file : latticeFiles(folder))
        if (equalsIgnoringCase(file, name)) return file;
    return name;
}

std::vector<std::string> preferredLattices(std::string_view preferredSetting, const std::string& folder) {
    const auto all = latticeFiles(folder);
    std::vector<std::string> wanted;
    std::size_t start = 0;
    // The test is "<=" so an empty setting or a trailing comma still yields one empty entry; empty
    // entries match no file name, since every listed name is non-empty.
    while (start <= preferredSetting.size()) {
        std::size_t end = preferredSetting.find(',', start);
        if (end == std::string_view::npos) end = preferredSetting.size();
        wanted.push_back(trimWhite(preferredSetting.substr(start, end - start)));
        start = end + 1;
    }
    std::vector<std::string> kept;
    // The result follows the folder's order, not the setting's, and the break keeps a name given
    // twice in the setting from being kept twice.
    for (const auto& name : all)
        for (const auto& w : wanted)
            if (equalsIgnoringCase(name, w)) {
                kept.push_back(name);
                break;
            }
    return kept.empty() ? all : kept;
}

std::string chooseLattice(std::string_view preferredSetting, const std::string& folder) {
    const auto names = preferredLattices(preferredSetting, folder);
    if (names.empty()) return {};
    return names[static_cast<std::size_t>(randomBelow(static_cast<int>(names.size())))];
}

int latticePresent(const char* name, const std::string& folder) {
    static std::mutex lock; // the cache is shared by every caller, worker threads included
    static std::optional<std::vector<std::string>> cache;
    if (!name) return 0;
    const std::lock_guard hold(lock);
    if (std::string_view(name) == "forget") {
        cache.reset();
        return 2;
    }
    // The folder is only listed while the cache is empty, so until "forget" a query naming another
    // folder still answers from the first listing.
    if (!cache) cache = latticeFiles(folder);
    for (const auto& n : *cache)
        if (equalsIgnoringCase(n, name)) return 1;
    return 0;
}

} // namespace trakona
