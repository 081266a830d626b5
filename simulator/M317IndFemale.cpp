#include "M317IndFemale.h"

#include "EERandom.h"
#include "EGlobal.h"
#include "EWorld.h"
#include "M317Glob.h"
#include "M317PopHumanMito.h"
#include "SExceptions.h"

#include <cmath>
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

// ---- Slot pool for individuals. Slots are never returned to the system: the recycler keeps the
// ---- objects for reuse anyway, and deleted ones are handed out again by the pool.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool booUsePool = false; // let AddressSanitizer watch every object
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool booUsePool = false;
#else
constexpr bool booUsePool = true;
#endif
#else
constexpr bool booUsePool = true;
#endif

struct SFreeSlot {
    SFreeSlot* ppNext;
};

// Trivially destructible, so it outlives every object deleted during process exit.
struct SIndividualPool {
    static constexpr std::size_t uoSlotsPerChunk = 16384;
    SFreeSlot* ppFree = nullptr;
    char* ppCursor = nullptr;
    char* ppEnd = nullptr;

    void* allocate() {
        if (ppFree) {
            SFreeSlot* slot = ppFree;
            ppFree = slot->ppNext;
            return slot;
        }
        if (ppCursor == ppEnd) {
            ppCursor = static_cast<char*>(::operator new(uoSlotsPerChunk * sizeof(M317IndFemale)));
            ppEnd = ppCursor + uoSlotsPerChunk * sizeof(M317IndFemale);
        }
        void* slot = ppCursor;
        ppCursor += sizeof(M317IndFemale);
        return slot;
    }
    void release(void* object) {
        SFreeSlot* slot = static_cast<SFreeSlot*>(object);
        slot->ppNext = ppFree;
        ppFree = slot;
    }
};

constinit SIndividualPool mopoolIndividuals;

// exp(-mean) of the last mean seen at one call site. Many consecutive draws share a mean (the
// mutation rates always, parents often), and exp gives the same value for the same argument, so
// the draws are exactly those of i32Poisson(mean).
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

SPoissonLimitCache mocacDaughtersLimit;
SPoissonLimitCache mocacRatchetLimit;
SPoissonLimitCache mocacBackgroundLimit;
SFitnessFactorCache mocacRatchetFactor;
SFitnessFactorCache mocacBackgroundFactor;

// Mutation counts grow over very long runs; they wrap like the 32-bit counters they are instead of
// overflowing.
inline std::int32_t i32AddWrapping(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

} // namespace

void* M317IndFemale::operator new(std::size_t size) {
    if (!booUsePool || size != sizeof(M317IndFemale)) return ::operator new(size);
    return mopoolIndividuals.allocate();
}

void M317IndFemale::operator delete(void* object) noexcept {
    if (!object) return;
    if (!booUsePool) {
        ::operator delete(object);
        return;
    }
    mopoolIndividuals.release(object);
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

void M317IndFemale::voiEvolveAndObserveOneStep() {
    eeGuardVoid({"M317IndFemale::voiEvolveAndObserveOneStep",
                 "Unspecified error in M317IndFemale::voiEvolveAndObserveOneStep()! "},
                [&] {
                    M317PopHumanMito& population = *lpinoPopulation;
                    const double motherFitness = poindsOld.pof64Fitness;
                    lof64DaughtersNumberExpectation =
                        lof64CurrentDensityConstraintsTimesReproCapacInitial * motherFitness;
                    loi32DaughtersToClone =
                        i32PoissonWithLimit(mocacDaughtersLimit.f64Limit(lof64DaughtersNumberExpectation));
                    loi32DaughtersActuallyCloned = 0;
                    if (loi32DaughtersToClone > 0) {
                        const double ur = eParameter[enuMutationRateRatchet].Value;
                        const double sr = eParameter[enuSelectionCoefficientRatchet].Value;
                        const double ub = eParameter[enuMutationRateBackground].Value;
                        const double sb = eParameter[enuSelectionCoefficientBackground].Value;
                        const double ri = eParameter[enuReproductiveCapacityInitial].Value;
                        const M317PopHumanMitoState& last = population.uopopsOldM317PopHumanMito;
                        SParameterData& dr = eParameter[enuRatchetMutationsPerGenome];
                        SParameterData& db = eParameter[enuBackgroundMutationsPerGenome];
                        SParameterData& df = eParameter[enuFitnessDistributionOverallGenetic];
                        while (++loi32DaughtersActuallyCloned <= loi32DaughtersToClone) {
                            M317IndFemale* daughter = inoMakeIndividualAfter(this);
                            lpinoDaughter = daughter;
                            double w = motherFitness;
                            std::int32_t ratchet = uoindsOld.uoi32RatchetMutationsPerGenome;
                            std::int32_t background = uoindsOld.uoi32BackgroundMutationsPerGenome;
                            const std::int32_t newRatchet =
                                i32PoissonWithLimit(mocacRatchetLimit.f64Limit(ur));
                            if (newRatchet > 0) {
                                ratchet = i32AddWrapping(ratchet, newRatchet);
                                w = w * mocacRatchetFactor.f64Factor(sr, newRatchet);
                            }
                            const std::int32_t newBackground =
                                i32PoissonWithLimit(mocacBackgroundLimit.f64Limit(ub));
                            if (newBackground > 0) {
                                background = i32AddWrapping(background, newBackground);
                                w = w * mocacBackgroundFactor.f64Factor(sb, newBackground);
                            }
                            daughter->uoindsNew.uoi32RatchetMutationsPerGenome = ratchet;
                            daughter->uoindsNew.uoi32BackgroundMutationsPerGenome = background;
                            daughter->poindsNew.pof64Fitness = w;
                            lof64NewIndividualsFitness = w;
                            loi32NewMutationsAdded = newRatchet + newBackground;
                            population.voiRegisterNewIndividualsReproCapacity(w * ri);

                            dr.voiAddObservation(ratchet);
                            db.voiAddObservation(background);
                            df.voiAddObservation(w);
                            if (w >= last.uof64BestFitnessInLastGeneration)
                                eParameter[enuObservedNoForFitnessDown].Value += 1.0;
                            if (w <= last.uof64WorstFitnessInLastGeneration)
                                eParameter[enuObservedNoForFitnessIncr].Value += 1.0;
                            if (ratchet <= last.uof64RatchetMutationsMinimumInLastGeneration)
                                eParameter[enuObservedNoForRatchet].Value += 1.0;
                            if (background <= last.uof64BackgroundMutationsMinimumInLastGeneration)
                                eParameter[enuObservedNoForBackground].Value += 1.0;
                        }
                    }
                    voiRemoveToHeap();
                });
}
