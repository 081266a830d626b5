/*
 * Loads a material's scattering tables and samples from them. A path template names a text table
 * of momentum bins (file 0) and, for each bin i from 1 on, a binary file of interaction records.
 * readScatterFiles reads and checks both, and finishBin adds each bin's cumulative rates.
 * loadScatterData keeps the result per template behind a mutex and hands it out read-only through
 * shared_ptr. scatterBinOf then picks a bin for a momentum, and pickRecord picks a record in that
 * bin from a draw.
 */
#include "physics/ScatterData.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

#include "common/MessageChannel.h"
#include "platform/Files.h"

namespace trakona {

const char* processName(int process) {
    static const char* const names[kProcessCount] = {"Nuclear",   "Hard electron", "Soft electron",
                                                     "Resonance", "Discrete",      "Cherenkov"};
    // Process codes are 1-based; 0 and codes above kProcessCount give "Unknown".
    return process >= 1 && process <= kProcessCount ? names[process - 1] : "Unknown";
}

namespace {

// Reads a number after optional blanks; false when there is none or it is not finite.
bool readNumber(std::string_view& line, double& value) {
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    const char* first = line.data() + i;
    const char* last = line.data() + line.size();
    // from_chars accepts a leading '-' but not '+', so one '+' is skipped here.
    if (first < last && *first == '+') ++first;
    const auto [ptr, ec] = std::from_chars(first, last, value);
    // Infinities and NaN that from_chars parses are rejected; on success the number is consumed so
    // the next call reads the next field.
    if (ec != std::errc() || !std::isfinite(value)) return false;
    line.remove_prefix(static_cast<std::size_t>(ptr - line.data()));
    return true;
}

bool blank(std::string_view line) {
    return line.find_first_not_of(" \t\r") == std::string_view::npos;
}

// Bytes are assembled little-endian whatever the host order, then copied bit for bit into the
// float.
float readFloat(const std::uint8_t* b) {
    const std::uint32_t bits = std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 |
                               std::uint32_t{b[3]} << 24;
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// The path of file i of a template: its first "%d" replaced by i (the text is not a format).
std::string fileOf(const std::string& nameTemplate, std::size_t field, int i) {
    if (field == std::string::npos) return nameTemplate;
    // Exactly the two characters "%d" are replaced: "w%d.dat" with i = 3 gives "w3.dat".
    return nameTemplate.substr(0, field) + std::to_string(i) + nameTemplate.substr(field + 2);
}

} // namespace

std::vector<ScatterBin> parseScatterBins(std::string_view text, const std::string& fileName) {
    std::vector<ScatterBin> bins;
    int lineNo = 0;
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        ++lineNo;
        ScatterBin bin;
        // A line must begin with four numbers: momentum, mean loss, loss variance and kick
        // variance.
        if (!readNumber(line, bin.p) || !readNumber(line, bin.meanLoss) || !readNumber(line, bin.lossVar) ||
            !readNumber(line, bin.kickVar)) {
            // The first unreadable line ends the table. The warning is left out when that line's
            // unread rest and all later text are blank, so trailing empty lines pass silently.
            if (!blank(line) || !blank(text))
                show("[WARNING] " + fileName + ": line " + std::to_string(lineNo) +
                     " is not four numbers; the table ends before it");
            break;
        }
        // Momenta must strictly increase, which the binary search in scatterBinOf relies on.
        if (!bins.empty() && !(bin.p > bins.back().p)) {
            show("[WARNING] " + fileName + ": momentum of line " + std::to_string(lineNo) +
                 " does not increase; the table ends before it");
            break;
        }
        if (bin.lossVar < 0 || bin.kickVar < 0) {
            show("[WARNING] " + fileName + ": negative variance in line " + std::to_string(lineNo) +
                 " taken as 0");
            bin.lossVar = std::max(bin.lossVar, 0.0);
            bin.kickVar = std::max(bin.kickVar, 0.0);
        }
        bins.push_back(std::move(bin));
    }
    return bins;
}

std::vector<InteractionRecord> parseInteractionRecords(std::span<const std::uint8_t> bytes,
                                                       const std::string& fileName) {
    const std::size_t count = bytes.size() / kInteractionRecordBytes;
    if (bytes.size() % kInteractionRecordBytes != 0)
        show("[WARNING] " + fileName + " ends with a partial interaction record; it is ignored");
    std::vector<InteractionRecord> records;
    records.reserve(count);
    std::size_t skipped = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* b = bytes.data() + i * kInteractionRecordBytes;
        InteractionRecord r{readFloat(b), readFloat(b + 4), readFloat(b + 8), b[12]};
        // Records with non-finite numbers or a negative rate are dropped and counted; the process
        // byte is kept as read.
        if (!(std::isfinite(r.rate) && r.rate >= 0 && std::isfinite(r.loss) && std::isfinite(r.transverse))) {
            ++skipped;
            continue;
        }
        records.push_back(r);
    }
    if (skipped)
        show("[WARNING] " + fileName + ": " + std::to_string(skipped) +
             " interaction records with invalid numbers are ignored");
    return records;
}

