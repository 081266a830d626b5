// Making the genome of a new run from the results already known for its lattice, by one of
// thirteen trial types: random designs, mutations, crossovers, interpolations and extrapolations
// between good designs, local gradient steps, smoothing along numbered cells, and edits that
// double, delete or swap numbered cells. All draws come from the basic generator (uniformRandom).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "lattice/Genome.h"

namespace trakona {

inline constexpr int kTrialTypeCount = 13;
inline constexpr std::array<const char*, kTrialTypeCount> kTrialTypeNames = {
    "Random",  "Mutate",    "Crossover",  "Interpolate", "Extrapolate", "MuSpherical", "MuOne",
    "Extreme", "LocalGrad", "TopoSmooth", "CellDouble",  "CellDelete",  "CellCommute"};
inline constexpr std::array<int, kTrialTypeCount> kDefaultTrialRatios = {0, 3, 3, 3, 3, 3, 3,
                                                                         1, 3, 1, 1, 1, 1};
using TrialRatios = std::array<int, kTrialTypeCount>;

enum TrialType : int {
    kSetFromFile = -1, // the newest known result unchanged
    kChooseByRatios = -2,
    kRandom = 0,
    kMutate,
    kCrossover,
    kInterpolate,
    kExtrapolate,
    kMuSpherical,
    kMuOne,
    kExtreme,
    kLocalGrad,
    kTopoSmooth,
    kCellDouble,
    kCellDelete,
    kCellCommute,
};

// "SetFromFile" for -1, the trial type's name for 0..12.
const char* trialTypeName(int type);

// One known result of the lattice: its design (without '#' genes) and its score.
struct KnownResult {
    Genome genome;
    double score = 0;
};

// The known results of a lattice: the local database's records (file order, the newest last)
// followed by the sample results.
struct KnownResults {
    std::vector<KnownResult> results;
    std::size_t local = 0; // how many of them come from the local database
    // The newest local result, else the last sample; null when there is none.
    const KnownResult* newest() const;
};

// A new genome for the lattice (named in the warning when mode −1 finds no result). mode −2 chooses the trial type by the ratios (and makes more of
// them random while few results are known), −1 takes the newest known result, 0..12 force a
// trial type. Candidates equal to a known design are made again, up to 100 in all. Unless the
// mode is −1 the gene "#gen" holds the trial type. The level count comes from the template genome
// when given, else from the first known result.
Genome makeGenome(const KnownResults& known, const std::string& lattice, int mode, const TrialRatios& ratios,
                  const Genome* templateGenome = nullptr);

// The parts of genome making, each with the draws it makes, for tests.
namespace genome_making {
// The trial type drawn from the ratios for n known results (the random draws included).
int chooseTrialType(const TrialRatios& ratios, std::size_t n);
// Index of a parent chosen by tournament among the known results.
std::size_t chooseParent(const std::vector<KnownResult>& known);
// The weight f of the first parent for an extrapolation draw u (≠ 0.5): 0.25 / (u − 0.5) + 0.5.
double extrapolationWeight(double u);
// level_A × f + level_B × (1 − f), truncated, for the genes both have (single precision).
Genome blend(const Genome& a, const Genome& b, float f);
// The candidate of one trial type for the known results (P, A, B chosen among them).
Genome candidate(int type, const std::vector<KnownResult>& known, int levels);
// The cell edits on numbered cells for a chosen prefix and cell number j.
Genome cellDouble(const Genome& p, const std::string& prefix, long j);
Genome cellDelete(const Genome& p, const std::string& prefix, long j);
Genome cellCommute(const Genome& p, const std::string& prefix, long j);
} // namespace genome_making

} // namespace trakona
