// The population's analysis (clicks, first clicks, equilibrium, meltdown, extinction, phases) and
// its end of generation, driven generation by generation with chosen observations.
#include "M317EngineTestSupport.h"
#include "M317IndFemale.h"
#include "M317PopHumanMito.h"

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

using namespace m317test;

namespace {

class PopulationTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        eCEO.uobooPrefBatchOutputToScreen = true; // dated messages go to the captured screen
        uoPopulation = std::make_unique<M317PopHumanMito>();
    }
    void TearDown() override {
        uoPopulation.reset();
        M317IndFemale::lpinoPopulation = theWorld().inoGetPopulation();
        EngineTest::TearDown();
    }
    // One generation t: the newborns of the last generation had these observations; analysis, then
    // the end of the generation (without individuals).
    void generation(std::int32_t t, std::initializer_list<double> fitness,
                    std::initializer_list<double> ratchet, std::initializer_list<double> background = {0.0},
                    double nt = 100) {
        P(enuPopulationSizeTotal).voiAddObservation(nt);
        for (double x : fitness)
            P(enuFitnessDistributionOverallGenetic).voiAddObservation(x);
        for (double x : ratchet)
            P(enuRatchetMutationsPerGenome).voiAddObservation(x);
        for (double x : background)
            P(enuBackgroundMutationsPerGenome).voiAddObservation(x);
        theWorld().podatWorldtime = t;
        uoPopulation->voiEvolveAndObserveOneStep();
        uoPopulation->voiActualize();
    }
    double count(enuM317Parameter p) { return P(p).uof64ParameterValuesCurrentNumberOfObservations; }
    std::unique_ptr<M317PopHumanMito> uoPopulation;
};

} // namespace

TEST_F(PopulationTest, ConstructionSetsStatesAndSentinels) {
    RunInputs in;
    in.K = 1234.9;
    in.Ri = 4;
    voiSetInputs(in);
    M317PopHumanMito population;
    EXPECT_EQ(M317IndFemale::lpinoPopulation, &population);
    for (const EPopulationState* s : {&population.uopopsOld, &population.uopopsNew}) {
        EXPECT_EQ(s->uoi32Capacity, 1234);
        EXPECT_EQ(s->uoi32NumberOfIndividuals, 0);
        EXPECT_EQ(s->uof64DensityConstraintsFactor, 0.25);
        EXPECT_EQ(s->uof64HighestFitness, 1.0);
    }
    EXPECT_EQ(copyOf(population.uoindInternalFirst.poindsOld.ppinoNextIndividual), &population.uoindInternalLast);
    EXPECT_EQ(copyOf(population.uoindInternalLast.poindsOld.ppinoPreviousIndividual), &population.uoindInternalFirst);
    EXPECT_EQ(copyOf(population.uoindInternalFirst.poindsOld.pof64Fitness), -1e9);
    EXPECT_EQ(population.uopopsOldM317PopHumanMito.uodatDateRatchetPhase1abBorderPassed, -100);
    EXPECT_EQ(population.uopopsOldM317PopHumanMito.uof64ValueBeforeLastClickOfFitnessDown, 1.0);
    EXPECT_TRUE(population.uostrSeriesFitnessClicks.empty());
}

TEST_F(PopulationTest, EquilibriumIsNotRecordedBeforeGenerationThree) {
    // U = 0.1: exp(-U) = 0.904837...
    generation(2, {0.5}, {0});
    EXPECT_EQ(V(enuDateEquillibriumFitnessReached), 0.0);
    generation(3, {0.95}, {0});
    EXPECT_EQ(V(enuDateEquillibriumFitnessReached), 0.0);
    generation(4, {0.9048}, {0});
    EXPECT_EQ(V(enuDateEquillibriumFitnessReached), 3.0);
    EXPECT_NE(uoScreen->str().find("@ 3 Haldanes equillibrium fitness was reached. \n"), std::string::npos)
        << uoScreen->str();
    generation(5, {0.5}, {0});
    EXPECT_EQ(V(enuDateEquillibriumFitnessReached), 3.0); // set once
}

