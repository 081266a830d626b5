/*
 * Fetches the sample results of each lattice and merges their new records into that lattice's
 * local sample file. downloadSampleResults checks the URL template once. Then, for each lattice
 * with a plain name, it fills in the template, downloads to a ".tmp" file and, only when a fresh
 * copy arrived, passes that file to mergeSampleResults. The merge reads the download as binary or
 * text and writes to the target only the accepted, non-test records of the lattice that it does
 * not already hold.
 */
#include "net/SampleResults.h"

#include <cstdio>
#include <filesystem>
#include <set>

#include "common/Ascii.h"
#include "common/MessageChannel.h"
#include "lattice/ResultsBinary.h"
#include "lattice/ResultsText.h"
#include "net/Download.h"
#include "platform/Files.h"

namespace trakona::net {

namespace {
// The newline keeps genome "ab" with tail "c" apart from genome "a" with tail "bc".
std::string recordKey(const ResultRecord& r) {
    return r.genome + "\n" + r.tail;
}

// The records of a text results file as they are, without tests or messages.
ResultsList rawRecords(const std::string& path) {
    ResultsList list;
    // A file that cannot be opened, such as a target not created yet, gives an empty list.
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        ResultReader reader(f);
        while (auto r = reader.nextRaw())
            list.push_back(std::move(*r));
        std::fclose(f);
    }
    return list;
}
} // namespace

bool usableSampleUrl(std::string_view url) {
    const std::size_t scheme = url.find("://");
    if (url.empty() || scheme == std::string_view::npos || scheme == 0 ||
        url.find('/', scheme + 3) == scheme + 3 || url.find('/', scheme + 3) == std::string_view::npos) {
        show("[WARNING] Bad or no sample file URL specified");
        return false;
    }
    if (url.find("{lattice}") == std::string_view::npos) {
        show("[WARNING] Sample files URL does not contain {lattice}, none downloaded");
        return false;
    }
    return true;
}

int mergeSampleResults(const std::string& downloaded, const std::string& lattice, const std::string& target) {
    ResultsList records;
    const auto head = platform::readWholeFile(downloaded).value_or("");
    if (head.compare(0, 4, kBinaryResultsMagic) == 0) {
        show("Converting newly-downloaded sample results...");
        records = parseBinaryResults(head);
    } else {
        records = rawRecords(downloaded);
    }
    show("Merging newly-downloaded sample results...");
    std::set<std::string> known;
    // Records already in the target and duplicates within the download share this set, so each key
    // is added at most once.
    for (const auto& r : rawRecords(target))
        known.insert(recordKey(r));
    RecordTest test;
    test.latticeFilter = lattice;
    ResultsList added;
    for (auto& r : records) {
        const RecordVerdict v = checkRecord(r, test);
        if (r.isTest() || !accepted(v) || !r.lattice()) continue;
        if (known.insert(recordKey(r)).second) added.push_back(std::move(r));
    }
    if (!added.empty()) saveResults(added, target, true);
    return static_cast<int>(added.size());
}

void downloadSampleResults(const std::vector<std::string>& lattices, const std::string& urlTemplate,
                           double periodHours, const TransferConfig& config, const Transport& transport) {
    if (!usableSampleUrl(urlTemplate)) return;
    std::error_code ec;
    std::filesystem::create_directories(kSampleFolder, ec);
    for (const std::string& lattice : lattices) {
        if (!isPlainFileName(lattice)) continue;
        std::string url = urlTemplate;
        // The name is percent-encoded, braces included, so the replacement cannot bring back
        // "{lattice}" and the loop ends; 9 is the length of that placeholder.
        for (std::size_t at; (at = url.find("{lattice}")) != std::string::npos;)
            url.replace(at, 9, urlEncoded(lattice));
        const std::string base = std::string(kSampleFolder) + "/" + lattice;
        if (download(base + ".tmp", periodHours, url, config, transport) == DownloadResult::Downloaded)
            mergeSampleResults(base + ".tmp", lattice, base + ".txt");
    }
}

} // namespace trakona::net
