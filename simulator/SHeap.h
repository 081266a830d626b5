// One free list of the memory recycler, threaded through the new-next links of the objects.
#pragma once

#include <cstdint>

class SIntelligentObject;

class SHeap {
public:
    SHeap() = default;
    SHeap(const SHeap&) = default;
    SHeap& operator=(const SHeap&) = default;
    // A heap that still holds objects empties every heap of eMemory (i32ClearAllHeaps).
    virtual ~SHeap();

    SIntelligentObject* ppinoNextRecyclableObject = nullptr; // top of the list, null when empty
    int32_t poi32ObjectsCounter = 0;
};
