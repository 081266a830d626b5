#include "M317IndFemale.h"

#include "EERandom.h"
#include "EGlobal.h"
#include "EWorld.h"
#include "M317Glob.h"
#include "M317PopHumanMito.h"
#include "SController.h"
#include "SExceptions.h"
#include "SMemoryRecycler.h"
#include "booEEInterrupt.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

M317IndFemale* M317IndFemale::lpinoDaughter = nullptr;
double M317IndFemale::lof64NewIndividualsFitness = 0.0;
std::int32_t M317IndFemale::loi32NewMutationsAdded = 0;
double M317IndFemale::lof64CurrentDensityConstraintsTimesReproCapacInitial = 0.0;
double M317IndFemale::lof64DaughtersNumberExpectation = 0.0;
std::int32_t M317IndFemale::loi32DaughtersToClone = 0;
std::int32_t M317IndFemale::loi32DaughtersActuallyCloned = 0;
M317PopHumanMito* M317IndFemale::lpinoPopulation = nullptr;

namespace {

// Individuals live in the slots of the link range (one cache line each), except under
// AddressSanitizer, which then watches every object.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool booUseSlots = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool booUseSlots = false;
#else
constexpr bool booUseSlots = true;
#endif
#else
constexpr bool booUseSlots = true;
#endif

static_assert(sizeof(M317IndFemale) == EIndividualLink::uoSlotBytes,
              "an individual of the ratchet simulator fills exactly one slot (one cache line)");

// exp(-mean) of the last mean seen at one call site. Consecutive draws often share a mean, and exp
// gives the same value for the same argument, so the draws are exactly those of i32Poisson(mean).
struct SPoissonLimitCache {
    double uof64Mean = std::numeric_limits<double>::quiet_NaN();
    double uof64Limit = 0.0;
    double f64Limit(double mean) {
        if (!(mean == uof64Mean)) {
            uof64Mean = mean;
            uof64Limit = std::exp(-mean);
        }
        return uof64Limit;
    }
};

// The fitness factor of the last (s, n) seen at one call site (same value as computing it anew).
struct SFitnessFactorCache {
    double uof64S = std::numeric_limits<double>::quiet_NaN();
    std::int32_t uoi32N = 0;
    double uof64Factor = 1.0;
    double f64Factor(double s, std::int32_t n) {
        if (!(s == uof64S && n == uoi32N)) {
            uof64S = s;
            uoi32N = n;
            uof64Factor = M317IndFemale::f64FitnessFactor(s, n);
        }
        return uof64Factor;
    }
};

// exp(-mean) of the daughters' expectations: they take as many values as there are fitness classes,
// and parents of different classes alternate along the list, so one value per class is kept (a
// class's place chosen from the bits of its mean; a class that collides just computes anew).
struct SDaughtersLimitTable {
    static constexpr std::size_t uoSize = 256;
    SPoissonLimitCache uoacacEntries[uoSize];
    double f64Limit(double mean) {
        std::uint64_t bits;
        std::memcpy(&bits, &mean, sizeof bits);
        return uoacacEntries[(bits ^ (bits >> 17) ^ (bits >> 35)) % uoSize].f64Limit(mean);
    }
};

SDaughtersLimitTable motabDaughtersLimits;
SFitnessFactorCache mocacRatchetFactor;
SFitnessFactorCache mocacBackgroundFactor;

// Mutation counts grow over very long runs; they wrap like the 32-bit counters they are instead of
// overflowing.
inline std::int32_t i32AddWrapping(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

} // namespace

void* M317IndFemale::operator new(std::size_t size) {
    if (booUseSlots && size == EIndividualLink::uoSlotBytes)
        if (void* slot = EIndividualLink::pSlotAllocate()) return slot;
    return ::operator new(size);
}

void M317IndFemale::operator delete(void* object) noexcept {
    if (EIndividualLink::booInSlotRange(object))
        EIndividualLink::voiSlotRelease(object);
    else
        ::operator delete(object);
}

M317IndFemale::M317IndFemale() : uoindsOld{0, 0}, uoindsNew{0, 0} {}

M317IndFemale::~M317IndFemale() = default;

void M317IndFemale::voiEvolveOneStep() {}

std::int32_t M317IndFemale::i32GetInoClassEnumID() {
    return 1;
}

double M317IndFemale::f64FitnessFactor(double s, std::int32_t n) {
    const double base = s <= 0.0 ? 1.0 + s : 1.0 / (1.0 - s);
    return std::pow(base, static_cast<double>(n));
}

M317IndFemale* M317IndFemale::inoMakeIndividualAfter(EIndividual* where) {
    return eeGuard<M317IndFemale*>({"M317IndFemale::inoNeighbourInsertAfter",
                                    "Unspecified error in M317IndFemale::inoNeighbourInsertAfter()! "},
                                   nullptr, [&] {
                                       // Only individuals of this class are ever pushed on heap 1.
                                       EIndividual* recycled = inoObjectFromHeap(1);
                                       M317IndFemale* daughter = recycled
                                                                     ? static_cast<M317IndFemale*>(recycled)
                                                                     : new M317IndFemale;
                                       EIndividual* next = where->poindsNew.ppinoNextIndividual;
                                       daughter->poindsNew.ppinoPreviousIndividual = where;
                                       daughter->poindsNew.ppinoNextIndividual = next;
                                       next->poindsNew.ppinoPreviousIndividual = daughter;
                                       where->poindsNew.ppinoNextIndividual = daughter;
                                       daughter->poindsNew.podatBirthdate = eWorld->podatWorldtime;
                                       lpinoPopulation->voiIndividualHadBeenAdded();
                                       return daughter;
                                   });
}

void M317IndFemale::voiRemoveToHeap() {
    eeGuardVoid({"M317IndFemale::voiRemoveToHeap", "Unspecified error in M317IndFemale::voiRemoveToHeap()! "},
                [&] {
                    EIndividual* previous = poindsNew.ppinoPreviousIndividual;
                    EIndividual* next = poindsNew.ppinoNextIndividual;
                    next->poindsNew.ppinoPreviousIndividual = previous;
                    previous->poindsNew.ppinoNextIndividual = next;
                    lpinoPopulation->voiIndividualHadBeenRemoved();
                    voiObjectToHeap(this);
                });
}

void M317IndFemale::voiActualize() {
    // The EIndividual part (links, birth date, fitness), then the mutation counts. Field by field:
    // a newborn's fields were just written one by one, and wider loads across them would wait for
    // those stores to reach the cache.
    poindsOld.ppinoNextIndividual = poindsNew.ppinoNextIndividual;
    poindsOld.ppinoPreviousIndividual = poindsNew.ppinoPreviousIndividual;
    poindsOld.podatBirthdate = poindsNew.podatBirthdate;
    poindsOld.pof64Fitness = poindsNew.pof64Fitness;
    uoindsOld.uoi32RatchetMutationsPerGenome = uoindsNew.uoi32RatchetMutationsPerGenome;
    uoindsOld.uoi32BackgroundMutationsPerGenome = uoindsNew.uoi32BackgroundMutationsPerGenome;
}

namespace {

// The statistics of one observation record, taken up before the parents reproduce and written
// back after (the structures below add to them, two records at a time).
struct SObservationSums {
    SParameterData* pprecRecord = nullptr;
    double uof64Count = 0, uof64Sum = 0, uof64SumOfSquares = 0, uof64Value = 0, uof64Min = 0, uof64Max = 0;

