// The checker of result records: parses a record back into the parameters list, the identity
// strings and the click-stream lists, and grades it. Used at start-up on a left-over intermediate
// result and by the project's tool m317key.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct M317FitnessClickStream {
    double uof64AbsoluteClickDuration;
    double uof64ClickSizeFitness;
};

struct M317RatchetClickStream {
    double uof64AbsoluteClickDuration;
    double uof64ClickSizeMutations;
    double uof64DurationOfPhase1a;
    double uof64DurationOfPhase1b;
    double uof64DurationOfPhase2;
};

// The click series of the last record checked, as text and parsed.
extern std::string mostrM317FitnessClickStream;
extern std::string mostrM317RatchetClickStream;
extern std::vector<M317FitnessClickStream> movecM317FitnessClickStream;
extern std::vector<M317RatchetClickStream> movecM317RatchetClickStream;

// Grades a record (the text between "&" and "#", beginning with "ProcessResultM317"): "OK" and
// the corrections made, "NearOK" with corrections and near problems, or the reason why the record
// cannot be used ("NoResultError", "ChecksumFormatError ", "BadCRC ", "StringLineReadError",
// "NumberReadError..."). The check value is tested only when `checkCheckValue` is true. Never
// throws; overwrites eParameter, eGeneralStringParameter and the click-stream lists.
std::string strCmdReadAndCheckResultM317(const std::string& record, bool checkCheckValue);

// Whether a quality text from the checker accepts the record (it begins with "OK").
bool booResultQualityIsOK(const std::string& quality);

// One "&...#" command found in a results file or intermediate results file.
struct M317RecordInFile {
    std::string uostrText;   // between "&" and "#"
    std::size_t uoi64Offset; // byte offset of the "&" in the file
    std::size_t uoi64Line;   // line number (from 1) of the "&"
    bool uobooTerminated;    // false when the file ended (or the limit was hit) before "#"
};

// Longest record text accepted, as at start-up.
constexpr std::size_t i64MaximumRecordLength = 1000000;

// Every command of a file text, found by the run-file rules: "&" starts (or restarts) a command,
// "#" ends a non-empty one. A command longer than i64MaximumRecordLength is cut there and marked
// unterminated.
std::vector<M317RecordInFile> FindRecordsInText(const std::string& text);
