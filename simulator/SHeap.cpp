/*
 * Holds the destructor: a non-empty list triggers i32ClearAllHeaps.
 */
#include "SHeap.h"

#include "EGlobal.h"

SHeap::~SHeap() {
    if (ppinoNextRecyclableObject) i32ClearAllHeaps();
}
