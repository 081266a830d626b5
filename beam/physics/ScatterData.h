// Scattering tables of a material: per momentum bin the continuous mean loss, its variance and the
// transverse kick variance per metre, and the discrete interactions that may happen there. The
// tables of a data file are loaded once per process and shared by every element naming the file.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace trakona {

// One discrete interaction, stored in the data files as 13 little-endian bytes.
struct InteractionRecord {
    float rate = 0;       // per metre
    float loss = 0;       // longitudinal momentum loss (MeV/c)
    float transverse = 0; // transverse momentum (MeV/c)
    std::uint8_t process = 0;
};
inline constexpr std::size_t kInteractionRecordBytes = 13;
inline constexpr int kProcessCount = 6;
// "Nuclear", "Hard electron", "Soft electron", "Resonance", "Discrete", "Cherenkov" for 1..6;
// "Unknown" otherwise.
const char* processName(int process);

struct ScatterBin {
    double p = 0;         // momentum (MeV/c)
    double meanLoss = 0;  // continuous mean momentum loss a (MeV/c per m)
    double lossVar = 0;   // variance of the momentum loss v ((MeV/c)² per m)
    double kickVar = 0;   // variance of the transverse kick k ((MeV/c)² per m)
    std::vector<InteractionRecord> records;
    std::vector<double> cumulative; // running sums of the record rates
    double totalRate = 0;           // R: sum of the record rates (per m)
    double totalLoss = 0;           // A = a + Σ rate × loss (MeV/c per m)
};

struct ScatterData {
    std::string name; // file-name template the tables were loaded from
    std::vector<ScatterBin> bins;
};

// The bins of file 0: one line "p\ta\tv\tk" per bin, momenta strictly increasing. Reading stops at
// the first line that does not hold four finite numbers; a warning names the line when it is not
// the end. Non-increasing momenta end the table there with a warning.
std::vector<ScatterBin> parseScatterBins(std::string_view text, const std::string& fileName);

// The interaction records of a binary file; a trailing partial record is ignored with a warning,
// records with a non-finite or negative rate are skipped with a warning.
std::vector<InteractionRecord> parseInteractionRecords(std::span<const std::uint8_t> bytes,
                                                       const std::string& fileName);

// Cumulative rates and total loss of a bin whose records are set.
void finishBin(ScatterBin& bin);

// Loads the tables of a file-name template with one "%d" field (a path checked by the caller):
// file 0 as text, then files 1, 2, ... as the records of bins 1, 2, ... until one is missing or
// the bins run out. The text is not a format: only its first "%d" is replaced. The result is
// cached by template: later calls return the same tables. Null, with a warning, when file 0 is
// missing or holds no bin.
std::shared_ptr<const ScatterData> loadScatterData(const std::string& pathTemplate);
// Forgets the cached tables (tests).
void clearScatterDataCache();

// Bin of momentum p (MeV/c): −1 below the first bin momentum, the bin count at or beyond the last;
// between bins i and i + 1 the bin is i + 1 with probability (p − p_i)/(p_(i+1) − p_i), decided by
// the uniform u in [0, 1).
int scatterBinOf(const ScatterData& data, double p, double u);

// The record of bin b chosen by a uniform draw x in [0, totalRate): the first whose cumulative rate
// exceeds x (the last one at the upper edge).
const InteractionRecord* pickRecord(const ScatterBin& bin, double x);

} // namespace trakona
