// The particle-file source ("marssource"): particles of any species read from a whitespace-
// separated file of the kind particle-transport codes write (one particle per line: an index, the
// MARS particle code, kinetic energy in GeV, weight, position in cm, direction, time), placed in
// the element's frame. Like the rod, it can copy every line turned about its axis and spread in
// time. The element leaves the machine once its particles are in the beam.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "physics/CellTypes.h"
#include "physics/Machine.h"

namespace trakona {

// One line of a particle file, in metres and in the element's frame.
struct ParticleFileLine {
    int code = 0; // MARS particle code
    double kineticGeV = 0;
    double weight = 0;
    Vec3 pos;
    Vec3 direction; // unit vector
    double time = 0; // s
};
// The line's particle; none unless it holds exactly 11 fields, the first two integers and the
// rest finite numbers, with a physical energy, weight, direction, position and time.
std::optional<ParticleFileLine> parseParticleFileLine(std::string_view line);

// What a particle-file element asks of its file.
struct ParticleFileSettings {
    Frame frame;               // the element's component frame
    int timeSpread = 0;        // T: copies spread in time (0: none)
    double sigma = 0;          // rms of that spread (s)
    int axial = 0;             // A: copies turned about the frame's z axis (0: none)
    std::uint32_t counter = 0; // first draw index of the element's random numbers
};

// Adds the particles of a file (path as given) whose species the Simulation allows, with the
// progress texts; false when the file cannot be read or would give too many particles.
bool loadParticleFile(const std::string& path, const ParticleFileSettings& settings, Simulation& sim);
// The same from an open file; `path` only names it in texts.
bool readParticleFile(std::FILE* file, const std::string& path, const ParticleFileSettings& settings,
                      Simulation& sim);

// Fills in the "marssource" row of the cell-type table.
void registerParticleFileSource(CellType& row);

} // namespace trakona
