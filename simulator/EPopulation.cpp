/*
 * Keeps a population as a doubly linked list between two member sentinels, uoindInternalFirst and
 * uoindInternalLast, in two versions: the old list through each individual's poindsOld links and
 * the new list through poindsNew. Counters, the reproduction-capacity sum and the density factor
 * likewise live in an old and a new EPopulationState. The navigation methods walk either list
 * through an SPosition and turn a sentinel into null, so callers see only real individuals.
 * voiActualize turns the new state into the old one. The destructor and
 * i32DeleteAllOldLowerObjects free the individuals of the old list.
 */
#include "EPopulation.h"

#include "SConsole.h"

#include <sstream>

namespace {
std::string Q(const char* operation) {
    return std::string("EPopulation::") + operation;
}

// Sentinels get a fixed birth date and fitness. In this file only their links are read, by the
// walks and by insertion.
void voiInitSentinelState(EIndividualState& state, EIndividual* previous, EIndividual* next) {
    state.ppinoPreviousIndividual = previous;
    state.ppinoNextIndividual = next;
    state.podatBirthdate = -1000;
    state.pof64Fitness = -1000000000.0;
}

// An unchecked cast: it relies on the position holding an individual from one of this population's
// lists.
EIndividual* asIndividual(SIntelligentObject* object) {
    return static_cast<EIndividual*>(object);
}
} // namespace

EPopulation::EPopulation() {
    // Both lists start empty: First points to Last, Last points back to First, and the outer ends
    // are null.
    voiInitSentinelState(uoindInternalFirst.poindsOld, nullptr, &uoindInternalLast);
    voiInitSentinelState(uoindInternalFirst.poindsNew, nullptr, &uoindInternalLast);
    voiInitSentinelState(uoindInternalLast.poindsOld, &uoindInternalFirst, nullptr);
    voiInitSentinelState(uoindInternalLast.poindsNew, &uoindInternalFirst, nullptr);
}

EPopulation::~EPopulation() {
    // The qualified call runs this class's version. Only individuals reachable through the old
    // list are deleted here.
    EPopulation::i32DeleteAllOldLowerObjects();
}

std::string EPopulation::strExecuteCommand(const std::string&) {
    voiReportNotImplemented(Q("strExecuteCommand"));
    return " failed!";
}
void EPopulation::voiEvolveOneStep() {}
void EPopulation::voiEvolveAndObserveOneStep() {}

// An error line is logged on every call, and the update still runs. The sentinels are actualized
// too, so the new list ends become the old ones.
void EPopulation::voiActualize() {
    eConsole.Error("I did not want to call EPopulation::voiActualize()!");
    uoindInternalLast.voiActualize();
    uoindInternalFirst.voiActualize();
    EPopulationState& s = uopopsNew;
    if (s.uoi32NumberOfIndividuals != 0) {
        const double number = s.uoi32NumberOfIndividuals;
        // capacity / (n * (sum / n)) equals capacity / sum up to rounding. For example, capacity
        // 1000 with a sum of 2000 over 500 individuals gives 0.5. A positive capacity over a zero
        // sum gives infinity, which the cap then turns into 1.0.
        s.uof64DensityConstraintsFactor =
            s.uoi32Capacity / (number * (s.uof64SumOfCurrentReproCapacity / number));
        if (s.uof64DensityConstraintsFactor > 1.0) s.uof64DensityConstraintsFactor = 1.0;
    } else {
        // An empty population gets no density limit.
        s.uof64DensityConstraintsFactor = 1.0;
    }
    // The sum is cleared before the copy, so both states start the next step with a sum of zero.
    // The highest and lowest fitness are carried over unchanged.
    s.uof64SumOfCurrentReproCapacity = 0.0;
    uopopsOld = uopopsNew;
}

EPopulation* EPopulation::inoGetPointerToSelf() {
    eConsole.Warning("EPopulation::inoGetPointerToSelf was called!");
    return this;
}
int32_t EPopulation::i32GetInoClassEnumID() {
    return i32ClassEnumID;
}
std::string EPopulation::strGetConsolePromptID() {
    return "pop";
}
std::string EPopulation::strGetClassName() {
    return "EPopulation";
}
std::string EPopulation::strGetObjectName() {
    return "Some lonely EPopulation";
}

std::string EPopulation::strCmdCreateLower(const std::string&) {
    // Inserts an individual right after the first sentinel of the new list and discards the
    // pointer. The new counter is not changed here.
    uoindInternalFirst.inoNeighbourInsertAfter(&uoindInternalFirst);
    eConsole.Warning(
        "EPopulation::strCmdCreateLower() was called!\nThe individual created has to be initialized "
        "properly. ");
    return "????";
}

