// The project's sample results of each lattice: fetched through a URL template in which
// "{lattice}" stands for the lattice name into "samplefiles/<lattice>.tmp" when that is older than
// the period, converted when the server sent the binary form, and the records of that lattice
// not yet known merged into "samplefiles/<lattice>.txt", where the genome maker finds them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "net/Transfer.h"

namespace trakona::net {

inline constexpr const char* kSampleFolder = "samplefiles";

// Whether a sample URL template can be used; shows the warning when it cannot.
bool usableSampleUrl(std::string_view urlTemplate);

// Merges the records of the lattice in a downloaded file (text, or binary "MB01") into the
// target; records of other lattices, of too old versions and those already there are left out.
// The number of records added.
int mergeSampleResults(const std::string& downloaded, const std::string& lattice, const std::string& target);

// Fetches and merges the sample results of each lattice that are due.
void downloadSampleResults(const std::vector<std::string>& lattices, const std::string& urlTemplate,
                           double periodHours, const TransferConfig& config, const Transport& transport);

} // namespace trakona::net