    void voiLoad(SParameterData& record) {
        pprecRecord = &record;
        uof64Count = record.uof64ParameterValuesCurrentNumberOfObservations;
        uof64Sum = record.uof64ParameterValuesSumOfAllObservations;
        uof64SumOfSquares = record.uof64ParameterValuesCurrentSumOfSquared;
        uof64Value = record.Value;
        uof64Min = record.uof64ParameterValueMin;
        uof64Max = record.uof64ParameterValueMax;
    }
    void voiStore() const {
        SParameterData& record = *pprecRecord;
        record.uof64ParameterValuesCurrentNumberOfObservations = uof64Count;
        record.uof64ParameterValuesSumOfAllObservations = uof64Sum;
        record.uof64ParameterValuesCurrentSumOfSquared = uof64SumOfSquares;
        record.Value = uof64Value;
        record.uof64ParameterValueMin = uof64Min;
        record.uof64ParameterValueMax = uof64Max;
    }
};

using F64x2 = double __attribute__((vector_size(16)));

// Extremes as the records keep them: an observation below the minimum or above the maximum replaces
// it (lane by lane).
inline void voiKeepExtremes(F64x2 x, F64x2& min, F64x2& max) {
    min = x < min ? x : min;
    max = x > max ? x : max;
}

// Two observation records side by side, lane 0 and lane 1 of each vector, every lane adding exactly
// as SParameterData::voiAddObservation does: one vector operation serves both records.
struct SObservationPair {
    SParameterData* ppprecRecords[2] = {nullptr, nullptr};
    F64x2 uoCount{}, uoSum{}, uoSumOfSquares{}, uoValue{}, uoMin{}, uoMax{};

