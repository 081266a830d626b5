// Pions from the rod source decaying in a straight decay channel: the muons arriving at its end
// per pion follow the exponential decay law of the time-dilated pion lifetime.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "common/tests/CapturedMessages.h"
#include "physics/Kinematics.h"
#include "physics/Proximity.h"
#include "physics/Tracking.h"
#include "physics/tests/SetUpElement.h"

namespace trakona {
namespace {

namespace fs = std::filesystem;

TEST(DecayChannel, MuonYieldFollowsTheDecayLawOfTimeDilatedPions) {
    const fs::path previous = fs::current_path();
    const fs::path dir = fs::temp_directory_path() / ("trakona_decay_channel_" + std::to_string(::getpid()));
    fs::create_directories(dir / "datafiles");
    fs::current_path(dir);

    // n pions on the rod's axis at its centre, moving along it with kinetic energies spread evenly
    // over 150 … 250 MeV.
    constexpr int n = 2000;
    {
        std::ofstream out("datafiles/pions.csv");
        out << "k.e.(MeV),wt,x(m),y(m),z(m),dx,dy,dz,t(s)\n";
        for (int i = 0; i < n; ++i) out << 150 + 100 * (i + 0.5) / n << ",1,0,0,0.1,0,0,1,0\n";
    }
    const double length = 15; // of the channel (m)
    CapturedMessages quiet;
    installTracking();
    Simulation sim;
    auto rod = test::element("ROD", "rodsource", {{"z", 0}});
    rod->setText("file", "pions.csv");
    sim.machine = test::machineOf({rod, test::element("D1", "Drift", {{"length", length}}),
                                   test::element("FIN", "finish-aperture", {{"radius", 50}}),
                                   test::element("D2", "Drift", {{"length", 1}})});
    sim.dt = 1e-10;
    // only muons are made by decays: no neutrinos or electrons to track
    sim.allow = AllowBits{};
    setAllowed(sim.allow, MuPlus, true);
    BLfromcell(sim);
    ASSERT_EQ(sim.beam.active, static_cast<std::size_t>(n));
    nearbyThings(std::span<Particle>(sim.beam.particles));
    sim.t = sim.t0 = 5e-9; // the rod's times start 5 ns late
    while (sim.beam.active > 0 && sim.t < 1e-6) trackOneStep(sim, true, TrackMethod::Normal, 1);
    ASSERT_EQ(sim.beam.active, 0u);

    double muons = 0, pions = 0;
    for (const Particle& p : sim.beam.particles) {
        EXPECT_NE(p.state, ParticleState::Reimpact); // leaving the rod is no re-entry
        if (p.state != ParticleState::Finished) continue;
        (p.species == MuPlus ? muons : pions) += p.weight;
    }
    const double gamma = 1 + 200 / (species(PiPlus).restEnergy / 1.602176462e-13);
    const double decayLength = std::sqrt(gamma * gamma - 1) * kSpeedOfLight * species(PiPlus).lifetime;
    const double expected = 1 - std::exp(-length / decayLength);
    const double sigma = std::sqrt(expected * (1 - expected) / n);
    EXPECT_NEAR(muons / n, expected, 3 * sigma) << "decay length " << decayLength << " m";
    EXPECT_NEAR(pions / n, 1 - expected, 3 * sigma);
    // Every pion arrives, as itself or as its muon (the few muons that decay on the way excepted).
    EXPECT_NEAR((muons + pions) / n, 1, 0.01);

    fs::current_path(previous);
    fs::remove_all(dir);
}

} // namespace
} // namespace trakona
