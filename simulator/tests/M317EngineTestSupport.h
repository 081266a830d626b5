// Helpers for the engine tests: one world for the test program, a temporary working folder,
// silent output, preferences that accept every run, and the inputs of a run.
#pragma once

#include "EGlobal.h"
#include "M317BaseTestSupport.h"
#include "M317Glob.h"
#include "M317WorldRatchet.h"
#include "SController.h"

#include <gtest/gtest.h>

#include <memory>

namespace m317test {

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

// The world of the test program (the process has one world, as the simulator has).
inline M317WorldRatchet& theWorld() {
    static M317WorldRatchet* world = [] {
        auto* w = new M317WorldRatchet;
        eWorld = w;
        return w;
    }();
    return *world;
}

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        uoFolder = std::make_unique<ScopedWorkFolder>();
        uoScreen = std::make_unique<CapturedStdout>();
        voiLinkControllerToConsole(); // routed output follows eCEO's preferences, as in the program
        voiResetParametersListToInitial();
        SController& ceo = eCEO;
        ceo.uobooPrefBatchOutputToScreen = false;
        ceo.uobooPrefStandardOutputToFile = false;
        ceo.uoi32PrefClicksAndGenerationsToScreen = 0;
        ceo.uof64PrefEEPerformance = 50.0;
        ceo.uof64PrefAcceptKeyRAMminimumMB = 0;
        ceo.uof64PrefAcceptKeyRAMmaximumMB = 1e6;
        ceo.uof64PrefAcceptKeyComputingTimeMinimumHours = 0;
        ceo.uof64PrefAcceptKeyComputingTimeMaximumDays = 1e9;
        ceo.uobooKeyIsRunning = false;
        ceo.uobooStopOnCompletionOfEvolveLoop = false;
        ceo.uobooGUI_IsActive = false;
        theWorld().podatWorldtime = 0;
    }
    void TearDown() override {
        uoScreen.reset();
        uoFolder.reset();
        voiResetParametersListToInitial();
    }

    // Runs one world history with the inputs and returns its closing report.
    std::string strRun(const RunInputs& in) {
        voiSetInputs(in);
        theWorld().podatWorldtime = 0;
        return theWorld().strSingleRunSimulateWorldHistory("");
    }

    static double V(enuM317Parameter p) { return eParameter[p].Value; }
    static SParameterData& P(enuM317Parameter p) { return eParameter[p]; }

    std::unique_ptr<ScopedWorkFolder> uoFolder;
    std::unique_ptr<CapturedStdout> uoScreen;
};

} // namespace m317test
