// The world: the top of the object hierarchy. The engine's world replaces these operations.
#pragma once

#include "SSherlock.h"

#include <cstdint>
#include <string>

// Every listed operation and the destructor are virtual. Deleting an engine world through an
// EWorld pointer therefore runs the engine's destructor first and then the one that releases the
// bookmark.
class EWorld {
public:
    EWorld();
    virtual std::string strPrintParametersListTableversion();
    virtual std::string strPrintParametersListNormal();
    virtual int32_t i32GetEngineID();
    virtual std::string strGetEngineID();
    virtual int32_t i32HighestHeapIndexNeeded();
    virtual void voiWellcome();
    virtual void voiGoodbye();
    virtual void voiEvolveWorldEngineSpecificOneStep();
    virtual void voiEvolveWorldEngineSpecificAndObserveOneStep();
    virtual void voiSingleRunPrepare();
    virtual void voiSingleRunSimulateWorldHistory();
    virtual void voiSingleRunResultsSimpleStore();
    virtual void voiSingleRunResultsAddToMultiRunResults();
    virtual std::string strGenerateResultFromCurrentParametersList();
    // The bookmark is not released: the world lives for the whole process.
    virtual ~EWorld();
    virtual std::string strExecuteCommand(const std::string& command);
    virtual void voiEvolveOneStep();
    virtual void voiEvolveAndObserveOneStep();
    virtual void voiActualize();
    virtual double f64CurrentPerfomance();
    virtual std::string strGetClassName();
    virtual std::string strCmdHelp();
    virtual std::string strPrintParametersListDescription();

    // Copying is forbidden because the world owns the bookmark pointer. A copy would share it, and
    // both destructors would delete the same SSherlock.
    EWorld(const EWorld&) = delete;
    EWorld& operator=(const EWorld&) = delete;

    // The three time counters start at 0 and evolution starts stopped; nothing in the base class
    // changes them.
    int32_t podatTimeresolution = 0;
    int32_t podatWorldtime = 0;
    int32_t podatWorldtimeWhereCurrentHistoricEventStarted = 0;
    // Allocated by the constructor and deleted by the destructor.
    SSherlock* poshlEvolveBookmark = nullptr;
    bool hobooEvolutionIsRunning = false;
};
