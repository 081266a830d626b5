/*
 * Tests of the base object layer: SIntelligentObject, EPopulation, EIndividual and EWorld, run
 * against the global console, whose error and warning counters and captured screen are checked
 * after each call. A population keeps its individuals in two doubly linked lists, old and new,
 * both running between the sentinels uoindInternalFirst and uoindInternalLast; each individual
 * carries a poindsOld and a poindsNew state, and voiActualize copies new into old to end a step.
 * Insertions and removals change only the new list, so the old list stays walkable until the step
 * ends. Removed recyclable individuals are parked on the eMemory heap picked by their class id,
 * and general insertion takes them back from there.
 */
#include "EGlobal.h"
#include "EIndividual.h"
#include "EPopulation.h"
#include "EWorld.h"
#include "M317TestSupport.h"
#include "SMemoryRecycler.h"

#include <gtest/gtest.h>

#include <vector>

using namespace m317test;

namespace {

// An engine-like individual: recycled on heap `id`, counts its destructions.
class RecycledInd : public EIndividual {
public:
    // The id is returned as the class id, which selects the heap in eMemory.povctMultiHeap where
    // voiObjectToHeap and voiRemoveToHeap park the object.
    explicit RecycledInd(int32_t id = 1) : uoi32Id(id) {}
    ~RecycledInd() override { ++destroyed; }
    int32_t i32GetInoClassEnumID() override { return uoi32Id; }
    int32_t uoi32Id;
    // It counts destructor calls across all RecycledInd objects and is reset in SetUp, so a test
    // can tell whether the population or the heap clearing actually destroyed its objects.
    static int destroyed;
};
int RecycledInd::destroyed = 0;

// After i32ClearAllHeaps, every heap's object counter is set to zero explicitly, so the heap
// counts a test checks start at 0. It runs in both SetUp and TearDown, so objects parked by one
// test never reach the next.
void voiEmptyHeaps() {
    i32ClearAllHeaps();
    for (SHeap& heap : eMemory.povctMultiHeap)
        heap.poi32ObjectsCounter = 0;
}

} // namespace

// Members are built in declaration order: link exists before linked takes its address, and they
// are destroyed in reverse order, so the console drops the link before link goes away.
class EHierarchyTest : public ::testing::Test {
protected:
    void SetUp() override {
        voiResetConsole();
        link.screen = true;
        voiEmptyHeaps();
        RecycledInd::destroyed = 0;
    }
    void TearDown() override { voiEmptyHeaps(); }
    // Walks a list of the population from its first to its last real individual.
    static std::vector<EIndividual*> walk(EPopulation& pop, bool newList) {
        std::vector<EIndividual*> seen;
        SPosition pos;
        EIndividual* ind = newList ? pop.inoLowerSwitchToFirstNewIn(pos) : pop.inoLowerSwitchToFirstIn(pos);
        while (ind && ind != &pop.uoindInternalLast && seen.size() < 100) {
            seen.push_back(ind);
            ind = newList ? pop.inoLowerSwitchToNextNewOf(pos) : pop.inoLowerSwitchToNextOf(pos);
        }
        return seen;
    }
    // Ends a step: every object of the new list, the sentinels included, copies new to old.
    static void voiActualizeAll(EPopulation& pop) {
        for (EIndividual* ind : walk(pop, true))
            ind->voiActualize();
        pop.uoindInternalFirst.voiActualize();
        pop.uoindInternalLast.voiActualize();
    }
    ScopedWorkFolder folder;
    TestControllerLink link;
    ScopedConsoleState linked{&link};
    CapturedStdout screen;
};

