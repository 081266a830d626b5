/*
 * Runs the population side of the ratchet simulator: a ring of parent and newborn pointers for
 * walking one generation, density regulation of the expected number of daughters, and an analysis
 * of each generation. The analysis dates one-off events (equilibrium fitness, meltdown,
 * extinction) and detects clicks, which are losses of the best or least-loaded class of fitness,
 * background or ratchet mutations. It adds these clicks to click statistics and to text series.
 * All results go into the global eParameter records. The population sets M317IndFemale's static
 * population pointer and expected daughters per unit of fitness. Each state has an old and a new
 * copy, and voiActualize copies new into old after reproduction, so the analysis compares the
 * newborns' extremes against the old state's last-click values.
 */
#include "M317PopHumanMito.h"

#include "EGlobal.h"
#include "EWorld.h"
#include "M317Glob.h"
#include "M317IndFemale.h"
#include "SConsole.h"
#include "SController.h"
#include "SExceptions.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <iomanip>
#include <sstream>

namespace {

// Returns a mutable reference to the global record for a parameter. V below reads only that
// record's Value.
SParameterData& P(enuM317Parameter position) {
    return eParameter[position];
}
double V(enuM317Parameter position) {
    return eParameter[position].Value;
}

// "@ " t-1, separator, text: the dated messages of the analysis.
void voiDatedMessage(std::int32_t t, const char* separator, const char* text) {
    std::ostringstream os;
    // Prints t-1 so the printed date matches the dates that the analysis stores as t-1 in the
    // event records.
    os << "@ " << (t - 1) << separator << text << "\n";
    Out(os.str());
}

} // namespace

// The ring holds the last generation's newborns, starting at uoi32FirstNewborn and counting
// uoi32Newborns. This call turns them into the parents to read and starts a new newborn run
// directly after them.
void M317ParentRow::voiStartGeneration(std::int32_t parents, std::int32_t size) {
    // Parents not yet read and newborns share the ring: room for the population's size and a margin
    // for its growth within a generation (the sum of Poisson numbers of daughters wanders by about
    // the square root of the size). Allocated at the first generation, and again only if the
    // population outgrows it.
    const std::int64_t population = std::max(parents, size);
    // Example: size 100000 gives a margin of 1562+4096=5658. On the first call with capacity 0, 0
    // < 100000+2829, so the ring gets 105658 slots.
    const std::int64_t margin = size / 64 + 4096;
    // Only half the margin is needed to avoid reallocating, so a ring allocated with the full
    // margin survives moderate growth.
    if (uoi32Capacity < population + margin / 2) {
        // A population that outgrew the ring gets more than it needs now, so it does not grow each time.
        const std::int64_t grown = population + (uoi32Capacity == 0 ? margin : margin + population / 8);
        // The request is capped at INT32_MAX because capacity and indices are 32-bit.
        const auto capacity = static_cast<std::int32_t>(std::min<std::int64_t>(grown, INT32_MAX));
        std::unique_ptr<EIndividual*[]> ring(new EIndividual*[std::size_t(capacity)]);
        // Copies the newborns in order, unwrapped to start at index 0. This is why
        // uoi32FirstNewborn becomes 0 below.
        for (std::int32_t i = 0; i < uoi32Newborns; ++i)
            ring[std::size_t(i)] = uoppRing[std::size_t((uoi32FirstNewborn + i) % uoi32Capacity)];
        uoppRing = std::move(ring);
        uoi32Capacity = capacity;
        uoi32FirstNewborn = 0;
    }
    // The newborns can serve as parents only if the last run was complete and its count equals the
    // parents expected. Otherwise the row holds no parents to read.
    uobooParentsValid = uobooNewbornsComplete && uoi32Newborns == parents;
    uoi32Read = uoi32FirstNewborn;
    uoi32ParentsLeft = uobooParentsValid ? uoi32Newborns : 0;
    // The guard avoids a modulo by zero before the first allocation. Example: capacity 10, read 7,
    // 5 parents gives write (7+5)%10=2, so the new run begins after the parents and wraps.
    uoi32Write = uoi32Capacity == 0 ? 0 : std::int32_t((std::int64_t(uoi32Read) + uoi32ParentsLeft) % uoi32Capacity);
    uoi32FirstNewborn = uoi32Write;
    uoi32Newborns = 0;
    uobooNewbornsComplete = true;
}

