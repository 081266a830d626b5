// Pruning the results database when it grows beyond its size limit: every lattice keeps
// max(1, ceil(n × proportion)) of its n records, chosen by the keep mode, and the removed ones go
// to a store file (or are dropped).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lattice/ResultsText.h"

namespace trakona {

struct PruneSettings {
    std::int64_t maxBytes = 0;   // 0: never prune
    char keepMode = 'B';         // B best, F first, L latest, R random
    float keepProportion = 0.5f; // fraction of each lattice's records kept
    std::string removedStore;    // empty: removed records are dropped
};

// The records to remove: for each lattice of the list its n − K records by the mode ("B" the
// lowest scores, "F" the last in file order, "L" the first, "R" a random choice drawn with
// randomBelow). Records without a lattice are kept.
std::vector<bool> recordsToRemove(const ResultsList& list, char keepMode, float keepProportion);

// Prunes the database file when it is larger than the limit: "%s exceeded %d bytes, pruning...".
// The removed records are appended to the store before the database is replaced (through a
// temporary file), so an interruption can leave a record in both, never in neither. Returns
// whether the file was pruned.
bool pruneDatabase(const std::string& path, const PruneSettings& settings);

} // namespace trakona
