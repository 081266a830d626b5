// The single population of the ratchet simulator: analysis of the last generation (clicks, first
// clicks, equilibrium, meltdown, extinction, phase durations) and density regulation.
#pragma once

#include "EPopulation.h"
#include "M317Glob.h"

#include <cstdint>
#include <memory>
#include <string>

// Click bookkeeping of one generation (dates are generation numbers).
struct M317PopHumanMitoState {
    std::int32_t uodatDateRatchetPhase1abBorderPassed = -100; // -100: not yet
    std::int32_t uodatDateRatchetPhase1b2BorderPassed = -100; // -100: not yet
    std::int32_t uodatDateLastClickOfRatchet = 0;
    double uof64ValueBeforeLastClickOfRatchet = 0.0;
    std::int32_t uodatDateLastClickOfBackground = 0;
    double uof64ValueBeforeLastClickOfBackground = 0.0;
    std::int32_t uodatDateLastClickOfFitnessDown = 0;
    double uof64ValueBeforeLastClickOfFitnessDown = 1.0;
    std::int32_t uodatDateLastClickOfFitnessIncr = 0;
    double uof64ValueBeforeLastClickOfFitnessIncr = 1.0;
    double uof64BestFitnessInLastGeneration = 0.0;
    double uof64WorstFitnessInLastGeneration = 0.0;
    double uof64RatchetMutationsMinimumInLastGeneration = 0.0;
    double uof64BackgroundMutationsMinimumInLastGeneration = 0.0;
};

// The old list in list order as a row of pointers, recorded while the newborns of the previous
// generation were actualised. Walking a list scattered over memory costs one dependent cache miss
// per parent; with the row the walk asks for parents several steps ahead. Only a hint: the walk
// itself follows the old links, so a row that does not match the list costs speed, never a result.
// A ring: the newborns are written behind the parents not yet read, so one row of about the
// population's size serves both generations.
class M317ParentRow {
public:
    // Starts a generation of `parents` parents: the newborns recorded in the previous one are read
    // as its parents (if they were all recorded and are as many), and the new newborns are recorded.
    // `size` is the population size to make room for (both generations fit in about that much).
    void voiStartGeneration(std::int32_t parents, std::int32_t size);
    // Whether the parents of this generation were recorded.
    bool booHasParents() const { return uobooParentsValid; }
    // The next recorded parent (in list order), null after the last.
    EIndividual* inoNextParent() {
        if (uoi32ParentsLeft == 0) return nullptr;
        --uoi32ParentsLeft;
        EIndividual* parent = uoppRing[uoi32Read];
        if (++uoi32Read == uoi32Capacity) uoi32Read = 0;
        return parent;
    }
    // Records the next newborn in list order. A newborn that finds the ring full is not recorded,
    // and the next generation walks without the row.
    void voiRecordNewborn(EIndividual* newborn) {
        if (uoi32ParentsLeft + uoi32Newborns >= uoi32Capacity) {
            uobooNewbornsComplete = false;
            return;
        }
        uoppRing[uoi32Write] = newborn;
        if (++uoi32Write == uoi32Capacity) uoi32Write = 0;
        ++uoi32Newborns;
    }

private:
    std::unique_ptr<EIndividual*[]> uoppRing;
    std::int32_t uoi32Capacity = 0;
    std::int32_t uoi32Read = 0;        // ring position of the next parent
    std::int32_t uoi32ParentsLeft = 0; // parents recorded and not yet read
    std::int32_t uoi32FirstNewborn = 0;
    std::int32_t uoi32Write = 0; // ring position of the next newborn
    std::int32_t uoi32Newborns = 0;
    bool uobooParentsValid = false;
    bool uobooNewbornsComplete = false;
};

class M317PopHumanMito final : public EPopulation {
public:
    M317PopHumanMitoState uopopsOldM317PopHumanMito;
    M317PopHumanMitoState uopopsNewM317PopHumanMito;
    std::string uostrSeriesFitnessClicks; // elements " t r"
    std::string uostrSeriesRatchetClicks; // elements " a m t1a t1b t2"
    std::int32_t uoi32SeriesFitnessClicksCounter = 0;
    std::int32_t uoi32SeriesRatchetClicksCounter = 0;
    // The parents of the coming generation in list order (a prefetching hint for the walk).
    M317ParentRow uorowParents;
    // Whether the walk uses the row (the plain walk prefetches only the parent after next).
    static bool lobooWalkByParentRow;

    M317PopHumanMito();
    ~M317PopHumanMito() override;

    void voiEvolveOneStep() override;
    // Analysis of the generation born last.
    void voiEvolveAndObserveOneStep() override;
    // End of a generation: density regulation, per-generation statistics, new state becomes old.
    void voiActualize() override;

    // Empties both click series and their counters.
    void voiClearClickSeries();

private:
    // Appends " generations size" to the fitness series while it holds fewer than 2*Cend elements.
    void voiAppendFitnessClick(std::int32_t generations, double relativeSize, double cend);
    // Records size, absolute time and effective time (absolute/size) of a click.
    void voiRecordClick(enuM317Parameter sizeRecord, enuM317Parameter absoluteRecord,
                        enuM317Parameter effectiveRecord, double size, std::int32_t generations);
};
