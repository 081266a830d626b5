/*
 * Implements the base individual, which keeps two copies of its state: poindsOld for the
 * generation being read and poindsNew for the generation being built. Most command and
 * lower-object methods only report that they are not implemented and return a failure reply, zero
 * or null. The working parts are: copying the new state to the old one, printing either state,
 * computing age from the world clock, and linking individuals into or out of the new list. New
 * individuals come from the recycler first and from operator new only when the recycler has none.
 */
#include "EIndividual.h"

#include "EGlobal.h"
#include "EWorld.h"
#include "SConsole.h"

#include <cstdlib>
#include <new>
#include <sstream>

namespace {
// Prefixes the class name so that every not-implemented report names the exact method it came
// from.
std::string Q(const char* operation) {
    return std::string("EIndividual::") + operation;
}
} // namespace

std::string EIndividual::strExecuteCommand(const std::string&) {
    voiReportNotImplemented(Q("strExecuteCommand"));
    return " failed!";
}
void EIndividual::voiEvolveOneStep() {
    voiReportNotImplemented(Q("voiEvolveOneStep"));
}
void EIndividual::voiEvolveAndObserveOneStep() {
    voiReportNotImplemented(Q("voiEvolveAndObserveOneStep"));
}
void EIndividual::voiActualize() {
    // The whole 20-byte state is copied, links included, so the new list built during a step
    // becomes the list that the next step reads.
    poindsOld = poindsNew;
}
EIndividual* EIndividual::inoGetPointerToSelf() {
    return this;
}
int32_t EIndividual::i32GetInoClassEnumID() {
    return i32ClassEnumID;
}
std::string EIndividual::strGetConsolePromptID() {
    return "ind";
}
std::string EIndividual::strGetClassName() {
    return "EIndividual";
}
std::string EIndividual::strGetObjectName() {
    return "Some nameless EIndividual";
}
std::string EIndividual::strCmdHelp() {
    return "This is the unspecified help text of EIndividual as issued by EIndividual::strCmdHelp. "
           "The current engine has no commands for individuals.\n";
}

std::string EIndividual::strCmdPrint(const std::string& which) {
    // An empty argument or "old" prints the old state and "new" prints the new one. Any other word
    // gets the not-implemented reply instead of a printout.
    const bool newState = which == "new";
    if (!newState && which != "old" && !which.empty())
        return strNotImplementedReply(Q("strCmdPrint"), "rrstrRequestedParameters", which);
    const EIndividualState& state = newState ? poindsNew : poindsOld;
    std::ostringstream text;
    text << strGetClassName() << "\tborn@ " << state.podatBirthdate << "\t "
         << strObjectIdentity(state.ppinoPreviousIndividual) << " <- " << strObjectIdentity(this) << " -> "
         << strObjectIdentity(state.ppinoNextIndividual) << "\t Fitness: " << state.pof64Fitness;
    // Only the new-state line ends with a tab and '#', which tells the two printouts apart.
    if (newState) text << "\t #";
    return text.str();
}

std::string EIndividual::strCmdSet(const std::string& a) {
    return strNotImplementedReply(Q("strCmdSet"), "rrstrNewParametersOfThisObject", a);
}
std::string EIndividual::strCmdDuplicate(const std::string& a) {
    return strNotImplementedReply(Q("strCmdDuplicate"), "rrstrParametersOfNewEqualObjects", a);
}
std::string EIndividual::strCmdCreateLower(const std::string& a) {
    return strNotImplementedReply(Q("strCmdCreateLower"), "rrstrParametersOfNewLowerObject", a);
}
std::string EIndividual::strCmdReset(const std::string& a) {
    return strNotImplementedReply(Q("strCmdReset"), "strResetWhat", a);
}
std::string EIndividual::strCmdCheckConsistency() {
    voiReportNotImplemented(Q("strCmdCheckConsistency"));
    return Q("strCmdCheckConsistency") + "(const string& strResetWhat) was called and it failed!";
}
std::string EIndividual::strCmdListLowerObjects(const std::string& a) {
    return strNotImplementedReply(Q("strCmdListLowerObjects"), "rrstrListOptions", a);
}
std::string EIndividual::strCmdInteractiveInput() {
    voiReportNotImplemented(Q("strCmdInteractiveInput"));
    return " failed!";
}
std::string EIndividual::strCmdSaveMemoryIncludingLowerLevels(std::ostream&) {
    voiReportNotImplemented(Q("strCmdSaveMemoryIncludingLowerLevels"));
    return "Nothing has been saved by EIndividual::strSaveMemoryIncludingLowerLevels()";
}
bool EIndividual::booIsHotCommand(const std::string& a) {
    // Every call logs an error and still answers true.
    eConsole.Error(
        Q("booIsHotCommand") + "(const string& rrstrCommand)  was called with '" + a +
        "' as parameter. This message indicates more work for the current engine programmer, since it "
        "should either never be called or reimplemented.");
    return true;
}
bool EIndividual::booNextParameterIsKnown(const std::string& a) {
    // Every call logs an error and answers false, the opposite of booIsHotCommand.
    eConsole.Error(
        Q("booNextParameterIsKnown") + "(const string& rrstrCommand)  was called with '" + a +
        "' as parameter. This message indicates more work for the current engine programmer, since it "
        "should either never be called or reimplemented.");
    return false;
}
bool EIndividual::booObjectIsCollection() {
    return false;
}
bool EIndividual::booObjectIsRecyclable() {
    return true;
}
bool EIndividual::booObjectIsEvolvable() {
    return true;
}
int32_t EIndividual::i32GetObjectSize() {
    return int32_t(sizeof(EIndividual));
}

