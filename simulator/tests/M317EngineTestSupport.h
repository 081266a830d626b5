// Helpers for the engine tests: one world for the test program, a temporary working folder,
// silent output, preferences that accept every run, and the inputs of a run.
#pragma once

#include "M317TestSupport.h"
#include "M317RunSetup.h"

#include <gtest/gtest.h>

#include <memory>

namespace m317test {

using m317run::RunInputs;
using m317run::theWorld;
using m317run::voiSetInputs;

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        uoFolder = std::make_unique<ScopedWorkFolder>();
        uoScreen = std::make_unique<CapturedStdout>();
        voiLinkControllerToConsole(); // routed output follows eCEO's preferences, as in the program
        voiResetParametersListToInitial();
        SController& ceo = eCEO;
        m317run::voiAcceptEveryRunSilently(ceo);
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
