// World histories end to end through the world's operations: lifecycle, predictions, resource
// checks, end conditions, reproducibility and the science checks of small seeded populations.
#include "EERandom.h"
#include "M317EngineTestSupport.h"
#include "M317IndFemale.h"
#include "SMemoryRecycler.h"

#include <cmath>
#include <cstdint>
#include <ctime>
#include <fstream>

using namespace m317test;

namespace {

class WorldTest : public EngineTest {};

// Every record of the list in its table form, without the wall-clock figures (timev, timwh, minds)
// and the work count.
std::string strListWithoutTimings() {
    std::string text;
    for (int p = 1; p <= i32LastOutputParameter; ++p) {
        if (p == enuEvoTimeInLastEvolveAnalyzeLoop || p == enuEvoTimeInCurrentSingleRunObservedSeconds ||
            p == enuPerformanceMINDSInCurrentSingleRun || p == enuGigaIndividualsInCurrentSingleRunObserved)
            continue;
        text += eParameter[p].strPrintTableversionValues() + "\t";
    }
    return text;
}

// 64-bit FNV-1a of a text: a compact pin of a whole run's results.
std::uint64_t u64Fingerprint(const std::string& text) {
    std::uint64_t h = 1469598103934665603ULL;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    return h;
}

} // namespace

TEST_F(WorldTest, IdentityCommandsAndHelp) {
    M317WorldRatchet& w = theWorld();
    EXPECT_EQ(w.i32GetEngineID(), 2);
    EXPECT_EQ(w.strGetEngineID(), "002");
    EXPECT_EQ(w.i32HighestHeapIndexNeeded(), 2);
    EXPECT_EQ(w.strGetClassName(), "WorldRatchet");
    EXPECT_EQ(w.strGetConsolePromptID(), "world");
    EXPECT_EQ(w.podatTimeresolution, 1);
    EXPECT_EQ(w.strCheckIntegrityOfParametersList(), "#");
    EXPECT_EQ(w.strExecuteCommand("help"), " failed!");
    EXPECT_EQ(
        w.strExecuteCommand("key 1 2 3").rfind(" ... failed! The old command \"key\" is no longer used", 0),
        0u);
    // The internal command of a simulate command is not accepted from users.
    EXPECT_EQ(w.strExecuteCommand("unencodedkey 1 2 3").rfind(" ... failed! The old command", 0), 0u);
    EXPECT_EQ(w.strExecuteCommand("uncodedkey 1 2 3"), " failed!");
    const std::string help = w.strCmdHelp();
    EXPECT_NE(help.find("simulator M317 release 6g International_Windows_Client :\n"), std::string::npos)
        << help;
    EXPECT_NE(help.find("simulate <parameters> \t runs a standard world history"), std::string::npos);

    const int errors = eConsole.i32GetNumberOfErrors();
    w.voiActualize();
    w.voiEvolveWorldEngineSpecificOneStep();
    EXPECT_EQ(eConsole.i32GetNumberOfErrors(), errors + 2);
}

