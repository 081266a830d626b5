// Results of runs as text records. A record is two lines: the genome in its text form
// ("a=012;b=958;") and a tail that holds, in this order and each optional,
//   score (or a comma-separated score list)  " (work unit)"  " [version]"  " <lattice>"
//   " {integrity code in hex}"  " extra text"
// for example "12.500000 (3.4 Mpts) [v4.44d] <Demo> {0A1B...}".
//
// The API:
//   ResultsFormat    how numbers are written (gene digits, score and work decimals, work unit);
//                    derivedFrom(record) recovers it from an existing record.
//   ResultRecord     genome text, tail text and the score read from the tail; the accessors read
//                    the other fields back from the tail.
//   makeResult       builds a record from a genome and tail fields, signing it when a callback
//                    is given (the code is computed before it and the extra text are appended).
//   SigningCallback  computes the integrity code a record should carry (see ResultSigning.h).
//   trimmedMean      the 20 %-trimmed mean of a tail's score list, rounded to the decimals.
//   sameResult       whether two records hold the same result.
// Reading, writing and testing whole files is in ResultsText.h, the binary form in
// ResultsBinary.h, pruning the database in ResultsPrune.h.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lattice/Genome.h"

namespace trakona {

struct ResultRecord;

struct ResultsFormat {
    int geneDigits = 3;
    int scoreDecimals = 6;
    int workDecimals = 1;
    std::string workUnit = "Mpts"; // empty: records have no work field

    // The format a record was written with: gene digits from the first ordinary gene (3 when the
    // genome has none), score decimals from the first number of the tail, work decimals and unit
    // from the number after the first "(" (no unit when there is none).
    static ResultsFormat derivedFrom(const ResultRecord& record);

    // floor(x / 0.1^d + 0.5) × 0.1^d with the format's decimals.
    double roundScore(double x) const;
    double roundWork(double x) const;

    bool operator==(const ResultsFormat&) const = default;
};

// Rounds x to d decimals as the results files do: floor(x / 0.1^d + 0.5) × 0.1^d.
double roundToDecimals(double x, int decimals);

using ResultCode = std::vector<std::uint8_t>;

struct ResultRecord {
    std::string genome; // genome text
    std::string tail;   // tail text
    double score = 0;   // the tail's trimmed-mean score, kept for sorting

    // Record from its two lines; the score is read from the tail.
    static ResultRecord fromLines(std::string genomeLine, std::string tailLine);

    // The numbers of the score list at the start of the tail (several for a rechecked result).
    std::vector<double> scores() const;
    double work() const;                 // the number after the first "(", 0 when none
    float version() const;               // the number after "[v", 0 when none
    char versionLetter() const;          // the letter before the following "]", 0 when none
    std::optional<std::string> lattice() const; // between "<" and ">", none when missing
    ResultCode code() const;             // hex bytes between "{" and "}", empty when missing
    bool isTest() const;                 // the tail begins with "TEST" (any case)
    bool hasWork() const;                // the tail has a work field

    // The genome, with its '#' genes unless asked otherwise.
    Genome genomeValue(bool withMeta = true) const { return Genome::fromText(genome, withMeta); }
};

// Computes the integrity code that a record (genome and tail up to its lattice field) should
// carry; an empty code is allowed.
using SigningCallback = std::function<ResultCode(const ResultRecord&)>;

// The fields of a new record's tail.
struct ResultFields {
    std::vector<double> scores;       // one score, or the list of a rechecked result
    std::optional<double> work;       // million particle-steps; written when the format has a unit
    std::string version = "v4.44d";   // empty: no version field
    std::string lattice;              // empty: no lattice field
    std::optional<ResultCode> code;   // a code taken as it is (binary files carry theirs)
    std::string extra;                // free text after the code
};

// Builds the record: the genome with the format's gene digits, then the tail fields up to the
// lattice; the code is the given one, else the callback's (when there is a callback); then the
// extra text.
ResultRecord makeResult(const Genome& genome, const ResultFields& fields, const ResultsFormat& format,
                        const SigningCallback* sign = nullptr);

// "%.*f" with the decimals; several scores joined by ",".
std::string formatScores(const std::vector<double>& scores, int decimals);

// Parses the leading run of digits, '.', ',' and '-' as a comma-separated list, drops floor(n/5)
// values at each end of the sorted list and averages the rest, rounded to the decimals. 0 when
// the tail has no such list.
double trimmedMean(std::string_view tail, int decimals);
// The same for a list of numbers.
double trimmedMean(std::vector<double> values, int decimals);

// Same format, scores (and work, when the format has a unit) within half a unit of the last
// decimal, the same set of genes with equal levels and equal lattices (ignoring case).
bool sameResult(const ResultRecord& a, const ResultRecord& b);

// The genes of a genome text as written: for every "name=level;" pair the name (before its last
// '='), the text after the '=' and the level it starts with (sign and digits, unclamped, within
// ±2^40; 0 when none). Pairs without '=' are skipped.
struct GenePair {
    std::string_view name;
    std::string_view value;
    long long level;
};
std::vector<GenePair> genePairs(std::string_view genome);

// Whether a line is a genome line: one or more groups of (letters, digits, '_', '-', '#') "="
// digits ";". Parameter names are element names (letters, digits, '_', '-') with a field's initials.
bool isGenomeLine(std::string_view line);

// Two upper-case hex digits per byte, and back (reading stops at the first non-hex pair).
std::string hexText(const ResultCode& code);
ResultCode hexBytes(std::string_view text);

} // namespace trakona
