/*
 * Defines the world and progress globals and runs the per-class recycling heaps of eMemory. Each
 * heap is a last-in, first-out chain linked through the objects' own neighbour pointers, with a
 * counter of the objects on it. voiObjectToHeap pushes onto the top, inoObjectFromHeap pops from
 * it, and i32ClearAllHeaps deletes every object on every heap. A class identifier picks its heap
 * by index; one outside the row of heaps gets none.
 */
#include "EGlobal.h"

#include "EIndividual.h"
#include "SConsole.h"
#include "SMemoryRecycler.h"

#include <algorithm>
#include <limits>

EWorld* eWorld = nullptr;
int32_t eProgressInd = 0;

namespace {
// Bounds-checks against the row's actual size: with five heaps, identifiers 0 to 4 resolve and 5
// or -1 gives null.
SHeap* heapOf(int32_t classEnumID) {
    if (classEnumID < 0 || classEnumID >= int32_t(eMemory.povctMultiHeap.size())) return nullptr;
    return &eMemory.povctMultiHeap[std::size_t(classEnumID)];
}
} // namespace

EIndividual* inoObjectFromHeap(int32_t classEnumID) {
    try {
        // Classes without a heap (framework classes) are never recycled: the caller allocates.
        SHeap* heap = heapOf(classEnumID);
        if (!heap || !heap->ppinoNextRecyclableObject) return nullptr;
        EIndividual* object = static_cast<EIndividual*>(heap->ppinoNextRecyclableObject);
        // The successor becomes the new top before the object is handed out, so the chain stays
        // intact.
        heap->ppinoNextRecyclableObject = object->inoNeighbourGetNextNew();
        --heap->poi32ObjectsCounter;
        return object;
    } catch (...) {
        eConsole.Error("Unspecified error in inoObjectFromHeap()! ");
        return nullptr;
    }
}

void voiObjectToHeap(EIndividual* object) {
    if (!object) return;
    const int32_t id = object->i32GetInoClassEnumID();
    SHeap* heap = heapOf(id);
    if (!heap) {
        // Only the row of heaps exists; an object of another class cannot be kept (it stays
        // where it is rather than being written outside the row).
        eConsole.Error("Class identifier " + std::to_string(id) +
                       " has no heap in SMemoryRecycler. This must be an error in the engine code.");
        return;
    }
    // The object links to the old top and then becomes the top, so the last one pushed is the
    // first one popped.
    object->voiNeighbourPutNext(static_cast<EIndividual*>(heap->ppinoNextRecyclableObject));
    heap->ppinoNextRecyclableObject = object;
    ++heap->poi32ObjectsCounter;
}

int32_t i32ClearAllHeaps() {
    if (eMemory.povctMultiHeap.empty()) {
        eConsole.Error(
            "The SMemoryRecycler has no internal heaps. This must be an error in the engine code.");
        return 0;
    }
    try {
        int64_t released = 0;
        for (SHeap& heap : eMemory.povctMultiHeap) {
            while (SIntelligentObject* object = heap.ppinoNextRecyclableObject) {
                // The successor is read before the delete, because the deleted object holds the
                // only link to it.
                heap.ppinoNextRecyclableObject = object->inoNeighbourGetNextNew();
                delete object;
                // Each object adds the general individual size, whatever its class.
                released += int64_t(sizeof(EIndividual));
            }
        }
        // Clamped to the 32-bit maximum, so releasing 3 GB reports 2147483647.
        return int32_t(std::min<int64_t>(released, std::numeric_limits<int32_t>::max()));
    } catch (...) {
        eConsole.Error("MemoryLeak! An SHeap was found to be corrupt by voiClearAllHeaps().");
        return 0;
    }
}