TEST_F(WorldTest, PreparingRecordsSeedPredictionsAndAnnouncement) {
    RunInputs in;
    in.K = 1000;
    in.Ur = 0.5;
    in.Sr = -0.1;
    in.Ri = 2;
    in.Tend = 1e6;
    voiSetInputs(in);
    eParameter[enuErrors].Value = 3;
    ASSERT_EQ(theWorld().strResetForNewSingleRun(""), "");
    EXPECT_EQ(V(enuErrors), 0.0);
    EXPECT_EQ(V(enuResultIsIntermediate), 1.0);
    EXPECT_EQ(V(enuSeedForRNDGenerator), 12345.0);
    EXPECT_EQ(eRandom.poi32InitialSeed, 12345);
    EXPECT_DOUBLE_EQ(V(enuInitialNoForRatchetFromHaigh), 6.737946999085467);
    EXPECT_EQ(V(enuInitialNoForBackground), 0.0);
    EXPECT_NEAR(V(enuClickTimeEffectiveRatchetPredictedLL144), 47.86042872827188, 1e-9);
    EXPECT_EQ(V(enuClickTimeEffectiveBackgroundPredictedLL144), 1e300); // no background mutations
    EXPECT_NEAR(V(enuDateMeltdownStartPrediction), 314.86483362638745, 1e-8);
    // The run ends at the meltdown date, the earliest of the predicted ends.
    EXPECT_NEAR(V(enuGigaIndividualsPredicted), 314.86483362638745 * 1000 / 1e9, 1e-12);
    EXPECT_EQ(V(enuPerformanceMINDSInCurrentSingleRun), 50.0);
    EXPECT_EQ(P(enuFitnessDistributionOverallGenetic).uof64ParameterValuesCurrentNumberOfObservations, 1.0);
    const std::string screen = uoScreen->str();
    EXPECT_NE(screen.find("\nA new simulation has been prepared at "), std::string::npos);
    EXPECT_NE(screen.find("\n\t Population size = 1000 (= 0.0858307 MB)"), std::string::npos) << screen;
    EXPECT_NE(screen.find("\n\t RNDseed = 12345\npredicting\n\t Ratchet size of best class = 6.73795"),
              std::string::npos);
    EXPECT_EQ(screen.find("Background clicktime guess"), std::string::npos); // 1e300 is not shown
    EXPECT_NE(screen.find("\n\nThis key may end after 315 timesteps = "), std::string::npos);

    // Advantageous ratchet mutations: click time 5.859874/(U s K), 5-fold increase after ln5/ln(1+s) clicks.
    in.Ur = 0.2;
    in.Sr = 0.5;
    voiSetInputs(in);
    ASSERT_EQ(theWorld().strResetForNewSingleRun(""), "");
    EXPECT_DOUBLE_EQ(V(enuClickTimeEffectiveRatchetPredictedLL144), 0.058598739999999996);
    EXPECT_EQ(V(enuDateMeltdownStartPrediction), 1e300);
    EXPECT_NEAR(V(enuGigaIndividualsPredicted), 0.23259962914419163 * 1000 / 1e9, 1e-15);
    EXPECT_EQ(V(enuInitialNoForRatchetFromHaigh), 0.0);
}

TEST_F(WorldTest, PredictionSentinelsAndTinyBestClass) {
    struct Case {
        double ub, sb, ur, sr, tcbpr, tcrpr, mmpr;
    };
    // No mutations at all, neutral ratchet only, and a lethal ratchet whose best class is empty.
    const Case cases[] = {
        {0, 0, 0, 0, 1e300, 1e300, 1e100},
        {0, 0, 0.5, 0, 1e300, 2.0, 1e100},
        {0, 0, 0.1, -1, 1e300, 0, 0},
    };
    for (const Case& c : cases) {
        RunInputs in;
        in.K = 20;
        in.Ub = c.ub;
        in.Sb = c.sb;
        in.Ur = c.ur;
        in.Sr = c.sr;
        voiSetInputs(in);
        ASSERT_EQ(theWorld().strResetForNewSingleRun(""), "");
        EXPECT_EQ(V(enuClickTimeEffectiveBackgroundPredictedLL144), c.tcbpr);
        if (c.sr == -1) {
            // Lethal mutations: the meltdown is predicted at the click time itself.
            const double n0 = 20 * std::exp(-0.1);
            const double tc = 5.859874 / (0.1 * (1 - std::exp((n0 / 20 - 1) / (n0 * 0.1)))) + std::exp(n0);
            EXPECT_DOUBLE_EQ(V(enuClickTimeEffectiveRatchetPredictedLL144), tc);
            EXPECT_EQ(V(enuDateMeltdownStartPrediction), V(enuClickTimeEffectiveRatchetPredictedLL144));
        } else {
            EXPECT_DOUBLE_EQ(V(enuClickTimeEffectiveRatchetPredictedLL144), c.tcrpr);
            EXPECT_EQ(V(enuDateMeltdownStartPrediction), c.mmpr);
        }
    }
    RunInputs tiny;
    tiny.K = 10;
    tiny.Ur = 5;
    tiny.Sr = -0.01; // n0 = 10 exp(-500), below 1e-20
    voiSetInputs(tiny);
    ASSERT_EQ(theWorld().strResetForNewSingleRun(""), "");
    EXPECT_DOUBLE_EQ(V(enuClickTimeEffectiveRatchetPredictedLL144), 1.38 / 5);
}