    void voiLoad(SParameterData& first, SParameterData& second) {
        ppprecRecords[0] = &first;
        ppprecRecords[1] = &second;
        for (int i = 0; i < 2; ++i) {
            SObservationSums lane;
            lane.voiLoad(*ppprecRecords[i]);
            uoCount[i] = lane.uof64Count;
            uoSum[i] = lane.uof64Sum;
            uoSumOfSquares[i] = lane.uof64SumOfSquares;
            uoValue[i] = lane.uof64Value;
            uoMin[i] = lane.uof64Min;
            uoMax[i] = lane.uof64Max;
        }
    }
    void voiStore() const {
        for (int i = 0; i < 2; ++i) {
            SObservationSums lane;
            lane.pprecRecord = ppprecRecords[i];
            lane.uof64Count = uoCount[i];
            lane.uof64Sum = uoSum[i];
            lane.uof64SumOfSquares = uoSumOfSquares[i];
            lane.uof64Value = uoValue[i];
            lane.uof64Min = uoMin[i];
            lane.uof64Max = uoMax[i];
            lane.voiStore();
        }
    }
    // `mayBeFirst`: a count may reach 1 with this observation (none does while both are at least 1
    // already), which makes it that record's first extreme.
    template <bool mayBeFirst = true> void voiAdd(double first, double second) {
        const F64x2 x = {first, second};
        uoCount += 1.0;
        uoSum += x;
        uoSumOfSquares += x * x;
        uoValue = x;
        if (mayBeFirst) {
            const auto isFirst = uoCount == 1.0;
            uoMin = isFirst ? x : uoMin;
            uoMax = isFirst ? x : uoMax;
        }
        voiKeepExtremes(x, uoMin, uoMax);
    }
    bool booCounted() const { return uoCount[0] >= 1.0 && uoCount[1] >= 1.0; }
};

// The fitness record (lane 0: sum, minimum, maximum; its count, sum of squares and last value
// beside) and the new generation's reproductive capacity totals (lane 1: sum, lowest, highest),
// both taken from each daughter, each adding exactly as it does on its own.
struct SFitnessAndCapacity {
    SObservationSums uoobsFitness; // the record (its sum and extremes are lane 0's until stored)
    F64x2 uoSum{}, uoMin{}, uoMax{};

