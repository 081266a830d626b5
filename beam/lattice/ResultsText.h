// Results files in text form: reading records one by one (with the tests that accept or reject
// them), loading, saving and appending whole lists, counting, and the list helpers the optimiser
// uses. Each record is written as "genome\r\ntail\r\n".
//
// Reading is tolerant of damaged files: lines end at LF, CR, CR LF or NUL; a record cut in the
// middle is skipped without losing the records after it; a line longer than kMaxResultLine is
// skipped whole. Replacing a file writes a temporary file and renames it over the old one, so an
// interrupted save leaves either the old or the new file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lattice/ResultRecord.h"

namespace trakona {

using ResultsList = std::vector<ResultRecord>;

// Longest line a results file may hold (a genome of 100000 genes fits).
inline constexpr std::size_t kMaxResultLine = 4u << 20;
// Oldest program version whose results are accepted.
inline constexpr float kMinResultVersion = 4.3f;

// How a record is tested on reading.
struct RecordTest {
    const SigningCallback* sign = nullptr; // null: codes are not checked
    std::string latticeFilter;             // empty: every lattice
    bool allowUnknownLattice = false;      // accept unverified records of lattices not present
    std::string latticeFolder = "lattices";
};

enum class RecordVerdict {
    Accepted,
    AcceptedUnverified, // signed records of a lattice not present, when allowed
    Test,               // a "TEST" record, returned untested
    OtherLattice,       // rejected silently by the lattice filter
    OldVersion,         // rejected: version below 4.3
    UnknownLattice,     // rejected: its lattice is not present, so its code cannot be checked
    BadCode,            // rejected: its code differs from the one it should carry
};

inline bool accepted(RecordVerdict v) {
    return v == RecordVerdict::Accepted || v == RecordVerdict::AcceptedUnverified || v == RecordVerdict::Test;
}

// Tests a record without showing anything.
RecordVerdict checkRecord(const ResultRecord& record, const RecordTest& test);
// The warning a rejected verdict shows ("" for the silent ones).
std::string verdictWarning(RecordVerdict verdict, const ResultRecord& record);

// Whether a lattice file of that name (ignoring case) is in the folder.
bool latticeFilePresent(std::string_view name, const std::string& folder);

// Reads records from an open file (binary mode) that the caller owns.
class ResultReader {
public:
    explicit ResultReader(std::FILE* file) : file_(file) {}

    // The next pair of a genome line and the line after it, untested; none at the end.
    std::optional<ResultRecord> nextRaw();
    // The next accepted record; rejected ones show their warning and are skipped. verdict, when
    // given, receives the accepted record's verdict.
    std::optional<ResultRecord> next(const RecordTest& test, RecordVerdict* verdict = nullptr);

    // Bytes consumed so far.
    std::uint64_t position() const { return position_; }

private:
    // One line without its end and with trailing white space and control characters cut; none at
    // the end of the file. Over-long lines come back as "\x01" (never a genome line).
    std::optional<std::string> line();

    std::FILE* file_;
    std::uint64_t position_ = 0;
    std::optional<std::string> pending_; // a genome line met where a tail was expected
};

// Reads the first record of a file with the test; none when the file cannot be opened or holds
// none.
std::optional<ResultRecord> readFirstResult(const std::string& path, const RecordTest& test);

// "Loading '%s'..." with progress; an unreadable file is an empty list ("... File empty"). Codes
// are not checked; the lattice filter and the version test apply.
ResultsList loadResults(const std::string& path, const std::string& latticeFilter = {});
// Text or binary by the name: names ending in ".bin" (any case) are read as binary.
ResultsList readResultsFile(const std::string& path, const ResultsFormat& format = {},
                            const std::string& latticeFilter = {});
bool isBinaryResultsName(std::string_view path);

// Write retries: opening for writing is tried this many times with the pause between.
struct WriteRetry {
    int attempts = 20;
    int pauseMs = 100;
};

// Appends one record; "[WARNING] Could not open '%s' to save result" when the file cannot be
// opened. A file whose last line lacks its end gets one first, so a record cut by a crash does
// not swallow this one.
bool appendResult(const ResultRecord& record, const std::string& path, const WriteRetry& retry = {});
// Saves a list, appended or replacing the file (through a temporary file and a rename);
// "[WARNING] Could not open '%s' to save results" on failure.
bool saveResults(const ResultsList& list, const std::string& path, bool append, const WriteRetry& retry = {});
// The text of records as saveResults writes them.
std::string resultsText(const ResultsList& list);

// Records that read as valid (no code check); file size in bytes (0 when missing).
int countResults(const std::string& path, const std::string& latticeFilter = {});
std::uint64_t fileSize(const std::string& path);

// Records of a lattice (ignoring case); distinct lattice names (ignoring case, first spelling).
ResultsList selectByLattice(const ResultsList& list, std::string_view lattice);
std::vector<std::string> latticesOf(const ResultsList& list);

// Writes bytes to path through path + ".tmp" and a rename; false when that fails.
bool replaceFile(const std::string& path, std::string_view bytes, const WriteRetry& retry = {});

} // namespace trakona
