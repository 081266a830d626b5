// The inputs of one world history and the set-up that the engine tests and the benchmarks share:
// the process's one world, and preferences that accept every run with silent screen output.
#pragma once

#include "EGlobal.h"
#include "M317Glob.h"
#include "M317WorldRatchet.h"
#include "SController.h"

namespace m317run {

struct RunInputs {
    double K = 200;
    double Ri = 2;
    double Ub = 0;
    double Sb = 0;
    double Ur = 0.1;
    double Sr = -0.01;
    double Cend = 500;
    double Tend = 100;
    double rndseed = 12345;
};

inline void voiSetInputs(const RunInputs& in) {
    eParameter[enuPopulationsCarryingCapacity].Value = in.K;
    eParameter[enuReproductiveCapacityInitial].Value = in.Ri;
    eParameter[enuMutationRateBackground].Value = in.Ub;
    eParameter[enuSelectionCoefficientBackground].Value = in.Sb;
    eParameter[enuMutationRateRatchet].Value = in.Ur;
    eParameter[enuSelectionCoefficientRatchet].Value = in.Sr;
    eParameter[enuClicksToObserveToEnd].Value = in.Cend;
    eParameter[enuWorldhistoryEndDate].Value = in.Tend;
    eParameter[enuSeedForRNDGenerator].Value = in.rndseed;
}

// The world of the program (the process has one world, as the simulator has).
inline M317WorldRatchet& theWorld() {
    static M317WorldRatchet* world = [] {
        auto* w = new M317WorldRatchet;
        eWorld = w;
        return w;
    }();
    return *world;
}

// No screen output, no log file, and limits that accept every key.
inline void voiAcceptEveryRunSilently(SController& ceo) {
    ceo.uobooPrefBatchOutputToScreen = false;
    ceo.uobooPrefStandardOutputToFile = false;
    ceo.uoi32PrefClicksAndGenerationsToScreen = 0;
    ceo.uof64PrefEEPerformance = 50.0;
    ceo.uof64PrefAcceptKeyRAMminimumMB = 0;
    ceo.uof64PrefAcceptKeyRAMmaximumMB = 1e6;
    ceo.uof64PrefAcceptKeyComputingTimeMinimumHours = 0;
    ceo.uof64PrefAcceptKeyComputingTimeMaximumDays = 1e9;
}

} // namespace m317run