    void voiLoad(SParameterData& fitness, const EPopulationState& totals) {
        uoobsFitness.voiLoad(fitness);
        uoSum = F64x2{uoobsFitness.uof64Sum, totals.uof64SumOfCurrentReproCapacity};
        uoMin = F64x2{uoobsFitness.uof64Min, totals.uof64LowestFitness};
        uoMax = F64x2{uoobsFitness.uof64Max, totals.uof64HighestFitness};
    }
    void voiStore(EPopulationState& totals) {
        uoobsFitness.uof64Sum = uoSum[0];
        uoobsFitness.uof64Min = uoMin[0];
        uoobsFitness.uof64Max = uoMax[0];
        uoobsFitness.voiStore();
        totals.uof64SumOfCurrentReproCapacity = uoSum[1];
        totals.uof64LowestFitness = uoMin[1];
        totals.uof64HighestFitness = uoMax[1];
    }
    template <bool mayBeFirst = true> void voiAdd(double w, double capacity) {
        const F64x2 x = {w, capacity};
        SObservationSums& fitness = uoobsFitness;
        fitness.uof64Count += 1.0;
        uoSum += x;
        fitness.uof64SumOfSquares += w * w;
        fitness.uof64Value = w;
        if (mayBeFirst && fitness.uof64Count == 1.0) {
            uoMin[0] = w;
            uoMax[0] = w;
        }
        voiKeepExtremes(x, uoMin, uoMax);
    }
    bool booCounted() const { return uoobsFitness.uof64Count >= 1.0; }
};

// Everything the reproduction of parents reads and writes: the generator, recycler heap 1, the
// population's new totals, the observation records and the class-wide scratch values. Held in one
// local object while parents reproduce, so that the compiler need not store and reload the engine's
// globals around every write to an individual; loaded before and stored after (and around anything
// else that might read the globals). The draws, their order and every sum are those of the step
// written against the globals. The walk draws from its own copy of the generator's state (held in
// registers: the object itself reaches the interrupt handlers' code, so the compiler must assume
// that writes to individuals may change it, and the generator's chain of dependent steps would wait
// on a store and a reload between every two Poisson draws).
struct SReproduction {
    EERandom uorndRandom;
    SHeap* ppheapRecycler = nullptr; // heap 1, null if the recycler has none
    EIndividualLink uolnkHeapTop;    // the object on top of heap 1
    std::int32_t uoi32HeapCount = 0;
    M317PopHumanMito* pppopPopulation = nullptr;
    std::int32_t uoi32Individuals = 0;
    SObservationPair uoobsMutations; // the ratchet and the background mutations per genome
    SFitnessAndCapacity uoobsFitnessAndCapacity;
    // Whether each of the three has counted an observation already.
    bool uobooObservationsCounted = false;
    double uof64Nod = 0, uof64Noi = 0, uof64Nor = 0, uof64Nob = 0;
    // exp(-rate) of the two mutation rates, which stay the same while parents reproduce.
    double uof64RatchetLimit = 0, uof64BackgroundLimit = 0;
    SFitnessFactorCache uocacRatchetFactor, uocacBackgroundFactor;
    // The class-wide scratch values as the last parent left them.
    M317IndFemale* ppindDaughter = nullptr;
    double uof64NewFitness = 0, uof64Expectation = 0;
    std::int32_t uoi32NewMutations = 0, uoi32ToClone = 0, uoi32Cloned = 0;
    // Read only while parents reproduce.
    double uof64Density = 0, uof64Ur = 0, uof64Sr = 0, uof64Ub = 0, uof64Sb = 0, uof64Ri = 0;
    double uof64Best = 0, uof64Worst = 0, uof64RatchetMinimum = 0, uof64BackgroundMinimum = 0;
    std::int32_t uodatBirthdate = 0;
    // Interrupt checks that will not be due (counted here instead of in the controller's counters,
    // which voiStore() brings up to date), and their number at the last voiLoad() or voiStore().
    std::int64_t uoi64QuietChecks = 0;
    std::int64_t uoi64QuietChecksStored = 0;
    // The daughters of the parent that reproduced last in the order they were made (so the new list
    // holds them last to first), when there were at most i32FamilyPlaces of them: the walk then
    // actualises them from here, in a loop of known length, instead of following their links.
    static constexpr std::int32_t i32FamilyPlaces = 8;
    EIndividual* uoappFamily[i32FamilyPlaces];
    // Parents reproduced since the last store: the controller's count of computed individuals and
    // the progress counter are brought up to date when the globals are.
    std::int32_t uoi32ParentsNotCounted = 0;