// On an empty population the switch to the first individual returns null and also clears the
// position (object null, index 0). Both sentinels hold birthdate -1000 and fitness -1e9 in both
// states, First links only forward to Last, and Last links only back to First. The info report
// shows zero counts with highest and lowest fitness at 1 and a density factor of 1.
TEST_F(EHierarchyTest, NewPopulationIsEmptyInBothGenerations) {
    EPopulation pop;
    SPosition pos;
    pos.upinoGPSObject = &pop;
    pos.uoi32Index2 = 4;
    EXPECT_EQ(pop.inoLowerSwitchToFirstIn(pos), nullptr);
    EXPECT_EQ(pos.upinoGPSObject, nullptr);
    EXPECT_EQ(pos.uoi32Index2, 0);
    EXPECT_EQ(pop.inoLowerSwitchToFirstNewIn(pos), nullptr);
    EXPECT_EQ(pop.inoLowerSwitchToLastIn(pos), nullptr);
    EXPECT_EQ(pop.inoLowerSwitchToLastNewIn(pos), nullptr);
    EXPECT_EQ(pop.i32GetLowerObjectsCounter(), 0);
    EXPECT_EQ(pop.i32GetLowerObjectsNewCounter(), 0);
    for (const EIndividualState* s : {&pop.uoindInternalFirst.poindsOld, &pop.uoindInternalFirst.poindsNew,
                                      &pop.uoindInternalLast.poindsOld, &pop.uoindInternalLast.poindsNew}) {
        EXPECT_EQ(copyOf(s->podatBirthdate), -1000);
        EXPECT_EQ(copyOf(s->pof64Fitness), -1000000000.0);
    }
    EXPECT_EQ(copyOf(pop.uoindInternalFirst.poindsOld.ppinoNextIndividual), &pop.uoindInternalLast);
    EXPECT_EQ(copyOf(pop.uoindInternalFirst.poindsNew.ppinoPreviousIndividual), nullptr);
    EXPECT_EQ(copyOf(pop.uoindInternalLast.poindsNew.ppinoPreviousIndividual), &pop.uoindInternalFirst);
    EXPECT_EQ(copyOf(pop.uoindInternalLast.poindsOld.ppinoNextIndividual), nullptr);

    const std::string state = "\n uoi32Capacity ..................... : 0"
                              "\n uoi32NumberOfIndividuals .......... : 0"
                              "\n uof64SumOfCurrentReproCapacity .... : 0"
                              "\n uof64HighestFitness ............... : 1"
                              "\n uof64LowestFitness ................ : 1"
                              "\n uof64DensityConstraintsFactor ..... : 1";
    EXPECT_EQ(pop.strCmdListLowerObjects("info"),
              "#\nInformation about population EPopulation : "
              "\n Old Lower First Object (inoLowerSwitchToFirstIn):\t 0"
              "\n New Lower First Object (inoLowerSwitchToFirstNewIn):\t 0"
              "\n Old Lower Last Object (inoLowerSwitchToLastIn):\t 0"
              "\n New Lower Last Object (inoLowerSwitchToLastNewIn):\t 0"
              "\n Old Lower Objects Counter (i32GetLowerObjectsCounter()):\t 0"
              "\n New Lower Objects Counter: (i32GetLowerObjectsNewCounter()):\t 0"
              "\n Old state of population EPopulation : " +
                  state + "\n New state of population EPopulation : " + state);
    EXPECT_EQ(eConsole.i32GetNumberOfErrors(), 0);
}

