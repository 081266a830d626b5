// Fetching one file from the web when it is missing or too old. The transfer runs on a thread of
// its own while the caller waits and counts down the time limit; at the limit the transfer is
// cancelled and joined, so no thread is left writing anything later. The file is replaced only
// by a complete download (written beside it and renamed over it).
#pragma once

#include <string>

#include "net/Transfer.h"

namespace trakona::net {

enum class DownloadResult {
    Fresh,      // the file is present and younger than the age limit: nothing fetched
    Downloaded, // the file now holds the URL's body
    Failed,     // nothing changed
};

// maxAgeHours ≤ 0: fetched whenever asked.
DownloadResult download(const std::string& file, double maxAgeHours, const std::string& url,
                        const TransferConfig& config, const Transport& transport);

// The body of a URL fetched on a thread with the config's time limit; none on failure or time-out
// ("Timeout in %d seconds" while waiting, "Terminating download." at the limit).
std::optional<std::string> fetchWithTimeLimit(const std::string& url, const TransferConfig& config,
                                              const Transport& transport);

} // namespace trakona::net
