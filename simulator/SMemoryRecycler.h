// The memory recycler: a fixed row of free lists, one per class identifier.
#pragma once

#include "SHeap.h"

#include <cstdint>
#include <vector>

class SMemoryRecycler {
public:
    static constexpr int32_t i32NumberOfHeaps = 5;
    SMemoryRecycler();
    // Empties the heaps of eMemory before they go, so no heap is read after its destruction.
    virtual ~SMemoryRecycler();

    int32_t poi32CurrentlyHighestHeapIndex = 0;
    std::vector<SHeap> povctMultiHeap;
};

extern SMemoryRecycler eMemory;
