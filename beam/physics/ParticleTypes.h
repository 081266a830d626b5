// The twenty particle species that trakona tracks, with their decay channels, and the lookups of a
// species by name (lattice files) and by MARS particle code (particle files).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace trakona {

struct DecayChannel {
    double ratio = 0;          // branching ratio; the ratios of a species sum to 1
    std::vector<int> products; // species indices; may be empty (untracked photons)
};

struct Species {
    std::string name;
    double restEnergy = 0; // J
    int charge = 0;        // in units of e
    double lifetime = 0;   // s; 0 = stable
    int marsCode = kNoMarsCode;
    double mass = 0;           // kg, rest energy / c²
    double chargeC = 0;        // C
    double chargeOverMass = 0; // C/kg; 0 for neutral species (also the massless ones)
    std::vector<DecayChannel> channels;

    static constexpr int kNoMarsCode = -1;
    bool stable() const { return lifetime == 0; }
};

enum SpeciesIndex : int {
    PiPlus = 0,
    MuPlus,
    PiMinus,
    MuMinus,
    Proton,
    AntiProton,
    KPlus,
    KMinus,
    Positron,
    Electron,
    NuE,
    NuEBar,
    NuMu,
    NuMuBar,
    PiZero,
    Neutron,
    HMinus,
    B5Plus,
    O8Plus,
    Na11Plus,
};
inline constexpr int kSpeciesCount = 20;

// The table, built on first use (thread-safe) and never changed afterwards; start-up builds it
// with buildSpeciesTables() so that no tracking thread pays for it.
const std::vector<Species>& speciesTable();
inline void buildSpeciesTables() {
    (void)speciesTable();
}
inline const Species& species(int index) {
    return speciesTable()[static_cast<std::size_t>(index)];
}

enum class NameMatch { Exact, Contains };
// Index of the species named by the text, comparing ignoring case: "Pion", "Muon", "Proton",
// "Neutron", "Electron" and "Positron" first, then the table names from the last to the first. In
// Contains mode a name matches when the text contains it. No match: a warning and −1; an empty
// text gives −1 silently.
int speciesByName(std::string_view text, NameMatch mode);
// Index of the species with that MARS particle code, or a warning and −1.
int speciesByMarsCode(int code);

// One bit per species index: set = decay products of that species are created. Stored in the
// run record as 10 bytes, bit i in byte i / 8 at bit position i % 8.
using AllowBits = std::array<std::uint8_t, 10>;
inline constexpr AllowBits kAllowAll = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
inline bool allowed(const AllowBits& bits, int index) {
    return index >= 0 && index < 80 && (bits[static_cast<std::size_t>(index / 8)] >> (index % 8) & 1);
}
inline void setAllowed(AllowBits& bits, int index, bool on) {
    if (index < 0 || index >= 80) return;
    auto& byte = bits[static_cast<std::size_t>(index / 8)];
    auto mask = static_cast<std::uint8_t>(1u << (index % 8));
    byte = static_cast<std::uint8_t>(on ? byte | mask : byte & ~mask);
}

} // namespace trakona
