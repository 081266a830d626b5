// Shared set-up of the model317 engine benchmarks: one world in a temporary working folder,
// preferences that accept every run, silent screen output, and the inputs of a run.
#pragma once

#include "EGlobal.h"
#include "M317Glob.h"
#include "M317WorldRatchet.h"
#include "SController.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace m317bench {

struct RunInputs {
    double K = 100000;
    double Ri = 2;
    double Ub = 0;
    double Sb = 0;
    double Ur = 0.1;
    double Sr = -0.01;
    double Cend = 1e9;
    double Tend = 300;
    double rndseed = 4711;
};

// The world, created once in a fresh temporary folder (its logs land there).
inline M317WorldRatchet& theWorld() {
    static M317WorldRatchet* world = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "m317bench_XXXXXX").string();
        if (::mkdtemp(pattern.data())) std::filesystem::current_path(pattern);
        SController& ceo = eCEO;
        ceo.uobooPrefBatchOutputToScreen = false;
        ceo.uobooPrefStandardOutputToFile = false;
        ceo.uoi32PrefClicksAndGenerationsToScreen = 0;
        ceo.uof64PrefEEPerformance = 50.0;
        ceo.uof64PrefAcceptKeyRAMminimumMB = 0;
        ceo.uof64PrefAcceptKeyRAMmaximumMB = 1e6;
        ceo.uof64PrefAcceptKeyComputingTimeMinimumHours = 0;
        ceo.uof64PrefAcceptKeyComputingTimeMaximumDays = 1e9;
        auto* w = new M317WorldRatchet;
        eWorld = w;
        return w;
    }();
    return *world;
}

// Runs one world history with screen output discarded; returns the individuals computed.
inline double f64RunHistory(const RunInputs& in) {
    M317WorldRatchet& world = theWorld();
    eParameter[enuPopulationsCarryingCapacity].Value = in.K;
    eParameter[enuReproductiveCapacityInitial].Value = in.Ri;
    eParameter[enuMutationRateBackground].Value = in.Ub;
    eParameter[enuSelectionCoefficientBackground].Value = in.Sb;
    eParameter[enuMutationRateRatchet].Value = in.Ur;
    eParameter[enuSelectionCoefficientRatchet].Value = in.Sr;
    eParameter[enuClicksToObserveToEnd].Value = in.Cend;
    eParameter[enuWorldhistoryEndDate].Value = in.Tend;
    eParameter[enuSeedForRNDGenerator].Value = in.rndseed;
    std::ostringstream discard;
    std::streambuf* screen = std::cout.rdbuf(discard.rdbuf());
    world.podatWorldtime = 0;
    world.strSingleRunSimulateWorldHistory("");
    std::cout.rdbuf(screen);
    return eCEO.uof64IndividualsComputedDuringThisSingleRun;
}

} // namespace m317bench
