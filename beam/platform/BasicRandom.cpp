#include "platform/BasicRandom.h"

namespace trakona::platform {

namespace {
// The state advances as state × 214013 + 2531011 (mod 2^32); a value is bits 16 to 30.
std::uint32_t state = 1;
} // namespace

void seedBasicRandom(std::uint32_t seed) {
    state = seed;
}

int basicRandom() {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7fffu);
}

} // namespace trakona::platform
