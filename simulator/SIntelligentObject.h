// Common base of every simulation object below the world. Most operations are placeholders
// that report that the engine should have replaced them and return a neutral value.
#pragma once

#include "SPosition.h"

#include <cstdint>
#include <ostream>
#include <string>

// Every operation is virtual, so a subclass can override any of them. Calls that reach this class
// end in a placeholder report, except identity, help, the three flags and i32GetObjectSize, which
// answer without one.
class SIntelligentObject {
public:
    SIntelligentObject() = default;
    // Virtual so that deleting through a SIntelligentObject pointer runs the subclass destructor.
    virtual ~SIntelligentObject() = default;

    virtual std::string strExecuteCommand(const std::string& command);
    virtual void voiEvolveOneStep();
    virtual void voiEvolveAndObserveOneStep();
    virtual void voiActualize();
    virtual SIntelligentObject* inoGetPointerToSelf();
    virtual int32_t i32GetInoClassEnumID();
    virtual std::string strGetConsolePromptID();
    virtual std::string strGetClassName();
    virtual std::string strGetObjectName();
    virtual std::string strCmdHelp();
    virtual std::string strCmdPrint(const std::string& rrstrRequestedParameters);
    virtual std::string strCmdSet(const std::string& rrstrNewParametersOfThisObject);
    virtual std::string strCmdDuplicate(const std::string& rrstrParametersOfNewEqualObjects);
    virtual std::string strCmdCreateLower(const std::string& rrstrParametersOfNewLowerObject);
    virtual std::string strCmdReset(const std::string& strResetWhat);
    virtual std::string strCmdCheckConsistency();
    virtual std::string strCmdListLowerObjects(const std::string& rrstrListOptions);
    virtual std::string strCmdInteractiveInput();
    virtual std::string strCmdSaveMemoryIncludingLowerLevels(std::ostream& out);
    // The base answers true for any command after an Error report.
    virtual bool booIsHotCommand(const std::string& rrstrCommand);
    // The base answers false for any parameter after an Error report.
    virtual bool booNextParameterIsKnown(const std::string& rrstrCommand);
    // These three answer false in the base with no report.
    virtual bool booObjectIsCollection();
    virtual bool booObjectIsRecyclable();
    virtual bool booObjectIsEvolvable();
    virtual int32_t i32GetObjectSize();
    // Counters and sizes answer 0 after a report in the base.
    virtual int32_t i32GetLowerObjectsCounter();
    virtual int32_t i32GetLowerObjectsNewCounter();
    virtual int32_t i32GetLowerObjectSize();
    virtual int32_t i32GetLowerObjectsTotalSize();
    // Navigation over lower objects through an SPosition; the base neither reads nor changes pos
    // and returns nullptr.
    virtual SIntelligentObject* inoLowerSwitchToFirstIn(SPosition& pos);
    virtual SIntelligentObject* inoLowerSwitchToLastIn(SPosition& pos);
    virtual SIntelligentObject* inoLowerSwitchToFirstNewIn(SPosition& pos);
    virtual SIntelligentObject* inoLowerSwitchToLastNewIn(SPosition& pos);
    virtual SIntelligentObject* inoLowerSwitchToNextOf(SPosition& pos);
    virtual SIntelligentObject* inoLowerSwitchToPreviousOf(SPosition& pos);
    virtual SIntelligentObject* inoLowerSwitchToNextNewOf(SPosition& pos);
    virtual SIntelligentObject* inoLowerSwitchToPreviousNewOf(SPosition& pos);
    virtual SIntelligentObject* inoLowerGotoIndex(SPosition& pos);
    // Neighbour links; the base has none and answers nullptr after a report.
    virtual SIntelligentObject* inoNeighbourGetNext();
    virtual SIntelligentObject* inoNeighbourGetPrevious();
    virtual SIntelligentObject* inoNeighbourGetNextNew();
    virtual SIntelligentObject* inoNeighbourGetPreviousNew();
    // The base ignores the pointer passed and only reports.
    virtual void voiNeighbourPutNext(SIntelligentObject* next);
    virtual void voiNeighbourPutPrevious(SIntelligentObject* previous);
    // Insertion answers nullptr in the base; where is not used.
    virtual SIntelligentObject* inoLowerInsertAfter(SIntelligentObject* where);
    virtual SIntelligentObject* inoNeighbourInsertAfter(SIntelligentObject* where);
    // The base deletes nothing and answers 0.
    virtual int32_t i32DeleteAllOldLowerObjects();
    // The base only reports.
    virtual void voiRemoveToHeap();

protected:
    // The not-implemented report: Error(Q + "() was called!\n...") with Q = class::operation.
    static void voiReportNotImplemented(const std::string& qualifiedName);
    // The reply of the string placeholders that take an argument.
    static std::string strNotImplementedReply(const std::string& qualifiedName, const char* parameterName,
                                              const std::string& argument);
};

// Identity of an object in listings: its address, or 0 for none.
std::string strObjectIdentity(const void* object);
