// The reference beamline of the threading tests and of the tracking benchmark: a channel of 2 T
// solenoids with an RF section of three gaps and a scattering, absorbing block, closed by a moments
// aperture, an output aperture and a finish aperture; the beam is pions of 150 to 350 MeV/c
// spread around the axis, each drawn from its own random stream, that decay into muons on the way.
#pragma once

#include <cmath>
#include <memory>
#include <string>

#include "physics/Constants.h"
#include "physics/Proximity.h"
#include "physics/ScatterData.h"
#include "physics/Tracking.h"
#include "physics/tests/SetUpElement.h"

namespace trakona::test {

// A light material of bins from 20 to 1000 MeV/c: continuous loss, straggling, kicks and two kinds
// of discrete interactions.
inline std::shared_ptr<const ScatterData> referenceMaterial() {
    auto d = std::make_shared<ScatterData>();
    d->name = "reference";
    for (double p = 20; p <= 1000; p += 20) {
        ScatterBin b;
        b.p = p;
        b.meanLoss = 30, b.lossVar = 4, b.kickVar = 9;
        b.records = {{20, 0.5f, 2, 3}, {2, 3.0f, 10, 1}};
        finishBin(b);
        d->bins.push_back(std::move(b));
    }
    return d;
}

struct ReferenceOptions {
    int particles = 2000;
    double dt = 1e-11;
    bool decays = true;
    std::string outputFile; // empty: the output aperture writes its default file
};

// The built channel (7.3 m) with its beam; tracks to the end in about 2500 steps of 1e-11 s.
inline Simulation referenceChannel(const ReferenceOptions& o = {}) {
    installTracking();
    const auto solenoid = [](const char* name) {
        return element(name, "Solenoid", {{"length", 1}, {"radius", 0.3}, {"field", 2}});
    };
    const auto drift = [](const char* name, double length) {
        return element(name, "Drift", {{"length", length}, {"Bore", 0.45}});
    };
    const auto gap = [](const char* name, double phase) {
        return element(name, "RF", {{"Voltage", 4e6}, {"Frequency", 201e6}, {"Phase", phase}, {"Radius", 0.3}});
    };
    auto absorber =
        element("AB", "Cylinder-blockage", {{"radius", 0.3}, {"length", 0.15}, {"AbsorptionLength", 1.5}});
    auto moments = element("MOM", "moments-aperture", {{"radius", 0.5}});
    auto output = element("OUT", "output-aperture", {{"radius", 0.5}});
    if (!o.outputFile.empty()) output->setText("outputfile", o.outputFile);
    // muons of 50 to 250 MeV arrive
    auto finish = element("FIN", "finish-aperture", {{"radius", 0.4}, {"minenergy", 8e-12}, {"maxenergy", 4e-11}});
    Simulation sim;
    sim.machine = machineOf({drift("D0", 0.1), solenoid("S1"), drift("D1", 0.2), solenoid("S2"), drift("D2", 0.1),
                             gap("RF1", 0.3), drift("D3", 0.25), gap("RF2", 1.9), drift("D4", 0.25), gap("RF3", 3.5),
                             drift("D5", 0.1), solenoid("S3"), drift("D6", 0.1), absorber, drift("D7", 0.1),
                             solenoid("S4"), drift("D8", 0.1), solenoid("S5"), drift("D9", 0.1), moments,
                             drift("D10", 0.05), output, drift("D11", 0.05), finish, drift("D12", 0.5)},
                            "reference");
    sim.dt = o.dt;
    sim.decaysOff = !o.decays;
    sim.effectiveSeed = 20261213;
    BLfromcell(sim);
    for (auto& c : sim.machine->children)
        if (c->name() == "AB") c->scatter = referenceMaterial();
    sim.t = sim.t0 = 0;
    sim.beam.particles.reserve(static_cast<std::size_t>(o.particles));
    for (int i = 0; i < o.particles; ++i) {
        Particle& p = addParticle(sim, PiPlus, static_cast<std::uint32_t>(i));
        const double momentum = 150 + 200 * drawUniform(p); // MeV/c
        const double along = momentum * kMeVPerC / p.kind().mass;
        p.pos = {drawNormal(p, 0, 4e-4), drawNormal(p, 0, 4e-4), 0.01};
        p.u = {drawNormal(p, 0, 0.01 * along * along), drawNormal(p, 0, 0.01 * along * along), along};
        nearbyThings(p);
    }
    return sim;
}

} // namespace trakona::test