TEST_F(WorldTest, ResourceChecksRefuseARunBeforeItStarts) {
    eCEO.uof64PrefAcceptKeyRAMmaximumMB = 10;
    RunInputs in;
    in.K = 200000; // about 17.2 MB
    const std::string report = strRun(in);
    EXPECT_EQ(report, " failed! Reset was not possible.");
    const std::string screen = uoScreen->str();
    EXPECT_NE(
        screen.find(
            "Key may be too complex for this machine: requires more RAM than preferences allow (17.1661 "
            "needed > 10 allowed maximum)\n"),
        std::string::npos)
        << screen;
    EXPECT_NE(
        screen.find("\nKey did not meet the RAM or computing time constraints set in the preferences file."),
        std::string::npos);
    EXPECT_EQ(theWorld().podatWorldtime, 0);

    voiSetInputs(in);
    EXPECT_EQ(theWorld().strResetForNewSingleRun(""), " failed! Key did not meet requirements.");

    eCEO.uof64PrefAcceptKeyRAMmaximumMB = 1e6;
    eCEO.uof64PrefAcceptKeyRAMminimumMB = 100;
    eCEO.uof64PrefAcceptKeyComputingTimeMinimumHours = 1000;
    eCEO.uof64PrefAcceptKeyComputingTimeMaximumDays = 1e-9;
    uoScreen->clear();
    EXPECT_EQ(theWorld().strResetForNewSingleRun(""), " failed! Key did not meet requirements.");
    for (const char* line : {"Key is not worthy of this machine: requires too little RAM (",
                             "Key runs longer than you allowed in preferences (",
                             "Key is not worthy of this machine: requires too little computing time ("})
        EXPECT_NE(uoScreen->str().find(line), std::string::npos) << line;

    eCEO.uof64PrefEEPerformance = 0;
    EXPECT_EQ(theWorld().strResetForNewSingleRun(""), " failed! No performance available.");
}

TEST_F(WorldTest, FractionalCarryingCapacityBuildsTheCeiling) {
    RunInputs in;
    in.K = 2.5;
    in.Ri = 10;
    in.Ur = 0;
    in.Tend = 1; // generation 1 only: the initial population is analysed and actualised
    const std::string report = strRun(in);
    EXPECT_EQ(report.rfind("#\nWorldhistory has ended at generation \t1\nCurrent population size is \t3", 0),
              0u)
        << report;
    // Capacity 2 over the sum 2.5 * Ri: the expected daughters per unit of fitness.
    EXPECT_DOUBLE_EQ(M317IndFemale::lof64CurrentDensityConstraintsTimesReproCapacInitial, 2.0 / 25.0 * 10.0);
    EXPECT_EQ(V(enuResultIsIntermediate), 0.0);
}

TEST_F(WorldTest, ZeroClicksEndsAfterTheFirstGeneration) {
    RunInputs in;
    in.Cend = 0;
    const std::string report = strRun(in);
    EXPECT_EQ(report.rfind("#\nWorldhistory has ended at generation \t1\n", 0), 0u) << report;
    EXPECT_EQ(V(enuCurrentWorldTime), 1.0);
}

TEST_F(WorldTest, RunEndsAtTend) {
    RunInputs in;
    in.Tend = 37;
    const std::string report = strRun(in);
    EXPECT_EQ(report.rfind("#\nWorldhistory has ended at generation \t37\nCurrent population size is \t", 0),
              0u);
    EXPECT_EQ(V(enuResultIsIntermediate), 0.0);
    EXPECT_EQ(V(enuErrors), 0.0);
    EXPECT_GT(V(enuGigaIndividualsInCurrentSingleRunObserved), 36 * 150 / 1e9);
    EXPECT_EQ(P(enuPopulationSizeTotal).uof64ParameterValuesCurrentNumberOfObservations, 37.0);
    EXPECT_NE(uoScreen->str().find("Evolution has started ... To interrupt evolution"), std::string::npos);
}

TEST_F(WorldTest, ExtinctionSetsTexAndEndsTheRun) {
    RunInputs in;
    in.K = 50;
    in.Ri = 2;
    in.Ur = 2;
    in.Sr = -1; // only exp(-2) of the daughters survive: fewer than their mothers
    in.Tend = 1000;
    const std::string report = strRun(in);
    EXPECT_NE(report.find("\nCurrent population size is \t0\n*** Population is extinct."), std::string::npos)
        << report;
    const double tex = V(enuExtinctionTimeSingleRun);
    EXPECT_GT(tex, 2.0);
    EXPECT_EQ(theWorld().podatWorldtime, tex + 1); // the generation whose analysis saw Nt = 0
    EXPECT_EQ(P(enuPopulationSizeTotal).Value, 0.0);
    EXPECT_GT(V(enuDateMeltdownStartObserved), 0.0);
    EXPECT_EQ(V(enuResultIsIntermediate), 0.0);
    // A world with an extinct population does nothing more.
    const std::int32_t t = theWorld().podatWorldtime;
    theWorld().voiEvolveAndObserveOneStep();
    EXPECT_EQ(theWorld().podatWorldtime, t);
}

