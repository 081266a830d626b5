// The individual of the ratchet simulator: an asexual female with a fitness and counts of ratchet and
// background mutations, who makes Poisson numbers of daughters and then goes to the recycler.
#pragma once

#include "EIndividual.h"

#include <cstdint>

class M317PopHumanMito;

// One generation's view of the mutation counts (the EIndividual part holds links and fitness).
struct M317IndFemaleState {
    std::int32_t uoi32RatchetMutationsPerGenome;
    std::int32_t uoi32BackgroundMutationsPerGenome;
};

class M317IndFemale : public EIndividual {
public:
    M317IndFemaleState uoindsOld;
    M317IndFemaleState uoindsNew;

    // Scratch values shared by all individuals while one parent reproduces (single-threaded).
    static M317IndFemale* lpinoDaughter;
    static double lof64NewIndividualsFitness;
    static std::int32_t loi32NewMutationsAdded;
    // Expected daughters per unit of fitness in the coming generation; set by the population.
    static double lof64CurrentDensityConstraintsTimesReproCapacInitial;
    static double lof64DaughtersNumberExpectation;
    static std::int32_t loi32DaughtersToClone;
    static std::int32_t loi32DaughtersActuallyCloned;
    // The population whose lists the individuals live in; set by the population.
    static M317PopHumanMito* lpinoPopulation;

    M317IndFemale();
    ~M317IndFemale() override;

    void voiEvolveOneStep() override;
    // The individual's generation: Poisson daughters, their new mutations and observations, then the
    // parent leaves for the recycler.
    void voiEvolveAndObserveOneStep() override;
    // New state becomes old state.
    void voiActualize() override;
    // The recycler heap of this class.
    long i32GetInoClassEnumID() override;
    // Leaves the new list and goes to the recycler heap (old links untouched).
    void voiRemoveToHeap() override;

    // Makes a new individual (recycled or allocated) directly after `where` in the new list and returns it.
    M317IndFemale* inoNeighbourInsertAfter(M317IndFemale* where);

    // Fitness factor of n mutations with selection coefficient s: (1+s)^n for s <= 0, (1/(1-s))^n else.
    static double f64FitnessFactor(double s, std::int32_t n);
};