// The class ids are 1, 11 and 12. A plain object has none of the three kinds, a population is a
// collection that can evolve but is not recycled, and an individual is recycled and evolves. The
// total size is count times sizeof(EIndividual): with 3 individuals, 3·sizeof. Only the population
// and the plain object warn from inoGetPointerToSelf, so the warnings go from 0 to 2.
TEST_F(EHierarchyTest, ClassIdentifiersNamesAndKinds) {
    EPopulation pop;
    EIndividual ind;
    SIntelligentObject ino;
    EXPECT_EQ(ino.i32GetInoClassEnumID(), 1);
    EXPECT_EQ(pop.i32GetInoClassEnumID(), 11);
    EXPECT_EQ(ind.i32GetInoClassEnumID(), 12);
    EXPECT_EQ(ino.strGetConsolePromptID() + pop.strGetConsolePromptID() + ind.strGetConsolePromptID(),
              "inopopind");
    EXPECT_EQ(ino.strGetObjectName(), "Some lonely SIntelligentObject");
    EXPECT_EQ(pop.strGetObjectName(), "Some lonely EPopulation");
    EXPECT_EQ(ind.strGetObjectName(), "Some nameless EIndividual");
    EXPECT_EQ(pop.strGetClassName(), "EPopulation");
    EXPECT_EQ(ind.strGetClassName(), "EIndividual");
    EXPECT_FALSE(ino.booObjectIsCollection() || ino.booObjectIsRecyclable() || ino.booObjectIsEvolvable());
    EXPECT_TRUE(pop.booObjectIsCollection() && !pop.booObjectIsRecyclable() && pop.booObjectIsEvolvable());
    EXPECT_TRUE(!ind.booObjectIsCollection() && ind.booObjectIsRecyclable() && ind.booObjectIsEvolvable());
    EXPECT_EQ(pop.i32GetLowerObjectSize(), int32_t(sizeof(EIndividual)));
    EXPECT_EQ(ind.i32GetObjectSize(), int32_t(sizeof(EIndividual)));
    pop.uopopsOld.uoi32NumberOfIndividuals = 3;
    EXPECT_EQ(pop.i32GetLowerObjectsTotalSize(), 3 * int32_t(sizeof(EIndividual)));
    pop.uopopsOld.uoi32NumberOfIndividuals = 0;
    EXPECT_EQ(ind.inoGetPointerToSelf(), &ind);
    EXPECT_EQ(eConsole.i32GetNumberOfWarnings(), 0);
    EXPECT_EQ(pop.inoGetPointerToSelf(), &pop);
    EXPECT_EQ(ino.inoGetPointerToSelf(), &ino);
    EXPECT_EQ(eConsole.i32GetNumberOfWarnings(), 2);
    EXPECT_NE(screen.str().find("EPopulation::inoGetPointerToSelf was called!"), std::string::npos);
}

TEST_F(EHierarchyTest, InsertionPlacesTheLatestFirstAndTheOldListSurvivesRemovals) {
    // Three recyclable individuals wait on heap 1; the general insertion takes them from there.
    RecycledInd* made[3] = {new RecycledInd, new RecycledInd, new RecycledInd};
    for (RecycledInd* ind : made)
        voiObjectToHeap(ind);
    EPopulation pop;
    RecycledInd factory;
    std::vector<EIndividual*> inserted;
    // Each insertion goes right behind First, so the new list reads newest first: inserted[2],
    // inserted[1], inserted[0]. The old list stays empty until the step ends.
    for (int i = 0; i < 3; ++i)
        inserted.push_back(factory.inoNeighbourInsertAfter(&pop.uoindInternalFirst));
    EXPECT_EQ(eMemory.povctMultiHeap[1].poi32ObjectsCounter, 0);
    const std::vector<EIndividual*> newest_first = {inserted[2], inserted[1], inserted[0]};
    EXPECT_EQ(walk(pop, true), newest_first);
    EXPECT_TRUE(walk(pop, false).empty());
    // The new list is sound in both directions.
    SPosition pos;
    // Walking backwards from the last new individual ends at the First sentinel, not at null.
    EXPECT_EQ(pop.inoLowerSwitchToLastNewIn(pos), inserted[0]);
    EXPECT_EQ(pop.inoLowerSwitchToPreviousNewOf(pos), inserted[1]);
    EXPECT_EQ(pop.inoLowerSwitchToPreviousNewOf(pos), inserted[2]);
    EXPECT_EQ(pop.inoLowerSwitchToPreviousNewOf(pos), &pop.uoindInternalFirst);

    voiActualizeAll(pop);
    EXPECT_EQ(walk(pop, false), newest_first);

    // During the next step the middle one leaves: the new list closes over it, the old list
    // still runs through it.
    inserted[1]->voiRemoveToHeap();
    EXPECT_EQ(walk(pop, true), (std::vector<EIndividual*>{inserted[2], inserted[0]}));
    EXPECT_EQ(walk(pop, false), newest_first);
    EXPECT_EQ(pop.inoLowerSwitchToLastIn(pos), inserted[0]);
    EXPECT_EQ(pop.inoLowerSwitchToPreviousOf(pos), inserted[1]);
    EXPECT_EQ(eMemory.povctMultiHeap[1].poi32ObjectsCounter, 1);
    EXPECT_EQ(eMemory.povctMultiHeap[1].ppinoNextRecyclableObject, inserted[1]);

    // The first and the last leave too: the new list is empty, First and Last meet again.
    inserted[2]->voiRemoveToHeap();
    inserted[0]->voiRemoveToHeap();
    EXPECT_TRUE(walk(pop, true).empty());
    EXPECT_EQ(copyOf(pop.uoindInternalFirst.poindsNew.ppinoNextIndividual), &pop.uoindInternalLast);
    EXPECT_EQ(copyOf(pop.uoindInternalLast.poindsNew.ppinoPreviousIndividual), &pop.uoindInternalFirst);
    EXPECT_EQ(walk(pop, false), newest_first);
    voiActualizeAll(pop);
    EXPECT_TRUE(walk(pop, false).empty());
    EXPECT_EQ(eMemory.povctMultiHeap[1].poi32ObjectsCounter, 3);
    EXPECT_EQ(eConsole.i32GetNumberOfErrors(), 0);
}

