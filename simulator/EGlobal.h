// Process-wide objects of model317 and the recycling-heap functions.
#pragma once

#include <cstdint>

class EWorld;
class EIndividual;

// The world; created by main, never deleted. Test for null before calling it.
extern EWorld* eWorld;
// Index of the individual currently being computed (written by the engine, shown in crash reports).
extern int32_t eProgressInd;

// Takes the top object of heap classEnumID (0 to 4) of eMemory, or null when that heap is empty.
EIndividual* inoObjectFromHeap(int32_t classEnumID);
// Pushes an individual on the heap of its class identifier.
void voiObjectToHeap(EIndividual* object);
// Deletes every object on every heap; returns the bytes released (general individual size each).
int32_t i32ClearAllHeaps();