TEST_F(WorldTest, AdvantageousMutationsRaiseFitnessAboveFive) {
    RunInputs in;
    in.K = 300;
    in.Ur = 0.5;
    in.Sr = 0.5; // each mutation doubles fitness
    in.Tend = 1000;
    const std::string report = strRun(in);
    EXPECT_GT(P(enuFitnessDistributionOverallGenetic).f64GetGaussObservedMean(), 5.0);
    EXPECT_LT(theWorld().podatWorldtime, 1000);
    EXPECT_EQ(V(enuResultIsIntermediate), 0.0);
    EXPECT_EQ(report.find("extinct"), std::string::npos);
}

TEST_F(WorldTest, LethalMutationsLeaveFitnessZeroNewborns) {
    RunInputs in;
    in.K = 500;
    in.Ur = 0.3;
    in.Sr = -1;
    in.Tend = 20;
    strRun(in);
    // Newborns with a new mutation have fitness 0; all others keep fitness 1 (no mutation survives).
    const SParameterData& df = P(enuFitnessDistributionOverallGenetic);
    EXPECT_EQ(df.f64GetObservedMinimum(), 0.0);
    EXPECT_EQ(df.f64GetObservedMaximum(), 1.0);
    EXPECT_NEAR(df.f64GetGaussObservedMean(), std::exp(-0.3), 0.06);
    EXPECT_EQ(P(enuRatchetMutationsPerGenome).f64GetObservedMinimum(), 0.0);
}

// A run with both kinds of mutations that clicks several times within 300 generations.
static RunInputs mixedMutationsRun() {
    RunInputs in;
    in.K = 300;
    in.Ur = 0.3;
    in.Sr = -0.05;
    in.Ub = 0.2;
    in.Sb = -0.1;
    in.Tend = 300;
    return in;
}

TEST_F(WorldTest, FixedSeedReproducesTheRunBitForBit) {
    RunInputs in = mixedMutationsRun();
    strRun(in);
    const std::string first = strListWithoutTimings();
    const std::string firstFitness = theWorld().inoGetPopulation()->uostrSeriesFitnessClicks;
    const std::string firstRatchet = theWorld().inoGetPopulation()->uostrSeriesRatchetClicks;
    EXPECT_GT(V(enuDateFirstClickRatchet), 0.0);
    EXPECT_FALSE(firstRatchet.empty());
    strRun(in);
    EXPECT_EQ(strListWithoutTimings(), first);
    EXPECT_EQ(theWorld().inoGetPopulation()->uostrSeriesFitnessClicks, firstFitness);
    EXPECT_EQ(theWorld().inoGetPopulation()->uostrSeriesRatchetClicks, firstRatchet);
    in.rndseed = 54321;
    strRun(in);
    EXPECT_NE(strListWithoutTimings(), first);
}

TEST_F(WorldTest, FixedSeedRunMatchesItsReference) {
    // The results of this run were recorded with the plain two-pass generation step; any change to
    // a draw, an observation or a click shows here.
    const RunInputs in = mixedMutationsRun();
    strRun(in);
    const M317PopHumanMito& population = *theWorld().inoGetPopulation();
    const std::string all = strListWithoutTimings() + "|" + population.uostrSeriesFitnessClicks + "|" +
                            population.uostrSeriesRatchetClicks;
    EXPECT_EQ(u64Fingerprint(all), 16178730697231409249ULL);
}

TEST_F(WorldTest, WalkByTheRowOfParentsGivesThePlainWalksResults) {
    // The row only decides what is asked from memory ahead: every record, both click series, the
    // generator and the recycler end the same as with the plain walk, whatever the run does.
    RunInputs advantageous = mixedMutationsRun();
    advantageous.Sb = 0.02;
    RunInputs lethal = mixedMutationsRun();
    lethal.Sr = -1;
    lethal.Ri = 3;
    RunInputs extinct = mixedMutationsRun();
    extinct.Ri = 1.05;
    extinct.Ub = 1.0;
    RunInputs mixed = mixedMutationsRun();
    for (const RunInputs* run : {&mixed, &advantageous, &lethal, &extinct}) {
        const RunInputs& in = *run;
        std::string results[2];
        for (bool byRow : {false, true}) {
            M317PopHumanMito::lobooWalkByParentRow = byRow;
            strRun(in);
            const M317PopHumanMito& population = *theWorld().inoGetPopulation();
            if (run == &extinct) {
                EXPECT_GT(V(enuExtinctionTimeSingleRun), 0.0);
            }
            results[byRow] = strListWithoutTimings() + "|" + population.uostrSeriesFitnessClicks + "|" +
                             population.uostrSeriesRatchetClicks + "|" + std::to_string(eRandom.poi32TQ_iy) +
                             "|" + std::to_string(eMemory.povctMultiHeap[1].poi32ObjectsCounter);
        }
        M317PopHumanMito::lobooWalkByParentRow = true;
        EXPECT_EQ(results[1], results[0]) << "Sr " << in.Sr << " Sb " << in.Sb << " Ri " << in.Ri;
    }
}