// While heap 1 is empty, each insertion makes a general EIndividual; the four RecycledInd callers
// are parked on the heap only afterwards. After voiActualizeAll, the four general individuals form
// the old list, which the population's destructor deletes at the closing brace. Clearing the heaps
// then returns 4 × sizeof(EIndividual) and destroys the four parked callers.
TEST_F(EHierarchyTest, PopulationDestructorDeletesTheOldList) {
    {
        EPopulation pop;
        EIndividual* where = &pop.uoindInternalFirst;
        std::vector<RecycledInd*> callers;
        for (int i = 0; i < 4; ++i) {
            callers.push_back(new RecycledInd);
            callers.back()->inoNeighbourInsertAfter(where); // heap 1 is empty: a general individual
        }
        for (RecycledInd* caller : callers)
            voiObjectToHeap(caller);
        // Four general individuals are in the new list; make it the old list.
        voiActualizeAll(pop);
        EXPECT_EQ(walk(pop, false).size(), 4u);
        EXPECT_EQ(RecycledInd::destroyed, 0);
    }
    // The four general individuals went with the population (ASan checks them); the four
    // recyclable ones are still on heap 1.
    EXPECT_EQ(eMemory.povctMultiHeap[1].poi32ObjectsCounter, 4);
    EXPECT_EQ(i32ClearAllHeaps(), 4 * int32_t(sizeof(EIndividual)));
    EXPECT_EQ(RecycledInd::destroyed, 4);
}

// i32DeleteAllOldLowerObjects returns 0 here and leaves the old list empty. The new state of the
// sentinels still points at the deleted pair, so the test rejoins First and Last directly.
TEST_F(EHierarchyTest, DeleteAllOldLowerObjectsLeavesAnEmptyOldList) {
    EPopulation pop;
    for (int i = 0; i < 2; ++i)
        pop.uoindInternalFirst.inoNeighbourInsertAfter(&pop.uoindInternalFirst);
    voiActualizeAll(pop);
    EXPECT_EQ(pop.i32DeleteAllOldLowerObjects(), 0);
    EXPECT_TRUE(walk(pop, false).empty());
    // The new list held the same objects; close it before the population goes.
    pop.uoindInternalFirst.voiNeighbourPutNext(&pop.uoindInternalLast);
    pop.uoindInternalLast.voiNeighbourPutPrevious(&pop.uoindInternalFirst);
}

// A null insert point returns null and reports an error. An insert point with no new next still
// creates and links an individual, but reports a second error, and fresh ends with a null next. No
// population owns fresh, so the test deletes it.
TEST_F(EHierarchyTest, GeneralInsertionReportsMissingLinks) {
    EIndividual lonely;
    EXPECT_EQ(lonely.inoNeighbourInsertAfter(static_cast<EIndividual*>(nullptr)), nullptr);
    EXPECT_NE(screen.str().find("vpinoInsertPoint == NULL in EIndividual::inoNeighbourInsertAfter."),
              std::string::npos);
    EIndividual* fresh = lonely.inoNeighbourInsertAfter(&lonely); // lonely has no new next
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(screen.str().find("vpinoInsertPoint->inoNeighbourGetNextNew() == NULL instead of internalLast"),
              std::string::npos);
    EXPECT_EQ(lonely.inoNeighbourGetNextNew(), fresh);
    EXPECT_EQ(fresh->inoNeighbourGetPreviousNew(), &lonely);
    EXPECT_EQ(fresh->inoNeighbourGetNextNew(), nullptr);
    EXPECT_EQ(eConsole.i32GetNumberOfErrors(), 2);
    delete fresh;
}

