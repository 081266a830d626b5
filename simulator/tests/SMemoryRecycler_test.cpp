/*
 * Tests the memory recycler's per-class heaps. voiObjectToHeap chains an object through its
 * new-next neighbour link onto the last-in first-out list of the heap picked by its class ID, and
 * inoObjectFromHeap takes objects back off. HeapInd lets a test choose the class, count its
 * destructions and make its link throw, which simulates a corrupt heap. eMemory and eConsole are
 * globals shared by all tests, so the fixture empties every heap and zeroes every counter both
 * before and after each test. Errors are checked through the console's error count and the
 * captured screen text.
 */
#include "EGlobal.h"
#include "EIndividual.h"
#include "M317TestSupport.h"
#include "SMemoryRecycler.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace m317test;

namespace {

// An individual recycled on heap `id`; it can note its destruction in a file (for the exit test)
// and can refuse to give its link (a corrupt heap).
class HeapInd : public EIndividual {
public:
    // With the default ID of 1 an object goes to heap 1.
    explicit HeapInd(int32_t id = 1, bool corrupt = false) : uoi32Id(id), uobooCorrupt(corrupt) {}
    ~HeapInd() override {
        ++destroyed;
        // The file, unlike the static counter, lets the death test's parent process see
        // destructions that happened in the child while it exited.
        if (noteDestruction) std::ofstream("destroyed.txt", std::ios::app) << "x\n";
    }
    int32_t i32GetInoClassEnumID() override { return uoi32Id; }
    EIndividual* inoNeighbourGetNextNew() override {
        // Throwing in place of returning the link stands for a corrupt heap; the later test
        // expects the recycler to report it and return nullptr, not to let the exception escape.
        if (uobooCorrupt) throw std::runtime_error("corrupt link");
        return EIndividual::inoNeighbourGetNextNew();
    }
    int32_t uoi32Id;
    bool uobooCorrupt;
    static int destroyed;
    static bool noteDestruction;
};
int HeapInd::destroyed = 0;
bool HeapInd::noteDestruction = false;

} // namespace

class SMemoryRecyclerTest : public ::testing::Test {
protected:
    void SetUp() override {
        voiResetConsole();
        voiEmpty();
        HeapInd::destroyed = 0;
    }
    void TearDown() override { voiEmpty(); }
    // Counters are zeroed by hand as well as cleared, so a test that leaves a heap corrupt or
    // unbalanced does not carry its count into the next test.
    static void voiEmpty() {
        i32ClearAllHeaps();
        for (SHeap& heap : eMemory.povctMultiHeap)
            heap.poi32ObjectsCounter = 0;
    }
    static int32_t count(int heap) { return eMemory.povctMultiHeap[std::size_t(heap)].poi32ObjectsCounter; }
    ScopedWorkFolder folder;
    TestControllerLink link;
    // Members are built in declaration order, so link already exists when its address is given to
    // the console state.
    ScopedConsoleState linked{&link};
    CapturedStdout screen;
};
using SMemoryRecyclerDeathTest = SMemoryRecyclerTest;

// The five heaps are rows 0 to 4, and the highest index is reported as 5.
TEST_F(SMemoryRecyclerTest, RecyclerHasFiveEmptyHeaps) {
    EXPECT_EQ(eMemory.poi32CurrentlyHighestHeapIndex, 5);
    ASSERT_EQ(eMemory.povctMultiHeap.size(), 5u);
    for (const SHeap& heap : eMemory.povctMultiHeap) {
        EXPECT_EQ(heap.ppinoNextRecyclableObject, nullptr);
        EXPECT_EQ(heap.poi32ObjectsCounter, 0);
    }
}

// Pushing three objects gives counts 1, 2 and 3; the pops then return pushed[2], pushed[1] and
// pushed[0] with counts 2, 1 and 0, and a further pop on the empty heap gives nullptr without
// changing the count.
TEST_F(SMemoryRecyclerTest, HeapsAreLastInFirstOutAndCount) {
    EXPECT_EQ(inoObjectFromHeap(1), nullptr);
    EXPECT_EQ(count(1), 0);
    HeapInd* pushed[3] = {new HeapInd, new HeapInd, new HeapInd};
    for (int i = 0; i < 3; ++i) {
        voiObjectToHeap(pushed[i]);
        EXPECT_EQ(count(1), i + 1);
    }
    // The free list runs through the new-next links.
    EXPECT_EQ(pushed[2]->inoNeighbourGetNextNew(), pushed[1]);
    EXPECT_EQ(pushed[0]->inoNeighbourGetNextNew(), nullptr);
    for (int i = 2; i >= 0; --i) {
        EXPECT_EQ(inoObjectFromHeap(1), pushed[i]);
        EXPECT_EQ(count(1), i);
    }
    EXPECT_EQ(inoObjectFromHeap(1), nullptr);
    EXPECT_EQ(count(1), 0);
    for (HeapInd* ind : pushed)
        delete ind;
}

