// Physical constants of trakona, in SI units. The values are those the project's results were
// computed with; they are not the latest CODATA values and must not be updated.
#pragma once

namespace trakona {

inline constexpr double kSpeedOfLight = 299792458.0;                // c, m/s
inline constexpr double kSpeedOfLight2 = 8.987551787368176e16;      // c², m²/s²
inline constexpr double kInvSpeedOfLight2 = 1.1126500560536185e-17; // 1/c², s²/m²
inline constexpr double kElementaryCharge = 1.602176462e-19;        // e, C; also one eV in J
inline constexpr double kElectronMass = 9.10938188e-31;             // kg
inline constexpr double kProtonMass = 1.67262158e-27;               // kg
inline constexpr double kMeVPerC = 5.344285418948064e-22;           // one MeV/c of momentum, kg·m/s
inline constexpr double kPi = 3.14159265358979323846;

} // namespace trakona