TEST_F(WorldTest, SeedZeroRecordsAClockSeed) {
    RunInputs in;
    in.rndseed = 0;
    in.Tend = 3;
    const std::int32_t before = EERandom::i32SeedFromTime(std::time(nullptr));
    strRun(in);
    const std::int32_t after = EERandom::i32SeedFromTime(std::time(nullptr));
    EXPECT_GE(V(enuSeedForRNDGenerator), before);
    EXPECT_LE(V(enuSeedForRNDGenerator), after);
    EXPECT_EQ(eRandom.poi32InitialSeed, V(enuSeedForRNDGenerator));
}

TEST_F(WorldTest, SecondRunWhileTheWorldTimeRunsIsRefused) {
    RunInputs in;
    in.Tend = 2;
    strRun(in);
    EXPECT_EQ(
        theWorld().strSingleRunSimulateWorldHistory("").rfind("To run (a complete) worldhistory is only", 0),
        0u);
    EXPECT_EQ(theWorld().f64CurrentPerfomance(), V(enuPerformanceMINDSInCurrentSingleRun));
}

TEST_F(WorldTest, MissingPerformanceIsMeasuredFirst) {
    eCEO.uof64PrefEEPerformance = 0;
    eCEO.uof64PrefAcceptKeyRAMmaximumMB = 0.5; // a performance-test population of 5825
    RunInputs in;
    in.Tend = 5;
    strRun(in);
    EXPECT_GT(eCEO.uof64PrefEEPerformance, 0.0);
    const std::string screen = uoScreen->str();
    EXPECT_NE(screen.find("\nTesting evolutionary performance may take some moments ... "),
              std::string::npos);
    EXPECT_NE(screen.find(" MINDS (= Million INDividuals per Second). That means "), std::string::npos);
    EXPECT_NE(screen.find("one second if population (size=5825.42) occupies 0.5 MegaByte RAM"),
              std::string::npos)
        << screen;
    // The run itself used its own inputs again.
    EXPECT_EQ(V(enuPopulationsCarryingCapacity), 200.0);
    EXPECT_EQ(V(enuMutationRateRatchet), 0.1);
    EXPECT_EQ(theWorld().podatWorldtime, 5);
}

TEST_F(WorldTest, PerformanceTestRestoresTheWorld) {
    eCEO.uof64PrefAcceptKeyRAMmaximumMB = 0.2;
    voiSetInputs(RunInputs{});
    const double minds = theWorld().f64CurrentPerfomance();
    EXPECT_GT(minds, 0.0);
    EXPECT_EQ(theWorld().podatWorldtime, 0);
    EXPECT_EQ(theWorld().inoGetPopulation()->i32GetLowerObjectsCounter(), 0);
    EXPECT_EQ(V(enuPopulationsCarryingCapacity), 200.0);
    EXPECT_EQ(V(enuReproductiveCapacityInitial), 2.0);
    EXPECT_EQ(V(enuWorldhistoryEndDate), 100.0);
    EXPECT_EQ(V(enuResultIsIntermediate), 1.0);
    EXPECT_EQ(P(enuFitnessDistributionOverallGenetic).uof64ParameterValuesCurrentNumberOfObservations, 0.0);
}

