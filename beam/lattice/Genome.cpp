/*
 * Stores a design as named integer levels and turns those levels into parameter values, a text
 * form and a binary form. Levels run from 0 to 10^precision − 1, except for '#' genes, which keep
 * any level, and every name lookup ignores case. set does the clamping, and value, integerValue
 * and fromText all go through it, while read stores levels exactly as decoded. value and
 * integerValue add a gene with a random level from the basic generator when a name is missing.
 */
#include "lattice/Genome.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "common/Ascii.h"
#include "platform/BasicRandom.h"

namespace trakona {

double uniformRandom(double x) {
    const double a = platform::basicRandom();
    const double b = platform::basicRandom();
    // a/32768 + b stays below 32768, so the second division gives a fraction in [0, 1) with steps
    // of 2^−30, which is then scaled by x.
    return (a / 32768 + b) / 32768 * x;
}

int randomBelow(int n) {
    if (n <= 1) return 0;
    const int r = static_cast<int>(uniformRandom(n));
    // The guard keeps the result below n even if rounding in the product reaches n.
    return r >= n ? n - 1 : r;
}

std::int32_t Genome::levels() const {
    std::int32_t l = 1;
    for (int i = 0; i < precision_; ++i)
        l *= 10;
    return l;
}

const Genome::Gene* Genome::find(std::string_view name) const {
    for (const auto& g : genes_)
        if (equalsIgnoringCase(g.name, name)) return &g;
    return nullptr;
}

std::int32_t Genome::clampLevel(std::string_view name, std::int32_t level) const {
    // '#' genes keep their level as given. Ordinary levels go to [0, L − 1], so at precision 3 a
    // level of 1200 becomes 999 and −5 becomes 0.
    if (!name.empty() && name[0] == '#') return level;
    return std::clamp(level, 0, levels() - 1);
}

void Genome::set(std::string_view name, std::int32_t level) {
    level = clampLevel(name, level);
    for (auto& g : genes_)
        if (equalsIgnoringCase(g.name, name)) {
            g.level = level;
            return;
        }
    genes_.push_back({std::string(name), level});
}

void Genome::remove(std::string_view name) {
    std::erase_if(genes_, [&](const Gene& g) { return equalsIgnoringCase(g.name, name); });
}

double Genome::value(std::string_view name, double low, double high) {
    const Gene* g = find(name);
    if (!g) {
        set(name, randomBelow(levels()));
        g = find(name);
    }
    const std::int32_t top = levels() - 1;
    // Precision 0 gives a single level, so low is returned instead of dividing by zero.
    if (top <= 0) return low;
    // Example: low 0, high 10 and level 500 at L = 1000 give 10·500/999 ≈ 5.005.
    return low + (high - low) * g->level / top;
}

long long Genome::integerValue(std::string_view name, long long low, long long high) {
    const Gene* g = find(name);
    if (!g) {
        set(name, randomBelow(levels()));
        g = find(name);
    }
    // The arithmetic is done in long long integers. With low 0, high 9 and L = 1000, levels 0..99
    // map to 0 and 900..999 to 9, so each value gets 100 levels.
    return static_cast<long long>(g->level) * (high - low + 1) / levels() + low;
}

std::string Genome::text() const {
    std::string out;
    char buf[32];
    for (const auto& g : genes_) {
        // '#' levels are printed plainly, while "%0*d" pads ordinary levels to precision digits,
        // so level 7 at precision 3 prints "007".
        if (!g.name.empty() && g.name[0] == '#')
            std::snprintf(buf, sizeof buf, "%d", g.level);
        else
            std::snprintf(buf, sizeof buf, "%0*d", precision_, g.level);
        out += g.name + "=" + buf + ";";
    }
    return out;
}

Genome Genome::fromText(std::string_view text, bool withMeta) {
    Genome genome(3);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(';', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view pair = text.substr(start, end - start);
        // start moves past the ';', so a trailing ';' ends the loop without producing an empty
        // pair.
        start = end + 1;
        // rfind lets a name itself contain '='; only the text after the last '=' is the level.
        const std::size_t eq = pair.rfind('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view name = pair.substr(0, eq);
        if (!withMeta && !name.empty() && name[0] == '#') continue;
        // The level reads as %d does: blanks, sign, digits; nothing readable gives 0.
        const std::string digits(pair.substr(eq + 1));
        long long level = std::strtoll(digits.c_str(), nullptr, 10);
        // Clamping to the int32 range first keeps the cast defined; set then clamps ordinary genes
        // to [0, 999].
        level = std::clamp<long long>(level, std::numeric_limits<std::int32_t>::min(),
                                      std::numeric_limits<std::int32_t>::max());
        genome.set(name, static_cast<std::int32_t>(level));
    }
    return genome;
}

void Genome::write(ByteWriter& out) const {
    putU32(out, static_cast<std::uint32_t>(genes_.size()));
    putU32(out, static_cast<std::uint32_t>(precision_));
    for (const auto& g : genes_) {
        putText(out, g.name);
        putU32(out, static_cast<std::uint32_t>(g.level));
    }
}

std::optional<Genome> Genome::read(ByteReader& in) {
    std::uint32_t count = 0, precision = 0;
    // Each gene needs at least 5 bytes (a NUL-terminated name plus a 4-byte level), so a count
    // above remaining/5 cannot fit and is rejected before any gene is read. A precision above 9
    // would overflow levels().
    if (!getU32(in, count) || !getU32(in, precision) || precision > 9 || count > in.remaining() / 5) {
        in.fail();
        return std::nullopt;
    }
    Genome genome(static_cast<int>(precision));
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string name;
        std::int32_t level = 0;
        if (!getText(in, name) || !getI32(in, level)) return std::nullopt;
        // Genes are pushed directly, so their levels are not clamped and names that are equal
        // ignoring case are not merged.
        genome.genes_.push_back({std::move(name), level});
    }
    return genome;
}

bool Genome::sameDesign(const Genome& other) const {
    if (genes_.size() != other.genes_.size()) return false;
    for (const auto& g : genes_) {
        // find ignores case, so names that differ only in case count as the same gene.
        const Gene* o = other.find(g.name);
        if (!o || o->level != g.level) return false;
    }
    return true;
}

} // namespace trakona