    void voiLoad() {
        uorndRandom = eRandom;
        ppheapRecycler = eMemory.povctMultiHeap.size() > 1 ? &eMemory.povctMultiHeap[1] : nullptr;
        if (ppheapRecycler) {
            // Only individuals of this class are ever pushed on heap 1.
            uolnkHeapTop = static_cast<M317IndFemale*>(ppheapRecycler->ppinoNextRecyclableObject);
            uoi32HeapCount = ppheapRecycler->poi32ObjectsCounter;
        }
        pppopPopulation = M317IndFemale::lpinoPopulation;
        const EPopulationState& totals = pppopPopulation->uopopsNew;
        uoi32Individuals = totals.uoi32NumberOfIndividuals;
        uoobsMutations.voiLoad(eParameter[enuRatchetMutationsPerGenome],
                               eParameter[enuBackgroundMutationsPerGenome]);
        uoobsFitnessAndCapacity.voiLoad(eParameter[enuFitnessDistributionOverallGenetic], totals);
        voiCheckObservationsCounted();
        uof64Nod = eParameter[enuObservedNoForFitnessDown].Value;
        uof64Noi = eParameter[enuObservedNoForFitnessIncr].Value;
        uof64Nor = eParameter[enuObservedNoForRatchet].Value;
        uof64Nob = eParameter[enuObservedNoForBackground].Value;
        uocacRatchetFactor = mocacRatchetFactor;
        uocacBackgroundFactor = mocacBackgroundFactor;
        ppindDaughter = M317IndFemale::lpinoDaughter;
        uof64NewFitness = M317IndFemale::lof64NewIndividualsFitness;
        uof64Expectation = M317IndFemale::lof64DaughtersNumberExpectation;
        uoi32NewMutations = M317IndFemale::loi32NewMutationsAdded;
        uoi32ToClone = M317IndFemale::loi32DaughtersToClone;
        uoi32Cloned = M317IndFemale::loi32DaughtersActuallyCloned;
        uof64Density = M317IndFemale::lof64CurrentDensityConstraintsTimesReproCapacInitial;
        uof64Ur = eParameter[enuMutationRateRatchet].Value;
        uof64Sr = eParameter[enuSelectionCoefficientRatchet].Value;
        uof64Ub = eParameter[enuMutationRateBackground].Value;
        uof64Sb = eParameter[enuSelectionCoefficientBackground].Value;
        uof64Ri = eParameter[enuReproductiveCapacityInitial].Value;
        uof64RatchetLimit = std::exp(-uof64Ur);
        uof64BackgroundLimit = std::exp(-uof64Ub);
        const M317PopHumanMitoState& last = pppopPopulation->uopopsOldM317PopHumanMito;
        uof64Best = last.uof64BestFitnessInLastGeneration;
        uof64Worst = last.uof64WorstFitnessInLastGeneration;
        uof64RatchetMinimum = last.uof64RatchetMutationsMinimumInLastGeneration;
        uof64BackgroundMinimum = last.uof64BackgroundMutationsMinimumInLastGeneration;
        uodatBirthdate = eWorld->podatWorldtime;
        // A check is due once the fast counter reaches its interval or the slow one its own; until
        // then every check counts both up.
        const SController& ceo = eCEO;
        uoi64QuietChecks =
            std::max<std::int64_t>(0, std::min(std::int64_t(ceo.uoi32PrefFastInterruptIntervall) -
                                                   ceo.uoi32IndividualsSinceInterruptCheckFast,
                                               std::int64_t(ceo.uoi32PrefSlowInterruptIntervall) -
                                                   ceo.uoi32IndividualsSinceInterruptCheckSlow));
        uoi64QuietChecksStored = uoi64QuietChecks;
    }

    void voiStore() {
        SController& ceo = eCEO;
        const auto passed = static_cast<std::int32_t>(uoi64QuietChecksStored - uoi64QuietChecks);
        ceo.uoi32IndividualsSinceInterruptCheckFast += passed;
        ceo.uoi32IndividualsSinceInterruptCheckSlow += passed;
        uoi64QuietChecksStored = uoi64QuietChecks;
        // The count is a whole number of individuals (exact in a double), so adding them at once
        // gives what adding one at a time did.
        ceo.uof64IndividualsComputedDuringThisSingleRun += uoi32ParentsNotCounted;
        eProgressInd += uoi32ParentsNotCounted;
        uoi32ParentsNotCounted = 0;
        eRandom = uorndRandom;
        if (ppheapRecycler) {
            ppheapRecycler->ppinoNextRecyclableObject =
                static_cast<M317IndFemale*>(static_cast<EIndividual*>(uolnkHeapTop));
            ppheapRecycler->poi32ObjectsCounter = uoi32HeapCount;
        }
        EPopulationState& totals = pppopPopulation->uopopsNew;
        totals.uoi32NumberOfIndividuals = uoi32Individuals;
        uoobsMutations.voiStore();
        uoobsFitnessAndCapacity.voiStore(totals);
        eParameter[enuObservedNoForFitnessDown].Value = uof64Nod;
        eParameter[enuObservedNoForFitnessIncr].Value = uof64Noi;
        eParameter[enuObservedNoForRatchet].Value = uof64Nor;
        eParameter[enuObservedNoForBackground].Value = uof64Nob;
        mocacRatchetFactor = uocacRatchetFactor;
        mocacBackgroundFactor = uocacBackgroundFactor;
        M317IndFemale::lpinoDaughter = ppindDaughter;
        M317IndFemale::lof64NewIndividualsFitness = uof64NewFitness;
        M317IndFemale::lof64DaughtersNumberExpectation = uof64Expectation;
        M317IndFemale::loi32NewMutationsAdded = uoi32NewMutations;
        M317IndFemale::loi32DaughtersToClone = uoi32ToClone;
        M317IndFemale::loi32DaughtersActuallyCloned = uoi32Cloned;
    }

