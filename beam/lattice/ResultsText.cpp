/*
 * Reads and writes text results files. Reading runs through ResultReader: line() cuts raw lines,
 * nextRaw pairs a genome line with its tail, and next applies checkRecord and shows warnings.
 * loadResults, countResults and readFirstResult drive it over one open file. Writing shares
 * recordText's "genome\r\ntail\r\n" form: appends first add a line end after a cut last line, and
 * replacements go through replaceFile's temporary file and rename.
 */
#include "lattice/ResultsText.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>

#include "common/Ascii.h"
#include "common/MessageChannel.h"
#include "lattice/Lattices.h"
#include "lattice/ResultsBinary.h"

namespace trakona {

namespace {

// Lets File close its stream on destruction; unique_ptr never calls the deleter for null.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The first snprintf only measures; a negative result (an encoding error) gives an empty string.
// The size + 1 lets the second call put its NUL on the string's terminator slot.
std::string format(const char* pattern, auto... args) {
    const int n = std::snprintf(nullptr, 0, pattern, args...);
    std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    std::snprintf(out.data(), out.size() + 1, pattern, args...);
    return out;
}

// Pauses only between tries, so 20 attempts of 100 ms wait at most 1.9 s. An attempts value of 1
// or below still opens once.
File openWithRetry(const std::string& path, const char* mode, const WriteRetry& retry) {
    for (int attempt = 1;; ++attempt) {
        if (std::FILE* f = std::fopen(path.c_str(), mode)) return File(f);
        if (attempt >= retry.attempts) return nullptr;
        std::this_thread::sleep_for(std::chrono::milliseconds(retry.pauseMs));
    }
}

bool writeAll(std::FILE* f, std::string_view bytes) {
    return std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
}

// Whether a file opened for reading and appending ends within a line (its last byte is no LF).
bool endsWithinLine(std::FILE* f) {
    // An empty file or a failed seek counts as ending on a line end, so nothing is prepended.
    if (std::fseek(f, 0, SEEK_END) != 0 || std::ftell(f) <= 0) return false;
    if (std::fseek(f, -1, SEEK_END) != 0) return false;
    const int last = std::fgetc(f);
    // C requires a positioning call between reading and writing on an update stream; this one also
    // leaves the position at the end.
    std::fseek(f, 0, SEEK_END);
    return last != '\n' && last != '\r' && last != EOF;
}

// Lines end in CR LF, which line() consumes as one ending.
void recordText(std::string& out, const ResultRecord& r) {
    out += r.genome;
    out += "\r\n";
    out += r.tail;
    out += "\r\n";
}

} // namespace

bool latticeFilePresent(std::string_view name, const std::string& folder) {
    for (const auto& file : latticeFiles(folder))
        if (equalsIgnoringCase(file, name)) return true;
    return false;
}

// TEST records pass before the filter and version tests. Codes are checked only with a callback,
// and only against a lattice file that is present.
RecordVerdict checkRecord(const ResultRecord& record, const RecordTest& test) {
    if (record.isTest()) return RecordVerdict::Test;
    const auto lattice = record.lattice();
    if (!test.latticeFilter.empty() && !(lattice && equalsIgnoringCase(*lattice, test.latticeFilter)))
        return RecordVerdict::OtherLattice;
    if (record.version() < kMinResultVersion) return RecordVerdict::OldVersion;
    if (!test.sign || !*test.sign) return RecordVerdict::Accepted;
    if (!lattice || !latticeFilePresent(*lattice, test.latticeFolder))
        return test.allowUnknownLattice ? RecordVerdict::AcceptedUnverified : RecordVerdict::UnknownLattice;
    return (*test.sign)(record) == record.code() ? RecordVerdict::Accepted : RecordVerdict::BadCode;
}

// UnknownLattice and BadCode show the same checksum text; OtherLattice and accepted verdicts show
// nothing.
std::string verdictWarning(RecordVerdict verdict, const ResultRecord& record) {
    switch (verdict) {
    case RecordVerdict::OldVersion:
        return format("[WARNING] Result version (%f)<MINVER(%f)", static_cast<double>(record.version()),
                      static_cast<double>(kMinResultVersion));
    case RecordVerdict::UnknownLattice:
    case RecordVerdict::BadCode:
        return "[WARNING] Record rejected due to bad checksum: was {" + hexText(record.code()) + "}";
    default:
        return {};
    }
}

// position_ counts every byte consumed, line ends included. Characters past kMaxResultLine are
// read but not kept, so the stream stays aligned. An empty line gives "", and only a read that
// meets end of file at once gives none.
std::optional<std::string> ResultReader::line() {
    std::string text;
    bool any = false, tooLong = false;
    for (;;) {
        const int c = getc_unlocked(file_);
        if (c == EOF) break;
        ++position_;
        any = true;
        if (c == '\n' || c == '\0') break;
        if (c == '\r') {
            const int next = getc_unlocked(file_);
            // A byte that is not LF after CR is pushed back uncounted; it is counted when read
            // again.
            if (next == '\n')
                ++position_;
            else if (next != EOF)
                std::ungetc(next, file_);
            break;
        }
        if (text.size() < kMaxResultLine)
            text += static_cast<char>(c);
        else
            tooLong = true;
    }
    if (!any) return std::nullopt;
    if (tooLong) return std::string("\x01");
    // Cuts CR, tabs, spaces and other control bytes up to 0x20 from the end.
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.pop_back();
    return text;
}

// Lines before a genome line are skipped. When a genome line stands where a tail belongs, the
// earlier genome is dropped and the new one waits in pending_ to start the next record.
std::optional<ResultRecord> ResultReader::nextRaw() {
    for (;;) {
        // The held genome line, if any, is used before reading anew.
        std::optional<std::string> genome = std::move(pending_);
        pending_.reset();
        if (!genome) genome = line();
        if (!genome) return std::nullopt;
        if (!isGenomeLine(*genome)) continue;
        std::optional<std::string> tail = line();
        if (!tail) return std::nullopt; // a record cut after its genome line
        // A genome line where the tail should be: the record before was cut; this one begins.
        if (isGenomeLine(*tail)) {
            pending_ = std::move(tail);
            continue;
        }
        return ResultRecord::fromLines(std::move(*genome), std::move(*tail));
    }
}

// Rejected records are skipped, and the loop goes on to the next raw record until one is accepted
// or the file ends.
std::optional<ResultRecord> ResultReader::next(const RecordTest& test, RecordVerdict* verdict) {
    while (auto record = nextRaw()) {
        const RecordVerdict v = checkRecord(*record, test);
        if (accepted(v)) {
            if (verdict) *verdict = v;
            return record;
        }
        if (const std::string warning = verdictWarning(v, *record); !warning.empty()) show(warning);
    }
    return std::nullopt;
}

std::optional<ResultRecord> readFirstResult(const std::string& path, const RecordTest& test) {
    File f(std::fopen(path.c_str(), "rb"));
    if (!f) return std::nullopt;
    ResultReader reader(f.get());
    return reader.next(test);
}

// The default RecordTest has no signing callback, so only the lattice filter and version test
// reject records. Progress is shown every 100 records as bytes read against the file size; a size
// of 0 shows 100%.
ResultsList loadResults(const std::string& path, const std::string& latticeFilter) {
    const std::string head = "Loading '" + path + "'...";
    show(head);
    ResultsList list;
    File f(std::fopen(path.c_str(), "rb"));
    if (!f) {
        update(head + " File empty");
        return list;
    }
    const double size = static_cast<double>(fileSize(path));
    ResultReader reader(f.get());
    RecordTest test;
    test.latticeFilter = latticeFilter;
    while (auto record = reader.next(test)) {
        list.push_back(std::move(*record));
        if (list.size() % 100 == 0)
            update(format("%s %d (%.1lf%%)", head.c_str(), static_cast<int>(list.size()),
                          size > 0 ? 100.0 * static_cast<double>(reader.position()) / size : 100.0));
    }
    update(format("%s OK (%d results)", head.c_str(), static_cast<int>(list.size())));
    return list;
}

bool isBinaryResultsName(std::string_view path) {
    return path.size() >= 4 && equalsIgnoringCase(path.substr(path.size() - 4), ".bin");
}

// Binary files are filtered after loading; text files are filtered while they are read.
ResultsList readResultsFile(const std::string& path, const ResultsFormat& fmt, const std::string& latticeFilter) {
    if (!isBinaryResultsName(path)) return loadResults(path, latticeFilter);
    ResultsList list = loadBinaryResults(path, fmt);
    if (latticeFilter.empty()) return list;
    return selectByLattice(list, latticeFilter);
}

bool appendResult(const ResultRecord& record, const std::string& path, const WriteRetry& retry) {
    // Opened for reading as well, because endsWithinLine must read the last byte.
    File f = openWithRetry(path, "a+b", retry);
    if (!f) {
        show("[WARNING] Could not open '" + path + "' to save result");
        return false;
    }
    std::string text = endsWithinLine(f.get()) ? "\r\n" : "";
    recordText(text, record);
    // The flush pushes the record out before returning; File closes the stream on return.
    return writeAll(f.get(), text) && std::fflush(f.get()) == 0;
}

std::string resultsText(const ResultsList& list) {
    std::string text;
    for (const auto& r : list)
        recordText(text, r);
    return text;
}

// The result of fclose is checked because buffered data may only fail to write at close. release()
// keeps File from closing the stream a second time. On any failure the temporary file is removed
// and the old file remains.
bool replaceFile(const std::string& path, std::string_view bytes, const WriteRetry& retry) {
    const std::string temporary = path + ".tmp";
    File f = openWithRetry(temporary, "wb", retry);
    if (!f) return false;
    bool ok = writeAll(f.get(), bytes) && std::fflush(f.get()) == 0;
    ok = (std::fclose(f.release()) == 0) && ok;
    std::error_code error;
    if (ok) std::filesystem::rename(temporary, path, error);
    if (!ok || error) {
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}

bool saveResults(const ResultsList& list, const std::string& path, bool append, const WriteRetry& retry) {
    std::string text;
    // The whole text is built before the file is opened, with progress every 100 records.
    for (std::size_t i = 0; i < list.size(); ++i) {
        recordText(text, list[i]);
        if ((i + 1) % 100 == 0) update(format("Text saving results... %d", static_cast<int>(i + 1)));
    }
    bool ok;
    if (append) {
        File f = openWithRetry(path, "a+b", retry);
        if (!f) {
            show("[WARNING] Could not open '" + path + "' to save results");
            return false;
        }
        // The same guard as appendResult, applied once to the whole block.
        if (endsWithinLine(f.get())) text.insert(0, "\r\n");
        ok = writeAll(f.get(), text) && std::fflush(f.get()) == 0;
    } else {
        ok = replaceFile(path, text, retry);
        if (!ok) {
            show("[WARNING] Could not open '" + path + "' to save results");
            return false;
        }
    }
    show(format("Text saved %d results", static_cast<int>(list.size())));
    return ok;
}

int countResults(const std::string& path, const std::string& latticeFilter) {
    File f(std::fopen(path.c_str(), "rb"));
    if (!f) return 0;
    ResultReader reader(f.get());
    RecordTest test;
    test.latticeFilter = latticeFilter;
    int n = 0;
    // Counts what next accepts with the default test, so codes are not checked.
    while (reader.next(test))
        ++n;
    return n;
}

std::uint64_t fileSize(const std::string& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error ? 0 : size;
}

ResultsList selectByLattice(const ResultsList& list, std::string_view lattice) {
    ResultsList out;
    for (const auto& r : list)
        if (const auto l = r.lattice(); l && equalsIgnoringCase(*l, lattice)) out.push_back(r);
    return out;
}

// Keeps names in order of first appearance, comparing each with all names so far.
std::vector<std::string> latticesOf(const ResultsList& list) {
    std::vector<std::string> names;
    for (const auto& r : list) {
        const auto l = r.lattice();
        if (!l) continue;
        bool known = false;
        for (const auto& n : names)
            known = known || equalsIgnoringCase(n, *l);
        if (!known) names.push_back(*l);
    }
    return names;
}

} // namespace trakona
