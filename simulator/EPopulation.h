// A collection of individuals kept in two generations at once: two doubly linked lists threaded
// through the same individual objects (old links and new links), both framed by the two
// sentinels embedded in the population.
#pragma once

#include "EIndividual.h"
#include "SIntelligentObject.h"

#include <cstdint>
#include <string>

// One generation's totals.
struct EPopulationState {
    int32_t uoi32Capacity = 0;
    int32_t uoi32NumberOfIndividuals = 0;
    double uof64SumOfCurrentReproCapacity = 0.0;
    double uof64HighestFitness = 1.0;
    double uof64LowestFitness = 1.0;
    double uof64DensityConstraintsFactor = 1.0;
};

class EPopulation : public SIntelligentObject {
public:
    static constexpr int32_t i32ClassEnumID = 11;
    EPopulation();
    // Deletes the individuals of the old list, then the sentinels.
    ~EPopulation() override;
    EPopulation(const EPopulation&) = delete;
    EPopulation& operator=(const EPopulation&) = delete;

    std::string strExecuteCommand(const std::string& command) override;
    void voiEvolveOneStep() override;
    void voiEvolveAndObserveOneStep() override;
    void voiActualize() override;
    EPopulation* inoGetPointerToSelf() override;
    int32_t i32GetInoClassEnumID() override;
    std::string strGetConsolePromptID() override;
    std::string strGetClassName() override;
    std::string strGetObjectName() override;
    std::string strCmdCreateLower(const std::string& rrstrParametersOfNewLowerObject) override;
    // Options containing "old", "new", "info": the old list and the new list through Out, and
    // the information text as reply ("#" when only lists were asked, " failed!" for none).
    std::string strCmdListLowerObjects(const std::string& rrstrListOptions) override;
    std::string strCmdSaveMemoryIncludingLowerLevels(std::ostream& out) override;
    bool booObjectIsCollection() override;
    bool booObjectIsRecyclable() override;
    bool booObjectIsEvolvable() override;
    int32_t i32GetObjectSize() override;
    int32_t i32GetLowerObjectsCounter() override;
    int32_t i32GetLowerObjectsNewCounter() override;
    int32_t i32GetLowerObjectSize() override;
    int32_t i32GetLowerObjectsTotalSize() override;
    // Navigation: first/last real individual of the old or new list (null and a null position
    // when the list is empty); next/previous of the object held by pos (may be a sentinel).
    EIndividual* inoLowerSwitchToFirstIn(SPosition& pos) override;
    EIndividual* inoLowerSwitchToLastIn(SPosition& pos) override;
    EIndividual* inoLowerSwitchToFirstNewIn(SPosition& pos) override;
    EIndividual* inoLowerSwitchToLastNewIn(SPosition& pos) override;
    EIndividual* inoLowerSwitchToNextOf(SPosition& pos) override;
    EIndividual* inoLowerSwitchToPreviousOf(SPosition& pos) override;
    EIndividual* inoLowerSwitchToNextNewOf(SPosition& pos) override;
    EIndividual* inoLowerSwitchToPreviousNewOf(SPosition& pos) override;
    // where null means the First sentinel; handed to where->inoNeighbourInsertAfter(where).
    SIntelligentObject* inoLowerInsertAfter(SIntelligentObject* where) override;
    SIntelligentObject* inoNeighbourInsertAfter(SIntelligentObject* where) override;
    int32_t i32DeleteAllOldLowerObjects() override;

    virtual void voiRegisterNewIndividualsReproCapacity(double capacity);
    virtual void voiIndividualHadBeenAdded();
    virtual void voiIndividualHadBeenRemoved();

    EPopulationState uopopsOld;
    EPopulationState uopopsNew;
    EIndividual uoindInternalFirst;
    EIndividual uoindInternalLast;

protected:
    // Writes one list (old or new) through Out.
    void voiListThroughOut(bool newList);
    static std::string strStateText(const EPopulationState& state);
};
