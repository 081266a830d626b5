// A genome: one design of a lattice, as the levels of its free parameters. A parameter with range
// [low, high] takes the value low + (high − low) × level / (L − 1), with L = 10^precision levels.
// Names beginning with '#' are metadata genes, not design parameters.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/ByteStream.h"

namespace trakona {

// The optimiser's uniform random numbers: two draws a, b (0..32767) of the basic generator give
// (a / 32768 + b) / 32768 × x, in [0, x).
double uniformRandom(double x);
// An integer in [0, n): the integer part of uniformRandom(n), kept below n; 0 for n ≤ 1.
int randomBelow(int n);

class Genome {
public:
    struct Gene {
        std::string name;
        std::int32_t level = 0;
    };

    explicit Genome(int precision = 3) : precision_(precision < 0 ? 0 : precision > 9 ? 9 : precision) {}

    int precision() const { return precision_; }
    std::int32_t levels() const; // L = 10^precision
    const std::vector<Gene>& genes() const { return genes_; }
    std::size_t size() const { return genes_.size(); }

    // The gene of that name (ignoring case), or null.
    const Gene* find(std::string_view name) const;
    // Replaces the level of an existing name or appends the gene; ordinary levels are first
    // clamped to [0, L − 1].
    void set(std::string_view name, std::int32_t level);
    void remove(std::string_view name);

    // The value of a parameter within [low, high]; a missing gene is first added with a random
    // level, so an empty genome is a random design.
    double value(std::string_view name, double low, double high);
    // The value of an integer parameter: level × (high − low + 1) / L + low, integer division.
    long long integerValue(std::string_view name, long long low, long long high);

    // "name=level;" for every gene; ordinary levels with exactly `precision` digits.
    std::string text() const;
    // Reads the text form into a genome of precision 3; '#' genes only when asked for. Pairs
    // without '=' are skipped. Ordinary levels are clamped to [0, 999].
    static Genome fromText(std::string_view text, bool withMeta = false);

    // Binary form: gene count, precision, then each name (NUL-terminated) and level, little-endian.
    void write(ByteWriter& out) const;
    static std::optional<Genome> read(ByteReader& in);

    // Same number of genes and every gene of one present in the other with an equal level.
    bool sameDesign(const Genome& other) const;

private:
    std::int32_t clampLevel(std::string_view name, std::int32_t level) const;

    int precision_;
    std::vector<Gene> genes_;
};

} // namespace trakona
