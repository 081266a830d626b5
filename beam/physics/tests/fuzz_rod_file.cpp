// Fuzz target: rod source files. The first byte chooses the particle divisor and the copies; the
// rest is the file. Whatever it holds, every particle that reaches the beam has finite numbers,
// a positive speed and a weight that is not negative.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cmath>
#include <cstdlib>

#include "common/tests/QuietMessages.h"
#include "physics/Integrate.h"
#include "physics/Simulation.h"
#include "physics/components/RodSource.h"

using namespace trakona;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    test::quietMessages();
    if (size < 2) return 0;
    Simulation sim;
    sim.particleDivisor = 1 + (data[0] & 3);
    RodSourceSettings settings;
    settings.axial = data[0] >> 2 & 3;
    settings.timeSpread = data[0] >> 4 & 3;
    settings.species = data[0] >> 6 & 1 ? PiMinus : PiPlus;
    RodData rod;
    rod.angle = 0.2;
    rod.cosAngle = std::cos(rod.angle);
    rod.sinAngle = std::sin(rod.angle);
    std::FILE* f = fmemopen(const_cast<std::uint8_t*>(data + 1), size - 1, "rb");
    if (!f) return 0;
    readRodParticles(f, "fuzz.csv", rod, settings, sim);
    std::fclose(f);
    for (const Particle& p : sim.beam.particles)
        if (!finiteState(p) || !(norm(p.u) > 0) || !(p.weight >= 0)) std::abort();
    return 0;
}
