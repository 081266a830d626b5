// Keeping the lattice folder up to date: the server's list of lattice names ("latticelist.txt",
// fetched when older than the update period) and every listed lattice that the folder lacks,
// fetched into "<folder>/<name>.txt". Names come from outside: one that is not a plain file name
// is skipped with a warning.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "net/Transfer.h"

namespace trakona::net {

inline constexpr const char* kLatticeListFile = "latticelist.txt";

// The names of a lattice list: one a line, trimmed; empty lines skipped.
std::vector<std::string> latticeListNames(std::string_view text);

// Fetches the list when it is older than periodHours and then the missing lattices. True when a
// lattice was added (the caller forgets its lattice-list cache).
bool updateLattices(const std::string& folder, double periodHours, const TransferConfig& config,
                    const Transport& transport);

} // namespace trakona::net
