// Fuzz target: files of the particle-file source. The first byte chooses the particle divisor,
// the copies and a cleared allow bit; the rest is the file. Whatever it holds, every particle
// that reaches the beam has finite numbers, a positive speed, a weight that is not negative and
// a species the lattice allows.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "common/tests/QuietMessages.h"
#include "physics/Integrate.h"
#include "physics/Simulation.h"
#include "physics/components/ParticleFileSource.h"

using namespace trakona;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    test::quietMessages();
    if (size < 2) return 0;
    Simulation sim;
    sim.particleDivisor = 1 + (data[0] & 3);
    const int forbidden = data[0] >> 4 & 7; // one of the first eight species
    setAllowed(sim.allow, forbidden, false);
    ParticleFileSettings settings;
    settings.axial = data[0] >> 2 & 1;
    settings.timeSpread = data[0] >> 3 & 1;
    settings.sigma = 1e-9;
    settings.frame.origin = {0.1, 0, 2};
    std::FILE* f = fmemopen(const_cast<std::uint8_t*>(data + 1), size - 1, "rb");
    if (!f) return 0;
    readParticleFile(f, "fuzz.dat", settings, sim);
    std::fclose(f);
    for (const Particle& p : sim.beam.particles)
        if (!finiteState(p) || !(norm(p.u) > 0) || !(p.weight >= 0) || p.species == forbidden) std::abort();
    return 0;
}