TEST_F(PopulationTest, MeltdownAndExtinction) {
    RunInputs in;
    in.Ri = 2;
    voiSetInputs(in);
    generation(2, {0.4}, {0}, {0}, 0); // Ri * mean < 1 and Nt = 0, but t is not above 2
    EXPECT_EQ(V(enuDateMeltdownStartObserved), 0.0);
    EXPECT_EQ(V(enuExtinctionTimeSingleRun), 0.0);
    generation(3, {0.4}, {0}, {0}, 0);
    EXPECT_EQ(V(enuDateMeltdownStartObserved), 2.0);
    EXPECT_EQ(V(enuExtinctionTimeSingleRun), 2.0);
    EXPECT_NE(uoScreen->str().find("@ 2 mutational meltdown has started. \n@ 2 population went extinct. \n"),
              std::string::npos)
        << uoScreen->str();
}

TEST_F(PopulationTest, RatchetClicksFirstSecondAndLarge) {
    eCEO.uoi32PrefClicksAndGenerationsToScreen = 1;
    generation(3, {1}, {0, 2});
    generation(5, {1}, {1, 3}); // first click: only its date
    EXPECT_EQ(V(enuDateFirstClickRatchet), 4.0);
    EXPECT_EQ(count(enuClickTimeAbsoluteRatchet), 0.0);
    EXPECT_NE(uoScreen->str().find("@ 4\t the first click for Ratchet mutations was recorded. \n"),
              std::string::npos);
    generation(8, {1}, {1});     // no loss
    generation(12, {1}, {3, 4}); // second click: 2 classes, 7 generations after the first
    EXPECT_EQ(V(enuClickSizeRatchet), 2.0);
    EXPECT_EQ(V(enuClickTimeAbsoluteRatchet), 7.0);
    EXPECT_EQ(V(enuClickTimeEffectiveRatchetObserved), 3.5);
    EXPECT_EQ(count(enuRatchetAbsoluteDoubleClickTime), 1.0);
    EXPECT_EQ(V(enuRatchetAbsoluteDurationPhase2), 7.0); // no best-class size: the whole click time
    EXPECT_NE(
        uoScreen->str().find("@\t11\t Ratchet clicknr: \t1\t clicktime(abs): \t7\t clicktime(eff): \t3.5\t "
                             "clicksize:\t2\n"),
        std::string::npos)
        << uoScreen->str();
    generation(15, {1}, {10}); // 7 classes at once
    EXPECT_EQ(V(enuClickSizeRatchet), 7.0);
    EXPECT_EQ(V(enuClickTimeAbsoluteRatchet), 3.0);
    for (enuM317Parameter cl : {enuRatchetAbsoluteSingleClickTime, enuRatchetAbsoluteTripleClickTime,
                                enuRatchetAbsoluteQuatrupleClickTime, enuRatchetAbsoluteQuintupleClickTime})
        EXPECT_EQ(count(cl), 0.0);
    EXPECT_EQ(uoPopulation->uostrSeriesRatchetClicks, " 7 2 0 0 7 3 7 0 0 3");
    EXPECT_EQ(uoPopulation->uoi32SeriesRatchetClicksCounter, 2);
    EXPECT_EQ(count(enuClickTimeEffectiveRatchetObserved), 2.0);
}

TEST_F(PopulationTest, RatchetPhasesOfAClickCycle) {
    eParameter[enuInitialNoForRatchetFromHaigh].Value = 100;
    eParameter[enuDateFirstClickFitnessDown].Value = 1;
    // Nor is the count of the last newborns; the analysis reads it and then starts a new count.
    const auto nor = [](double n) { eParameter[enuObservedNoForRatchet].Value = n; };
    nor(170);
    generation(5, {1}, {1}); // first click at 5
    nor(170);
    generation(6, {1}, {1});
    EXPECT_EQ(count(enuRatchetAbsoluteDurationPhase1a), 0.0);
    nor(150); // below 1.6 * 100
    generation(8, {1}, {1});
    EXPECT_EQ(V(enuRatchetAbsoluteDurationPhase1a), 3.0);
    nor(90); // below 100
    generation(10, {1}, {1});
    EXPECT_EQ(V(enuRatchetAbsoluteDurationPhase1b), 2.0);
    nor(90);
    generation(14, {1}, {2}); // click: phase 2 lasted 4 generations
    EXPECT_EQ(V(enuRatchetAbsoluteDurationPhase2), 4.0);
    EXPECT_EQ(V(enuClickTimeAbsoluteRatchet), 9.0);
    EXPECT_EQ(count(enuRatchetAbsoluteSingleClickTime), 1.0);
    EXPECT_EQ(uoPopulation->uostrSeriesRatchetClicks, " 9 1 3 2 4");
    EXPECT_EQ(uoPopulation->uopopsOldM317PopHumanMito.uodatDateRatchetPhase1abBorderPassed, -100);
    EXPECT_EQ(uoPopulation->uopopsOldM317PopHumanMito.uodatDateRatchetPhase1b2BorderPassed, -100);
    // Both borders passed in one generation: phase 1b lasted 0.
    nor(50);
    generation(16, {1}, {2});
    EXPECT_EQ(V(enuRatchetAbsoluteDurationPhase1a), 2.0);
    EXPECT_EQ(V(enuRatchetAbsoluteDurationPhase1b), 0.0);
}