    void voiCheckObservationsCounted() {
        uobooObservationsCounted = uoobsMutations.booCounted() && uoobsFitnessAndCapacity.booCounted();
    }

    // A daughter directly after `mother` (linked to as `motherLink`) in the new list (as
    // inoNeighbourInsertAfter), from heap 1 while it holds objects. Links are copied as they are
    // wherever they can be, instead of being worked out from addresses again.
    M317IndFemale* inoDaughterAfter(M317IndFemale* mother, EIndividualLink motherLink) {
        M317IndFemale* daughter;
        EIndividualLink self;
        if (ppheapRecycler && !uolnkHeapTop.booIsNull()) {
            self = uolnkHeapTop;
            daughter = static_cast<M317IndFemale*>(static_cast<EIndividual*>(self));
            uolnkHeapTop = daughter->poindsNew.ppinoNextIndividual;
            --uoi32HeapCount;
        } else {
            daughter = new M317IndFemale;
            self = daughter;
        }
        const EIndividualLink next = mother->poindsNew.ppinoNextIndividual;
        daughter->poindsNew.ppinoPreviousIndividual = motherLink;
        daughter->poindsNew.ppinoNextIndividual = next;
        next->poindsNew.ppinoPreviousIndividual = self;
        mother->poindsNew.ppinoNextIndividual = self;
        daughter->poindsNew.podatBirthdate = uodatBirthdate;
        ++uoi32Individuals;
        return daughter;
    }

    // The parent (linked to as `parentLink`) leaves the new list for heap 1 (as voiRemoveToHeap).
    void voiRemoveToHeap(M317IndFemale* parent, EIndividualLink parentLink) {
        const EIndividualLink previous = parent->poindsNew.ppinoPreviousIndividual;
        const EIndividualLink next = parent->poindsNew.ppinoNextIndividual;
        next->poindsNew.ppinoPreviousIndividual = previous;
        previous->poindsNew.ppinoNextIndividual = next;
        --uoi32Individuals;
        if (ppheapRecycler) {
            parent->poindsNew.ppinoNextIndividual = uolnkHeapTop;
            uolnkHeapTop = parentLink;
            ++uoi32HeapCount;
        } else {
            voiObjectToHeap(parent); // reports the missing heap
        }
    }