// An empty option or "old" prints the old state; "new" prints the new state with a trailing "\t #"
// and a null link as 0. Any other option returns the failure text and counts one error.
// voiActualize then copies birthdate 9 and previous link c into the old state.
TEST_F(EHierarchyTest, IndividualPrintsEitherState) {
    EIndividual a, b, c;
    b.poindsOld = {&c, &a, 7, 0.5};
    b.poindsNew = {nullptr, &c, 9, 0.25};
    const std::string id = strObjectIdentity(&b);
    const std::string old = "EIndividual\tborn@ 7\t " + strObjectIdentity(&a) + " <- " + id + " -> " +
                            strObjectIdentity(&c) + "\t Fitness: 0.5";
    EXPECT_EQ(b.strCmdPrint(""), old);
    EXPECT_EQ(b.strCmdPrint("old"), old);
    EXPECT_EQ(b.strCmdPrint("new"),
              "EIndividual\tborn@ 9\t " + strObjectIdentity(&c) + " <- " + id + " -> 0\t Fitness: 0.25\t #");
    EXPECT_EQ(b.strCmdPrint("fitness"),
              "EIndividual::strCmdPrint(const string& rrstrRequestedParameters) was called "
              "with 'fitness' as parameter and failed!");
    EXPECT_EQ(eConsole.i32GetNumberOfErrors(), 1);
    b.voiActualize();
    EXPECT_EQ(copyOf(b.poindsOld.podatBirthdate), 9);
    EXPECT_EQ(copyOf(b.poindsOld.ppinoPreviousIndividual), &c);
}

// "old new info" writes the old list and then the new list to stdout, each individual printed with
// the matching option and the Last sentinel included. Only the info report comes back as the
// reply; "old" alone returns "#", and an unknown option returns " failed!".
TEST_F(EHierarchyTest, ListingWritesBothListsThroughOutAndAnswersInfo) {
    EPopulation pop;
    EIndividual* ind = pop.uoindInternalFirst.inoNeighbourInsertAfter(&pop.uoindInternalFirst);
    voiActualizeAll(pop);
    screen.clear();
    const std::string reply = pop.strCmdListLowerObjects("old new info");
    const std::string out = screen.str();
    const std::size_t oldAt = out.find("\nOld list of this population :\n");
    const std::size_t newAt = out.find("\nNew list of this population :\n");
    ASSERT_NE(oldAt, std::string::npos);
    ASSERT_NE(newAt, std::string::npos);
    EXPECT_LT(oldAt, newAt);
    EXPECT_NE(out.find(ind->strCmdPrint("old") + "\n", oldAt), std::string::npos);
    EXPECT_NE(out.find(ind->strCmdPrint("new") + "\n", newAt), std::string::npos);
    EXPECT_NE(out.find(pop.uoindInternalLast.strCmdPrint("new") + "\n"), std::string::npos);
    EXPECT_EQ(reply.rfind("#\nInformation about population EPopulation : ", 0), 0u);
    EXPECT_NE(reply.find("(inoLowerSwitchToFirstIn):\t " + strObjectIdentity(ind)), std::string::npos);
    EXPECT_EQ(pop.strCmdListLowerObjects("old"), "#");
    EXPECT_EQ(pop.strCmdListLowerObjects("nothing"), " failed!");
}