TEST_F(WorldTest, BackgroundMutationsSettleAtHaldanesEquilibrium) {
    // No ratchet mutations; background mutations so harmful that their best class never empties:
    // mutation-selection balance gives mean fitness exp(-U).
    RunInputs in;
    in.K = 3000;
    in.Ur = 0;
    in.Ub = 0.2;
    in.Sb = -0.5;
    in.Tend = 60;
    strRun(in);
    EXPECT_GT(V(enuDateEquillibriumFitnessReached), 2.0);
    EXPECT_LT(V(enuDateEquillibriumFitnessReached), 20.0);
    // Average over the last generations via the click-free fitness record of the last newborns.
    EXPECT_NEAR(P(enuFitnessDistributionOverallGenetic).f64GetGaussObservedMean(), std::exp(-0.2), 0.01);
    EXPECT_EQ(V(enuDateFirstClickBackground), 0.0);
}

TEST_F(WorldTest, BestClassMatchesHaighsSize) {
    // K exp(U/s): 10000 exp(-1) = 3679 newborns without ratchet mutations once the population has
    // reached its equilibrium, long before the first click.
    RunInputs in;
    in.K = 10000;
    in.Ur = 0.1;
    in.Sr = -0.1;
    in.Tend = 80;
    strRun(in);
    EXPECT_DOUBLE_EQ(V(enuInitialNoForRatchetFromHaigh), 10000 * std::exp(-1.0));
    EXPECT_EQ(V(enuDateFirstClickRatchet), 0.0);
    EXPECT_NEAR(P(enuObservedNoForRatchet).Value, 3679, 300);
}

TEST_F(WorldTest, RatchetClicksAtAboutThePredictedRate) {
    // A small population with a fast ratchet: the mean effective click time lies near the prediction.
    RunInputs in;
    in.K = 200;
    in.Ur = 0.5;
    in.Sr = -0.02;
    in.Ri = 10;
    in.Cend = 60;
    in.Tend = 100000;
    strRun(in);
    const SParameterData& etcr = P(enuClickTimeEffectiveRatchetObserved);
    EXPECT_EQ(etcr.uof64ParameterValuesCurrentNumberOfObservations, 60.0);
    const double predicted = V(enuClickTimeEffectiveRatchetPredictedLL144);
    EXPECT_GT(etcr.f64GetGaussObservedMean(), predicted / 3) << predicted;
    EXPECT_LT(etcr.f64GetGaussObservedMean(), predicted * 3) << predicted;
    // The series hold at most Cend + 1 ratchet and 2 Cend fitness elements.
    EXPECT_LE(theWorld().inoGetPopulation()->uoi32SeriesRatchetClicksCounter, 61);
    EXPECT_LE(theWorld().inoGetPopulation()->uoi32SeriesFitnessClicksCounter, 120);
}

TEST_F(WorldTest, KillFileEndsTheRunAfterItsGenerationAsIntermediate) {
    eCEO.uoi32PrefFastInterruptIntervall = 50;
    eCEO.uoi32IndividualsSinceInterruptCheckFast = 0;
    std::ofstream("kill.txt") << "stop";
    RunInputs in;
    in.Tend = 1000;
    const std::string report = strRun(in);
    EXPECT_NE(report.find("\nUser caused an error by interrupting evolution."), std::string::npos) << report;
    EXPECT_EQ(V(enuResultIsIntermediate), 1.0);
    EXPECT_LT(theWorld().podatWorldtime, 5);
    EXPECT_FALSE(eCEO.uobooStopOnCompletionOfEvolveLoop);
    eCEO.uobooStopExecutingScriptOnCompletionOfThisCommand = false;
    eCEO.uoi32PrefFastInterruptIntervall = 10000;
}

TEST_F(WorldTest, NextRunReusesRecycledIndividuals) {
    // A population that dies out leaves all its individuals on heap 1.
    RunInputs in;
    in.K = 400;
    in.Ur = 2;
    in.Sr = -1;
    in.Tend = 1000;
    strRun(in);
    ASSERT_NE(V(enuExtinctionTimeSingleRun), 0.0);
    const std::int32_t onHeap = eMemory.povctMultiHeap[1].poi32ObjectsCounter;
    ASSERT_GE(onHeap, 400);
    // Generation 1 only builds and actualises the initial population: all 400 came from heap 1.
    in.Tend = 1;
    strRun(in);
    EXPECT_EQ(eMemory.povctMultiHeap[1].poi32ObjectsCounter, onHeap - 400);
    EXPECT_EQ(theWorld().inoGetPopulation()->i32GetLowerObjectsCounter(), 400);
}

TEST_F(WorldTest, PopulationInfoForCrashReports) {
    RunInputs in;
    in.Tend = 2;
    strRun(in);
    const std::string info = strPopInfo();
    EXPECT_EQ(info.rfind("#\nInformation about population ", 0), 0u) << info;
}