// Each expansion defines one placeholder method: the name is turned into a string with # for the
// report, and the given value is returned.
#define M317_PLACEHOLDER_RETURN(type, name, params, value)                                                   \
    type EIndividual::name params {                                                                          \
        voiReportNotImplemented(Q(#name));                                                                   \
        return value;                                                                                        \
    }
M317_PLACEHOLDER_RETURN(int32_t, i32GetLowerObjectsCounter, (), 0)
M317_PLACEHOLDER_RETURN(int32_t, i32GetLowerObjectsNewCounter, (), 0)
M317_PLACEHOLDER_RETURN(int32_t, i32GetLowerObjectSize, (), 0)
M317_PLACEHOLDER_RETURN(int32_t, i32GetLowerObjectsTotalSize, (), 0)
M317_PLACEHOLDER_RETURN(SIntelligentObject*, inoLowerSwitchToFirstIn, (SPosition&), nullptr)
M317_PLACEHOLDER_RETURN(SIntelligentObject*, inoLowerSwitchToLastIn, (SPosition&), nullptr)
M317_PLACEHOLDER_RETURN(SIntelligentObject*, inoLowerSwitchToFirstNewIn, (SPosition&), nullptr)
M317_PLACEHOLDER_RETURN(SIntelligentObject*, inoLowerSwitchToLastNewIn, (SPosition&), nullptr)
M317_PLACEHOLDER_RETURN(SIntelligentObject*, inoLowerSwitchToNextOf, (SPosition&), nullptr)
M317_PLACEHOLDER_RETURN(SIntelligentObject*, inoLowerSwitchToPreviousOf, (SPosition&), nullptr)
M317_PLACEHOLDER_RETURN(SIntelligentObject*, inoLowerSwitchToNextNewOf, (SPosition&), nullptr)
M317_PLACEHOLDER_RETURN(SIntelligentObject*, inoLowerSwitchToPreviousNewOf, (SPosition&), nullptr)
M317_PLACEHOLDER_RETURN(SIntelligentObject*, inoLowerGotoIndex, (SPosition&), nullptr)
M317_PLACEHOLDER_RETURN(int32_t, i32DeleteAllOldLowerObjects, (), 0)
M317_PLACEHOLDER_RETURN(SIntelligentObject*, inoLowerInsertAfter, (EIndividual*), nullptr)
#undef M317_PLACEHOLDER_RETURN

void EIndividual::voiRemoveToHeap() {
    // Both new neighbours are read before any link changes, then spliced to each other, with a
    // null check at each end. For example A<->this<->B becomes A<->B. The old links are left as
    // they were, so a walk of the old list still passes through this object. It goes to the
    // recycler afterwards.
    EIndividual* previous = poindsNew.ppinoPreviousIndividual;
    EIndividual* next = poindsNew.ppinoNextIndividual;
    if (previous) previous->voiNeighbourPutNext(next);
    if (next) next->voiNeighbourPutPrevious(previous);
    voiObjectToHeap(this);
}

int32_t EIndividual::i32AgeIndex() {
    // World time minus the old state's birth date, for example 150 - 100 = 50. Without a world the
    // result is 0.
    return eWorld ? eWorld->podatWorldtime - poindsOld.podatBirthdate : 0;
}

int32_t EIndividual::datAge() {
    // Integer division by the time resolution, for example 50 / 10 = 5 and 59 / 10 = 5. With no
    // world or a zero resolution it falls back to the raw index, so there is no division by zero.
    if (!eWorld || eWorld->podatTimeresolution == 0) return i32AgeIndex();
    return i32AgeIndex() / eWorld->podatTimeresolution;
}

EIndividual* EIndividual::inoNeighbourInsertAfter(EIndividual* where) {
    // The recycler is asked by class id first. The flag remembers the source so that a failed
    // insertion can return the object to the right place. If the nothrow new also fails, the
    // process is reported and ends with exit code 0.
    EIndividual* fresh = inoObjectFromHeap(i32GetInoClassEnumID());
    const bool recycled = fresh != nullptr;
    if (!fresh) fresh = new (std::nothrow) EIndividual;
    if (!fresh) {
        eConsole.Error("OutOfMemory!\nOperator new returned NULL in EIndividual::inoNeighbourInsertAfter.");
        std::exit(0);
    }
    if (!where) {
        eConsole.Error("vpinoInsertPoint == NULL in EIndividual::inoNeighbourInsertAfter.");
        // Nothing to link to: the object goes back where it came from.
        if (recycled)
            voiObjectToHeap(fresh);
        else
            delete fresh;
        return nullptr;
    }
    // In a sound list the new successor of where is at least the last sentinel. A null successor
    // is reported, but the insertion still goes on and leaves the fresh individual with no next
    // link.
    EIndividual* next = where->inoNeighbourGetNextNew();
    if (!next)
        eConsole.Error("vpinoInsertPoint->inoNeighbourGetNextNew() == NULL instead of internalLast in "
                       "EIndividual::inoNeighbourInsertAfter.");
    // The fresh object's own links are set first, then the successor's back link, then where's
    // forward link. With where as the first sentinel and next as the last one, the result is
    // First<->fresh<->Last. Only new-state links are touched.
    fresh->voiNeighbourPutPrevious(where);
    fresh->voiNeighbourPutNext(next);
    if (next) next->voiNeighbourPutPrevious(fresh);
    where->voiNeighbourPutNext(fresh);
    return fresh;
}
