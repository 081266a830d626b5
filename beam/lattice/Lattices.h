// The lattices folder: the list of lattice names, the preferred ones, the choice of a lattice for
// a new run and a cached test whether a lattice is present.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace trakona {

// Lattice files of a folder: the ".txt" files (not folders, names not beginning with '_') by
// their names without the extension.
std::vector<std::string> latticeFiles(const std::string& folder = "lattices");
// The spelling of a lattice name as its file has it (compared ignoring case); the name itself
// when no file matches.
std::string latticeSpelling(const std::string& name, const std::string& folder = "lattices");

// The lattice names of the folder (see latticeFiles) kept to those named, ignoring case, in the
// comma-separated setting "Preferred lattices"; the whole list when that leaves none.
std::vector<std::string> preferredLattices(std::string_view preferredSetting,
                                           const std::string& folder = "lattices");

// A uniformly random lattice of the preferred list; empty when there is none.
std::string chooseLattice(std::string_view preferredSetting, const std::string& folder = "lattices");

// 1 when a lattice of that name (ignoring case) is in the folder, else 0; null gives 0. The
// folder is listed on the first query and kept; the name "forget" drops the list and gives 2.
int latticePresent(const char* name, const std::string& folder = "lattices");

} // namespace trakona