// Only the initial value of this static flag is set here.
bool M317PopHumanMito::lobooWalkByParentRow = true;

// Both states start empty with density factor 1/ri, so the expected daughters per unit of fitness
// (factor times ri) is 1 until the first voiActualize.
M317PopHumanMito::M317PopHumanMito() {
    const double ri = V(enuReproductiveCapacityInitial);
    for (EPopulationState* state : {&uopopsOld, &uopopsNew}) {
        state->uoi32Capacity = static_cast<std::int32_t>(V(enuPopulationsCarryingCapacity));
        state->uoi32NumberOfIndividuals = 0;
        state->uof64SumOfCurrentReproCapacity = 0.0;
        state->uof64HighestFitness = 1.0;
        state->uof64LowestFitness = 1.0;
        state->uof64DensityConstraintsFactor = 1.0 / ri;
    }
    // The two sentinels are linked to each other in the new state with fitness -1e9, below any
    // positive fitness. Actualising them copies those links to the old state, so both lists start
    // empty.
    uoindInternalFirst.poindsNew.ppinoNextIndividual = &uoindInternalLast;
    uoindInternalFirst.poindsNew.pof64Fitness = -1e9;
    uoindInternalFirst.voiActualize();
    uoindInternalLast.poindsNew.ppinoPreviousIndividual = &uoindInternalFirst;
    uoindInternalLast.poindsNew.pof64Fitness = -1e9;
    uoindInternalLast.voiActualize();
    // Individuals reach their population through this static pointer, so the population
    // constructed last is the one they use.
    M317IndFemale::lpinoPopulation = this;
}

M317PopHumanMito::~M317PopHumanMito() {
    // Clears the pointer only if it still points here, so destroying an older population leaves a
    // newer one's pointer intact.
    if (M317IndFemale::lpinoPopulation == this) M317IndFemale::lpinoPopulation = nullptr;
}

void M317PopHumanMito::voiEvolveOneStep() {}

void M317PopHumanMito::voiClearClickSeries() {
    uostrSeriesFitnessClicks.clear();
    uostrSeriesRatchetClicks.clear();
    uoi32SeriesFitnessClicksCounter = 0;
    uoi32SeriesRatchetClicksCounter = 0;
}