TEST_F(PopulationTest, ClicksDuringMeltdownGiveNoStatistics) {
    eCEO.uoi32PrefClicksAndGenerationsToScreen = 1;
    generation(5, {0.9}, {1}, {1}); // first clicks of every kind
    EXPECT_EQ(V(enuDateFirstClickFitnessDown), 4.0);
    EXPECT_EQ(V(enuDateFirstClickBackground), 4.0);
    eParameter[enuDateMeltdownStartObserved].Value = 4;
    generation(9, {0.8}, {3}, {2});
    EXPECT_EQ(count(enuClickTimeAbsoluteRatchet), 0.0);
    EXPECT_EQ(count(enuClickTimeAbsoluteBackground), 0.0);
    EXPECT_EQ(count(enuClickTimeAbsoluteFitnessDown), 0.0);
    EXPECT_EQ(uoPopulation->uopopsOldM317PopHumanMito.uodatDateLastClickOfRatchet, 9);
    EXPECT_EQ(uoPopulation->uopopsOldM317PopHumanMito.uof64ValueBeforeLastClickOfRatchet, 3.0);
    EXPECT_NE(
        uoScreen->str().find("@\t8\t a new Ratchet click occurred during \tmeltdown\t clicktime(abs):\t4\t "
                             "clicktime(eff):\t2\t clicksize:\t2\n"),
        std::string::npos)
        << uoScreen->str();
    // The fitness series still grows during meltdown.
    EXPECT_EQ(uoPopulation->uoi32SeriesFitnessClicksCounter, 2);
}

TEST_F(PopulationTest, FitnessAndBackgroundClickStatistics) {
    generation(3, {0.8, 1.0}, {0}, {0}); // best stays 1: no fitness-down click
    EXPECT_EQ(V(enuDateFirstClickFitnessDown), 0.0);
    generation(4, {0.5, 0.8}, {0}, {1, 2}); // highest fell to 0.8, background minimum rose to 1
    EXPECT_EQ(V(enuDateFirstClickFitnessDown), 3.0);
    EXPECT_EQ(V(enuDateFirstClickBackground), 3.0);
    generation(10, {0.5, 0.6}, {0}, {3});
    EXPECT_DOUBLE_EQ(V(enuClickSizeFitnessDown), 0.25);
    EXPECT_EQ(V(enuClickTimeAbsoluteFitnessDown), 6.0);
    EXPECT_DOUBLE_EQ(V(enuEffectiveClickTimeFitnessDown), 24.0);
    EXPECT_EQ(V(enuClickSizeBackground), 2.0);
    EXPECT_EQ(V(enuClickTimeAbsoluteBackground), 6.0);
    EXPECT_EQ(V(enuClickTimeEffectiveBackgroundObserved), 3.0);
    EXPECT_EQ(uoPopulation->uostrSeriesFitnessClicks, " 4 0.2 6 0.25");

    // Fitness increases: the lowest newborn fitness rises above 1.
    generation(11, {1.5, 2.0}, {0}, {3});
    EXPECT_EQ(V(enuDateFirstClickFitnessIncr), 10.0);
    generation(13, {3.0}, {0}, {3});
    EXPECT_DOUBLE_EQ(V(enuClickSizeFitnessInc), 1.0);
    EXPECT_EQ(V(enuClickTimeAbsoluteFitnessIncr), 2.0);
    EXPECT_EQ(V(enuEffectiveClickTimeFitnessIncr), 2.0);
}

