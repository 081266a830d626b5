// The materials of the scatter tables. Values from the Particle Data Group's "Atomic and Nuclear
// Properties of Materials" pages (pdg.lbl.gov/2020/AtomicNuclearProperties, the values of
// Sternheimer, Berger and Seltzer, At. Data Nucl. Data Tables 30 (1984) 261, for the density
// effect). Radiation lengths agree with the Tsai formula of the PDG review "Passage of particles
// through matter" to four digits. Two entries are derived, not tabulated:
//   - lithium hydride: λ_I and λ_T from 1/λ = Σ w_j/λ_j with the PDG values of H and Li; its x0
//     is −0.0988 (the sign that reproduces the tabulated a = 0.9057 through
//     a = (Cbar − 2 ln10 x0 + δ0)/(x1 − x0)^k; some transcriptions lose the minus);
//   - tantalum: λ_I and λ_T scaled from the PDG values of tungsten with the A-dependence of the
//     PDG table (λ ∝ A^0.31).
// The tests check that Z/A, I and the Sternheimer parameters reproduce the tabulated Cbar through
// Cbar = 2 ln(I/ħω_p) + 1, ħω_p = 28.816 √(ρ Z/A) eV, and a through the relation above (Cu within
// 1 %, as published) and X0 the Tsai formula. Not checked against a copy of the table:
// the nuclear interaction and collision lengths, which set only the pions' nuclear records and
// the rod's interaction points (a few per cent there move the yield by as much, far less than
// the uncertainty of the production model).
#include "TrakonaData.h"

#include <algorithm>
#include <cctype>

namespace trakona::data {

const std::vector<Material>& materials() {
    // key, name, ρ, Z/A, I, a, k, x0, x1, Cbar, δ0, X0, λ_I, λ_T, A
    static const std::vector<Material> table = {
        {"LH2", "liquid hydrogen", 0.0708, 0.99212, 21.8, 0.1348, 5.6249, 0.4400, 1.8856, 3.0977, 0.00, 63.04,
         52.0, 42.8, 1.008},
        {"LiH", "lithium hydride", 0.820, 0.50321, 36.5, 0.9057, 2.5849, -0.0988, 1.4515, 2.3580, 0.00, 79.62,
         68.1, 50.8, 6.94},
        {"Be", "beryllium", 1.848, 0.44384, 63.7, 0.8039, 2.4339, 0.0592, 1.6922, 2.7847, 0.14, 65.19, 77.8,
         55.3, 9.012},
        {"Al", "aluminium", 2.699, 0.48181, 166.0, 0.0802, 3.6345, 0.1708, 3.0127, 4.2395, 0.12, 24.01, 107.2,
         69.7, 26.98},
        {"Cu", "copper", 8.960, 0.45636, 322.0, 0.1434, 2.9044, 0.0254, 3.2792, 4.4190, 0.08, 12.86, 137.3,
         84.2, 63.55},
        {"Ta", "tantalum", 16.654, 0.40343, 718.0, 0.1780, 2.7623, 0.2117, 3.4805, 5.5262, 0.14, 6.818, 190.9,
         110.0, 180.95},
    };
    return table;
}

const Material* findMaterial(std::string_view key) {
    for (const auto& m : materials()) {
        if (m.key.size() == key.size() &&
            std::equal(key.begin(), key.end(), m.key.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) ==
                       std::tolower(static_cast<unsigned char>(b));
            }))
            return &m;
    }
    return nullptr;
}

} // namespace trakona::data