// Runs once per world step on the statistics of the generation just made. A date record of 0 means
// the event has not happened yet, and -100 marks a ratchet phase border not passed since the last
// ratchet click.
void M317PopHumanMito::voiEvolveAndObserveOneStep() {
    eeGuardVoid(
        {"M317PopHumanMito::voiEvolveAndObserveOneStep",
         "Unspecified error in M317PopHumanMito::voiEvolveAndObserveOneStep()! "},
        [&] {
            const std::int32_t t = eWorld->podatWorldtime;
            const M317PopHumanMitoState& last = uopopsOldM317PopHumanMito;
            M317PopHumanMitoState& next = uopopsNewM317PopHumanMito;
            SParameterData& df = P(enuFitnessDistributionOverallGenetic);
            SParameterData& dr = P(enuRatchetMutationsPerGenome);
            SParameterData& db = P(enuBackgroundMutationsPerGenome);
            const double cend = V(enuClicksToObserveToEnd);
            const std::int32_t clicksToScreen = eCEO.uoi32PrefClicksAndGenerationsToScreen;

            // A1: total deleterious mutation rate.
            const double u =
                (V(enuSelectionCoefficientBackground) < 0.0 ? V(enuMutationRateBackground) : 0.0) +
                (V(enuSelectionCoefficientRatchet) < 0.0 ? V(enuMutationRateRatchet) : 0.0);
            // A2: equilibrium fitness reached.
            if (V(enuDateEquillibriumFitnessReached) == 0.0 && df.f64Mean() <= std::exp(-u) && t > 2) {
                // Recorded only once. Example: rates 0.1 and 0.05, both with negative selection
                // coefficients, give u=0.15, and the threshold is exp(-0.15)≈0.861.
                P(enuDateEquillibriumFitnessReached).Value = t - 1;
                voiDatedMessage(t, "", " Haldanes equillibrium fitness was reached. ");
            }
            // A3: mutational meltdown.
            if (V(enuDateMeltdownStartObserved) == 0.0 &&
                V(enuReproductiveCapacityInitial) * df.f64Mean() < 1.0 && t > 2) {
                // The population can no longer replace itself here. Example: ri 2 and mean fitness
                // 0.45 give 0.9 < 1.
                P(enuDateMeltdownStartObserved).Value = t - 1;
                voiDatedMessage(t, "", " mutational meltdown has started. ");
            }
            // A4: extinction.
            if (V(enuPopulationSizeTotal) == 0.0 && V(enuExtinctionTimeSingleRun) == 0.0 && t > 2) {
                P(enuExtinctionTimeSingleRun).Value = t - 1;
                voiDatedMessage(t, "", " population went extinct. ");
            }
            const bool noMeltdown = V(enuDateMeltdownStartObserved) == 0.0;
            const bool firstFitnessDownSeen = V(enuDateFirstClickFitnessDown) > 0.0;
            const double irNo = V(enuInitialNoForRatchetFromHaigh);
            // A5: ratchet phase 1a ends.
            if (next.uodatDateRatchetPhase1abBorderPassed == -100 &&
                V(enuObservedNoForRatchet) < 1.6 * irNo && noMeltdown && firstFitnessDownSeen) {
                // Phase 1a lasts from the last ratchet click until the observed number falls below
                // 1.6 times the initial number.
                P(enuRatchetAbsoluteDurationPhase1a).voiAddObservation(t - next.uodatDateLastClickOfRatchet);
                next.uodatDateRatchetPhase1abBorderPassed = t;
            }
            // A6: ratchet phase 1b ends.
            if (next.uodatDateRatchetPhase1b2BorderPassed == -100 && V(enuObservedNoForRatchet) < irNo &&
                noMeltdown && firstFitnessDownSeen) {
                // If both thresholds are crossed in the same generation, A5 has just set the
                // border to t, so phase 1b is recorded as 0.
                P(enuRatchetAbsoluteDurationPhase1b)
                    .voiAddObservation(t - next.uodatDateRatchetPhase1abBorderPassed);
                next.uodatDateRatchetPhase1b2BorderPassed = t;
            }

            // A7 and A8: a fitness click joins the click series; the first one is dated, later ones
            // before a meltdown enter the click statistics, and the last-click record moves on.
            const auto fitnessClick =
                [&](std::int32_t since, double value, double size, enuM317Parameter firstDate,
                    const char* firstMessage, enuM317Parameter sizes, enuM317Parameter times,
                    enuM317Parameter effectiveTimes, std::int32_t& nextDate, double& nextValue) {
                    // The click enters the series first, whatever its date or phase.
                    voiAppendFitnessClick(t - since, size, cend);
                    // The first click only sets the date and reference; it gives no size or time
                    // statistics.
                    if (V(firstDate) == 0.0) {
                        P(firstDate).Value = t - 1;
                        voiDatedMessage(t, "\t", firstMessage);
                    } else if (V(enuDateMeltdownStartObserved) <= 0.0) {
                        // Clicks after meltdown has started still update the reference values
                        // below but stay out of the statistics.
                        voiRecordClick(sizes, times, effectiveTimes, size, t - since);
                    }
                    nextDate = t;
                    nextValue = value;
                };
            // A7: the highest fitness fell (fitness-down click).
            const double fitnessMax = df.uof64ParameterValueMax;
            if (fitnessMax < last.uof64ValueBeforeLastClickOfFitnessDown) {
                const double before = last.uof64ValueBeforeLastClickOfFitnessDown;
                // The size is relative to the value before. Example: before 0.8 and maximum 0.6
                // give (0.8-0.6)/0.8=0.25.
                fitnessClick(last.uodatDateLastClickOfFitnessDown, fitnessMax, (before - fitnessMax) / before,
                             enuDateFirstClickFitnessDown,
                             " the first click for fitness decrease was recorded. ", enuClickSizeFitnessDown,
                             enuClickTimeAbsoluteFitnessDown, enuEffectiveClickTimeFitnessDown,
                             next.uodatDateLastClickOfFitnessDown,
                             next.uof64ValueBeforeLastClickOfFitnessDown);
            }
            // A8: the lowest fitness rose (fitness-increase click).
            const double fitnessMin = df.uof64ParameterValueMin;
            if (last.uof64ValueBeforeLastClickOfFitnessIncr < fitnessMin) {
                const double before = last.uof64ValueBeforeLastClickOfFitnessIncr;
                fitnessClick(
                    last.uodatDateLastClickOfFitnessIncr, fitnessMin, (fitnessMin - before) / before,
                    enuDateFirstClickFitnessIncr, " the first click for fitness increase was recorded. ",
                    enuClickSizeFitnessInc, enuClickTimeAbsoluteFitnessIncr, enuEffectiveClickTimeFitnessIncr,
                    next.uodatDateLastClickOfFitnessIncr, next.uof64ValueBeforeLastClickOfFitnessIncr);
            }
            // A9: the least background-loaded class was lost.
            const double backgroundMin = db.uof64ParameterValueMin;
            // The least background count in the newborns is higher than the recorded one, so that
            // class was lost.
            if (last.uof64ValueBeforeLastClickOfBackground < backgroundMin) {
                const double before = last.uof64ValueBeforeLastClickOfBackground;
                const std::int32_t since = last.uodatDateLastClickOfBackground;
                if (V(enuDateFirstClickBackground) == 0.0) {
                    P(enuDateFirstClickBackground).Value = t - 1;
                    voiDatedMessage(t, "\t", " the first click for background mutations was recorded. ");
                } else if (V(enuDateMeltdownStartObserved) <= 0.0) {
                    // Unlike the fitness clicks, the size here is the absolute rise in the minimum
                    // count.
                    voiRecordClick(enuClickSizeBackground, enuClickTimeAbsoluteBackground,
                                   enuClickTimeEffectiveBackgroundObserved, backgroundMin - before,
                                   t - since);
                }
                next.uodatDateLastClickOfBackground = t;
                next.uof64ValueBeforeLastClickOfBackground = backgroundMin;
            }
            // A10: the least ratchet-loaded class was lost (a click of Muller's ratchet).
            const double ratchetMin = dr.uof64ParameterValueMin;
            if (last.uof64ValueBeforeLastClickOfRatchet < ratchetMin) {
                const double before = last.uof64ValueBeforeLastClickOfRatchet;
                const std::int32_t since = last.uodatDateLastClickOfRatchet;
                if (V(enuDateFirstClickRatchet) == 0.0) {
                    P(enuDateFirstClickRatchet).Value = t - 1;
                    // Like the other first clicks, the first ratchet click only sets the reference
                    // date and value for later click times.
                    next.uodatDateLastClickOfRatchet = t;
                    next.uof64ValueBeforeLastClickOfRatchet = ratchetMin;
                    voiDatedMessage(t, "\t", " the first click for Ratchet mutations was recorded. ");
                } else if (V(enuDateMeltdownStartObserved) > 0.0) {
                    // During meltdown a ratchet click is only printed, and only when screen output
                    // is requested. Its effective time divides the absolute time by the click
                    // size.
                    if (clicksToScreen > 0) {
                        std::ostringstream os;
                        os << "@\t" << (t - 1) << "\t"
                           << " a new Ratchet click occurred during \tmeltdown\t"
                           << " clicktime(abs):\t" << (t - since) << "\t"
                           << " clicktime(eff):\t" << (t - since) / (ratchetMin - before) << "\t"
                           << " clicksize:\t" << (ratchetMin - before) << "\n";
                        Out(os.str());
                    }
                    next.uodatDateLastClickOfRatchet = t;
                    next.uof64ValueBeforeLastClickOfRatchet = ratchetMin;
                } else {
                    // The record, dated references and phase reset apply only to ratchet clicks
                    // before meltdown.
                    voiRecordClick(enuClickSizeRatchet, enuClickTimeAbsoluteRatchet,
                                   enuClickTimeEffectiveRatchetObserved, ratchetMin - before, t - since);
                    next.uodatDateLastClickOfRatchet = t;
                    next.uof64ValueBeforeLastClickOfRatchet = ratchetMin;
                    const double atcr = V(enuClickTimeAbsoluteRatchet);
                    const double clsr = V(enuClickSizeRatchet);
                    if (clicksToScreen > 0) {
                        std::ostringstream os;
                        os << "@\t" << (t - 1) << "\t"
                           << " Ratchet clicknr: \t"
                           << P(enuClickTimeEffectiveRatchetObserved)
                                  .uof64ParameterValuesCurrentNumberOfObservations
                           << "\t clicktime(abs): \t" << atcr << "\t"
                           << " clicktime(eff): \t" << V(enuClickTimeEffectiveRatchetObserved) << "\t"
                           << " clicksize:\t" << clsr << "\n";
                        Out(os.str());
                    }
                    // If phase 1b ended, phase 2 runs from that border to now. Otherwise the
                    // absolute click time record's value stands in for the whole interval.
                    const std::int32_t phase2Start = next.uodatDateRatchetPhase1b2BorderPassed;
                    P(enuRatchetAbsoluteDurationPhase2)
                        .voiAddObservation(phase2Start >= 0 ? t - phase2Start : atcr);
                    // Both borders return to "not passed" so the phases of the next click are
                    // timed afresh.
                    next.uodatDateRatchetPhase1abBorderPassed = -100;
                    next.uodatDateRatchetPhase1b2BorderPassed = -100;
                    static constexpr enuM317Parameter clickOf[] = {
                        enuRatchetAbsoluteSingleClickTime, enuRatchetAbsoluteDoubleClickTime,
                        enuRatchetAbsoluteTripleClickTime, enuRatchetAbsoluteQuatrupleClickTime,
                        enuRatchetAbsoluteQuintupleClickTime};
                    // Example: a click-size value of 2.0 selects the double-click record. Values
                    // below 1 or of 6 and more enter no such record.
                    const double classesLost = std::trunc(clsr);
                    if (classesLost >= 1.0 && classesLost <= 5.0)
                        P(clickOf[static_cast<int>(classesLost) - 1]).voiAddObservation(atcr);
                    // Entries are added while the counter is at most cend.
                    if (uoi32SeriesRatchetClicksCounter <= cend) {
                        std::ostringstream os;
                        os << std::setprecision(15) << " " << atcr << " " << clsr << " "
                           << V(enuRatchetAbsoluteDurationPhase1a) << " "
                           << V(enuRatchetAbsoluteDurationPhase1b) << " "
                           << V(enuRatchetAbsoluteDurationPhase2);
                        uostrSeriesRatchetClicks += os.str();
                        ++uoi32SeriesRatchetClicksCounter;
                    }
                }
            }
            // A11: the observations of the last generation have been used.
            dr.voiClearObservations();
            db.voiClearObservations();
            df.voiClearObservations();
            // The observed counts start again from zero; voiActualize adds their current values as
            // per-generation observations.
            P(enuObservedNoForFitnessDown).Value = 0.0;
            P(enuObservedNoForFitnessIncr).Value = 0.0;
            P(enuObservedNoForRatchet).Value = 0.0;
            P(enuObservedNoForBackground).Value = 0.0;
        });
}

