// Apertures: planes across the beamline (the element's local z = 0 plane). A particle hitting the
// plate around the opening stops there; one passing through is checked against the energy window
// and given the aperture's action (inside) or altaction (outside), written to the aperture's CSV
// file and added to its beam moments. Kinds: rectangular, circular (also the moments, output and
// finish apertures) and edge (no plate).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "physics/CellTypes.h"
#include "physics/Machine.h"

namespace trakona {

// None: a type name this file does not know (no plate, no box).
enum class ApertureKind : std::int32_t { None = 0, Rectangular = 1, Circular = 2, Edge = 3 };

inline constexpr int kMomentCount = 26;

// Run-time data: 368 packed little-endian bytes in the order of the members.
struct ApertureData {
    Frame frame;
    std::int32_t action = 0;    // state given inside the energy window (0 = none)
    std::int32_t altaction = 4; // state given outside it (0 = none)
    double minEnergy = 0;       // J, 0 = none
    double maxEnergy = 0;       // J, 0 = none
    std::int32_t outputFile = 0; // key of the output file name (outputFileName), 0 = none
    // rectangular: x1, y1, x2, y2; circular: centrex, centrey, radius, unused; edge: distance,
    // normalx, normaly, unused
    double p1 = 0, p3 = 0, p2 = 0, p4 = 0;
    // Σw, Σw·v_i, Σw·v_i·v_j (row by row), Σw·E, Σw·t, Σw·E², Σw·E·t, Σw·t² with
    // v = (x, y, u_x/c, u_y/c), E in eV; moments[0] = −1 when the aperture keeps none
    std::array<double, kMomentCount> moments{-1};
    ApertureKind kind = ApertureKind::None;

    // Without moments, the moments stay −1, 0, ...
    static ApertureData read(const RunTimeData& rtd, bool withMoments = true);
    void write(RunTimeData& rtd) const;
};
inline constexpr int kApertureDataSize = 368;
inline constexpr std::size_t kMomentsOffset = 156; // byte offset of the moments in the run-time data

// The header line of an output file.
inline constexpr const char* kOutputHeader = "x,y(m),t(s),Vx,Vy,Vz(gamma m/s),species,wt\n";

// The file name an output key stands for (empty for 0 or an unknown key).
std::string outputFileName(std::int32_t key);

// The number of tracking threads the run is configured with (after automatic detection); with
// more than one, each thread appends to its own "$thread$<index>" file.
void setTrackingThreadCount(int threads);

// Appends every "<name>$thread$<n>" file of the working folder to "<name>" (with the header line
// when it starts the file) and deletes it, in name order; a file whose target cannot be opened
// stays for a later merge.
void mergeThreadOutputs();

// After a restore the output keys in the run-time data are stale: gives every aperture of the
// machine its output file again from its "outputfile" attribute.
void reattachApertureOutputs(MachineCell& machine);

// Fills in the "-aperture" row of the cell-type table.
void registerAperture(CellType& row);

} // namespace trakona