TEST_F(EHierarchyTest, PopulationTotalsAndBaseActualize) {
    EPopulation pop;
    for (double capacity : {2.0, 0.5, 5.5})
        pop.voiRegisterNewIndividualsReproCapacity(capacity);
    EXPECT_EQ(pop.uopopsNew.uof64SumOfCurrentReproCapacity, 8.0);
    EXPECT_EQ(pop.uopopsNew.uof64HighestFitness, 5.5);
    EXPECT_EQ(pop.uopopsNew.uof64LowestFitness, 0.5);
    for (int i = 0; i < 4; ++i)
        pop.voiIndividualHadBeenAdded();
    pop.voiIndividualHadBeenRemoved();
    pop.voiIndividualHadBeenAdded();
    EXPECT_EQ(pop.i32GetLowerObjectsNewCounter(), 4);
    struct Case {
        int32_t capacity;
        double factor;
    };
    for (const Case c : {Case{3, 0.375}, Case{10, 1.0}}) {
        pop.uopopsNew.uof64SumOfCurrentReproCapacity = 8.0;
        pop.uopopsNew.uoi32Capacity = c.capacity;
        pop.voiActualize();
        EXPECT_EQ(pop.uopopsOld.uof64DensityConstraintsFactor, c.factor);
        EXPECT_EQ(pop.uopopsOld.uof64SumOfCurrentReproCapacity, 0.0);
        EXPECT_EQ(pop.i32GetLowerObjectsCounter(), 4);
    }
    EXPECT_EQ(eConsole.i32GetNumberOfErrors(), 2);
    EXPECT_NE(screen.str().find("I did not want to call EPopulation::voiActualize()!"), std::string::npos);
    pop.uopopsNew.uoi32NumberOfIndividuals = 0;
    pop.voiActualize();
    EXPECT_EQ(pop.uopopsOld.uof64DensityConstraintsFactor, 1.0);
}

TEST_F(EHierarchyTest, CreateLowerInsertsAfterFirstAndWarns) {
    EPopulation pop;
    EXPECT_EQ(pop.strCmdCreateLower(""), "????");
    EXPECT_EQ(eConsole.i32GetNumberOfWarnings(), 1);
    EXPECT_NE(
        screen.str().find("EPopulation::strCmdCreateLower() was called!\nThe individual created has to be "
                          "initialized properly. "),
        std::string::npos);
    ASSERT_EQ(walk(pop, true).size(), 1u);
    voiActualizeAll(pop); // the population now owns it
}

// Each base implementation reports an error and returns a neutral value: " failed!", a formatted
// failure text, null or 0. booIsHotCommand still answers true after its report. Up to the
// population's insertions the count reaches 19, and the evolve steps and help texts add none.
TEST_F(EHierarchyTest, PlaceholdersReportAndReturnNeutralValues) {
    SIntelligentObject ino;
    EIndividual ind;
    EPopulation pop;
    SPosition pos;
    std::ostringstream sink;
    const std::string note =
        "() was called!\nThis message indicates more work for the current engine programmer, "
        "since it should either never be called or reimplemented.\n\n";
    EXPECT_EQ(ino.strExecuteCommand("x"), " failed!");
    EXPECT_NE(screen.str().find("SIntelligentObject::strExecuteCommand" + note), std::string::npos);
    EXPECT_EQ(ino.strCmdSet("k=1"),
              "SIntelligentObject::strCmdSet(const string& rrstrNewParametersOfThisObject) was "
              "called with 'k=1' as parameter and failed!");
    EXPECT_EQ(ino.strCmdReset("all"),
              "SIntelligentObject::strCmdReset(const string& strResetWhat) was called with "
              "'all' as parameter and failed!");
    EXPECT_EQ(ind.strCmdDuplicate("2"),
              "EIndividual::strCmdDuplicate(const string& "
              "rrstrParametersOfNewEqualObjects) was called with '2' as parameter and failed!");
    EXPECT_EQ(ind.strCmdCreateLower("a"),
              "EIndividual::strCmdCreateLower(const string& "
              "rrstrParametersOfNewLowerObject) was called with 'a' as parameter and failed!");
    EXPECT_EQ(ind.strCmdListLowerObjects("old"),
              "EIndividual::strCmdListLowerObjects(const string& "
              "rrstrListOptions) was called with 'old' as parameter and failed!");
    EXPECT_EQ(
        ino.strCmdCheckConsistency(),
        "SIntelligentObject::strCmdCheckConsistency(const string& strResetWhat) was called and it failed!");
    EXPECT_EQ(pop.strCmdSaveMemoryIncludingLowerLevels(sink),
              "Nothing has been saved by EPopulation::strSaveMemoryIncludingLowerLevels()");
    EXPECT_EQ(ind.strCmdInteractiveInput(), " failed!");
    EXPECT_TRUE(ino.booIsHotCommand("go"));
    EXPECT_FALSE(ind.booNextParameterIsKnown("go"));
    EXPECT_NE(screen.str().find(
                  "SIntelligentObject::booIsHotCommand(const string& rrstrCommand)  was called with 'go' "
                  "as parameter. This message indicates more work"),
              std::string::npos);
    EXPECT_EQ(ino.inoLowerSwitchToFirstIn(pos), nullptr);
    EXPECT_EQ(ind.inoLowerGotoIndex(pos), nullptr);
    EXPECT_EQ(ino.inoNeighbourGetNext(), nullptr);
    EXPECT_EQ(ino.i32GetLowerObjectsCounter(), 0);
    EXPECT_EQ(ind.i32DeleteAllOldLowerObjects(), 0);
    ino.voiRemoveToHeap();
    ind.voiEvolveAndObserveOneStep();
    // A population inserts through the sentinel's general placeholder.
    EXPECT_EQ(pop.inoLowerInsertAfter(nullptr), nullptr);
    EXPECT_EQ(pop.inoNeighbourInsertAfter(&ind), nullptr);
    EXPECT_EQ(eConsole.i32GetNumberOfErrors(), 19);
    // No placeholder report for these.
    pop.voiEvolveOneStep();
    pop.voiEvolveAndObserveOneStep();
    EXPECT_EQ(ino.strCmdHelp().rfind("This is the unspecified help text of SIntelligentObject as issued by "
                                     "SIntelligentObject::strCmdHelp.",
                                     0),
              0u);
    EXPECT_EQ(ind.strCmdHelp().rfind("This is the unspecified help text of EIndividual as issued by "
                                     "EIndividual::strCmdHelp.",
                                     0),
              0u);
    EXPECT_EQ(eConsole.i32GetNumberOfErrors(), 19);
}

