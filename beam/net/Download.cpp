/*
 * Fetches one URL into a file when the file is missing or older than an age limit. The fetch runs
 * through the transport on a PollableThread, with a cancel flag put into a copy of the HTTP
 * options. The calling thread polls the worker every 20 ms and shows the whole seconds left. At
 * the limit it sets the flag and joins, and download keeps the body only if replaceFile writes it.
 */
#include "net/Download.h"

#include <atomic>
#include <chrono>
#include <cmath>

#include "common/Format.h"
#include "common/MessageChannel.h"
#include "lattice/ResultsText.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Process.h"

namespace trakona::net {

namespace {
bool youngerThan(const std::string& file, double hours) {
    // A file whose modification time cannot be read counts as old, so it gets fetched.
    const auto modified = platform::modificationTime(file);
    if (!modified) return false;
    const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    // The age is compared in nanoseconds; a 2-hour limit is 7.2e12 ns.
    return static_cast<double>(now - *modified) < hours * 3600e9;
}
} // namespace

std::optional<std::string> fetchWithTimeLimit(const std::string& url, const TransferConfig& config,
                                              const Transport& transport) {
    // The flag, the options and body live on this frame and the worker refers to them, so both
    // return paths join the worker before leaving.
    std::atomic<bool> cancel{false};
    HttpOptions options = config.http;
    options.cancel = &cancel;
    std::optional<std::string> body;
    platform::PollableThread worker([&] { body = transport.get(url, options); });
    const double start = platform::programClock();
    int shown = -1;
    while (!worker.finished()) {
        const double left = config.downloadSeconds - (platform::programClock() - start);
        if (left <= 0) {
            cancel.store(true);
            show("Terminating download.");
            worker.join();
            return std::nullopt;
        }
        // Rounded up, so 4.1 s left shows 5; a new message appears only when that whole number
        // changes.
        const int seconds = static_cast<int>(std::ceil(left));
        if (seconds != shown) {
            update(textf("Timeout in %d seconds", seconds));
            shown = seconds;
        }
        platform::sleepMilliseconds(20);
    }
    worker.join();
    return body;
}

DownloadResult download(const std::string& file, double maxAgeHours, const std::string& url,
                        const TransferConfig& config, const Transport& transport) {
    const bool present = platform::fileExists(file);
    // A missing file is always fetched, and maxAgeHours ≤ 0 skips the age test.
    if (present && maxAgeHours > 0 && youngerThan(file, maxAgeHours)) return DownloadResult::Fresh;
    show(present ? textf("Attempting to download %s...", file.c_str())
                 : textf("%s not present, attempting download...", file.c_str()));
    const auto body = fetchWithTimeLimit(url, config, transport);
    // A failure to write the file is reported the same way as a failed fetch.
    if (!body || !replaceFile(file, *body)) {
        show(textf("Download from %s failed, will try later.", url.c_str()));
        return DownloadResult::Failed;
    }
    return DownloadResult::Downloaded;
}

} // namespace trakona::net
