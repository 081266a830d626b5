/*
 * Default behaviour of the world base class, which an engine's world overrides. Methods that
 * should not be reached without an override report through the console error channel and then
 * return a placeholder: zero, "000", 2, or a text ending in " failed!". Run-phase hooks and
 * greetings do nothing, and the performance figure is 0.0. The constructor allocates the evolve
 * bookmark, and the destructor deletes it.
 */
#include "EWorld.h"

#include "SConsole.h"

namespace {
// The message is built from the method name, so each caller passes only its own name. For example,
// "voiActualize" produces "EWorld::voiActualize() was called!" followed by the explanation.
void voiReportNotImplemented(const char* operation) {
    eConsole.Error(
        std::string("EWorld::") + operation +
        "() was called!\nThis message indicates more work for the current engine programmer, since it "
        "should either never be called or reimplemented.");
}
} // namespace

// The bookmark is allocated here, before any engine constructor body runs, so a derived world can
// already use it from its own constructor.
EWorld::EWorld() : poshlEvolveBookmark(new SSherlock) {}

// The world normally lives until the process ends; a world that is destroyed (tests, a future
// engine) releases its bookmark instead of leaking it.
EWorld::~EWorld() {
    delete poshlEvolveBookmark;
}

std::string EWorld::strPrintParametersListTableversion() {
    return "error: please call specific world";
}
std::string EWorld::strPrintParametersListNormal() {
    return "error: please call specific world";
}
int32_t EWorld::i32GetEngineID() {
    Error("Please implement EWorld::i32GetEngineID for your current engine");
    return 0;
}
std::string EWorld::strGetEngineID() {
    Error("Please implement EWorld::strGetEngineID for your current engine");
    return "000";
}
int32_t EWorld::i32HighestHeapIndexNeeded() {
    Error("EWorld::i32HighestHeapIndexNeeded() was called. Please implement this virtual method for the "
          "current "
          "engine,else SMemoryRecycler will not know how many SRecyclableObject classes may need to be "
          "recycled.");
    // The error is reported, but 2 is still returned, so a caller receives a heap index count and
    // can go on with it.
    return 2;
}
void EWorld::voiWellcome() {}
void EWorld::voiGoodbye() {}
void EWorld::voiEvolveWorldEngineSpecificOneStep() {}
void EWorld::voiEvolveWorldEngineSpecificAndObserveOneStep() {}
void EWorld::voiSingleRunPrepare() {}
void EWorld::voiSingleRunSimulateWorldHistory() {}
void EWorld::voiSingleRunResultsSimpleStore() {}
void EWorld::voiSingleRunResultsAddToMultiRunResults() {}
std::string EWorld::strGenerateResultFromCurrentParametersList() {
    return " failed! EWorld::strGenerateResultFromCurrentParametersList is just a dummy. ";
}
std::string EWorld::strExecuteCommand(const std::string&) {
    voiReportNotImplemented("strExecuteCommand");
    return " failed!";
}
void EWorld::voiEvolveOneStep() {
    voiReportNotImplemented("voiEvolveOneStep");
}
void EWorld::voiEvolveAndObserveOneStep() {
    voiReportNotImplemented("voiEvolveAndObserveOneStep");
}
void EWorld::voiActualize() {
    voiReportNotImplemented("voiActualize");
}
double EWorld::f64CurrentPerfomance() {
    return 0.0;
}
std::string EWorld::strGetClassName() {
    return "EWorld";
}
std::string EWorld::strCmdHelp() {
    Error("Unspecified Error in EWorld::strCmdHelp!");
    return " failed!";
}
std::string EWorld::strPrintParametersListDescription() {
    Error("Unspecified Error in EWorld::strPrintParametersListDescription!");
    return " failed!";
}
