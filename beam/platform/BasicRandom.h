// The platform's basic pseudo-random generator: a linear congruential generator of 15-bit values
// (0 to 32767), one stream for the whole program, seeded once at start-up. The optimiser and the
// lattice choice draw from it, so a seed and the same inputs repeat the same designs.
#pragma once

#include <cstdint>

namespace trakona::platform {

inline constexpr int kBasicRandomMax = 32767;

void seedBasicRandom(std::uint32_t seed);
// The next value, 0 to 32767.
int basicRandom();

} // namespace trakona::platform