// A base world starts at time 0, not running, with its evolve bookmark at level 0, and it returns
// fixed dummy texts and a performance of 0. The calls from i32HighestHeapIndexNeeded to
// strExecuteCommand return a heap index of 2 and an engine ID of "000"/0 while raising the error
// count from 0 to 5.
TEST_F(EHierarchyTest, WorldBaseBehaviour) {
    EWorld world;
    EXPECT_EQ(world.podatTimeresolution, 0);
    EXPECT_EQ(world.podatWorldtime, 0);
    EXPECT_FALSE(world.hobooEvolutionIsRunning);
    ASSERT_NE(world.poshlEvolveBookmark, nullptr);
    EXPECT_EQ(world.poshlEvolveBookmark->hoi32CurrentLevel, 0);
    EXPECT_EQ(world.strPrintParametersListNormal(), "error: please call specific world");
    EXPECT_EQ(world.strGenerateResultFromCurrentParametersList(),
              " failed! EWorld::strGenerateResultFromCurrentParametersList is just a dummy. ");
    EXPECT_EQ(world.f64CurrentPerfomance(), 0.0);
    EXPECT_EQ(world.strGetClassName(), "EWorld");
    EXPECT_EQ(eConsole.i32GetNumberOfErrors(), 0);
    EXPECT_EQ(world.i32HighestHeapIndexNeeded(), 2);
    EXPECT_EQ(world.strGetEngineID(), "000");
    EXPECT_EQ(world.i32GetEngineID(), 0);
    EXPECT_EQ(world.strCmdHelp(), " failed!");
    EXPECT_EQ(world.strExecuteCommand("simulate"), " failed!");
    EXPECT_EQ(eConsole.i32GetNumberOfErrors(), 5);
    const std::string out = screen.str();
    EXPECT_NE(out.find("\n*** Error: Please implement EWorld::strGetEngineID for your current engine"),
              std::string::npos);
    EXPECT_NE(out.find("\n*** Error: Unspecified Error in EWorld::strCmdHelp!"), std::string::npos);
    EXPECT_NE(out.find("EWorld::strExecuteCommand() was called!"), std::string::npos);
}
