/*
 * Turns the keyed hash into uniform, integer, exponential and normal draws. Each function reads
 * only the index it is given, except that streamExponential reads further indices in its tail and
 * streamNormal reads the pair index.
 */
#include "physics/RandomStream.h"

#include "physics/Constants.h"

#include <cmath>

namespace trakona {

double streamUniform(std::uint32_t k, std::uint32_t i) {
    constexpr double two32 = 4294967296.0;
    StreamWords w = streamWords(k, i);
    double u = (w.x + w.y / two32) / two32;
    // x = 2^32 − 1 with y close to 2^32 rounds up to exactly 1; keep the interval half-open.
    return u < 1.0 ? u : 0x1.fffffffffffffp-1;
}

std::uint32_t streamBelow(std::uint32_t k, std::uint32_t i, std::uint32_t n) {
    // The clamp covers n·u rounding up to n.
    auto r = static_cast<std::uint32_t>(std::floor(n * streamUniform(k, i)));
    return r < n ? r : n - 1;
}

double streamExponential(std::uint32_t k, std::uint32_t i) {
    constexpr double kTailStart = 0.006737946999085467; // e^-5
    double sum = 0;
    for (;;) {
        double u = streamUniform(k, i);
        if (u >= kTailStart) return sum - std::log(u);
        sum += 5;
        i = i + 1 + streamBelow(k, i + 1, 100000000u);
    }
}

double streamNormal(std::uint32_t k, std::uint32_t i, double mean, double variance) {
    double u1 = streamUniform(k, i & ~1u);
    double theta = 2 * kPi * streamUniform(k, i | 1u);
    // The 1e-20 keeps the log finite when u1 is 0; fabs turns the negative log into a positive
    // squared radius.
    double r2 = 2 * std::fabs(std::log(u1 + 1e-20));
    double r = std::sqrt(r2 * variance);
    return mean + r * ((i & 1u) ? std::sin(theta) : std::cos(theta));
}

} // namespace trakona
