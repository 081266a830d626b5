/*
 * Gives SIntelligentObject its default behaviour: fixed identity strings and false flags, plus
 * placeholders for the command, evolution and navigation operations. Each placeholder calls
 * voiReportNotImplemented, which writes an Error to eConsole naming the qualified operation. It
 * then returns a neutral value: " failed!", a reply string, 0 or nullptr. Q builds the qualified
 * name by prefixing "SIntelligentObject::". The macro near the end stamps out the numeric and
 * pointer placeholders from one pattern.
 */
#include "SIntelligentObject.h"

#include "SConsole.h"

#include <sstream>

namespace {
const char* const pchaQ = "SIntelligentObject::";
// Q("voiActualize") gives "SIntelligentObject::voiActualize", the name the reports show.
std::string Q(const char* operation) {
    return std::string(pchaQ) + operation;
}
} // namespace

std::string strObjectIdentity(const void* object) {
    // A null pointer gives "0" from this early return; any other address is streamed in the
    // platform's pointer format.
    if (!object) return "0";
    std::ostringstream text;
    text << object;
    return text.str();
}

void SIntelligentObject::voiReportNotImplemented(const std::string& qualifiedName) {
    // The report names the operation, followed by "() was called!", and adds a second line saying
    // the engine should replace it.
    eConsole.Error(qualifiedName + "() was called!\nThis message indicates more work for the current engine "
                                   "programmer, since it should either never be called or reimplemented.");
}

std::string SIntelligentObject::strNotImplementedReply(const std::string& qualifiedName,
                                                       const char* parameterName,
                                                       const std::string& argument) {
    voiReportNotImplemented(qualifiedName);
    // For Q("strCmdSet"), "rrstrNewParametersOfThisObject" and argument "x=1" the reply reads
    // "SIntelligentObject::strCmdSet(const string& rrstrNewParametersOfThisObject) was called with
    // 'x=1' as parameter and failed!".
    return qualifiedName + "(const string& " + parameterName + ") was called with '" + argument +
           "' as parameter and failed!";
}

std::string SIntelligentObject::strExecuteCommand(const std::string&) {
    voiReportNotImplemented(Q("strExecuteCommand"));
    // " failed!" is the neutral reply of the string operations that take no argument.
    return " failed!";
}
void SIntelligentObject::voiEvolveOneStep() {
    voiReportNotImplemented(Q("voiEvolveOneStep"));
}
void SIntelligentObject::voiEvolveAndObserveOneStep() {
    voiReportNotImplemented(Q("voiEvolveAndObserveOneStep"));
}
void SIntelligentObject::voiActualize() {
    voiReportNotImplemented(Q("voiActualize"));
}
SIntelligentObject* SIntelligentObject::inoGetPointerToSelf() {
    // Only a Warning here, and the call still answers this.
    eConsole.Warning("SIntelligentObject::inoGetPointerToSelf was called!");
    return this;
}
int32_t SIntelligentObject::i32GetInoClassEnumID() {
    return 1;
}
std::string SIntelligentObject::strGetConsolePromptID() {
    return "ino";
}
std::string SIntelligentObject::strGetClassName() {
    return "SIntelligentObject";
}
std::string SIntelligentObject::strGetObjectName() {
    return "Some lonely SIntelligentObject";
}
std::string SIntelligentObject::strCmdHelp() {
    return "This is the unspecified help text of SIntelligentObject as issued by "
           "SIntelligentObject::strCmdHelp. "
           "The current engine has no commands for this object.\n";
}
std::string SIntelligentObject::strCmdPrint(const std::string& a) {
    return strNotImplementedReply(Q("strCmdPrint"), "rrstrRequestedParameters", a);
}
std::string SIntelligentObject::strCmdSet(const std::string& a) {
    return strNotImplementedReply(Q("strCmdSet"), "rrstrNewParametersOfThisObject", a);
}
std::string SIntelligentObject::strCmdDuplicate(const std::string& a) {
    return strNotImplementedReply(Q("strCmdDuplicate"), "rrstrParametersOfNewEqualObjects", a);
}
std::string SIntelligentObject::strCmdCreateLower(const std::string& a) {
    return strNotImplementedReply(Q("strCmdCreateLower"), "rrstrParametersOfNewLowerObject", a);
}
std::string SIntelligentObject::strCmdReset(const std::string& a) {
    return strNotImplementedReply(Q("strCmdReset"), "strResetWhat", a);
}
std::string SIntelligentObject::strCmdCheckConsistency() {
    // Takes no argument, so it reports and builds its own reply instead of using
    // strNotImplementedReply.
    voiReportNotImplemented(Q("strCmdCheckConsistency"));
    return Q("strCmdCheckConsistency") + "(const string& strResetWhat) was called and it failed!";
}
std::string SIntelligentObject::strCmdListLowerObjects(const std::string& a) {
    return strNotImplementedReply(Q("strCmdListLowerObjects"), "rrstrListOptions", a);
}
std::string SIntelligentObject::strCmdInteractiveInput() {
    voiReportNotImplemented(Q("strCmdInteractiveInput"));
    return " failed!";
}
std::string SIntelligentObject::strCmdSaveMemoryIncludingLowerLevels(std::ostream&) {
    // Nothing is written to the stream; the call only reports.
    voiReportNotImplemented(Q("strCmdSaveMemoryIncludingLowerLevels"));
    return "Nothing has been saved by SIntelligentObject::strSaveMemoryIncludingLowerLevels()";
}
bool SIntelligentObject::booIsHotCommand(const std::string& a) {
    // Reports through Error directly with the argument in the text, then answers true, so a caller
    // treats every command as hot.
    eConsole.Error(
        Q("booIsHotCommand") + "(const string& rrstrCommand)  was called with '" + a +
        "' as parameter. This message indicates more work for the current engine programmer, since it "
        "should either never be called or reimplemented.");
    return true;
}
bool SIntelligentObject::booNextParameterIsKnown(const std::string& a) {
    // The same report as booIsHotCommand, but answering false, so no parameter counts as known.
    eConsole.Error(
        Q("booNextParameterIsKnown") + "(const string& rrstrCommand)  was called with '" + a +
        "' as parameter. This message indicates more work for the current engine programmer, since it "
        "should either never be called or reimplemented.");
    return false;
}
bool SIntelligentObject::booObjectIsCollection() {
    // The base object is no collection, recyclable or evolvable; these three flags answer false
    // without a report.
    return false;
}
bool SIntelligentObject::booObjectIsRecyclable() {
    return false;
}
bool SIntelligentObject::booObjectIsEvolvable() {
    return false;
}
int32_t SIntelligentObject::i32GetObjectSize() {
    // The size of the base class alone, whatever the dynamic type, unless a subclass overrides it.
    return int32_t(sizeof(SIntelligentObject));
}