void EPopulation::voiListThroughOut(bool newList) {
    const char* which = newList ? "new" : "old";
    Out(std::string(newList ? "\nNew list of this population :" : "\nOld list of this population :") + "\n");
    Out(uoindInternalFirst.strCmdPrint(which) + "\n");
    SPosition pos;
    // The last individual is found first so that the walk stops at it, even when the list goes on
    // past it.
    EIndividual* last = newList ? inoLowerSwitchToLastNewIn(pos) : inoLowerSwitchToLastIn(pos);
    EIndividual* individual = newList ? inoLowerSwitchToFirstNewIn(pos) : inoLowerSwitchToFirstIn(pos);
    // The walk also stops at a sentinel or a missing link, so a damaged list cannot run away.
    while (individual && individual != &uoindInternalLast && individual != &uoindInternalFirst) {
        Out(individual->strCmdPrint(which) + "\n");
        if (individual == last) break;
        // Follows the links of the chosen list: poindsNew for the new list, poindsOld for the old
        // one.
        individual = newList ? individual->inoNeighbourGetNextNew() : individual->inoNeighbourGetNext();
    }
    Out(uoindInternalLast.strCmdPrint(which) + "\n");
}

std::string EPopulation::strStateText(const EPopulationState& state) {
    std::ostringstream text;
    text << "\n uoi32Capacity ..................... : " << state.uoi32Capacity
         << "\n uoi32NumberOfIndividuals .......... : " << state.uoi32NumberOfIndividuals
         << "\n uof64SumOfCurrentReproCapacity .... : " << state.uof64SumOfCurrentReproCapacity
         << "\n uof64HighestFitness ............... : " << state.uof64HighestFitness
         << "\n uof64LowestFitness ................ : " << state.uof64LowestFitness
         << "\n uof64DensityConstraintsFactor ..... : " << state.uof64DensityConstraintsFactor;
    return text.str();
}

std::string EPopulation::strCmdListLowerObjects(const std::string& options) {
    bool listed = false;
    // Options are matched as substrings, so a single word containing "old" and "new" lists both
    // lists, old first.
    if (options.find("old") != std::string::npos) {
        voiListThroughOut(false);
        listed = true;
    }
    if (options.find("new") != std::string::npos) {
        voiListThroughOut(true);
        listed = true;
    }
    // When "info" is present, its text is returned in place of the plain "#", even after listings
    // were printed. With no known word the result is " failed!".
    if (options.find("info") != std::string::npos) {
        SPosition pos;
        const std::string name = strGetClassName();
        std::ostringstream text;
        text << "#"
             << "\nInformation about population " << name << " : "
             << "\n Old Lower First Object (inoLowerSwitchToFirstIn):\t "
             << strObjectIdentity(inoLowerSwitchToFirstIn(pos))
             << "\n New Lower First Object (inoLowerSwitchToFirstNewIn):\t "
             << strObjectIdentity(inoLowerSwitchToFirstNewIn(pos))
             << "\n Old Lower Last Object (inoLowerSwitchToLastIn):\t "
             << strObjectIdentity(inoLowerSwitchToLastIn(pos))
             << "\n New Lower Last Object (inoLowerSwitchToLastNewIn):\t "
             << strObjectIdentity(inoLowerSwitchToLastNewIn(pos))
             << "\n Old Lower Objects Counter (i32GetLowerObjectsCounter()):\t "
             << i32GetLowerObjectsCounter()
             << "\n New Lower Objects Counter: (i32GetLowerObjectsNewCounter()):\t "
             << i32GetLowerObjectsNewCounter() << "\n Old state of population " << name << " : "
             << strStateText(uopopsOld) << "\n New state of population " << name << " : "
             << strStateText(uopopsNew);
        return text.str();
    }
    return listed ? "#" : " failed!";
}

std::string EPopulation::strCmdSaveMemoryIncludingLowerLevels(std::ostream&) {
    voiReportNotImplemented(Q("strCmdSaveMemoryIncludingLowerLevels"));
    return "Nothing has been saved by EPopulation::strSaveMemoryIncludingLowerLevels()";
}

bool EPopulation::booObjectIsCollection() {
    return true;
}
bool EPopulation::booObjectIsRecyclable() {
    return false;
}
bool EPopulation::booObjectIsEvolvable() {
    return true;
}
int32_t EPopulation::i32GetObjectSize() {
    return int32_t(sizeof(EPopulation));
}
int32_t EPopulation::i32GetLowerObjectsCounter() {
    return uopopsOld.uoi32NumberOfIndividuals;
}
int32_t EPopulation::i32GetLowerObjectsNewCounter() {
    return uopopsNew.uoi32NumberOfIndividuals;
}
int32_t EPopulation::i32GetLowerObjectSize() {
    return int32_t(sizeof(EIndividual));
}
int32_t EPopulation::i32GetLowerObjectsTotalSize() {
    return i32GetLowerObjectsCounter() * i32GetLowerObjectSize();
}