    // One parent's generation (the parent linked to as `parentLink`): Poisson daughters, their new
    // mutations and observations, then the parent leaves for the recycler.
    [[gnu::always_inline]] void voiReproduce(M317IndFemale* parent, EIndividualLink parentLink,
                                             EERandomInRegisters& random) {
        const double motherFitness = parent->poindsOld.pof64Fitness;
        uof64Expectation = uof64Density * motherFitness;
        uoi32ToClone = i32PoissonWithLimit(motabDaughtersLimits.f64Limit(uof64Expectation), random);
        uoi32Cloned = 0;
        if (uoi32ToClone > 0) {
            const M317IndFemaleState counts = parent->uoindsOld;
            while (++uoi32Cloned <= uoi32ToClone) {
                M317IndFemale* daughter = inoDaughterAfter(parent, parentLink);
                ppindDaughter = daughter;
                if (uoi32Cloned <= i32FamilyPlaces) uoappFamily[uoi32Cloned - 1] = daughter;
                double w = motherFitness;
                std::int32_t ratchet = counts.uoi32RatchetMutationsPerGenome;
                std::int32_t background = counts.uoi32BackgroundMutationsPerGenome;
                const std::int32_t newRatchet = i32PoissonWithLimit(uof64RatchetLimit, random);
                if (newRatchet > 0) {
                    ratchet = i32AddWrapping(ratchet, newRatchet);
                    w = w * uocacRatchetFactor.f64Factor(uof64Sr, newRatchet);
                }
                const std::int32_t newBackground = i32PoissonWithLimit(uof64BackgroundLimit, random);
                if (newBackground > 0) {
                    background = i32AddWrapping(background, newBackground);
                    w = w * uocacBackgroundFactor.f64Factor(uof64Sb, newBackground);
                }
                daughter->uoindsNew.uoi32RatchetMutationsPerGenome = ratchet;
                daughter->uoindsNew.uoi32BackgroundMutationsPerGenome = background;
                daughter->poindsNew.pof64Fitness = w;
                uof64NewFitness = w;
                uoi32NewMutations = newRatchet + newBackground;
                const double capacity = w * uof64Ri;
                if (uobooObservationsCounted) [[likely]] {
                    uoobsMutations.voiAdd<false>(ratchet, background);
                    uoobsFitnessAndCapacity.voiAdd<false>(w, capacity);
                } else {
                    uoobsMutations.voiAdd(ratchet, background);
                    uoobsFitnessAndCapacity.voiAdd(w, capacity);
                    voiCheckObservationsCounted();
                }
                if (w >= uof64Best) uof64Nod += 1.0;
                if (w <= uof64Worst) uof64Noi += 1.0;
                if (ratchet <= uof64RatchetMinimum) uof64Nor += 1.0;
                if (background <= uof64BackgroundMinimum) uof64Nob += 1.0;
            }
        }
        voiRemoveToHeap(parent, parentLink);
    }
};

// The interrupt check made for every individual: the fast counter first, the slow one only while
// the fast one is below its interval; the checks reset the counters. While parents reproduce, the
// checks known not to be due are only counted; the engine's globals are brought up to date for the
// others and their handlers.
[[gnu::noinline]] void voiCheckInterruptsNow(SReproduction* reproduction) {
    if (reproduction) reproduction->voiStore();
    SController& ceo = eCEO;
    bool due = ceo.uoi32IndividualsSinceInterruptCheckFast++ >= ceo.uoi32PrefFastInterruptIntervall;
    if (!due) due = ceo.uoi32IndividualsSinceInterruptCheckSlow++ >= ceo.uoi32PrefSlowInterruptIntervall;
    if (due) {
        booEEInterruptFast();
        booEEInterruptSlow();
    }
    if (reproduction) reproduction->voiLoad();
}

// The check, with the reproduction's generator held in `random` (handed back to it and taken up
// again around a check that may be due).
[[gnu::always_inline]] inline void voiCheckInterrupts(SReproduction* reproduction,
                                                      EERandomInRegisters* random) {
    if (reproduction && reproduction->uoi64QuietChecks > 0) [[likely]] {
        --reproduction->uoi64QuietChecks;
        return;
    }
    if (random) random->voiWriteBack(reproduction->uorndRandom);
    voiCheckInterruptsNow(reproduction);
    if (random) *random = EERandomInRegisters(reproduction->uorndRandom);
}

// The cache line of an individual (it fills one slot). May be asked for null (past the row's end):
// a prefetch never faults.
inline void voiPrefetchIndividual(const EIndividual* individual) {
    __builtin_prefetch(individual);
}

// How many parents ahead the walk asks for, when it knows them from the population's row.
constexpr int i32ParentsAhead = 8;

// A newborn's own actualisation (new state becomes old state) with its interrupt check; the row
// records it as a parent of the next generation.
[[gnu::always_inline]] inline void voiActualizeNewborn(EIndividual* newborn, M317ParentRow& row,
                                                       SReproduction* reproduction,
                                                       EERandomInRegisters* random) {
    static_cast<M317IndFemale*>(newborn)->M317IndFemale::voiActualize();
    row.voiRecordNewborn(newborn);
    voiCheckInterrupts(reproduction, random);
}

} // namespace

void M317IndFemale::voiEvolveAndObserveOneStep() {
    eeGuardVoid({"M317IndFemale::voiEvolveAndObserveOneStep",
                 "Unspecified error in M317IndFemale::voiEvolveAndObserveOneStep()! "},
                [&] {
                    SReproduction reproduction;
                    reproduction.voiLoad();
                    EERandomInRegisters random(reproduction.uorndRandom);
                    try {
                        reproduction.voiReproduce(this, this, random);
                    } catch (...) {
                        random.voiWriteBack(reproduction.uorndRandom);
                        reproduction.voiStore();
                        throw;
                    }
                    random.voiWriteBack(reproduction.uorndRandom);
                    reproduction.voiStore();
                });
}

void M317IndFemale::voiReproduceGeneration(M317PopHumanMito& population) {
    EIndividual* const first = &population.uoindInternalFirst;
    EIndividual* const last = &population.uoindInternalLast;
    M317ParentRow& row = population.uorowParents;
    row.voiStartGeneration(population.i32GetLowerObjectsCounter(), population.uopopsNew.uoi32Capacity);
    if (population.i32GetLowerObjectsCounter() == 0) {
        // No parents (the initial population): the members of the new list are actualised after the
        // end of the generation, in list order.
        population.voiActualize();
        for (EIndividual* member = first->poindsNew.ppinoNextIndividual; member != last;) {
            EIndividual* const next = member->poindsNew.ppinoNextIndividual;
            voiActualizeNewborn(member, row, nullptr, nullptr);
            member = next;
        }
        return;
    }
    // The newborns are actualised while the parents reproduce rather than in a second walk over the
    // new list afterwards: a newborn's new state is final as soon as the element after it is another
    // newborn, and nothing reads a newborn's old state before the next generation. The result is the
    // same, without a second pass of cache misses over the whole population. `tail` is the element
    // just before the next parent in the new list (its successor may still change).
    SReproduction reproduction;
    reproduction.voiLoad();
    EERandomInRegisters random(reproduction.uorndRandom);
    try {
        EIndividual* tail = first;
        EIndividualLink parentLink = first->poindsOld.ppinoNextIndividual;
        EIndividual* parent = parentLink;
        // The list is scattered over memory, so every parent is a cache miss. With the row the walk
        // asks for the parent several steps ahead; without it only for the parent after next (the
        // next one was asked for one step ago), since finding any later one means waiting for the
        // misses in between.
        const bool ahead = M317PopHumanMito::lobooWalkByParentRow && row.booHasParents();
        if (ahead)
            for (int i = 0; i < i32ParentsAhead; ++i)
                voiPrefetchIndividual(row.inoNextParent());
        else
            voiPrefetchIndividual(parent->poindsOld.ppinoNextIndividual);
        while (parent != last) {
            const EIndividualLink followingLink = parent->poindsOld.ppinoNextIndividual;
            EIndividual* const following = followingLink;
            if (ahead)
                voiPrefetchIndividual(row.inoNextParent());
            else if (following != last)
                voiPrefetchIndividual(following->poindsOld.ppinoNextIndividual);
            reproduction.voiReproduce(static_cast<M317IndFemale*>(parent), parentLink, random);
            ++reproduction.uoi32ParentsNotCounted;
            voiCheckInterrupts(&reproduction, &random);
            // The parent's daughters now stand between the tail and the following parent, the last
            // one made first; all but the first one made are final, and so is the tail before them.
            const std::int32_t daughters = reproduction.uoi32ToClone;
            if (daughters > 0) {
                if (tail != first) voiActualizeNewborn(tail, row, &reproduction, &random);
                if (daughters <= SReproduction::i32FamilyPlaces) {
                    for (std::int32_t i = daughters - 1; i > 0; --i)
                        voiActualizeNewborn(reproduction.uoappFamily[i], row, &reproduction, &random);
                    tail = reproduction.uoappFamily[0];
                } else {
                    EIndividual* daughter = tail->poindsNew.ppinoNextIndividual;
                    while (daughter->poindsNew.ppinoNextIndividual != following) {
                        EIndividual* const next = daughter->poindsNew.ppinoNextIndividual;
                        voiActualizeNewborn(daughter, row, &reproduction, &random);
                        daughter = next;
                    }
                    tail = daughter;
                }
            }
            parent = following;
            parentLink = followingLink;
        }
        random.voiWriteBack(reproduction.uorndRandom);
        reproduction.voiStore();
        if (tail != first) voiActualizeNewborn(tail, row, nullptr, nullptr);
    } catch (...) {
        random.voiWriteBack(reproduction.uorndRandom);
        reproduction.voiStore();
        throw;
    }
    population.voiActualize();
}
