// One member of a population, kept in two generations at once: the old state belongs to the
// generation being read, the new state to the generation being built.
#pragma once

#include "EIndividualLink.h"
#include "SIntelligentObject.h"

#include <cstdint>
#include <string>

class EIndividual;

// One generation's view of an individual: 20 bytes, 32-bit links and no padding after the birth
// date (4-byte alignment). The individual is the engine's most numerous object: both views and the
// mutation counts of the ratchet simulator fit one 64-byte cache line.
struct [[gnu::aligned(4)]] EIndividualState {
    EIndividualLink ppinoNextIndividual;
    EIndividualLink ppinoPreviousIndividual;
    int32_t podatBirthdate = 0;
    [[gnu::packed]] double pof64Fitness = 0.0;
};
static_assert(sizeof(EIndividualState) == 20);

class EIndividual : public SIntelligentObject {
public:
    static constexpr int32_t i32ClassEnumID = 12;
    EIndividual() = default;
    ~EIndividual() override { EIndividualLink::voiForget(this); }

    using SIntelligentObject::inoLowerInsertAfter;
    using SIntelligentObject::inoNeighbourInsertAfter;
    using SIntelligentObject::voiNeighbourPutNext;
    using SIntelligentObject::voiNeighbourPutPrevious;

    std::string strExecuteCommand(const std::string& command) override;
    void voiEvolveOneStep() override;
    void voiEvolveAndObserveOneStep() override;
    void voiActualize() override;
    EIndividual* inoGetPointerToSelf() override;
    int32_t i32GetInoClassEnumID() override;
    std::string strGetConsolePromptID() override;
    std::string strGetClassName() override;
    std::string strGetObjectName() override;
    std::string strCmdHelp() override;
    std::string strCmdPrint(const std::string& rrstrRequestedParameters) override;
    std::string strCmdSet(const std::string& rrstrNewParametersOfThisObject) override;
    std::string strCmdDuplicate(const std::string& rrstrParametersOfNewEqualObjects) override;
    std::string strCmdCreateLower(const std::string& rrstrParametersOfNewLowerObject) override;
    std::string strCmdReset(const std::string& strResetWhat) override;
    std::string strCmdCheckConsistency() override;
    std::string strCmdListLowerObjects(const std::string& rrstrListOptions) override;
    std::string strCmdInteractiveInput() override;
    std::string strCmdSaveMemoryIncludingLowerLevels(std::ostream& out) override;
    bool booIsHotCommand(const std::string& rrstrCommand) override;
    bool booNextParameterIsKnown(const std::string& rrstrCommand) override;
    bool booObjectIsCollection() override;
    bool booObjectIsRecyclable() override;
    bool booObjectIsEvolvable() override;
    int32_t i32GetObjectSize() override;
    int32_t i32GetLowerObjectsCounter() override;
    int32_t i32GetLowerObjectsNewCounter() override;
    int32_t i32GetLowerObjectSize() override;
    int32_t i32GetLowerObjectsTotalSize() override;
    SIntelligentObject* inoLowerSwitchToFirstIn(SPosition& pos) override;
    SIntelligentObject* inoLowerSwitchToLastIn(SPosition& pos) override;
    SIntelligentObject* inoLowerSwitchToFirstNewIn(SPosition& pos) override;
    SIntelligentObject* inoLowerSwitchToLastNewIn(SPosition& pos) override;
    SIntelligentObject* inoLowerSwitchToNextOf(SPosition& pos) override;
    SIntelligentObject* inoLowerSwitchToPreviousOf(SPosition& pos) override;
    SIntelligentObject* inoLowerSwitchToNextNewOf(SPosition& pos) override;
    SIntelligentObject* inoLowerSwitchToPreviousNewOf(SPosition& pos) override;
    SIntelligentObject* inoLowerGotoIndex(SPosition& pos) override;
    // The old links (generation being read) and the new links (generation being built).
    EIndividual* inoNeighbourGetNext() override { return poindsOld.ppinoNextIndividual; }
    EIndividual* inoNeighbourGetPrevious() override { return poindsOld.ppinoPreviousIndividual; }
    EIndividual* inoNeighbourGetNextNew() override { return poindsNew.ppinoNextIndividual; }
    EIndividual* inoNeighbourGetPreviousNew() override { return poindsNew.ppinoPreviousIndividual; }
    int32_t i32DeleteAllOldLowerObjects() override;
    // Leaves the new list and goes to the recycler; the old links stay.
    void voiRemoveToHeap() override;

    // Age in world-time units and in generations.
    virtual int32_t i32AgeIndex();
    virtual int32_t datAge();
    // Set the new next / new previous link.
    virtual void voiNeighbourPutNext(EIndividual* next) { poindsNew.ppinoNextIndividual = next; }
    virtual void voiNeighbourPutPrevious(EIndividual* previous) {
        poindsNew.ppinoPreviousIndividual = previous;
    }
    virtual SIntelligentObject* inoLowerInsertAfter(EIndividual* where);
    // The general insertion: a recycled or new individual linked into the new list after where.
    virtual EIndividual* inoNeighbourInsertAfter(EIndividual* where);

    EIndividualState poindsOld;
    EIndividualState poindsNew;
};