// Each use defines one member from its type, name, parameter list in parentheses and return value.
// #name turns the member name into the text passed to Q, so inoLowerGotoIndex reports
// "SIntelligentObject::inoLowerGotoIndex".
#define M317_PLACEHOLDER_RETURN(type, name, params, value)                                                   \
    type SIntelligentObject::name params {                                                                   \
        voiReportNotImplemented(Q(#name));                                                                   \
        return value;                                                                                        \
    }
// Counters and sizes answer 0; navigation and insertion answer nullptr and leave their argument
// untouched.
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
M317_PLACEHOLDER_RETURN(SIntelligentObject*, inoNeighbourGetNext, (), nullptr)
M317_PLACEHOLDER_RETURN(SIntelligentObject*, inoNeighbourGetPrevious, (), nullptr)
M317_PLACEHOLDER_RETURN(SIntelligentObject*, inoNeighbourGetNextNew, (), nullptr)
M317_PLACEHOLDER_RETURN(SIntelligentObject*, inoNeighbourGetPreviousNew, (), nullptr)
M317_PLACEHOLDER_RETURN(SIntelligentObject*, inoLowerInsertAfter, (SIntelligentObject*), nullptr)
M317_PLACEHOLDER_RETURN(SIntelligentObject*, inoNeighbourInsertAfter, (SIntelligentObject*), nullptr)
M317_PLACEHOLDER_RETURN(int32_t, i32DeleteAllOldLowerObjects, (), 0)
#undef M317_PLACEHOLDER_RETURN

void SIntelligentObject::voiNeighbourPutNext(SIntelligentObject*) {
    // The void placeholders report and do nothing else.
    voiReportNotImplemented(Q("voiNeighbourPutNext"));
}
void SIntelligentObject::voiNeighbourPutPrevious(SIntelligentObject*) {
    voiReportNotImplemented(Q("voiNeighbourPutPrevious"));
}
void SIntelligentObject::voiRemoveToHeap() {
    // No heap is touched; the object stays where it is.
    voiReportNotImplemented(Q("voiRemoveToHeap"));
}
