#include "physics/Constants.h"
#include "physics/Decay.h"
#include "physics/Kinematics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace trakona {
namespace {

// 4-momentum (E, p) in kg·m/s (E/c) of a product momentum in the parent's rest frame.
double energyOf(const Vec3& p, double m) {
    return std::sqrt(m * m * kSpeedOfLight2 + norm2(p));
}

Particle unstable(int speciesIndex, std::uint32_t id, int nDecays) {
    Particle p(4242, id);
    p.species = speciesIndex;
    startDecayClock(p, nDecays);
    return p;
}

// Moves the particle's proper time to its next decay and runs the decay check.
bool decayNow(Particle& p, std::vector<Particle>& out, int nDecays = 1, const AllowBits& allow = kAllowAll) {
    p.tau = p.decayTau;
    return decay(p, nDecays, allow, out);
}

TEST(Decay, PionAtRestGivesMuonOfTwoBodyMomentum) {
    const double M = species(PiPlus).restEnergy, m = species(MuPlus).restEnergy;
    const double expected = (M * M - m * m) / (2 * M) / 1.602176462e-13; // MeV/c, massless neutrino
    EXPECT_NEAR(expected, 29.79, 0.005);
    int muons = 0;
    for (std::uint32_t id = 0; id < 200; ++id) {
        Particle pion = unstable(PiPlus, id, 1);
        std::vector<Particle> products;
        ASSERT_TRUE(decayNow(pion, products));
        EXPECT_EQ(pion.state, ParticleState::Decayed);
        ASSERT_EQ(products.size(), 2u);
        const Particle& first = products[0]; // products are created from the last to the first
        const Particle& second = products[1];
        if (second.species != MuPlus) continue; // the rare e+ channel
        ++muons;
        EXPECT_EQ(first.species, NuMu);
        double p = momentumOfU(second.u, species(MuPlus).mass) / kMeVPerC;
        EXPECT_NEAR(p, expected, 1e-6 * expected);
        // The neutrino carries the opposite momentum and moves at c.
        EXPECT_NEAR(dot(first.u, second.u) / (norm(first.u) * norm(second.u)), -1, 1e-9);
        EXPECT_NEAR(norm(velocityOfU(first.u)), kSpeedOfLight, 1e-6);
        EXPECT_EQ(kineticEnergy(first), 0);
    }
    EXPECT_GE(muons, 199);
}

TEST(Decay, PhaseSpaceConservesEnergyAndMomentum) {
    // Every draw of every channel with at least two products, including the three-body decays.
    for (int s = 0; s < kSpeciesCount; ++s) {
        for (const DecayChannel& c : species(s).channels) {
            if (c.products.size() < 2) continue;
            std::vector<double> masses;
            for (int p : c.products)
                masses.push_back(species(p).mass);
            const double M = species(s).mass;
            const double scale = M * kSpeedOfLight;
            Particle rng(s, 1);
            for (int draw = 0; draw < 300; ++draw) {
                std::vector<Vec3> p = phaseSpaceMomenta(M, masses, rng);
                Vec3 total;
                double energy = 0;
                for (std::size_t j = 0; j < p.size(); ++j) {
                    total += p[j];
                    energy += energyOf(p[j], masses[j]);
                }
                ASSERT_NEAR(norm(total), 0, 1e-12 * scale) << species(s).name;
                ASSERT_NEAR(energy, scale, 1e-12 * scale) << species(s).name;
            }
        }
    }
}

TEST(Decay, MuonDecayIsThreeBodyAndCoversTheSpectrum) {
    // mu+ → e+ nu_e nu_mubar: the positron's momentum spreads up to about M/2.
    const double M = species(MuPlus).mass;
    std::vector<double> masses{species(Positron).mass, species(NuE).mass, species(NuMuBar).mass};
    Particle rng(3, 3);
    double maxP = 0, minP = 1;
    for (int draw = 0; draw < 2000; ++draw) {
        double p = norm(phaseSpaceMomenta(M, masses, rng)[0]) / (M * kSpeedOfLight);
        maxP = std::max(maxP, p), minP = std::min(minP, p);
    }
    EXPECT_GT(maxP, 0.45);
    EXPECT_LE(maxP, 0.5);
    EXPECT_LT(minP, 0.1);
}

TEST(Decay, MovingParentConservesFourMomentumInTheLaboratory) {
    // A K+ in flight into pi+ pi+ pi-: all products massive, so the lab momenta add up exactly.
    for (std::uint32_t id = 0; id < 200; ++id) {
        Particle kaon = unstable(KPlus, id, 1);
        kaon.u = Vec3{0.1, -0.2, 2.5} * kSpeedOfLight;
        // Try particles until one takes a three-pion channel (massive products only).
        std::vector<Particle> out;
        decayNow(kaon, out);
        if (out.size() != 3 || !std::all_of(out.begin(), out.end(),
                                            [](const Particle& q) { return species(q.species).mass > 0; }))
            continue;
        Vec3 p;
        double e = 0;
        for (const Particle& q : out) {
            const double m = species(q.species).mass;
            p += q.u * m;
            e += m * kSpeedOfLight * gammaOfU(q.u);
        }
        const double M = species(KPlus).mass;
        EXPECT_NEAR(norm(p - kaon.u * M) / (M * kSpeedOfLight), 0, 1e-12);
        EXPECT_NEAR(e / (M * kSpeedOfLight * gammaOfU(kaon.u)), 1, 1e-12);
        return;
    }
    FAIL() << "no three-body kaon decay drawn";
}

TEST(Decay, ChannelFrequenciesFollowBranchingRatios) {
    std::map<std::vector<int>, int> seen;
    const int n = 20000;
    for (std::uint32_t id = 0; id < n; ++id) {
        Particle kaon = unstable(KMinus, id, 1);
        std::vector<Particle> out;
        decayNow(kaon, out);
        std::vector<int> kinds;
        for (auto it = out.rbegin(); it != out.rend(); ++it)
            kinds.push_back(it->species);
        ++seen[kinds];
    }
    for (const DecayChannel& c : species(KMinus).channels) {
        double f = seen[c.products] / double(n);
        EXPECT_NEAR(f, c.ratio, 5 * std::sqrt(c.ratio / n) + 1e-3);
    }
}

TEST(Decay, DecayTimesFollowTheExponentialLaw) {
    for (int s : {PiPlus, MuMinus, KPlus}) {
        const double lifetime = species(s).lifetime;
        const int n = 20000;
        double sum = 0;
        int early = 0;
        for (std::uint32_t id = 0; id < n; ++id) {
            Particle p = unstable(s, id, 1);
            EXPECT_EQ(p.decaysLeft, 1);
            EXPECT_EQ(p.draws, 1u);
            sum += p.decayTau;
            early += p.decayTau < lifetime;
        }
        EXPECT_NEAR(sum / n / lifetime, 1, 0.03) << species(s).name;
        EXPECT_NEAR(early / double(n), 1 - std::exp(-1.0), 0.015) << species(s).name;
    }
    // No splits asked for: the particle never decays (no division by zero, no negative weights).
    for (int n : {0, -2}) {
        Particle pion = unstable(PiPlus, 5, n);
        EXPECT_EQ(pion.decaysLeft, 0);
        EXPECT_EQ(pion.decayTau, 1e20);
        std::vector<Particle> out;
        EXPECT_FALSE(decayNow(pion, out, n));
        EXPECT_TRUE(pion.active());
    }
    Particle proton = unstable(Proton, 0, 3);
    EXPECT_EQ(proton.decaysLeft, 0);
    EXPECT_EQ(proton.decayTau, 1e20);
    EXPECT_EQ(proton.draws, 0u);
}

TEST(Decay, ThreeSplitsGiveThreeProductsOfAThirdAtDifferentTimes) {
    AllowBits onlyMuons{};
    setAllowed(onlyMuons, MuPlus, true);
    Particle pion = unstable(PiPlus, 7, 3);
    pion.weight = 0.6;
    ASSERT_EQ(pion.decaysLeft, 3);
    std::vector<Particle> products;
    std::set<double> times;
    EXPECT_FALSE(decay(pion, 3, onlyMuons, products)); // not due yet
    for (int split = 0; split < 3; ++split) {
        ASSERT_TRUE(pion.active());
        times.insert(pion.decayTau);
        ASSERT_TRUE(decayNow(pion, products, 3, onlyMuons));
        EXPECT_GE(pion.decayTau, pion.tau);
    }
    EXPECT_EQ(pion.state, ParticleState::Decayed);
    EXPECT_EQ(pion.decaysLeft, 0);
    EXPECT_EQ(times.size(), 3u);
    ASSERT_EQ(products.size(), 3u);
    std::set<std::uint32_t> streams;
    for (const Particle& mu : products) {
        EXPECT_EQ(mu.species, MuPlus);
        EXPECT_DOUBLE_EQ(mu.weight, 0.2);
        EXPECT_EQ(mu.tau, 0);
        EXPECT_EQ(mu.time, 0);
        EXPECT_EQ(mu.draws, 1u);     // its own clock took one draw
        EXPECT_EQ(mu.decaysLeft, 3); // and got n_decays splits of its own
        EXPECT_GT(mu.decayTau, 0);
        streams.insert(mu.stream);
    }
    EXPECT_EQ(streams.size(), 3u);
}

TEST(Decay, SingleSplitKeepsFullWeightAndCopiesTheParent) {
    Particle pion = unstable(PiMinus, 11, 1);
    pion.pos = {1, 2, 3};
    pion.time = 4e-9;
    pion.cellIndex = 5;
    pion.weight = 0.25;
    pion.nearby.push_back(nullptr);
    std::vector<Particle> out;
    const std::uint32_t drawsBefore = pion.draws;
    ASSERT_TRUE(decayNow(pion, out));
    ASSERT_EQ(out.size(), 2u);
    for (const Particle& q : out) {
        EXPECT_EQ(q.weight, 0.25);
        EXPECT_EQ(q.pos, pion.pos);
        EXPECT_EQ(q.time, 0);
        EXPECT_EQ(q.cellIndex, 5);
        EXPECT_EQ(q.nearby.size(), 1u);
        EXPECT_EQ(q.seed, pion.seed);
    }
    EXPECT_EQ(pion.state, ParticleState::Decayed);
    EXPECT_EQ(pion.weight, 0.25); // the parent's weight is untouched by its last split
    EXPECT_GT(pion.draws, drawsBefore);
    // The products are made from the last to the first, each with a stream drawn from the parent.
    EXPECT_EQ(out[0].species == NuMuBar || out[0].species == NuEBar, true);
}

TEST(Decay, DisallowedProductsAreNotCreatedButTheParentStillDecays) {
    AllowBits none{};
    Particle muon = unstable(MuMinus, 1, 2);
    std::vector<Particle> out;
    ASSERT_TRUE(decayNow(muon, out, 2, none));
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(muon.decaysLeft, 1);
    EXPECT_DOUBLE_EQ(muon.weight, 0.5);
    EXPECT_TRUE(muon.active());
}

TEST(Decay, SameStreamSameProducts) {
    // The decay depends only on the particle's own stream, not on when or where it is run.
    Particle a = unstable(KPlus, 99, 2), b = a;
    std::vector<Particle> outA, outB;
    decayNow(a, outA, 2);
    decayNow(b, outB, 2);
    ASSERT_EQ(outA.size(), outB.size());
    for (std::size_t i = 0; i < outA.size(); ++i) {
        EXPECT_EQ(outA[i].u, outB[i].u);
        EXPECT_EQ(outA[i].stream, outB[i].stream);
        EXPECT_EQ(outA[i].decayTau, outB[i].decayTau);
    }
    EXPECT_EQ(a.decayTau, b.decayTau);
}

} // namespace
} // namespace trakona