TEST_F(PopulationTest, SeriesStopGrowingAtTheirLimits) {
    RunInputs in;
    in.Cend = 1;
    in.Ri = 10; // no meltdown while the best fitness falls
    voiSetInputs(in);
    double best = 1.0;
    for (std::int32_t t = 3; t < 10; ++t) {
        best *= 0.9;
        generation(t, {best}, {static_cast<double>(t)});
    }
    EXPECT_EQ(uoPopulation->uoi32SeriesFitnessClicksCounter, 2);
    EXPECT_EQ(uoPopulation->uoi32SeriesRatchetClicksCounter, 2);
    EXPECT_EQ(count(enuClickTimeAbsoluteRatchet), 6.0); // statistics go on
    EXPECT_EQ(count(enuClickTimeAbsoluteFitnessDown), 6.0);
    uoPopulation->voiClearClickSeries();
    EXPECT_TRUE(uoPopulation->uostrSeriesRatchetClicks.empty());
    EXPECT_EQ(uoPopulation->uoi32SeriesFitnessClicksCounter, 0);
}

TEST_F(PopulationTest, NoNewbornsGetTheFactorOfAnEmptyPopulation) {
    RunInputs in;
    in.Ri = 4;
    voiSetInputs(in);
    uoPopulation->uopopsNew.uof64SumOfCurrentReproCapacity = 77;
    uoPopulation->voiActualize();
    EXPECT_EQ(uoPopulation->uopopsOld.uof64DensityConstraintsFactor, 0.25);
    EXPECT_EQ(M317IndFemale::lof64CurrentDensityConstraintsTimesReproCapacInitial, 1.0);
    EXPECT_EQ(uoPopulation->uopopsOld.uof64SumOfCurrentReproCapacity, 0.0);
    EXPECT_EQ(P(enuPopulationSizeTotal).Value, 0.0);
    EXPECT_EQ(count(enuPopulationSizeTotal), 1.0);
    theWorld().podatWorldtime = 3;
    uoPopulation->voiEvolveAndObserveOneStep();
    EXPECT_EQ(V(enuExtinctionTimeSingleRun), 2.0);
}

TEST_F(PopulationTest, DensityRegulationAndUncontrolledIncrease) {
    RunInputs in;
    in.K = 100;
    in.Ri = 4;
    voiSetInputs(in);
    uoPopulation->uopopsNew.uoi32NumberOfIndividuals = 120;
    uoPopulation->uopopsNew.uof64SumOfCurrentReproCapacity = 480;
    uoPopulation->voiActualize();
    EXPECT_DOUBLE_EQ(uoPopulation->uopopsOld.uof64DensityConstraintsFactor, 100.0 / 480.0);
    EXPECT_DOUBLE_EQ(M317IndFemale::lof64CurrentDensityConstraintsTimesReproCapacInitial,
                     100.0 / 480.0 * 4.0);
    uoPopulation->uopopsNew.uof64SumOfCurrentReproCapacity = 20; // fewer than K expected: factor 1
    uoPopulation->voiActualize();
    EXPECT_EQ(uoPopulation->uopopsOld.uof64DensityConstraintsFactor, 1.0);
    EXPECT_FALSE(eCEO.uobooStopOnCompletionOfEvolveLoop);
    uoPopulation->uopopsNew.uof64SumOfCurrentReproCapacity = 1e81;
    uoPopulation->voiActualize();
    EXPECT_TRUE(eCEO.uobooStopOnCompletionOfEvolveLoop);
    EXPECT_NE(uoScreen->str().find(
                  "Uncontrolled fitness increase: Population uopopsNew.uof64SumOfCurrentReproCapacity "
                  "> 1e80 \nEvolution will be stopped. \n"),
              std::string::npos);
    eCEO.uobooStopOnCompletionOfEvolveLoop = false;
}

