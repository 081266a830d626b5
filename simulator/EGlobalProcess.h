// Process entry pieces of model317: the exit handler, the out-of-memory handler with its
// reserve, idle priority, the wall clock, the recovery of a left-over intermediate result, and
// the few engine values the frame reads (through small functions, so the frame does not depend
// on the layout of the parameters list).
#pragma once

#include <string>

// 30000 bytes reserved at start-up and released by `SNewHandler`.
extern char* mpchaMemoryReservedForNewHandler;

// Registered with atexit: saves a large unfinished run, says goodbye, deletes " IntermediateResult".
void DeleteIntermediateResultsAtSuddenExitToAvoidMeaningLessIntermediates();
// Allocation-failure handler: releases the reserve, writes a crash report, exit(0).
void SNewHandler();
// Allocates the reserve and installs `SNewHandler`.
void voiInstallNewHandlerWithReserve();
// Lowest priority an ordinary user gets (nice 19, SCHED_IDLE where allowed).
void voiSetPreemptivePriorityToIdle();
// Millisecond wall clock (arbitrary origin, signed 32-bit count) divided by 1000.
double f64RelativeTimeInSeconds();
// Start-up: grade and append (or set aside) an " IntermediateResult" an earlier process left.
void voiRecoverIntermediateResult();

// Engine values the frame reads and resets.
double f64ParameterErrors();                           // "Errors"
double f64ParameterEvoTimeInCurrentSingleRunSeconds(); // "EvoTimeInCurrentSingleRunObservedSeconds"
void voiResetParameterEvoTimeInCurrentSingleRun();
double f64ParameterGigaIndividualsInCurrentSingleRun(); // "GigaIndividualsInCurrentSingleRunObserved"
// The results checker of the world: quality word of a stored result record ("OK" when sound).
std::string strCheckStoredResultRecord(const std::string& record);
