/*
 * Builds a new design for a lattice from its scored known designs. makeGenome strips '#' genes
 * from the known results and picks a trial type, either drawn from the ratios or as given. It then
 * asks candidate for up to 100 designs until one differs from every known design. candidate picks
 * one or two parents by a score tournament and passes them to a single operator, which returns a
 * fresh genome. An empty result stands for a random design, because Genome::value fills in missing
 * genes with random levels.
 */
#include "lattice/GenomeMaker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numeric>

#include "common/Ascii.h"
#include "common/Format.h"
#include "common/MessageChannel.h"

namespace trakona {

// −1 is tested before the range check because kTrialTypeNames only covers 0..12; any other value
// gives "Unknown".
const char* trialTypeName(int type) {
    if (type == kSetFromFile) return "SetFromFile";
    return type >= 0 && type < kTrialTypeCount ? kTrialTypeNames[static_cast<std::size_t>(type)] : "Unknown";
}

// Local records come first, with the newest of them last, so results[local − 1] is the newest
// local one. When local is 0 or larger than the list, the last entry, a sample result, is used
// instead.
const KnownResult* KnownResults::newest() const {
    if (local > 0 && local <= results.size()) return &results[local - 1];
    return results.empty() ? nullptr : &results.back();
}

namespace genome_making {

namespace {

// The number of candidates tried per makeGenome call; after that the last one is accepted even if
// it repeats a known design.
constexpr int kMaxCandidates = 100;
constexpr int kMaxParentRedraws = 10;

// A level computed in floating point, truncated toward zero and kept within 32 bits (set then
// clamps it to the level range); NaN leaves the level at 0.
std::int32_t truncatedLevel(double level) {
    if (std::isnan(level)) return 0;
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    // The clamp comes before the cast because converting a double outside the int32 range is
    // undefined; 3e9 becomes 2147483647, which set then lowers to L − 1.
    return static_cast<std::int32_t>(std::clamp(std::trunc(level), lo, hi));
}

bool isMeta(const std::string& name) {
    return !name.empty() && name[0] == '#';
}

// The genome is rebuilt through set, so levels are clamped to its precision. Known designs lose
// their '#' genes here because candidates only get "#gen" after the duplicate check in makeGenome,
// and sameDesign compares every gene.
Genome withoutMeta(const Genome& g) {
    Genome out(g.precision());
    for (const auto& gene : g.genes())
        if (!isMeta(gene.name)) out.set(gene.name, gene.level);
    return out;
}

const Genome& parentOf(const std::vector<KnownResult>& known) {
    return known[chooseParent(known)].genome;
}

// Two parents chosen independently; B is chosen again while it is the same design as A, at most
// ten more times.
std::pair<const Genome*, const Genome*> twoParents(const std::vector<KnownResult>& known) {
    const Genome* a = &parentOf(known);
    const Genome* b = &parentOf(known);
    for (int i = 0; i < kMaxParentRedraws && a->sameDesign(*b); ++i)
        b = &parentOf(known);
    return {a, b};
}

// Moves every gene by ±x^e with x in [0, m), where e = g^U with U in [0, 1.3), g is the gene count
// and m = (L/2)^(1/e). The step therefore stays below L/2, and a large e makes most steps tiny.
// Example at L = 1000: one gene gives e = 1 and a step uniform in [0, 500); ten genes with U = 1
// give e = 10 and m ≈ 1.86, so x = 1 moves a gene by only 1.
Genome mutate(const Genome& p) {
    Genome out(p.precision());
    const double g = static_cast<double>(p.size());
    const double e = std::pow(g, uniformRandom(1.3));
    const double m = std::pow(0.5 * p.levels(), 1 / e);
    for (const auto& gene : p.genes()) {
        const int sign = randomBelow(2) == 0 ? -1 : 1;
        const double x = uniformRandom(m);
        out.set(gene.name, truncatedLevel(gene.level + sign * std::pow(x, e)));
    }
    return out;
}

// One bias f is drawn per child, and each gene shared with B keeps A's level with probability f,
// else takes B's. Genes of A that are missing from B are dropped and genes only in B never appear,
// so the child holds only shared names, in A's order.
Genome crossover(const Genome& a, const Genome& b) {
    Genome out(a.precision());
    const float f = static_cast<float>(uniformRandom(1));
    for (const auto& gene : a.genes()) {
        const Genome::Gene* other = b.find(gene.name);
        if (!other) continue;
        const double u = uniformRandom(1);
        out.set(gene.name, f > u ? gene.level : other->level);
    }
    return out;
}

// Moves the parent a distance r = L^U (1 ≤ r < L) along a direction d drawn from the cube [−1,
// 1)^g. d is scaled by k = r/|d|, so the level offsets form a vector of length r; L = 1000 and U =
// 0.5 give r ≈ 31.6. With no genes, or with all draws zero, k stays 1.
Genome muSpherical(const Genome& p) {
    Genome out(p.precision());
    const double r = std::pow(static_cast<double>(p.levels()), uniformRandom(1));
    std::vector<double> d(p.size());
    double s = 0;
    for (double& di : d) {
        di = uniformRandom(2) - 1;
        s += di * di;
    }
    const double k = s > 0 ? r / std::sqrt(s) : 1;
    for (std::size_t i = 0; i < p.size(); ++i)
        out.set(p.genes()[i].name, truncatedLevel(p.genes()[i].level + k * d[i]));
    return out;
}

// Changes one randomly chosen gene by delta in [−r, r), with r = L^U as in muSpherical. Both draws
// happen before the empty check, so an empty parent still uses them and comes back unchanged.
Genome muOne(const Genome& p) {
    Genome out = p;
    const double r = std::pow(static_cast<double>(p.levels()), uniformRandom(1));
    const double delta = (uniformRandom(2) - 1) * r;
    if (p.size() == 0) return out;
    const auto& gene = p.genes()[static_cast<std::size_t>(randomBelow(static_cast<int>(p.size())))];
    out.set(gene.name, truncatedLevel(gene.level + delta));
    return out;
}

// Moves up to take genes away from or toward the middle level. take = ⌊count^U⌋ lies in [1, count]
// for a non-empty genome, and x in [−0.5, 1) gives f = 1/x > 1 (outward) when x > 1e−6, else f =
// −2x ≤ 1 (inward). Example at L = 1000 (half = 500): level 800 with x = 0.5 gives f = 2 and 1100,
// which set clamps to 999; x = −0.25 gives f = 0.5 and 650.
Genome extreme(const Genome& p) {
    Genome out = p;
    const int count = static_cast<int>(p.size());
    int take = static_cast<int>(std::pow(static_cast<double>(count), uniformRandom(1)));
    const double x = uniformRandom(1.5) - 0.5;
    const double f = x > 1e-6 ? 1 / x : -2 * x;
    const int levels = p.levels();
    const double half = levels / 2;
    // Selection sampling: walking down from the last gene, gene i is chosen with probability
    // take/(i + 1). This picks exactly take genes, because once take equals i + 1 every remaining
    // gene is chosen.
    for (int i = count - 1; i >= 0 && take > 0; --i) {
        if (randomBelow(i + 1) >= take) continue;
        --take;
        const auto& gene = p.genes()[static_cast<std::size_t>(i)];
        const double v = gene.level;
        const double o = (v - half) * f;
        double level = half + o;
        // When f < 1, a gene at 0 instead gets a random level in [0, half + o) and a gene at L − 1
        // a random level in (L − (half − o), L]. Example: level 0 with f = 0.5 gives o = −250, so
        // a level in [0, 250).
        if (f < 1 && gene.level == 0)
            level = uniformRandom(half + o);
        else if (f < 1 && gene.level == levels - 1)
            level = levels - uniformRandom(half - o);
        out.set(gene.name, truncatedLevel(level));
    }
    return out;
}

// A neighbour of the parent: its squared distance, level differences and score difference.
struct Neighbour {
    // 1e20 marks an empty slot, so any real distance is nearer; dx stays empty until the slot is
    // filled.
    double distance2 = 1e20;
    std::vector<double> dx;
    double ds = 0;
};

// Estimates a score slope for each gene from the k nearest known designs and steps the parent
// along that slope. k = max(1, ⌊n^U⌋), and distances are taken over the parent's genes, with a
// gene missing from a known design counted at the middle level. Each slope is Σ ds·dx_i / Σ dx_i²,
// a separate least-squares fit through the parent for gene i, so the step points toward higher
// score.
Genome localGrad(const Genome& p, double parentScore, const std::vector<KnownResult>& known) {
    const std::size_t n = known.size();
    const std::size_t k = std::max<std::size_t>(
        1, static_cast<std::size_t>(std::pow(static_cast<double>(n), uniformRandom(1))));
    const double half = p.levels() / 2;
    const std::size_t g = p.size();
    std::vector<Neighbour> nearest(k);
    std::vector<double> dx(g);
    for (std::size_t r = 0; r < n; ++r) {
        // A progress message is sent every 100 designs scanned.
        if (r % 100 == 0) {
            update(textf("TrialType=%s, locating nearby genomes... %zu", trialTypeName(kLocalGrad), r));
        }
        double d2 = 0;
        for (std::size_t i = 0; i < g; ++i) {
            const Genome::Gene* other = known[r].genome.find(p.genes()[i].name);
            dx[i] = (other ? other->level : half) - p.genes()[i].level;
            d2 += dx[i] * dx[i];
        }
        // The negated test also skips a NaN distance, and an equal distance does not displace a
        // neighbour already kept.
        if (!(d2 < nearest.back().distance2)) continue;
        // insert in ascending order, dropping the farthest
        std::size_t at = k - 1;
        // Each slot farther than d2 moves one place toward the end, overwriting the last slot,
        // until the gap sits where d2 belongs.
        while (at > 0 && nearest[at - 1].distance2 > d2) {
            nearest[at] = std::move(nearest[at - 1]);
            --at;
        }
        nearest[at] = {d2, dx, known[r].score - parentScore};
    }
    std::vector<double> grad(g, 0.0);
    // The tiny starting values of norm2 and den keep the divisions finite when no neighbour
    // differs from the parent in a gene.
    double norm2 = 1e-99;
    for (std::size_t i = 0; i < g; ++i) {
        double num = 0, den = 1e-20;
        for (const auto& nb : nearest) {
            if (nb.dx.empty()) continue;
            num += nb.ds * nb.dx[i];
            den += nb.dx[i] * nb.dx[i];
        }
        grad[i] = num / den;
        norm2 += grad[i] * grad[i];
    }
    const double u = uniformRandom(2);
    // Slots fill from the front in ascending order, so the last filled slot holds the farthest
    // kept neighbour, and its distance is the radius.
    double farthest = 0;
    for (const auto& nb : nearest)
        if (!nb.dx.empty()) farthest = nb.distance2;
    const double radius = std::sqrt(farthest);
    // For u in [0, 1) the step is u·radius, inside the neighbourhood; for u in [1, 2) it is
    // radius/(2.000001 − u), growing up to about 10^6·radius. Radius 10 with u = 1.5 gives a step
    // of about 20.
    const double step = u < 1 ? u * radius : radius / (2.000001 - u);
    Genome out(p.precision());
    for (std::size_t i = 0; i < g; ++i)
        out.set(p.genes()[i].name, truncatedLevel(p.genes()[i].level + step / std::sqrt(norm2) * grad[i]));
    return out;
}

// The name with the digit run at [at, at + len) replaced by number.
std::string renumbered(const std::string& name, std::size_t at, std::size_t len, long number) {
    return name.substr(0, at) + std::to_string(number) + name.substr(at + len);
}

// The value of a run of digits, kept below a billion so that neighbours stay representable.
long digitValue(std::string_view digits) {
    long v = 0;
    for (const char c : digits)
        v = std::min(v * 10 + (c - '0'), 999999999L);
    return v;
}

// Blends each gene with its numbered neighbours. For every digit run in a gene's name, the names
// with that number ±1 are looked up, and each gene found adds its level to a mean. The new level
// is (1 − f)·own + f·mean, with one f for all genes; f = 0.5, own 100 and neighbours 200 and 400
// give 200. Genes without neighbours keep their level, and if no gene has any, an empty (random)
// design is returned.
Genome topoSmooth(const Genome& p) {
    Genome out(p.precision());
    const double f = uniformRandom(1);
    bool anyNeighbour = false;
    for (const auto& gene : p.genes()) {
        const std::string& name = gene.name;
        double sum = 0;
        int found = 0;
        for (std::size_t i = 0; i < name.size();) {
            if (!asciiDigit(name[i])) {
                ++i;
                continue;
            }
            std::size_t e = i;
            while (e < name.size() && asciiDigit(name[e]))
                ++e;
            const long m = digitValue(std::string_view(name).substr(i, e - i));
            for (const long neighbour : {m + 1, m - 1}) {
                // Number 0 has no lower neighbour.
                if (neighbour < 0) continue;
                if (const Genome::Gene* other = p.find(renumbered(name, i, e - i, neighbour))) {
                    sum += other->level;
                    ++found;
                }
            }
            i = e;
        }
        if (found == 0) {
            out.set(name, gene.level);
            continue;
        }
        anyNeighbour = true;
        out.set(name, truncatedLevel((1 - f) * gene.level + f * sum / found));
    }
    return anyNeighbour ? out : Genome(p.precision());
}

// A gene of a numbered cell: the prefix followed directly by digits (the cell number m), then
// the rest of the name.
struct CellGene {
    bool inRange = false;
    long m = 0;
    std::string rest;
};

// The prefix is matched ignoring case and must be followed directly by a digit. The digit run ends
// at the first non-digit and the rest of the name is kept as is, so "cell12len" with prefix "cell"
// gives m = 12 and rest "len".
CellGene cellGene(const std::string& name, const std::string& prefix) {
    CellGene c;
    if (!startsWithIgnoringCase(name, prefix) || name.size() <= prefix.size() || !asciiDigit(name[prefix.size()]))
        return c;
    std::size_t e = prefix.size();
    while (e < name.size() && asciiDigit(name[e]))
        ++e;
    c.inRange = true;
    c.m = digitValue(std::string_view(name).substr(prefix.size(), e - prefix.size()));
    c.rest = name.substr(e);
    return c;
}

// The chosen prefix's spelling replaces the gene's own, since prefixes match ignoring case.
std::string cellName(const std::string& prefix, long number, const std::string& rest) {
    return prefix + std::to_string(number) + rest;
}

// Edits the genes of a numbered cell range. The genes are visited from the last to the first, so
// that a renamed gene never meets a name still to be visited; edit returns the (name, level)
// pairs for one gene in that backward order. The result lists the genes in their forward order.
template <class Edit> Genome editCells(const Genome& p, const std::string& prefix, Edit edit) {
    std::vector<Genome::Gene> backward;
    for (auto it = p.genes().rbegin(); it != p.genes().rend(); ++it) {
        const CellGene c = cellGene(it->name, prefix);
        if (!c.inRange) {
            backward.push_back(*it);
            continue;
        }
        for (auto& gene : edit(c, it->level))
            backward.push_back(std::move(gene));
    }
    // set merges names that are equal ignoring case: the earlier one keeps its place and the later
    // one, in forward order, gives the level.
    Genome out(p.precision());
    for (auto it = backward.rbegin(); it != backward.rend(); ++it)
        out.set(it->name, it->level);
    return out;
}

// The distinct prefixes (ignoring case) of the gene names that hold a digit.
std::vector<std::string> cellPrefixes(const Genome& p) {
    // The prefix is everything before the first digit and is empty when a name starts with a
    // digit; the first spelling met is kept.
    std::vector<std::string> prefixes;
    for (const auto& gene : p.genes()) {
        const auto digit = std::find_if(gene.name.begin(), gene.name.end(), asciiDigit);
        if (digit == gene.name.end()) continue;
        const std::string prefix(gene.name.begin(), digit);
        if (std::none_of(prefixes.begin(), prefixes.end(),
                         [&](const std::string& q) { return equalsIgnoringCase(q, prefix); }))
            prefixes.push_back(prefix);
    }
    return prefixes;
}

// Picks a prefix uniformly, then draws genes at random until one belongs to it. A match always
// exists, because the prefix came from a name with a digit right after it. That gene's cell number
// becomes j, and every type other than CellDouble and CellDelete gives CellCommute. A genome with
// no digits in its names gives an empty, random design.
Genome cellEdit(int type, const Genome& p) {
    const auto prefixes = cellPrefixes(p);
    if (prefixes.empty()) return Genome(p.precision());
    const std::string prefix = prefixes[static_cast<std::size_t>(randomBelow(static_cast<int>(prefixes.size())))];
    long j = 0;
    for (;;) {
        const auto& gene = p.genes()[static_cast<std::size_t>(randomBelow(static_cast<int>(p.size())))];
        const CellGene c = cellGene(gene.name, prefix);
        if (c.inRange) {
            j = c.m;
            break;
        }
    }
    if (type == kCellDouble) return cellDouble(p, prefix, j);
    if (type == kCellDelete) return cellDelete(p, prefix, j);
    return cellCommute(p, prefix, j);
}

} // namespace

// Cell j is duplicated: cells above j move up by one, and j appears as both j and j + 1. With
// cells 1, 2, 3 and j = 2 the result is 1, 2, 3 (a copy of 2) and 4 (the old 3).
Genome cellDouble(const Genome& p, const std::string& prefix, long j) {
    return editCells(p, prefix, [&](const CellGene& c, std::int32_t level) {
        std::vector<Genome::Gene> genes;
        if (c.m >= j) genes.push_back({cellName(prefix, c.m + 1, c.rest), level});
        if (c.m <= j) genes.push_back({cellName(prefix, c.m, c.rest), level});
        return genes;
    });
}

// Every gene of cell j is dropped and higher cells move down, so cells 1, 2, 3 with j = 2 become 1
// and 2 (the old 3).
Genome cellDelete(const Genome& p, const std::string& prefix, long j) {
    return editCells(p, prefix, [&](const CellGene& c, std::int32_t level) {
        std::vector<Genome::Gene> genes;
        if (c.m < j) genes.push_back({cellName(prefix, c.m, c.rest), level});
        if (c.m > j) genes.push_back({cellName(prefix, c.m - 1, c.rest), level});
        return genes;
    });
}

Genome cellCommute(const Genome& p, const std::string& prefix, long j) {
    const auto hasCell = [&](long k) {
        return std::any_of(p.genes().begin(), p.genes().end(), [&](const Genome::Gene& g) {
            const CellGene c = cellGene(g.name, prefix);
            return c.inRange && c.m == k;
        });
    };
    // The partner is j + 1 when cell j − 1 exists, else j + 3 when cell j + 1 exists.
    long k = j - 1;
    // Example: j = 5 with cell 4 present gives k = 6, so cells 5 and 6 trade numbers. With neither
    // cell 4 nor cell 6 present, the edit returns an empty genome.
    bool found = false;
    while (k < j + 2 && !found) {
        found = hasCell(k);
        k += 2;
    }
    if (!found) return Genome(p.precision());
    return editCells(p, prefix, [&](const CellGene& c, std::int32_t level) {
        const long number = c.m == j ? k : c.m == k ? j : c.m;
        return std::vector<Genome::Gene>{{cellName(prefix, number, c.rest), level}};
    });
}

// Roulette draw: r in [0, total) is reduced by the ratios from type 12 downward, and the type at
// which it first goes negative wins. With the default ratios (total 26), r = 2.5 passes
// CellCommute and CellDelete and lands on CellDouble. A zero total leaves r at 0, so the type
// stays Random.
int chooseTrialType(const TrialRatios& ratios, std::size_t n) {
    const double total = std::accumulate(ratios.begin(), ratios.end(), 0.0);
    double r = uniformRandom(total);
    int type = kRandom;
    for (int t = kTrialTypeCount - 1; t >= 0; --t) {
        r -= ratios[static_cast<std::size_t>(t)];
        if (r < 0) {
            type = t;
            break;
        }
    }
    const double u = uniformRandom(1);
    // Random then replaces the drawn type with probability n^−0.4: always for n ≤ 1, and about
    // 0.16 for n = 100.
    if (std::pow(static_cast<double>(std::max<std::size_t>(1, n)), -0.4) > u) type = kRandom;
    return type;
}

// Tournament with t entrants, where q = n^U for U in [0, 1.25) and t = max(1, ⌊(1 − e^(−q/n))·n⌋)
// < n. Entrants are visited from a random start s with a stride d coprime to n, so no index
// repeats. The highest score wins, and ties go to the first one visited; n = 100 with U = 1 gives
// q = 100 and t = 63.
std::size_t chooseParent(const std::vector<KnownResult>& known) {
    const int n = static_cast<int>(known.size());
    // Index 0 is also returned for an empty list, so callers must hold at least one result.
    if (n <= 1) return 0;
    const double q = std::pow(static_cast<double>(n), uniformRandom(1.25));
    const int t = std::max(1, static_cast<int>((1 - std::exp(-q / n)) * n));
    const int s = randomBelow(n);
    int d = 1 + randomBelow(n - 1);
    while (std::gcd(d, n) != 1)
        d = 1 + randomBelow(n - 1);
    std::size_t best = static_cast<std::size_t>(s);
    for (int i = 0, at = s; i < t; ++i, at = (at + d) % n)
        if (known[static_cast<std::size_t>(at)].score > known[best].score) best = static_cast<std::size_t>(at);
    return best;
}

// u in [0, 0.5) gives f in (−∞, 0] and u in (0.5, 1) gives f > 1, so the blend lies outside the
// span between the parents: u = 0.25 gives −0.5 and u = 0.75 gives 1.5.
double extrapolationWeight(double u) {
    return 0.25 / (u - 0.5) + 0.5;
}

// Example: f = 1.5 with levels 600 and 400 gives 900 − 200 = 700. Genes only in B do not appear.
Genome blend(const Genome& a, const Genome& b, float f) {
    const float g = 1 - f;
    Genome out(a.precision());
    for (const auto& gene : a.genes())
        if (const Genome::Gene* other = b.find(gene.name))
            out.set(gene.name, truncatedLevel(static_cast<float>(gene.level) * f + static_cast<float>(other->level) * g));
    return out;
}

Genome candidate(int type, const std::vector<KnownResult>& known, int levels) {
    // The precision is recovered from the level count, so 1000 gives 3; the max keeps log10 away
    // from 0 or negative counts.
    const int precision = static_cast<int>(std::lround(std::log10(std::max(1, levels))));
    const Genome empty(precision);
    const std::size_t needs = type == kCrossover || type == kInterpolate || type == kExtrapolate ? 2 : 1;
    // Random returns the empty genome, i.e. a random design, and so does any type needing more
    // parents than are known.
    if (type == kRandom || known.size() < needs) return empty;
    switch (type) {
    case kCrossover: {
        const auto [a, b] = twoParents(known);
        return crossover(*a, *b);
    }
    case kInterpolate: {
        const auto [a, b] = twoParents(known);
        return blend(*a, *b, static_cast<float>(uniformRandom(1)));
    }
    case kExtrapolate: {
        const auto [a, b] = twoParents(known);
        // u = 0.5 would divide by zero in extrapolationWeight, so it is drawn again.
        double u = uniformRandom(1);
        while (u == 0.5)
            u = uniformRandom(1);
        return blend(*a, *b, static_cast<float>(extrapolationWeight(u)));
    }
    default:
        break;
    }
    const std::size_t parent = chooseParent(known);
    const Genome& p = known[parent].genome;
    switch (type) {
    case kMutate:
        return mutate(p);
    case kMuSpherical:
        return muSpherical(p);
    case kMuOne:
        return muOne(p);
    case kExtreme:
        return extreme(p);
    case kLocalGrad:
        return localGrad(p, known[parent].score, known);
    case kTopoSmooth:
        return topoSmooth(p);
    case kCellDouble:
    case kCellDelete:
    case kCellCommute:
        return cellEdit(type, p);
    // Types outside the listed ones, −1 included, fall back to the empty genome.
    default:
        return empty;
    }
}

} // namespace genome_making

Genome makeGenome(const KnownResults& known, const std::string& lattice, int mode, const TrialRatios& ratios,
                  const Genome* templateGenome) {
    using namespace genome_making;
    std::vector<KnownResult> designs;
    designs.reserve(known.results.size());
    for (const auto& r : known.results)
        designs.push_back({withoutMeta(r.genome), r.score});
    int type = mode == kChooseByRatios ? chooseTrialType(ratios, designs.size()) : mode;
    // A forced mode outside −1..12, or −2 that was not replaced, becomes Random.
    if (type < kSetFromFile || type >= kTrialTypeCount) type = kRandom;
    const std::string title = std::string("Making new genome, TrialType=") + trialTypeName(type) + "...";
    show(title);
    // Genome() has precision 3, so 1000 levels are used when neither a template nor a known result
    // gives the count.
    const int levels = templateGenome ? templateGenome->levels()
                       : designs.empty() ? Genome().levels()
                                         : designs.front().genome.levels();
    Genome made;
    // With no known result, made stays a default Genome: empty, with precision 3.
    if (type == kSetFromFile) {
        if (const KnownResult* newest = known.newest())
            made = withoutMeta(newest->genome);
        else
            show("[WARNING] Could not find genome for lattice " + lattice + ", trying random/empty one...");
    } else {
        // The loop stops at the first candidate that matches no known design; after 100 repeats
        // the last candidate is kept.
        for (int i = 0; i < kMaxCandidates; ++i) {
            made = candidate(type, designs, levels);
            if (std::none_of(designs.begin(), designs.end(),
                             [&](const KnownResult& r) { return r.genome.sameDesign(made); }))
                break;
        }
    }
    update(title + " Done");
    // '#' names escape clamping, so the type number is stored as is, for example 8 for LocalGrad.
    if (type != kSetFromFile) made.set("#gen", type);
    return made;
}

} // namespace trakona
