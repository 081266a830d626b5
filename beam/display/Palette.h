// The display's colours: one per kind of beamline part and one per particle species, in colour
// or (with the "Colours" preference off) in shades of grey.
#pragma once

#include <cstdint>

#include "display/ElementDrawing.h"

namespace trakona {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

Rgb partColour(Part part, bool colours);
Rgb speciesColour(int species, bool colours);

inline constexpr Rgb kBackground{0, 0, 0};
inline constexpr Rgb kViewBackground{14, 16, 26};
inline constexpr Rgb kText{225, 225, 225};
inline constexpr Rgb kDimText{150, 150, 165};

} // namespace trakona
