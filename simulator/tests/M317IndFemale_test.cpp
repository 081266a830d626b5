// Individuals: the order of random draws in reproduction, the fitness factor, the observations
// fed per daughter, and the lists and heap around a reproducing parent.
#include "EERandom.h"
#include "M317EngineTestSupport.h"
#include "M317IndFemale.h"
#include "M317PopHumanMito.h"
#include "SMemoryRecycler.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>
#include <vector>

using namespace m317test;

namespace {

class IndividualTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        theWorld().podatWorldtime = 7;
        uoPopulation = std::make_unique<M317PopHumanMito>();
        // The world seeds the generator from the clock; the draws of these tests must not.
        eRandom.poi32InitialSeed = 7;
        eRandom.voiInitializeRNGsFromSeed();
    }
    void TearDown() override {
        // End the generation as the world does, so that the old list holds the newborns only (the
        // parents are on the heap and must not be deleted with the population).
        for (M317IndFemale* i : newList())
            i->voiActualize();
        uoPopulation->voiActualize();
        uoPopulation.reset();
        M317IndFemale::lpinoPopulation = theWorld().inoGetPopulation();
        EngineTest::TearDown();
    }
    // One parent in both lists with the given state; the population's old state made current.
    M317IndFemale* parent(double fitness, std::int32_t ratchet, std::int32_t background) {
        M317IndFemale* p = M317IndFemale::inoMakeIndividualAfter(&uoPopulation->uoindInternalFirst);
        p->poindsNew.pof64Fitness = fitness;
        p->uoindsNew = {ratchet, background};
        p->voiActualize();
        uoPopulation->uoindInternalFirst.voiActualize();
        uoPopulation->uoindInternalLast.voiActualize();
        uoPopulation->uopopsOld = uoPopulation->uopopsNew;
        return p;
    }
    std::vector<M317IndFemale*> newList() const {
        std::vector<M317IndFemale*> list;
        for (EIndividual* i = uoPopulation->uoindInternalFirst.poindsNew.ppinoNextIndividual;
             i != &uoPopulation->uoindInternalLast; i = i->poindsNew.ppinoNextIndividual)
            list.push_back(static_cast<M317IndFemale*>(i));
        return list;
    }
    std::unique_ptr<M317PopHumanMito> uoPopulation;
};

} // namespace

