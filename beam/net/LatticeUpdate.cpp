/*
 * Brings the lattice folder up to date from the server. The list of lattice names is downloaded
 * and split into names, and each plain name whose "<name>.txt" the folder lacks is downloaded into
 * it. File names are compared without regard to ASCII case.
 */
#include "net/LatticeUpdate.h"

#include <algorithm>
#include <filesystem>

#include "common/Ascii.h"
#include "common/MessageChannel.h"
#include "net/Download.h"
#include "platform/Files.h"

namespace trakona::net {

std::vector<std::string> latticeListNames(std::string_view text) {
    std::vector<std::string> names;
    std::size_t pos = 0;
    // pos = end + 1 moves past the line feed; after the last line it passes text.size() and ends
    // the loop.
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string name = trimWhite(text.substr(pos, end - pos));
        if (!name.empty()) names.push_back(std::move(name));
        pos = end + 1;
    }
    return names;
}

bool updateLattices(const std::string& folder, double periodHours, const TransferConfig& config,
                    const Transport& transport) {
    // Any result other than Downloaded ends the update here with false, before the folder is
    // looked at.
    if (download(kLatticeListFile, periodHours, webUrl(config, kLatticeListPath), config, transport) !=
        DownloadResult::Downloaded)
        return false;
    const auto list = platform::readWholeFile(kLatticeListFile);
    if (!list) return false;
    std::vector<std::string> present;
    for (const auto& e : platform::listFolder(folder))
        if (!e.isFolder) present.push_back(asciiLowered(e.name));
    std::error_code ec;
    // The error-code form does not throw; a failure to create the folder is not reported here.
    std::filesystem::create_directories(folder, ec);
    bool added = false;
    for (const std::string& name : latticeListNames(*list)) {
        if (!isPlainFileName(name)) {
            show("[WARNING] Lattice list names '" + shownText(name) + "', which is no plain file name: skipped");
            continue;
        }
        const std::string file = name + ".txt";
        if (std::find(present.begin(), present.end(), asciiLowered(file)) != present.end()) continue;
        const std::string url = webUrl(config, kLatticesPath) + urlEncoded(name) + ".txt";
        if (download(folder + "/" + file, 0, url, config, transport) == DownloadResult::Downloaded) {
            // Recorded so that a name listed twice is fetched only once.
            present.push_back(asciiLowered(file));
            added = true;
        }
    }
    return added;
}

} // namespace trakona::net
