/*
 * Turns each drawn part and each particle species into a colour, with a set of greys used in place
 * of the colours when the colour preference is off.
 */
#include "display/Palette.h"

#include <array>

#include "physics/ParticleTypes.h"

namespace trakona {

Rgb partColour(Part part, bool colours) {
    static constexpr std::array<Rgb, kPartCount> colour = {{
        {90, 90, 120},   // axis
        {235, 140, 40},  // solenoid coil
        {60, 110, 235},  // bending magnet
        {225, 60, 225},  // RF gap
        {110, 185, 110}, // absorber
        {245, 225, 60},  // aperture plate
        {215, 45, 35},   // target rod
        {150, 150, 150}, // drift bore
    }};
    static constexpr std::array<Rgb, kPartCount> grey = {{
        {80, 80, 80}, {200, 200, 200}, {110, 110, 110}, {230, 230, 230},
        {160, 160, 160}, {245, 245, 245}, {190, 190, 190}, {130, 130, 130},
    }};
    // Both tables are indexed by the Part's value, so their entries must stay in the order of the
    // Part enumeration.
    return (colours ? colour : grey)[static_cast<std::size_t>(part)];
}

Rgb speciesColour(int s, bool colours) {
    // Without colours every particle is white. In colour, the four neutrino kinds share one
    // colour, electrons share one with positrons, and any unlisted species gets the default.
    if (!colours) return {255, 255, 255};
    switch (s) {
    case PiPlus: return {255, 80, 80};
    case PiMinus: return {255, 165, 60};
    case MuPlus: return {70, 220, 255};
    case MuMinus: return {90, 255, 130};
    case Proton: return {255, 255, 255};
    case Electron:
    case Positron: return {255, 255, 140};
    case NuE:
    case NuEBar:
    case NuMu:
    case NuMuBar: return {120, 120, 140};
    default: return {200, 150, 255};
    }
}

} // namespace trakona
