// Shared set-up of the model317 engine benchmarks: one world in a temporary working folder,
// preferences that accept every run, silent screen output, and the inputs of a run.
#pragma once

#include "M317RunSetup.h"
#include "M317TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>

namespace m317bench {

// The benchmarks' ratchet run: K = 100000, Ri = 2, Ur = 0.1, Sr = -0.01, Ub = 0, fixed seed,
// 300 generations.
struct RunInputs : m317run::RunInputs {
    RunInputs() {
        K = 100000;
        Cend = 1e9;
        Tend = 300;
        rndseed = 4711;
    }
};

// The world, created once in a fresh temporary folder (its logs land there).
inline M317WorldRatchet& theWorld() {
    static M317WorldRatchet& world = [] {
        static m317test::ScopedWorkFolder folder; // removed again at exit
        m317run::voiAcceptEveryRunSilently(eCEO);
        return std::ref(m317run::theWorld());
    }();
    return world;
}

// Runs one world history with screen output discarded; returns the individuals computed.
inline double f64RunHistory(const RunInputs& in) {
    M317WorldRatchet& world = theWorld();
    m317run::voiSetInputs(in);
    std::ostringstream discard;
    std::streambuf* screen = std::cout.rdbuf(discard.rdbuf());
    world.podatWorldtime = 0;
    world.strSingleRunSimulateWorldHistory("");
    std::cout.rdbuf(screen);
    return eCEO.uof64IndividualsComputedDuringThisSingleRun;
}

} // namespace m317bench
