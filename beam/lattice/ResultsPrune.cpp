/*
 * Decides, per lattice, which records a prune removes, then applies that to a database file.
 * recordsToRemove turns the keep mode and proportion into one flag per list index. pruneDatabase
 * loads the text file, splits it by those flags and appends the removed records to the store
 * before it rewrites the database.
 */
#include "lattice/ResultsPrune.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "common/Ascii.h"
#include "common/MessageChannel.h"
#include "lattice/Genome.h"

namespace trakona {

std::vector<bool> recordsToRemove(const ResultsList& list, char keepMode, float keepProportion) {
    std::vector<bool> remove(list.size(), false);
    for (const auto& lattice : latticesOf(list)) {
        std::vector<std::size_t> members; // indices in file order
        for (std::size_t i = 0; i < list.size(); ++i)
            if (const auto l = list[i].lattice(); l && equalsIgnoringCase(*l, lattice)) members.push_back(i);
        const std::size_t n = members.size();
        // The proportion is a single-precision fraction: 0.3f × 10 must keep 3, not 4.
        const double wanted = std::ceil(static_cast<double>(n) * static_cast<double>(keepProportion) - 1e-6);
        // At least one record always stays: a proportion of 0 keeps 1, and one above 1 keeps n.
        const std::size_t keep = std::clamp<std::size_t>(static_cast<std::size_t>(std::max(wanted, 1.0)), 1, n);
        const std::size_t drop = n - keep;
        switch (asciiLower(keepMode)) {
        case 'f':
            // 'f' keeps the first keep indices; erasing them leaves the last drop indices for
            // removal.
            members.erase(members.begin(), members.end() - static_cast<std::ptrdiff_t>(drop));
            break;
        case 'l':
            // 'l' keeps the latest, so the first drop indices in file order go.
            members.resize(drop);
            break;
        case 'r':
            for (std::size_t i = n; i > 1; --i) // Fisher-Yates with the optimiser's generator
                std::swap(members[i - 1], members[static_cast<std::size_t>(randomBelow(static_cast<int>(i)))]);
            members.resize(drop);
            break;
        default:
            // Any other mode, 'b' included, sorts by ascending score with ties in file order, so
            // the lowest scores are dropped.
            std::stable_sort(members.begin(), members.end(),
                             [&](std::size_t a, std::size_t b) { return list[a].score < list[b].score; });
            members.resize(drop);
        }
        for (const std::size_t i : members)
            remove[i] = true;
    }
    return remove;
}

bool pruneDatabase(const std::string& path, const PruneSettings& settings) {
    // A limit of zero or below disables pruning, and a missing file has size 0.
    if (settings.maxBytes <= 0 || static_cast<std::int64_t>(fileSize(path)) <= settings.maxBytes) return false;
    show(path + " exceeded " + std::to_string(settings.maxBytes) + " bytes, pruning...");
    const ResultsList list = loadResults(path);
    const auto remove = recordsToRemove(list, settings.keepMode, settings.keepProportion);
    ResultsList kept, removed;
    for (std::size_t i = 0; i < list.size(); ++i)
        (remove[i] ? removed : kept).push_back(list[i]);
    if (!settings.removedStore.empty() && !removed.empty() && !saveResults(removed, settings.removedStore, true))
        return false; // the records stay in the database rather than being lost
    return saveResults(kept, path, false);
}

} // namespace trakona