void finishBin(ScatterBin& bin) {
    bin.cumulative.resize(bin.records.size());
    double sum = 0, loss = 0;
    for (std::size_t i = 0; i < bin.records.size(); ++i) {
        sum += bin.records[i].rate;
        // Sums are kept in double. For example, rates 1 and 3 with losses 0.5 and 2 give
        // cumulative [1, 4], totalRate 4 and totalLoss meanLoss + 6.5.
        loss += double{bin.records[i].rate} * bin.records[i].loss;
        bin.cumulative[i] = sum;
    }
    bin.totalRate = sum;
    bin.totalLoss = bin.meanLoss + loss;
}

namespace {

std::shared_ptr<const ScatterData> readScatterFiles(const std::string& nameTemplate) {
    const std::size_t field = nameTemplate.find("%d");
    if (field == std::string::npos)
        show("[WARNING] ScatterData '" + nameTemplate + "' has no %d field; only its table of bins is read");
    const std::string textName = fileOf(nameTemplate, field, 0);
    const auto text = platform::readWholeFile(textName);
    if (!text) {
        show("[WARNING] Could not open scatter data file " + textName + "; the material has no scattering");
        return nullptr;
    }
    auto data = std::make_shared<ScatterData>();
    data->name = nameTemplate;
    data->bins = parseScatterBins(*text, textName);
    if (data->bins.empty()) {
        show("[WARNING] Scatter data file " + textName + " holds no momentum bin; the material has no scattering");
        return nullptr;
    }
    std::size_t total = 0;
    std::array<std::size_t, kProcessCount + 1> perProcess{}; // index 0: unknown processes
    // Bin i reads file i from 1 to the last bin, so bin 0 never gets records; without "%d" no
    // record file is read.
    const int lastFile = field == std::string::npos ? 0 : static_cast<int>(data->bins.size()) - 1;
    for (int i = 1; i <= lastFile; ++i) {
        const std::string name = fileOf(nameTemplate, field, i);
        const auto bytes = platform::readWholeFile(name);
        // The first missing file stops reading; that bin and all later ones keep empty record
        // lists.
        if (!bytes) break;
        auto& bin = data->bins[static_cast<std::size_t>(i)];
        bin.records = parseInteractionRecords(
            {reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()}, name);
        total += bin.records.size();
        for (const auto& r : bin.records)
            ++perProcess[r.process >= 1 && r.process <= kProcessCount ? r.process : 0];
    }
    for (auto& bin : data->bins) finishBin(bin);
    if (messageChannelMode() == RunMode::Graphics) {
        show("Loaded " + nameTemplate + ": " + std::to_string(total) + " records");
        for (int p = 1; p <= kProcessCount; ++p)
            show(std::string(processName(p)) + ": " + std::to_string(perProcess[static_cast<std::size_t>(p)]));
    }
    return data;
}

struct Cache {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<const ScatterData>> tables;
};
Cache& cache() {
    static Cache c;
    return c;
}

} // namespace

std::shared_ptr<const ScatterData> loadScatterData(const std::string& pathTemplate) {
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    auto it = c.tables.find(pathTemplate);
    if (it != c.tables.end()) return it->second;
    // The files are read under the lock, so concurrent first requests for one template read them
    // only once.
    auto data = readScatterFiles(pathTemplate);
    c.tables.emplace(pathTemplate, data); // failures too: the warning is shown once
    return data;
}

void clearScatterDataCache() {
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    // Holders of a shared_ptr keep their data after clearing; the next load of a template rereads
    // its files.
    c.tables.clear();
}

int scatterBinOf(const ScatterData& data, double p, double u) {
    const auto& bins = data.bins;
    // bins must be non-empty, which readScatterFiles ensures. A momentum at or above the last bin
    // returns bins.size(), one past the last index.
    if (!(p >= bins.front().p)) return -1; // also NaN
    if (p >= bins.back().p) return static_cast<int>(bins.size());
    // first bin with a momentum above p: i + 1, with p_i ≤ p < p_(i+1)
    const auto it = std::upper_bound(bins.begin(), bins.end(), p, [](double x, const ScatterBin& b) { return x < b.p; });
    const int upper = static_cast<int>(it - bins.begin());
    const ScatterBin& lo = bins[static_cast<std::size_t>(upper - 1)];
    // Between two bins, the upper one is chosen with probability equal to p's fractional position.
    // With bins at 100 and 200 and p = 125, u < 0.25 gives the upper bin and otherwise the lower.
    return u < (p - lo.p) / (it->p - lo.p) ? upper : upper - 1;
}

const InteractionRecord* pickRecord(const ScatterBin& bin, double x) {
    if (bin.records.empty()) return nullptr;
    // The first cumulative sum above x selects the record, so zero-rate records are never chosen:
    // cumulative [1, 1, 4] with x = 1 gives index 2. An x at or above the total falls to the last
    // record.
    const auto it = std::upper_bound(bin.cumulative.begin(), bin.cumulative.end(), x);
    const std::size_t i = it == bin.cumulative.end() ? bin.records.size() - 1
                                                      : static_cast<std::size_t>(it - bin.cumulative.begin());
    return &bin.records[i];
}

} // namespace trakona
