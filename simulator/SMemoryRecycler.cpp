/*
 * Defines the global recycler eMemory with five empty heaps, and at eMemory's destruction clears
 * all heaps once if any holds a recyclable object.
 */
#include "SMemoryRecycler.h"

SMemoryRecycler eMemory;

SMemoryRecycler::SMemoryRecycler()
    : poi32CurrentlyHighestHeapIndex(i32NumberOfHeaps),
      povctMultiHeap(std::size_t(i32NumberOfHeaps), SHeap()) {}

#include "EGlobal.h"

SMemoryRecycler::~SMemoryRecycler() {
    if (this != &eMemory) return;
    for (const SHeap& heap : povctMultiHeap)
        if (heap.ppinoNextRecyclableObject) {
            i32ClearAllHeaps();
            return;
        }
}