namespace {
// A list end: the real individual next to a sentinel, or null (and a null position) for none.
EIndividual* endOrNone(EIndividual* candidate, const EIndividual* sentinel, SPosition& pos) {
    // A null link or one that reaches the opposite sentinel means the list is empty: the position
    // is cleared and null is returned.
    if (!candidate || candidate == sentinel) {
        pos.voiSetPositionToNull();
        return nullptr;
    }
    pos.upinoGPSObject = candidate;
    return candidate;
}
// One step along a list from the object held by pos (the result may be a sentinel).
EIndividual* step(SPosition& pos, EIndividual* (EIndividual::*link)()) {
    // With an empty position there is nothing to step from. Otherwise the member-function pointer
    // chooses the direction and the list, and the position moves to the result even when that is a
    // sentinel.
    if (!pos.upinoGPSObject) return nullptr;
    EIndividual* next = (asIndividual(pos.upinoGPSObject)->*link)();
    pos.upinoGPSObject = next;
    return next;
}
} // namespace

EIndividual* EPopulation::inoLowerSwitchToFirstIn(SPosition& pos) {
    return endOrNone(uoindInternalFirst.poindsOld.ppinoNextIndividual, &uoindInternalLast, pos);
}
EIndividual* EPopulation::inoLowerSwitchToLastIn(SPosition& pos) {
    return endOrNone(uoindInternalLast.poindsOld.ppinoPreviousIndividual, &uoindInternalFirst, pos);
}
EIndividual* EPopulation::inoLowerSwitchToFirstNewIn(SPosition& pos) {
    return endOrNone(uoindInternalFirst.poindsNew.ppinoNextIndividual, &uoindInternalLast, pos);
}
EIndividual* EPopulation::inoLowerSwitchToLastNewIn(SPosition& pos) {
    return endOrNone(uoindInternalLast.poindsNew.ppinoPreviousIndividual, &uoindInternalFirst, pos);
}
EIndividual* EPopulation::inoLowerSwitchToNextOf(SPosition& pos) {
    return step(pos, &EIndividual::inoNeighbourGetNext);
}
EIndividual* EPopulation::inoLowerSwitchToPreviousOf(SPosition& pos) {
    return step(pos, &EIndividual::inoNeighbourGetPrevious);
}
EIndividual* EPopulation::inoLowerSwitchToNextNewOf(SPosition& pos) {
    return step(pos, &EIndividual::inoNeighbourGetNextNew);
}
EIndividual* EPopulation::inoLowerSwitchToPreviousNewOf(SPosition& pos) {
    return step(pos, &EIndividual::inoNeighbourGetPreviousNew);
}

SIntelligentObject* EPopulation::inoLowerInsertAfter(SIntelligentObject* where) {
    // A null insertion point means the front of the list. The object at the insertion point does
    // the linking, with itself as where.
    if (!where) where = &uoindInternalFirst;
    return where->inoNeighbourInsertAfter(where);
}

SIntelligentObject* EPopulation::inoNeighbourInsertAfter(SIntelligentObject*) {
    // The population is not a member of any list, so inserting next to it gives null.
    return nullptr;
}

int32_t EPopulation::i32DeleteAllOldLowerObjects() {
    EIndividual* individual = uoindInternalFirst.poindsOld.ppinoNextIndividual;
    while (individual && individual != &uoindInternalLast) {
        // The successor is read before the delete because the object is gone afterwards.
        // Individuals are deleted here, not handed to the recycler.
        EIndividual* next = individual->poindsOld.ppinoNextIndividual;
        delete individual;
        individual = next;
    }
    // The old list is empty now; links into the deleted objects would dangle.
    uoindInternalFirst.poindsOld.ppinoNextIndividual = &uoindInternalLast;
    uoindInternalLast.poindsOld.ppinoPreviousIndividual = &uoindInternalFirst;
    return 0;
}

void EPopulation::voiRegisterNewIndividualsReproCapacity(double capacity) {
    // The capacity is added to the new sum and also updates the new highest and lowest fitness.
    // For example, values 2 then 5 give a sum of 7, a highest of 5 and, starting below the lowest,
    // a lowest of 2.
    uopopsNew.uof64SumOfCurrentReproCapacity += capacity;
    if (capacity > uopopsNew.uof64HighestFitness) uopopsNew.uof64HighestFitness = capacity;
    if (capacity < uopopsNew.uof64LowestFitness) uopopsNew.uof64LowestFitness = capacity;
}
void EPopulation::voiIndividualHadBeenAdded() {
    // Only the new counter moves. The old counter takes this value at the next voiActualize.
    ++uopopsNew.uoi32NumberOfIndividuals;
}
void EPopulation::voiIndividualHadBeenRemoved() {
    --uopopsNew.uoi32NumberOfIndividuals;
}