TEST_F(IndividualTest, ReproductionDrawsDaughtersThenRatchetThenBackground) {
    RunInputs in;
    in.Ur = 0.7;
    in.Sr = -0.1;
    in.Ub = 0.4;
    in.Sb = 0.2;
    in.Ri = 3;
    voiSetInputs(in);
    M317IndFemale* mother = parent(0.9, 2, 1);
    M317IndFemale::lof64CurrentDensityConstraintsTimesReproCapacInitial = 4.0;
    eRandom.poi32InitialSeed = 7;
    eRandom.voiInitializeRNGsFromSeed();
    const EERandom before = eRandom;
    const std::int32_t heap = eMemory.povctMultiHeap[1].poi32ObjectsCounter;

    mother->voiEvolveAndObserveOneStep();
    const EERandom after = eRandom;

    // The same draws, made by hand from the same generator state.
    eRandom = before;
    const std::int32_t daughters = i32Poisson(4.0 * 0.9);
    struct Expected {
        std::int32_t r, b;
        double w;
    };
    std::vector<Expected> expected;
    double sum = 0;
    for (std::int32_t i = 0; i < daughters; ++i) {
        const std::int32_t r = i32Poisson(0.7);
        const std::int32_t b = i32Poisson(0.4);
        double w = 0.9;
        if (r > 0) w = w * std::pow(0.9, r);
        if (b > 0) w = w * std::pow(1.0 / (1.0 - 0.2), b);
        expected.push_back({2 + r, 1 + b, w});
        sum += w * 3;
    }
    EXPECT_EQ(eRandom.poi32TQ_iy, after.poi32TQ_iy);
    eRandom = after;

    ASSERT_GE(daughters, 2);
    const std::vector<M317IndFemale*> list = newList();
    ASSERT_EQ(list.size(), static_cast<std::size_t>(daughters));
    for (std::int32_t i = 0; i < daughters; ++i) {
        const Expected& e = expected[daughters - 1 - i]; // the latest daughter stands first
        EXPECT_EQ(list[i]->uoindsNew.uoi32RatchetMutationsPerGenome, e.r) << i;
        EXPECT_EQ(list[i]->uoindsNew.uoi32BackgroundMutationsPerGenome, e.b) << i;
        EXPECT_EQ(copyOf(list[i]->poindsNew.pof64Fitness), e.w) << i;
        EXPECT_EQ(copyOf(list[i]->poindsNew.podatBirthdate), 7);
    }
    EXPECT_EQ(uoPopulation->i32GetLowerObjectsNewCounter(), daughters);
    EXPECT_DOUBLE_EQ(uoPopulation->uopopsNew.uof64SumOfCurrentReproCapacity, sum);
    EXPECT_EQ(P(enuFitnessDistributionOverallGenetic).uof64ParameterValuesCurrentNumberOfObservations,
              daughters);
    EXPECT_EQ(P(enuRatchetMutationsPerGenome).Value, expected.back().r);
    // The mother went to heap 1 but her old links still lead through the old list.
    EXPECT_EQ(eMemory.povctMultiHeap[1].poi32ObjectsCounter, std::max(0, heap - daughters) + 1);
    EXPECT_EQ(copyOf(uoPopulation->uoindInternalFirst.poindsOld.ppinoNextIndividual), mother);
    EXPECT_EQ(copyOf(mother->poindsOld.ppinoNextIndividual), &uoPopulation->uoindInternalLast);
}

TEST_F(IndividualTest, NoDaughtersStillLeavesThePopulation) {
    M317IndFemale* mother = parent(1.0, 0, 0);
    M317IndFemale::lof64CurrentDensityConstraintsTimesReproCapacInitial = 0.0; // Poisson(0) = 0
    const std::int32_t heap = eMemory.povctMultiHeap[1].poi32ObjectsCounter;
    mother->voiEvolveAndObserveOneStep();
    EXPECT_EQ(M317IndFemale::loi32DaughtersToClone, 0);
    EXPECT_TRUE(newList().empty());
    EXPECT_EQ(uoPopulation->i32GetLowerObjectsNewCounter(), 0);
    EXPECT_EQ(eMemory.povctMultiHeap[1].poi32ObjectsCounter, heap + 1);
    EXPECT_EQ(eMemory.povctMultiHeap[1].ppinoNextRecyclableObject, mother);
    SPosition pos;
    EXPECT_EQ(uoPopulation->inoLowerSwitchToFirstIn(pos), mother);
    EXPECT_EQ(uoPopulation->inoLowerSwitchToFirstNewIn(pos), nullptr);
}

