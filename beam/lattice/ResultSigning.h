// The integrity code of results: HMAC-SHA256, under the project's key, of a record's fields and
// of the contents of its lattice file and of the data files that lattice names. The fields are
// taken in a canonical form (genes sorted by lower-case name with their levels as numbers, the
// score with 6 decimals, the work with 1, version, lower-case lattice name), so that a record
// keeps its code through the binary form, which reorders genes and rewrites numbers.
//
// The data files a lattice names are the quoted texts of the lattice file ('x' or "x") that name
// a file of the data folder; digests of a lattice's files are kept until one of them changes.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "lattice/ResultRecord.h"

namespace trakona {

// The key a project build signs with unless the settings name another.
inline constexpr const char* kDefaultSigningKey = "trakona-project-results-key-2007";

class ResultSigner {
public:
    explicit ResultSigner(std::string key, std::string latticeFolder = "lattices",
                          std::string dataFolder = "datafiles");

    // The code the record should carry; empty when its lattice file cannot be read.
    ResultCode code(const ResultRecord& record) const;
    // The canonical fields that are signed (without the files' digest).
    static std::string fields(const ResultRecord& record);
    // SHA-256 over the lattice file and its data files (names and contents); empty when the
    // lattice file is not in the folder.
    std::string filesDigest(std::string_view lattice) const;
    // Data files (relative names, sorted) that a lattice text names and the data folder holds.
    std::vector<std::string> dataFilesOf(std::string_view latticeText) const;

private:
    struct Cached {
        std::vector<std::pair<std::string, std::int64_t>> files; // path, modification time + size
        std::string digest;
    };

    std::string key_;
    std::string latticeFolder_;
    std::string dataFolder_;
    mutable std::mutex mutex_;
    mutable std::map<std::string, Cached> cache_; // by lower-case lattice name
};

// A signing callback over a shared signer.
SigningCallback makeSigningCallback(std::string key, std::string latticeFolder = "lattices",
                                    std::string dataFolder = "datafiles");

} // namespace trakona