// Taking from a class outside the rows (-1, 5, 11, 12) quietly returns nullptr with no error
// counted. Pushing class 12, however, counts one error and leaves the object's own neighbour link
// untouched.
TEST_F(SMemoryRecyclerTest, EachClassHasItsOwnHeapAndClassesWithoutOneAreRefused) {
    HeapInd* onThree = new HeapInd(3);
    voiObjectToHeap(onThree);
    EXPECT_EQ(count(3), 1);
    EXPECT_EQ(inoObjectFromHeap(1), nullptr);
    for (int32_t id : {-1, 5, 11, 12})
        EXPECT_EQ(inoObjectFromHeap(id), nullptr) << id;
    EXPECT_EQ(eConsole.i32GetNumberOfErrors(), 0);
    // A general individual (class 12) has no heap: reported, nothing written outside the row.
    EIndividual general;
    EIndividual neighbour;
    general.voiNeighbourPutNext(&neighbour);
    voiObjectToHeap(&general);
    EXPECT_EQ(general.inoNeighbourGetNextNew(), &neighbour);
    EXPECT_EQ(eConsole.i32GetNumberOfErrors(), 1);
    EXPECT_EQ(inoObjectFromHeap(3), onThree);
    delete onThree;
}

// Four objects on heaps 0, 1, 1 and 4 are deleted, and the returned byte total counts
// sizeof(EIndividual) for each of them; a second clear finds nothing and returns 0.
TEST_F(SMemoryRecyclerTest, ClearAllHeapsDeletesEverythingAndReturnsTheBytes) {
    for (int32_t id : {0, 1, 1, 4})
        voiObjectToHeap(new HeapInd(id));
    EXPECT_EQ(i32ClearAllHeaps(), 4 * int32_t(sizeof(EIndividual)));
    EXPECT_EQ(HeapInd::destroyed, 4);
    for (const SHeap& heap : eMemory.povctMultiHeap)
        EXPECT_EQ(heap.ppinoNextRecyclableObject, nullptr);
    EXPECT_EQ(inoObjectFromHeap(1), nullptr);
    EXPECT_EQ(i32ClearAllHeaps(), 0);
    EXPECT_EQ(eConsole.i32GetNumberOfErrors(), 0);
}

// Three errors are expected in all: the corrupt take, the corrupt clear, and the clear with no
// rows.
TEST_F(SMemoryRecyclerTest, CorruptHeapsAndAMissingRowAreReported) {
    HeapInd* corrupt = new HeapInd(2, true);
    voiObjectToHeap(corrupt);
    EXPECT_EQ(inoObjectFromHeap(2), nullptr);
    EXPECT_NE(screen.str().find("Unspecified error in inoObjectFromHeap()! "), std::string::npos);
    EXPECT_EQ(i32ClearAllHeaps(), 0);
    EXPECT_NE(screen.str().find("MemoryLeak! An SHeap was found to be corrupt by voiClearAllHeaps()."),
              std::string::npos);
    // A clear that hits the corrupt link leaves the head in its row, so the test unlinks it and
    // deletes the object itself.
    EXPECT_EQ(eMemory.povctMultiHeap[2].ppinoNextRecyclableObject, corrupt); // left where it was
    eMemory.povctMultiHeap[2].ppinoNextRecyclableObject = nullptr;
    delete corrupt;

    std::vector<SHeap> row;
    // Swapping in an empty vector leaves the recycler with no rows; swapping back restores the
    // five heaps for later tests.
    row.swap(eMemory.povctMultiHeap);
    EXPECT_EQ(i32ClearAllHeaps(), 0);
    row.swap(eMemory.povctMultiHeap);
    EXPECT_NE(screen.str().find(
                  "The SMemoryRecycler has no internal heaps. This must be an error in the engine code."),
              std::string::npos);
    EXPECT_EQ(eConsole.i32GetNumberOfErrors(), 3);
}

// The objects are still queued when std::exit runs, and the test expects all four to be destroyed
// then, each adding one "x" line to destroyed.txt.
TEST_F(SMemoryRecyclerDeathTest, HeapsAreEmptiedWhenTheProcessEnds) {
    EXPECT_EXIT(
        {
            HeapInd::noteDestruction = true;
            for (int32_t id : {1, 1, 1, 3})
                voiObjectToHeap(new HeapInd(id));
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(strReadFile("destroyed.txt"), "x\nx\nx\nx\n");
}