TEST_F(IndividualTest, DaughtersEqualToLastExtremesAreCounted) {
    RunInputs in;
    in.Ur = 0;
    in.Ub = 0;
    voiSetInputs(in);
    M317IndFemale* mother = parent(0.5, 3, 4);
    M317PopHumanMitoState& last = uoPopulation->uopopsOldM317PopHumanMito;
    last.uof64BestFitnessInLastGeneration = 0.5;
    last.uof64WorstFitnessInLastGeneration = 0.5;
    last.uof64RatchetMutationsMinimumInLastGeneration = 3;
    last.uof64BackgroundMutationsMinimumInLastGeneration = 4;
    M317IndFemale::lof64CurrentDensityConstraintsTimesReproCapacInitial = 10.0;
    mother->voiEvolveAndObserveOneStep();
    const double n = M317IndFemale::loi32DaughtersToClone;
    ASSERT_GT(n, 0);
    for (enuM317Parameter count : {enuObservedNoForFitnessDown, enuObservedNoForFitnessIncr,
                                   enuObservedNoForRatchet, enuObservedNoForBackground})
        EXPECT_EQ(V(count), n) << count;
    // Strictly fitter and strictly more loaded daughters would not count for Noi and Nor.
    last.uof64WorstFitnessInLastGeneration = 0.4;
    last.uof64RatchetMutationsMinimumInLastGeneration = 2;
    for (enuM317Parameter count : {enuObservedNoForFitnessDown, enuObservedNoForFitnessIncr,
                                   enuObservedNoForRatchet, enuObservedNoForBackground})
        P(count).Value = 0;
    M317IndFemale* daughter = newList().front();
    daughter->voiActualize();
    M317IndFemale::lof64CurrentDensityConstraintsTimesReproCapacInitial = 20.0;
    daughter->voiEvolveAndObserveOneStep();
    EXPECT_EQ(V(enuObservedNoForFitnessDown), M317IndFemale::loi32DaughtersToClone);
    EXPECT_EQ(V(enuObservedNoForFitnessIncr), 0.0);
    EXPECT_EQ(V(enuObservedNoForRatchet), 0.0);
}

TEST_F(IndividualTest, InterruptChecksOfAGenerationFallWhereTheyAreDue) {
    // A generation checks once per parent and once per newborn. A check counts the fast counter up,
    // and the slow one while the fast one is below its interval; a due check runs both handlers,
    // which reset both counters. Cases: intervals of none, small and large, counters starting
    // below, at and past their intervals.
    struct Case {
        std::int32_t fastInterval, slowInterval, fast, slow;
    };
    const Case cases[] = {{5, 3, 0, 0},   {0, 0, 0, 0},    {7, 1000, 6, 0}, {1000, 4, 0, 10},
                          {2, 9, 100, 0}, {1000, 1000, 0, 0}, {1, 50, 1, 49}};
    SController& ceo = eCEO;
    const std::int32_t fastBefore = ceo.uoi32PrefFastInterruptIntervall;
    const std::int32_t slowBefore = ceo.uoi32PrefSlowInterruptIntervall;
    RunInputs in;
    in.Ur = 0.3;
    voiSetInputs(in);
    for (int i = 0; i < 40; ++i) parent(1.0, 0, 0);
    for (const Case& c : cases) {
        ceo.uoi32PrefFastInterruptIntervall = c.fastInterval;
        ceo.uoi32PrefSlowInterruptIntervall = c.slowInterval;
        ceo.uoi32IndividualsSinceInterruptCheckFast = c.fast;
        ceo.uoi32IndividualsSinceInterruptCheckSlow = c.slow;
        M317IndFemale::lof64CurrentDensityConstraintsTimesReproCapacInitial = 1.1;
        const std::int32_t parents = uoPopulation->i32GetLowerObjectsCounter();
        ASSERT_GT(parents, 0);
        M317IndFemale::voiReproduceGeneration(*uoPopulation);
        const std::int32_t checks = parents + uoPopulation->i32GetLowerObjectsCounter();
        std::int32_t fast = c.fast, slow = c.slow;
        for (std::int32_t i = 0; i < checks; ++i) {
            bool due = fast++ >= c.fastInterval;
            if (!due) due = slow++ >= c.slowInterval;
            if (due) fast = slow = 0;
        }
        EXPECT_EQ(ceo.uoi32IndividualsSinceInterruptCheckFast, fast) << c.fastInterval << " " << c.slowInterval;
        EXPECT_EQ(ceo.uoi32IndividualsSinceInterruptCheckSlow, slow) << c.fastInterval << " " << c.slowInterval;
    }
    ceo.uoi32PrefFastInterruptIntervall = fastBefore;
    ceo.uoi32PrefSlowInterruptIntervall = slowBefore;
}

