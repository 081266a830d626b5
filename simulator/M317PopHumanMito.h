// The single population of the ratchet simulator: analysis of the last generation (clicks, first
// clicks, equilibrium, meltdown, extinction, phase durations) and density regulation.
#pragma once

#include "EPopulation.h"
#include "M317Glob.h"

#include <cstdint>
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

class M317PopHumanMito final : public EPopulation {
public:
    M317PopHumanMitoState uopopsOldM317PopHumanMito;
    M317PopHumanMitoState uopopsNewM317PopHumanMito;
    std::string uostrSeriesFitnessClicks; // elements " t r"
    std::string uostrSeriesRatchetClicks; // elements " a m t1a t1b t2"
    std::int32_t uoi32SeriesFitnessClicksCounter = 0;
    std::int32_t uoi32SeriesRatchetClicksCounter = 0;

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
