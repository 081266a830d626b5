// The individual of the ratchet simulator: an asexual female with a fitness and counts of ratchet and
// background mutations, who makes Poisson numbers of daughters and then goes to the recycler.
#pragma once

#include "EIndividual.h"

#include <cstddef>
#include <cstdint>

class M317PopHumanMito;

// One generation's view of the mutation counts (the EIndividual part holds links and fitness).
struct M317IndFemaleState {
    std::int32_t uoi32RatchetMutationsPerGenome;
    std::int32_t uoi32BackgroundMutationsPerGenome;
};

class M317IndFemale final : public EIndividual {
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
    // A generation of the population's old list: every parent reproduces in list order (as by
    // voiEvolveAndObserveOneStep), each newborn is actualised as soon as its links are final, and
    // the population is actualised at the end.
    static void voiReproduceGeneration(M317PopHumanMito& population);
    // The recycler heap of this class.
    std::int32_t i32GetInoClassEnumID() override;
    // Leaves the new list and goes to the recycler heap (old links untouched).
    void voiRemoveToHeap() override;

    using EIndividual::inoNeighbourInsertAfter;
    // Makes a new individual (recycled from heap 1 or allocated) directly after `where` in the new
    // list, born now, and returns it; it keeps a recycled object's contents until the caller sets them.
    M317IndFemale* inoNeighbourInsertAfter(EIndividual* where) override {
        return inoMakeIndividualAfter(where);
    }
    static M317IndFemale* inoMakeIndividualAfter(EIndividual* where);

    // Individuals come from a pool of fixed-size slots (no per-object allocator overhead): the
    // memory per individual stays at the object's own size.
    static void* operator new(std::size_t size);
    static void operator delete(void* object) noexcept;

    // Fitness factor of n mutations with selection coefficient s: (1+s)^n for s <= 0, (1/(1-s))^n else.
    static double f64FitnessFactor(double s, std::int32_t n);
};