TEST_F(IndividualTest, ChecksThatFallDueLeaveEveryDrawAndSumAsChecksThatDoNot) {
    // The walk keeps the generator's state to itself between checks and hands it back around a check
    // that falls due: three generations with every check due must draw, build and observe exactly
    // what they do with none due.
    SController& ceo = eCEO;
    const std::int32_t fastBefore = ceo.uoi32PrefFastInterruptIntervall;
    const std::int32_t slowBefore = ceo.uoi32PrefSlowInterruptIntervall;
    RunInputs in;
    in.Ur = 0.3;
    in.Ub = 0.2;
    in.Sb = -0.01;
    voiSetInputs(in);
    const auto run = [&](std::int32_t interval) {
        ceo.uoi32PrefFastInterruptIntervall = interval;
        ceo.uoi32PrefSlowInterruptIntervall = interval;
        ceo.uoi32IndividualsSinceInterruptCheckFast = 0;
        ceo.uoi32IndividualsSinceInterruptCheckSlow = 0;
        eRandom.poi32InitialSeed = 11;
        eRandom.voiInitializeRNGsFromSeed();
        for (enuM317Parameter record : {enuRatchetMutationsPerGenome, enuBackgroundMutationsPerGenome,
                                        enuFitnessDistributionOverallGenetic})
            eParameter[record].voiClearObservations();
        for (double fitness : {1.0, 0.5, 2.0, 1.5, 3.0, 0.8, 1.2, 9.0})
            parent(fitness, 1, 2);
        std::ostringstream seen;
        seen << std::setprecision(17);
        for (int generation = 0; generation < 3; ++generation) {
            M317IndFemale::lof64CurrentDensityConstraintsTimesReproCapacInitial = 0.9;
            M317IndFemale::voiReproduceGeneration(*uoPopulation);
            for (M317IndFemale* member : newList())
                seen << member->poindsNew.pof64Fitness << ' ' << member->uoindsNew.uoi32RatchetMutationsPerGenome
                     << ' ' << member->uoindsNew.uoi32BackgroundMutationsPerGenome << ',';
            for (enuM317Parameter record : {enuRatchetMutationsPerGenome, enuBackgroundMutationsPerGenome,
                                            enuFitnessDistributionOverallGenetic}) {
                const SParameterData& r = eParameter[record];
                seen << r.uof64ParameterValuesCurrentNumberOfObservations << ' '
                     << r.uof64ParameterValuesSumOfAllObservations << ' ' << r.uof64ParameterValuesCurrentSumOfSquared
                     << ' ' << r.uof64ParameterValueMin << ' ' << r.uof64ParameterValueMax << ';';
            }
            seen << uoPopulation->uopopsNew.uoi32NumberOfIndividuals << ' '
                 << uoPopulation->uopopsNew.uof64SumOfCurrentReproCapacity << '|';
        }
        seen << eRandom.poi32IntermediateTopQuality << ' ' << eRandom.poi32TQ_idum2 << ' ' << eRandom.poi32TQ_iy
             << ' ' << eRandom.poi32TQ_k << ' ' << eRandom.poi32TQ_j;
        for (std::int32_t entry : eRandom.poi32TQ_iv) seen << ' ' << entry;
        // Leave the population as TearDown expects it, and start the next run from an empty one.
        for (M317IndFemale* i : newList())
            i->voiActualize();
        uoPopulation->voiActualize();
        uoPopulation = std::make_unique<M317PopHumanMito>();
        return seen.str();
    };
    const std::string noneDue = run(1000000000);
    const std::string everyDue = run(0);
    ceo.uoi32PrefFastInterruptIntervall = fastBefore;
    ceo.uoi32PrefSlowInterruptIntervall = slowBefore;
    EXPECT_EQ(everyDue, noneDue);
    EXPECT_GT(std::count(noneDue.begin(), noneDue.end(), ','), 24);
}

