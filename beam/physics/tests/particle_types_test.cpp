/*
 * Checks the species table: its fixed values, the decay channels of each unstable species, lookup
 * by name and by MARS code, and the bit set of allowed species. CapturedMessages collects the
 * warnings, so the tests can require either the exact texts or that none were sent.
 */
#include "common/tests/CapturedMessages.h"
#include "physics/Constants.h"
#include "physics/ParticleTypes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace trakona {
namespace {

TEST(Species, TableValues) {
    const auto& t = speciesTable();
    ASSERT_EQ(t.size(), 20u);
    EXPECT_EQ(t[PiPlus].name, "pi+");
    EXPECT_EQ(t[Na11Plus].name, "Na11+");
    // The rest energy is in joules, and dividing by the joules in one MeV gives about 105.66 for
    // the muon.
    EXPECT_NEAR(t[MuPlus].restEnergy / 1.602176462e-13, 105.66, 0.005);
    EXPECT_NEAR(t[Proton].mass, kProtonMass, 1e-6 * kProtonMass);
    // The mass is stored as the rest energy divided by c², and it must match exactly.
    EXPECT_EQ(t[MuPlus].mass, 1.6928333227855763e-11 / kSpeedOfLight2);
    EXPECT_EQ(t[O8Plus].charge, 8);
    EXPECT_DOUBLE_EQ(t[O8Plus].chargeC, 8 * kElementaryCharge);
    EXPECT_DOUBLE_EQ(t[MuMinus].chargeOverMass, -kElementaryCharge / t[MuMinus].mass);
    EXPECT_EQ(t[NuMu].chargeOverMass, 0); // massless and neutral: no 0/0
    EXPECT_EQ(t[PiZero].lifetime, 8.4e-17);
    EXPECT_TRUE(t[Proton].stable());
    EXPECT_FALSE(t[KMinus].stable());
    EXPECT_EQ(t[HMinus].marsCode, Species::kNoMarsCode);
}

// Every channel's products must carry the parent's charge and weigh less than it, and the ratios
// of each species must sum to 1.
TEST(Species, ChannelsAreNormalisedAndMatchLifetimes) {
    for (const Species& s : speciesTable()) {
        SCOPED_TRACE(s.name);
        // Exactly the unstable species have channels.
        EXPECT_EQ(s.channels.empty(), s.stable());
        if (s.channels.empty()) continue;
        double sum = 0;
        double charge = 0;
        for (const DecayChannel& c : s.channels) {
            EXPECT_GT(c.ratio, 0);
            sum += c.ratio;
            // Charge is conserved and every channel is kinematically open.
            charge = 0;
            double masses = 0;
            for (int p : c.products)
                charge += species(p).charge, masses += species(p).restEnergy;
            // An empty product list, like the two-photon π0 channel, skips the charge check. Its
            // mass sum stays 0, so the mass check passes.
            if (!c.products.empty()) {
                EXPECT_EQ(charge, s.charge);
            }
            EXPECT_LT(masses, s.restEnergy);
        }
        EXPECT_NEAR(sum, 1, 1e-15);
    }
    const auto& k = species(KPlus).channels;
    ASSERT_EQ(k.size(), 6u);
    EXPECT_EQ(k[5].products, (std::vector<int>{PiPlus, PiPlus, PiMinus}));
    // These raw K+ fractions sum to 0.99997. The table stores each one divided by that sum, so the
    // six ratios add to 1.
    double kSum = 0.6339 + 0.0493 + 0.033 + 0.2103 + 0.01757 + 0.0559;
    EXPECT_DOUBLE_EQ(k[0].ratio, 0.6339 / kSum);
    const auto& pi0 = species(PiZero).channels;
    ASSERT_EQ(pi0.size(), 2u);
    EXPECT_TRUE(pi0[0].products.empty()); // two photons, not tracked
    EXPECT_EQ(pi0[1].products, (std::vector<int>{Positron, Electron}));
    EXPECT_EQ(species(MuMinus).channels[0].products, (std::vector<int>{Electron, NuEBar, NuMu}));
}

// One lookup: the text, the match mode and the index it must return.
struct NameCase {
    const char* text;
    NameMatch mode;
    int index;
};

// Exact matching ignores case ("NEUTRON", "PI-") and takes the listed alternate names, like
// "Pion", "Muon", "n" and "h-". Contains finds a species name anywhere in a longer text.
TEST(Species, ByName) {
    const NameCase cases[] = {
        {"Pion", NameMatch::Exact, PiPlus},
        {"Muon", NameMatch::Exact, MuPlus},
        {"proton", NameMatch::Exact, Proton},
        {"NEUTRON", NameMatch::Exact, Neutron},
        {"Electron", NameMatch::Exact, Electron},
        {"Positron", NameMatch::Exact, Positron},
        {"PI-", NameMatch::Exact, PiMinus},
        {"mu-", NameMatch::Exact, MuMinus},
        {"Na11+", NameMatch::Exact, Na11Plus},
        {"nu_mubar", NameMatch::Exact, NuMuBar},
        {"n", NameMatch::Exact, Neutron},
        {"h-", NameMatch::Exact, HMinus},
        {"beam_mu-", NameMatch::Contains, MuMinus},
        {"my_Pions", NameMatch::Contains, PiPlus},
        {"K-beam", NameMatch::Contains, KMinus},
        // The table is searched from its end, so the shorter "n" wins over "nu_mu" and "p" over "pi+".
        {"nu_mu", NameMatch::Contains, Neutron},
        {"xpi+", NameMatch::Contains, Proton},
    };
    CapturedMessages messages;
    for (const NameCase& c : cases)
        EXPECT_EQ(speciesByName(c.text, c.mode), c.index) << c.text;
    EXPECT_TRUE(messages.texts.empty());
}

// An empty name returns −1 without a warning. Every other miss returns −1 and sends one warning
// naming the text or code, in call order.
TEST(Species, UnknownNamesAndCodes) {
    CapturedMessages messages;
    EXPECT_EQ(speciesByName("", NameMatch::Exact), -1);
    EXPECT_EQ(speciesByName("", NameMatch::Contains), -1);
    EXPECT_TRUE(messages.texts.empty()); // empty names are silent
    EXPECT_EQ(speciesByName("pi", NameMatch::Exact), -1);
    EXPECT_EQ(speciesByName("photon", NameMatch::Exact), -1);
    EXPECT_EQ(speciesByName("xyz", NameMatch::Contains), -1);
    EXPECT_EQ(speciesByMarsCode(9), -1);
    EXPECT_EQ(messages.texts, (std::vector<std::string>{
                                  "[WARNING] Unrecognised particle species 'pi'",
                                  "[WARNING] Unrecognised particle species 'photon'",
                                  "[WARNING] Unrecognised particle species 'xyz'",
                                  "[WARNING] Unrecognised MARS PID 9",
                              }));
}

// Each species up to Neutron has a code that maps back to its own index, so no two of them share a
// code.
TEST(Species, ByMarsCode) {
    CapturedMessages messages;
    EXPECT_EQ(speciesByMarsCode(13), PiZero);
    for (int i = 0; i <= Neutron; ++i)
        EXPECT_EQ(speciesByMarsCode(species(i).marsCode), i);
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_EQ(speciesByMarsCode(Species::kNoMarsCode), -1); // H- and the ions have no code
}

// kAllowAll has every bit set. Clearing one species and setting it again must restore exactly that
// value.
TEST(Species, AllowBits) {
    AllowBits bits = kAllowAll;
    for (int i = 0; i < kSpeciesCount; ++i)
        EXPECT_TRUE(allowed(bits, i));
    setAllowed(bits, NuMu, false);
    EXPECT_FALSE(allowed(bits, NuMu));
    // Clearing bit 4 of the full byte gives 0xFF − 0x10 = 0xEF. NuEBar, in a neighbouring bit,
    // stays allowed.
    EXPECT_EQ(bits[1], 0xEF); // bit 12 = byte 1, bit 4
    EXPECT_TRUE(allowed(bits, NuEBar));
    setAllowed(bits, NuMu, true);
    EXPECT_EQ(bits, kAllowAll);
    // A negative species index is reported as not allowed.
    EXPECT_FALSE(allowed(bits, -1));
}

} // namespace
} // namespace trakona
