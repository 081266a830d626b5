// The parameters list: every input and output of a simulation in one process-wide array, addressed
// by fixed positions.
#pragma once

#include "SParameterData.h"

#include <array>
#include <cstdint>
#include <string>

// Positions in eParameter (the short symbol of each record in the comment). 1 to 12 are the inputs of
// a run, 14 to 61 its outputs; 0, 13 and 62 are separators.
enum enuM317Parameter : std::int32_t {
    enuM317FirstSpecificParameterMinusOne = 0,          // enuM317FirstSpecificParameterMinusOne
    enuPopulationsCarryingCapacity = 1,                 // K
    enuReproductiveCapacityInitial = 2,                 // Ri
    enuMutationRateBackground = 3,                      // Ub
    enuSelectionCoefficientBackground = 4,              // Sb
    enuDistributionMutationalEffectsBackground = 5,     // dmeb
    enuMutationRateRatchet = 6,                         // Ur
    enuSelectionCoefficientRatchet = 7,                 // Sr
    enuDistributionMutationalEffectsRatchet = 8,        // dmer
    enuClicksToObserveToEnd = 9,                        // Cend
    enuWorldhistoryEndDate = 10,                        // Tend
    enuRunFileCollectionID = 11,                        // rfcID
    enuSeedForRNDGenerator = 12,                        // rndseed
    enuInputOutputSeparator = 13,                       // ios
    enuErrors = 14,                                     // err
    enuResultIsIntermediate = 15,                       // intm
    enuEvoTimeInLastEvolveAnalyzeLoop = 16,             // timev
    enuGigaIndividualsPredicted = 17,                   // timpr
    enuEvoTimeInCurrentSingleRunObservedSeconds = 18,   // timwh
    enuGigaIndividualsInCurrentSingleRunObserved = 19,  // GIo
    enuPerformanceMINDSInCurrentSingleRun = 20,         // minds
    enuDateEquillibriumFitnessReached = 21,             // Teq
    enuDateFirstClickFitnessDown = 22,                  // Tclfd1
    enuDateFirstClickFitnessIncr = 23,                  // Tclfi1
    enuDateFirstClickBackground = 24,                   // Tclb1
    enuDateFirstClickRatchet = 25,                      // Tclr1
    enuDateMeltdownStartPrediction = 26,                // mmpr
    enuDateMeltdownStartObserved = 27,                  // Tmm
    enuExtinctionTimeSingleRun = 28,                    // Tex
    enuCurrentWorldTime = 29,                           // wtim
    enuClickTimeAbsoluteFitnessDown = 30,               // aclfd
    enuEffectiveClickTimeFitnessDown = 31,              // eclfd
    enuClickSizeFitnessDown = 32,                       // clsfd
    enuClickTimeAbsoluteFitnessIncr = 33,               // aclfi
    enuEffectiveClickTimeFitnessIncr = 34,              // eclfi
    enuClickSizeFitnessInc = 35,                        // clsfi
    enuClickTimeAbsoluteBackground = 36,                // atcb
    enuClickTimeEffectiveBackgroundObserved = 37,       // etcb
    enuClickTimeEffectiveBackgroundPredictedLL144 = 38, // tcbpr
    enuClickSizeBackground = 39,                        // clsb
    enuClickTimeAbsoluteRatchet = 40,                   // atcr
    enuClickTimeEffectiveRatchetObserved = 41,          // etcr
    enuClickTimeEffectiveRatchetPredictedLL144 = 42,    // tcrpr
    enuClickSizeRatchet = 43,                           // clsr
    enuRatchetAbsoluteSingleClickTime = 44,             // cl1
    enuRatchetAbsoluteDoubleClickTime = 45,             // cl2
    enuRatchetAbsoluteTripleClickTime = 46,             // cl3
    enuRatchetAbsoluteQuatrupleClickTime = 47,          // cl4
    enuRatchetAbsoluteQuintupleClickTime = 48,          // cl5
    enuRatchetAbsoluteDurationPhase1a = 49,             // T1a
    enuRatchetAbsoluteDurationPhase1b = 50,             // T1b
    enuRatchetAbsoluteDurationPhase2 = 51,              // T2
    enuPopulationSizeTotal = 52,                        // Nt
    enuObservedNoForFitnessDown = 53,                   // Nod
    enuObservedNoForFitnessIncr = 54,                   // Noi
    enuInitialNoForRatchetFromHaigh = 55,               // irNo
    enuObservedNoForRatchet = 56,                       // Nor
    enuInitialNoForBackground = 57,                     // ibNo
    enuObservedNoForBackground = 58,                    // Nob
    enuFitnessDistributionOverallGenetic = 59,          // Df
    enuRatchetMutationsPerGenome = 60,                  // Dr
    enuBackgroundMutationsPerGenome = 61,               // Db
    enuM317LastSpecificParameterPlusOne = 62,           // enuM317LastSpecificParameterPlusOne
};

constexpr int i32NumberOfParameters = 63;
constexpr int i32FirstInputParameter = 1;
constexpr int i32LastInputParameter = 12;
constexpr int i32FirstOutputParameter = 14;
constexpr int i32LastOutputParameter = 61;

using M317ParametersList = std::array<SParameterData, i32NumberOfParameters>;

// The list as it stands at process start (every Value equal to its default, statistics 0).
extern const M317ParametersList mocaM317InitialParameters;
// The process-wide list; constant-initialised, so it is usable during static initialisation.
extern M317ParametersList eParameter;

// Operations on the whole list. The world (M317WorldRatchet) offers them as members and supplies the
// identifiers of the simulator (simulator, release and target identifier).
std::string strCheckIntegrityOfParametersList();
std::string strPrintParametersListNormal(const std::string& simulatorID, const std::string& releaseID,
                                         const std::string& targetID);
std::string strPrintParametersListTableversion(const std::string& simulatorID, const std::string& releaseID,
                                               const std::string& targetID);
std::string strPrintParametersListDescription(const std::string& simulatorID, const std::string& releaseID,
                                              const std::string& targetID);
// Clears positions 14 to 61 (outputs back to their defaults, observations to zero).
void voiResetOutputParameters();
// Restores the whole list to its process-start state (used by tests and tools).
void voiResetParametersListToInitial();