TEST_F(IndividualTest, AGenerationLeavesItsNewbornsActualisedInListOrder) {
    // Families of every size: none (fitness 0), small ones, and from fitness 40 on more daughters
    // than the walk keeps at hand, so that it follows their links. After each generation the old
    // list is the new list in both directions and every member's old state is its new state; at the
    // end the row holds the members in list order for the next generation.
    RunInputs in;
    in.Ur = 0.3;
    voiSetInputs(in);
    for (double fitness : {1.0, 0.0, 40.0, 2.0, 0.5, 12.0, 0.0, 60.0, 3.0, 1.0, 7.0})
        parent(fitness, 0, 0);
    for (int generation = 0; generation < 2; ++generation) {
        M317IndFemale::lof64CurrentDensityConstraintsTimesReproCapacInitial = generation == 0 ? 1.0 : 0.05;
        M317IndFemale::voiReproduceGeneration(*uoPopulation);
        const std::vector<M317IndFemale*> members = newList();
        ASSERT_GT(members.size(), 40u);
        EIndividual* previous = &uoPopulation->uoindInternalFirst;
        for (M317IndFemale* member : members) {
            ASSERT_EQ(copyOf(previous->poindsOld.ppinoNextIndividual), member);
            ASSERT_EQ(copyOf(member->poindsOld.ppinoPreviousIndividual), previous);
            EXPECT_EQ(copyOf(member->poindsOld.ppinoNextIndividual), copyOf(member->poindsNew.ppinoNextIndividual));
            EXPECT_EQ(copyOf(member->poindsOld.podatBirthdate), copyOf(member->poindsNew.podatBirthdate));
            EXPECT_EQ(copyOf(member->poindsOld.pof64Fitness), copyOf(member->poindsNew.pof64Fitness));
            EXPECT_EQ(member->uoindsOld.uoi32RatchetMutationsPerGenome, member->uoindsNew.uoi32RatchetMutationsPerGenome);
            previous = member;
        }
        EXPECT_EQ(copyOf(previous->poindsOld.ppinoNextIndividual), &uoPopulation->uoindInternalLast);
        EXPECT_EQ(copyOf(uoPopulation->uoindInternalLast.poindsOld.ppinoPreviousIndividual), previous);
        if (generation == 0) continue;
        // The row as the next generation would read it.
        M317ParentRow& row = uoPopulation->uorowParents;
        row.voiStartGeneration(std::int32_t(members.size()), std::int32_t(members.size()));
        ASSERT_TRUE(row.booHasParents()) << generation;
        for (M317IndFemale* member : members)
            ASSERT_EQ(row.inoNextParent(), member);
        EXPECT_EQ(row.inoNextParent(), nullptr);
    }
}

TEST(IndividualFitness, FactorOfNMutations) {
    struct Case {
        double s;
        std::int32_t n;
        double factor;
    };
    const Case cases[] = {
        {0.5, 1, 2.0},
        {0.5, 3, 8.0},
        {-1.0, 1, 0.0},
        {-1.0, 4, 0.0},
        {-0.5, 3, 0.125},
        {0.0, 5, 1.0},
        {-0.01, 2, std::pow(0.99, 2)},
        {2.0, 1, -1.0}, // 1/(1-2) = -1
    };
    for (const Case& c : cases)
        EXPECT_EQ(M317IndFemale::f64FitnessFactor(c.s, c.n), c.factor) << c.s << " " << c.n;
}

TEST(IndividualObject, NewIndividualHasZeroCountsAndRecyclerClass) {
    M317IndFemale individual;
    EXPECT_EQ(individual.uoindsOld.uoi32RatchetMutationsPerGenome, 0);
    EXPECT_EQ(individual.uoindsNew.uoi32BackgroundMutationsPerGenome, 0);
    EXPECT_EQ(individual.i32GetInoClassEnumID(), 1);
    EXPECT_EQ(sizeof(M317IndFemale), 64u); // one cache line
}
