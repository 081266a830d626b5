// The world of the ratchet simulator: owns the population, answers the world commands, prepares and
// runs single runs (world histories), drives the generation loop and measures performance.
#pragma once

#include "EWorld.h"
#include "M317PopHumanMito.h"

#include <cstdint>
#include <memory>
#include <string>

class M317WorldRatchet : public EWorld {
public:
    // Owning pointer to the population; replaced by a fresh population at every run start.
    std::unique_ptr<M317PopHumanMito> upinoTheOnlyPopulation;

    M317WorldRatchet();
    ~M317WorldRatchet() override;

    // Parameters list prints (simulator identifiers from the controller).
    std::string strPrintParametersListTableversion() override;
    std::string strPrintParametersListNormal() override;
    std::string strPrintParametersListDescription() override;
    std::string strCheckIntegrityOfParametersList();
    void voiResetOutputParameters();

    std::int32_t i32GetEngineID() override;                        // 2
    std::string strGetEngineID() override;                         // "002"
    std::int32_t i32HighestHeapIndexNeeded() override;             // 2
    void voiWellcome() override;                                   // checks the parameters list
    void voiGoodbye() override;                                    // nothing
    void voiEvolveWorldEngineSpecificOneStep() override;           // must not be called
    void voiEvolveWorldEngineSpecificAndObserveOneStep() override; // nothing
    std::string strExecuteCommand(const std::string& command) override;
    void voiEvolveOneStep() override; // nothing
    // One generation of the world: periodic files, the population's analysis, reproduction of every
    // parent, density regulation and actualisation.
    void voiEvolveAndObserveOneStep() override;
    void voiActualize() override; // must not be called
    // Performance in million individuals per second (MINDS); measures it when no run is under way.
    double f64CurrentPerfomance() override;
    std::string strGetClassName() override; // "WorldRatchet"
    std::string strCmdHelp() override;
    virtual std::string strGetConsolePromptID(); // "world"

    // Prepares a run: fresh population, outputs cleared, seed, predictions, resource checks,
    // announcement. Empty on success, contains "failed" otherwise.
    std::string strResetForNewSingleRun(const std::string& argument);
    // Performs one complete single run and returns its closing report.
    std::string strSingleRunSimulateWorldHistory(const std::string& argument);

    M317PopHumanMito* inoGetPopulation() { return upinoTheOnlyPopulation.get(); }

    // ---- Result records, files and simulate commands. Declared here, defined by the results part
    // ---- (its own source files), so that both sides agree on these names.
    // The result record of the current state (17 lines).
    std::string strGenerateResultFromCurrentParametersList() override;
    // Writes "eProgress.txt" (through the front-end file interface).
    void voiSaveProgressFile();
    // Rewrites " IntermediateResult" with the intermediate results text.
    void voiSaveIntermediateResultFile();
    // Rewrites "eLastParametersList.txt" with strPrintParametersListNormal().
    void voiSaveLastParametersListFile();
    // Simulate commands.
    std::string strCmdRunKey(const std::string& command);
    std::string strCmdRunUncodedKey(const std::string& command);
    static std::int32_t i32CalculateCheckSum(const std::string& text);
    // Parses a result record back into the parameters list and grades it.
    std::string strCmdReadAndCheckResultM317(const std::string& record, bool checkCheckValue);

private:
    // Builds ceil(K) perfect individuals and makes generation 1 (shared by runs and the performance test).
    void voiBuildInitialPopulationAndFirstStep();
    // Replaces the population by a fresh one.
    void voiNewPopulation();
    // The progress, parameters-list and intermediate files at their intervals (while a key runs).
    void voiWritePeriodicFiles();
    // timwh, GIo, minds and the performance preference from the run time so far.
    void voiUpdateRunTiming(double runTime);
};

// The population's list-of-lower-objects text for "info" (crash reports, controller).
std::string strPopInfo();
