// The keyed random stream of the tracker. Every random number is a pure function of a 32-bit
// stream key and a 32-bit draw index, so a particle (which carries its own key and draw counter)
// gets the same numbers whichever thread moves it and on any machine. Callers advance the
// particle's draw counter by one after each use (see the helpers in Particle.h).
#pragma once

#include <cstdint>

namespace trakona {

struct StreamWords {
    std::uint32_t x; // H(k, i)
    std::uint32_t y; // the companion word H'(k, i)
};

// Ten rounds of multiply-and-fold over (k, i), all arithmetic modulo 2^32.
constexpr StreamWords streamWords(std::uint32_t k, std::uint32_t i) {
    std::uint32_t x = k + 0x01234567u, y = i - 0x76543211u;
    for (int round = 0; round < 10; ++round) {
        std::uint32_t m = x * y;
        std::uint32_t n = y * m;
        x = m + (n >> 16);
        y = n + (x >> 16);
        if (round < 9) x += k, y += i;
    }
    return {x, y};
}

constexpr std::uint32_t streamHash(std::uint32_t k, std::uint32_t i) {
    return streamWords(k, i).x;
}

// Uniform in [0, 1) from both words: (x + y·2^-32)·2^-32.
double streamUniform(std::uint32_t k, std::uint32_t i);
// Uniform in [0, a).
inline double streamUniform(std::uint32_t k, std::uint32_t i, double a) {
    return a * streamUniform(k, i);
}
// Integer in [0, n), n ≥ 1.
std::uint32_t streamBelow(std::uint32_t k, std::uint32_t i, std::uint32_t n);
// Exponential of mean 1: −ln U while U ≥ e^-5; otherwise 5 plus an exponential drawn at an index
// that jumps ahead by 1 + a random integer below 10^8 (the tail is memoryless).
double streamExponential(std::uint32_t k, std::uint32_t i);
// Normal with the given mean and variance (Box–Muller): indices 2j and 2j + 1 share their two
// uniforms and give the cosine and the sine branch.
double streamNormal(std::uint32_t k, std::uint32_t i, double mean, double variance);

} // namespace trakona
