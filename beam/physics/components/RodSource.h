// The rod source ("rodsource"): the tantalum production target. Its particles (pions by default)
// come from a comma-separated file of production points in the rod's own frame; every line can
// go into the beam several times, turned about the rod axis and spread in time. The rod stays in
// the machine as a solid body: a particle that comes back into it stops there ("Reimpact"), and
// with "ScatterData" the rod is a material its particles scatter in on their way out.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "physics/CellTypes.h"
#include "physics/Vec3.h"

namespace trakona {

// Run-time data, stored raw in the auto-save file (6 little-endian doubles). The rod axis is the
// world direction (sin α, 0, cos α) through its centre (0, 0, zc).
struct RodData {
    double radius = 0.01; // m
    double length = 0.2;  // m
    double zc = 0;        // axial position of the centre, attribute "z" (m)
    double angle = 0;     // α, attribute "rodangle" (rad)
    double cosAngle = 1;
    double sinAngle = 0;

    Vec3 axis() const { return {sinAngle, 0, cosAngle}; }
    Vec3 centre() const { return {0, 0, zc}; }
};
static_assert(sizeof(RodData) == 48);

// Whether a point lies strictly inside the rod's material: within 0.99 of its squared radius and
// 0.495 of its length from the centre, so that a point on the surface counts as outside.
bool insideRod(const RodData& rod, const Vec3& pos);

// The two layouts of a rod file, chosen by the header's first character.
enum class RodFileLayout {
    Metres,      // header begins "k": kinetic energy (MeV), weight, x, y, z (m), direction, time (s)
    Centimetres, // otherwise: kinetic energy (MeV), weight, direction, x, y, z (cm); no time
};
RodFileLayout rodFileLayout(std::string_view header);

// One particle line of a rod file in the rod's frame (z from the upstream end), in metres.
struct RodLine {
    double kineticMeV = 0;
    double weight = 0;
    Vec3 pos;
    Vec3 direction; // unit vector
    double time = 0; // s; 0 in the centimetre layout
};
// The line's particle; none when the line lacks fields, holds more or holds anything but finite
// numbers, or when its energy, weight, direction, position or time are not physical (SourceFiles.h).
std::optional<RodLine> parseRodLine(std::string_view line, RodFileLayout layout);

// What a rod element asks of its file.
struct RodSourceSettings {
    int species = 0;            // index of the emitted species
    int timeSpread = 0;         // T: copies spread in time (0: none)
    int axial = 0;              // A: copies turned about the rod axis (0: none)
    std::uint32_t counter = 0;  // first draw index of the element's random numbers
};

// Adds the particles of a rod file (path as given: its extension becomes "csv") to the beam,
// with the progress texts; false when the file cannot be read or would give too many particles.
bool loadRodParticles(const std::string& path, const RodData& rod, const RodSourceSettings& settings,
                      Simulation& sim);
// The same from an open file; `path` only names it in texts.
bool readRodParticles(std::FILE* file, const std::string& path, const RodData& rod,
                      const RodSourceSettings& settings, Simulation& sim);

// Fills in the "rodsource" row of the cell-type table.
void registerRodSource(CellType& row);

} // namespace trakona