void M317PopHumanMito::voiAppendFitnessClick(std::int32_t generations, double relativeSize, double cend) {
    // Fitness-down and fitness-increase clicks both append here, so the limit is twice cend.
    if (!(uoi32SeriesFitnessClicksCounter < 2.0 * cend)) return;
    std::ostringstream os;
    os << std::setprecision(15) << " " << generations << " " << relativeSize;
    uostrSeriesFitnessClicks += os.str();
    ++uoi32SeriesFitnessClicksCounter;
}

void M317PopHumanMito::voiRecordClick(enuM317Parameter sizeRecord, enuM317Parameter absoluteRecord,
                                      enuM317Parameter effectiveRecord, double size,
                                      std::int32_t generations) {
    // Adds the size and absolute time of this click to their records.
    P(sizeRecord).voiAddObservation(size);
    P(absoluteRecord).voiAddObservation(generations);
    // The effective time is taken from the two records' Values after they have received this
    // click, not from the arguments directly.
    P(effectiveRecord).voiAddObservation(V(absoluteRecord) / V(sizeRecord));
}

// Called after a generation's reproduction. It sets the expected daughters per unit of fitness for
// the next generation, then copies new state into old.
void M317PopHumanMito::voiActualize() {
    eeGuardVoid({"M317PopHumanMito::voiActualize", "Unspecified error in M317PopHumanMito::voiActualize()! "},
                [&] {
                    const double ri = V(enuReproductiveCapacityInitial);
                    // B1, B2: density regulation towards the carrying capacity.
                    uopopsNew.uoi32Capacity = static_cast<std::int32_t>(V(enuPopulationsCarryingCapacity));
                    // An empty population gets factor 1/ri, so factor times ri is 1.
                    if (uopopsNew.uoi32NumberOfIndividuals < 1) {
                        uopopsNew.uof64DensityConstraintsFactor = 1.0 / ri;
                    } else {
                        // Example: capacity 1000 and a summed reproductive capacity of 2500 give
                        // factor 0.4, and ri 2 then gives 0.8 daughters per unit of fitness. A sum
                        // of 500 gives 2, which is capped at 1. A zero sum with individuals
                        // present gives infinity, which is also capped at 1.
                        double factor = uopopsNew.uoi32Capacity / uopopsNew.uof64SumOfCurrentReproCapacity;
                        if (factor > 1.0) factor = 1.0;
                        uopopsNew.uof64DensityConstraintsFactor = factor;
                        // A sum above 1e80 is reported and the evolve loop stops on completion,
                        // rather than mid-generation.
                        if (uopopsNew.uof64SumOfCurrentReproCapacity > 1e80) {
                            Out(std::string("Uncontrolled fitness increase: Population "
                                            "uopopsNew.uof64SumOfCurrentReproCapacity > "
                                            "1e80 \nEvolution will be stopped. ") +
                                "\n");
                            // The factor has already been derived from the sum, which is why B4
                            // can zero the sum afterwards.
                            eCEO.uobooStopOnCompletionOfEvolveLoop = true;
                        }
                    }
                    // B3: expected daughters per unit of fitness in the coming generation.
                    M317IndFemale::lof64CurrentDensityConstraintsTimesReproCapacInitial =
                        uopopsNew.uof64DensityConstraintsFactor * ri;
                    // B4: the next newborns add to a fresh sum.
                    uopopsNew.uof64SumOfCurrentReproCapacity = 0.0;
                    // B5: per-generation statistics.
                    P(enuPopulationSizeTotal).voiAddObservation(uopopsNew.uoi32NumberOfIndividuals);
                    // Each count is added as one observation of its own record.
                    for (enuM317Parameter count : {enuObservedNoForFitnessDown, enuObservedNoForFitnessIncr,
                                                   enuObservedNoForRatchet, enuObservedNoForBackground})
                        P(count).voiAddObservation(V(count));
                    // B6: extremes of the newborns, read by the next reproduction.
                    M317PopHumanMitoState& next = uopopsNewM317PopHumanMito;
                    // These extremes are written to the new state and copied into the old one
                    // below, which is where the next generation reads them.
                    next.uof64BestFitnessInLastGeneration =
                        P(enuFitnessDistributionOverallGenetic).uof64ParameterValueMax;
                    next.uof64WorstFitnessInLastGeneration =
                        P(enuFitnessDistributionOverallGenetic).uof64ParameterValueMin;
                    next.uof64RatchetMutationsMinimumInLastGeneration =
                        P(enuRatchetMutationsPerGenome).uof64ParameterValueMin;
                    next.uof64BackgroundMutationsMinimumInLastGeneration =
                        P(enuBackgroundMutationsPerGenome).uof64ParameterValueMin;
                    // B7: the new generation becomes the old one.
                    uoindInternalLast.voiActualize();
                    // The sentinels copy their new links into their old links, so the old list
                    // starts at the current generation.
                    uoindInternalFirst.voiActualize();
                    // The base state and this class's state are copied separately.
                    uopopsOld = uopopsNew;
                    uopopsOldM317PopHumanMito = uopopsNewM317PopHumanMito;
                });
}
