// Fuzz target: the beam block of the auto-save file, read for a small machine (drift, circular
// aperture, absorber, moments aperture). Whatever loads is tracked for two steps, so that no
// stored particle can make the tracker fault, hang or read out of range.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/MessageChannel.h"
#include "physics/CellTree.h"
#include "physics/Proximity.h"
#include "physics/Tracking.h"

using namespace trakona;

namespace {

Simulation& machine() {
    static Simulation sim = [] {
        setMessageSink([](const std::string&, bool) {});
        installTracking();
        Simulation s;
        auto m = Cell::composite("fuzz");
        auto d = Cell::element("D1", "Drift");
        d->setNumber("length", 0.5);
        d->setNumber("Bore", 0.3);
        auto a = Cell::element("A1", "circular-aperture");
        a->setNumber("radius", 0.1);
        a->setNumber("minenergy", 1e-11);
        auto ab = Cell::element("AB", "Cylinder-blockage");
        ab->setNumber("radius", 0.05);
        ab->setNumber("length", 0.3);
        ab->setNumber("AbsorptionLength", 0.1);
        auto mo = Cell::element("M1", "moments-aperture");
        for (auto& c : {d, a, ab, mo, d}) m->insertChild(-1, c);
        s.machine = mirrorTree(m);
        BLfromcell(s);
        return s;
    }();
    return sim;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Simulation& sim = machine();
    ByteReader in(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!readBeamBlock(in, sim.beam, sim.machine.get())) return 0;
    if (sim.beam.particles.size() > 8) return 0; // tracking many particles adds nothing
    nearbyThings(std::span<Particle>(sim.beam.particles.data(), sim.beam.active));
    sim.t = 0;
    for (int step = 0; step < 2; ++step) trackOneStep(sim, true, TrackMethod::Normal, 1);
    return 0;
}