TEST_F(PopulationTest, NeutralRatchetStillClicks) {
    RunInputs in;
    in.K = 100;
    in.Ur = 1;
    in.Sr = 0;
    in.Tend = 150;
    uoPopulation.reset();
    strRun(in);
    EXPECT_GT(V(enuDateFirstClickRatchet), 0.0);
    EXPECT_GT(count(enuClickTimeAbsoluteRatchet), 0.0);
    EXPECT_EQ(V(enuDateFirstClickFitnessDown), 0.0);
    EXPECT_EQ(V(enuInitialNoForRatchetFromHaigh), 0.0);
    // Without a best-class size every phase 2 is the whole click time.
    EXPECT_EQ(P(enuRatchetAbsoluteDurationPhase2).uof64ParameterValuesSumOfAllObservations,
              P(enuClickTimeAbsoluteRatchet).uof64ParameterValuesSumOfAllObservations);
}

namespace {

// Distinct addresses standing for individuals (the row never follows them).
EIndividual* inoFake(int i) {
    return reinterpret_cast<EIndividual*>(std::uintptr_t(i + 1) * 16);
}

// Reads every parent the row hands out, recording `newbornsPerParent` newborns (numbered from
// `firstNewborn`) after each; returns the parents read.
std::vector<EIndividual*> vctGeneration(M317ParentRow& row, int parents, int size, int newborns,
                                        int firstNewborn) {
    row.voiStartGeneration(parents, size);
    std::vector<EIndividual*> read;
    int recorded = 0;
    for (int p = 0; p < parents || recorded < newborns; ++p) {
        if (EIndividual* parent = row.inoNextParent()) read.push_back(parent);
        // Newborns spread evenly over the parents (all of them after the last parent).
        const int due = parents == 0 ? newborns : std::min(newborns, int(std::int64_t(p + 1) * newborns / parents));
        while (recorded < due) row.voiRecordNewborn(inoFake(firstNewborn + recorded++));
    }
    return read;
}

std::vector<EIndividual*> vctFakes(int first, int count) {
    std::vector<EIndividual*> fakes;
    for (int i = 0; i < count; ++i) fakes.push_back(inoFake(first + i));
    return fakes;
}

} // namespace

TEST(ParentRow, HandsOutLastGenerationsNewbornsInOrderAcrossTheRingsEnd) {
    // A size of 3000 gives a ring of 7142 places; the generations of 3000, 3500 and 3200 wrap it.
    M317ParentRow row;
    EXPECT_TRUE(vctGeneration(row, 0, 3000, 3000, 0).empty());
    EXPECT_FALSE(row.booHasParents());
    EXPECT_EQ(vctGeneration(row, 3000, 3000, 3500, 10000), vctFakes(0, 3000));
    EXPECT_TRUE(row.booHasParents());
    EXPECT_EQ(vctGeneration(row, 3500, 3000, 3200, 20000), vctFakes(10000, 3500));
    EXPECT_EQ(vctGeneration(row, 3200, 3000, 100, 30000), vctFakes(20000, 3200));
    EXPECT_EQ(vctGeneration(row, 100, 3000, 0, 0), vctFakes(30000, 100));
}

TEST(ParentRow, RowThatDoesNotDescribeTheParentsIsNotUsed) {
    M317ParentRow row;
    // Newborns recorded while no parent is read fill the ring: the next generation walks without
    // the row, and the one after has it again.
    vctGeneration(row, 0, 3000, 8000, 0);
    EXPECT_TRUE(vctGeneration(row, 8000, 3000, 2000, 10000).empty());
    EXPECT_FALSE(row.booHasParents());
    EXPECT_EQ(vctGeneration(row, 2000, 3000, 2000, 20000), vctFakes(10000, 2000));
    // A population that has not the number of newborns recorded (its list was built elsewhere).
    EXPECT_TRUE(vctGeneration(row, 1999, 3000, 10, 0).empty());
    EXPECT_FALSE(row.booHasParents());
}

TEST(ParentRow, GrowsWithThePopulationKeepingTheRecordedNewborns) {
    M317ParentRow row;
    vctGeneration(row, 0, 100, 4000, 0);
    // 4000 parents outgrow the ring made for a size of 100 (4197 places): it grows to 8597 and
    // keeps them; their 8000 newborns wrap around its end, and it grows again to keep them.
    EXPECT_EQ(vctGeneration(row, 4000, 100, 8000, 10000), vctFakes(0, 4000));
    EXPECT_EQ(vctGeneration(row, 8000, 100, 50, 30000), vctFakes(10000, 8000));
}
