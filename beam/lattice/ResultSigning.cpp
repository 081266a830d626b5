/*
 * Signs result records: a canonical text of a record's fields is joined with a SHA-256 digest of
 * its lattice file and the data files that file quotes, and the whole is put through HMAC-SHA256
 * under the signer's key. code() calls fields() and then filesDigest(). filesDigest() calls
 * dataFilesOf() and keeps one digest per lattice in a mutex-guarded cache. A cached digest is
 * reused only while every file it covered keeps its recorded stamp.
 */
#include "lattice/ResultSigning.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "common/Ascii.h"
#include "common/ProgramPaths.h"
#include "lattice/Lattices.h"
#include "platform/Files.h"
#include "platform/Sha256.h"

namespace trakona {

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = asciiLower(c);
    return out;
}

// Modification time and size folded into one stamp; -1 when the file is missing.
std::int64_t stamp(const std::string& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error) return -1;
    const auto time = platform::modificationTime(path);
    // The size is scaled before the XOR so it does not simply overlap the time bits; without a
    // readable time, only the scaled size remains.
    return (time ? *time : 0) ^ static_cast<std::int64_t>(size) * 1000003;
}

// Each string goes in as its 8-byte little-endian length and then its bytes, so "ab" followed by
// "c" cannot hash like "a" followed by "bc".
void addLengthPrefixed(platform::Sha256& h, std::string_view s) {
    const std::uint64_t n = s.size();
    std::uint8_t length[8];
    for (int i = 0; i < 8; ++i)
        length[i] = static_cast<std::uint8_t>(n >> (8 * i));
    h.add(length, sizeof length);
    h.add(s);
}

std::string hex(const std::array<std::uint8_t, 32>& digest) {
    return hexText(ResultCode(digest.begin(), digest.end()));
}

} // namespace

ResultSigner::ResultSigner(std::string key, std::string latticeFolder, std::string dataFolder)
    : key_(std::move(key)), latticeFolder_(std::move(latticeFolder)), dataFolder_(std::move(dataFolder)) {}

// Example: genome "B=012;a=958;", score 12.5, work 3.4, version 4.44 with letter d and lattice
// "Demo" give "trakona result 1\na=958;b=12;\n12.500000\n3.4\n4.44d\ndemo". The score is the
// record's stored field, not its tail text.
std::string ResultSigner::fields(const ResultRecord& record) {
    // Levels as numbers, unclamped (a genome text may have more than three digits); a repeated
    // name counts with its last level, as when the genome is read.
    std::map<std::string, long long> genes;
    const std::string_view text = record.genome;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find(';', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view pair = text.substr(start, end - start);
        start = end + 1;
        const std::size_t eq = pair.rfind('=');
        if (eq != std::string_view::npos)
            genes[lower(pair.substr(0, eq))] = std::strtoll(std::string(pair.substr(eq + 1)).c_str(), nullptr, 10);
    }
    std::string out = "trakona result 1\n";
    for (const auto& [name, level] : genes)
        out += name + "=" + std::to_string(level) + ";";
    char buf[128];
    std::snprintf(buf, sizeof buf, "\n%.6f\n", record.score);
    out += buf;
    if (record.hasWork()) {
        std::snprintf(buf, sizeof buf, "%.1f", record.work());
        out += buf;
    } else {
        out += "-";
    }
    std::snprintf(buf, sizeof buf, "\n%g", static_cast<double>(record.version()));
    out += buf;
    if (const char letter = record.versionLetter()) out += letter;
    out += "\n" + lower(record.lattice().value_or(""));
    return out;
}

// A quote starts a candidate only when the same quote follows on that line; an unclosed one
// resumes the scan at the line break. Backslashes become slashes, and a name counts only when
// isContainedName accepts it and the data folder holds it as a regular file.
std::vector<std::string> ResultSigner::dataFilesOf(std::string_view text) const {
    std::vector<std::string> names;
    for (std::size_t p = 0; p < text.size(); ++p) {
        const char quote = text[p];
        if (quote != '\'' && quote != '"') continue;
        const std::size_t end = text.find_first_of(std::string{quote, '\n', '\r'}, p + 1);
        if (end == std::string_view::npos) break;
        if (text[end] != quote) {
            p = end;
            continue;
        }
        std::string name(text.substr(p + 1, end - p - 1));
        p = end;
        std::replace(name.begin(), name.end(), '\\', '/');
        if (!isContainedName(name)) continue;
        std::error_code error;
        if (std::filesystem::is_regular_file(dataFolder_ + "/" + name, error)) names.push_back(name);
    }
    // Sorting and dropping duplicates make the digest independent of the order and repetition of
    // quoted names.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

// The path uses the folder's own spelling of the name (the last case-insensitive match), while the
// cache is keyed by the lower-case name.
std::string ResultSigner::filesDigest(std::string_view lattice) const {
    std::string spelling;
    for (const auto& name : latticeFiles(latticeFolder_))
        if (equalsIgnoringCase(name, lattice)) spelling = name;
    if (spelling.empty()) return {};
    const std::string latticePath = latticeFolder_ + "/" + spelling + ".txt";

    const std::lock_guard lock(mutex_);
    Cached& cached = cache_[lower(lattice)];
    // The entry is fresh only when its first path is this lattice file and every covered file
    // keeps its stamp; an empty entry is never fresh.
    bool fresh = !cached.files.empty() && cached.files.front().first == latticePath;
    for (const auto& [path, when] : cached.files)
        fresh = fresh && stamp(path) == when;
    if (fresh) return cached.digest;

    // The entry is cleared first, so after a failed read it is left empty and the next call
    // rebuilds it.
    cached = {};
    const auto text = platform::readWholeFile(latticePath);
    if (!text) return {};
    platform::Sha256 h;
    addLengthPrefixed(h, *text);
    cached.files.emplace_back(latticePath, stamp(latticePath));
    for (const auto& name : dataFilesOf(*text)) {
        const std::string path = dataFolder_ + "/" + name;
        const auto contents = platform::readWholeFile(path);
        addLengthPrefixed(h, name);
        // A data file that is gone between listing and reading hashes as empty contents, and its
        // stamp of -1 is recorded.
        addLengthPrefixed(h, contents ? *contents : std::string());
        cached.files.emplace_back(path, stamp(path));
    }
    cached.digest = hex(h.finish());
    return cached.digest;
}

ResultCode ResultSigner::code(const ResultRecord& record) const {
    const auto lattice = record.lattice();
    if (!lattice) return {};
    const std::string digest = filesDigest(*lattice);
    if (digest.empty()) return {};
    const auto mac = platform::hmacSha256(key_, fields(record) + "\n" + digest);
    return ResultCode(mac.begin(), mac.end());
}

// Every copy of the returned callback shares one signer, and so one digest cache.
SigningCallback makeSigningCallback(std::string key, std::string latticeFolder, std::string dataFolder) {
    auto signer = std::make_shared<ResultSigner>(std::move(key), std::move(latticeFolder), std::move(dataFolder));
    return [signer](const ResultRecord& record) { return signer->code(record); };
}

} // namespace trakona
