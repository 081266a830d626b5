/*
 * Holds the simulator's parameter table and the operations on it. A compile-time table gives each
 * parameter its identifiers, texts, type, access, range, default and statistics. It seeds both a
 * read-only copy kept for resets and the live global eParameter, which the rest of the program
 * reads and writes. The integrity check confirms that records sit at the positions their codes
 * name and that no symbol occurs inside another record's identifiers. Three printers walk the
 * range from the first input to the last output parameter, and two reset functions clear either
 * the output statistics or the whole list.
 */
#include "M317Glob.h"

// The records in position order: code, short symbol, long name, output text (55 characters), help
// text, data type, accessibility, minimum, maximum, default, value, sum, count, sum of squares.
constexpr M317ParametersList mocaM317InitialParametersInit = {{
    {enuM317FirstSpecificParameterMinusOne, "enuM317FirstSpecificParameterMinusOne",
     "enuM317FirstSpecificParameterMinusOne", "enuM317FirstSpecificParameterMinusOne .............. : ",
     "Bracket of the parameters list; no meaning of its own.", enuFlagValue, enuAccessNone, 0.0, 0.0, 0.0,
     0.0, 0.0, 0.0, 0.0},
    {enuPopulationsCarryingCapacity, "K", "PopulationsCarryingCapacity",
     "Carrying capacity of the population (K) ............ : ",
     "Carrying capacity: the initial population size and the target of density regulation.", enuRealValue,
     enuAccessInput, 1.0, 1e9, 100000.0, 100000.0, 0.0, 0.0, 0.0},
    {enuReproductiveCapacityInitial, "Ri", "ReproductiveCapacityInitial",
     "Initial reproductive capacity (Ri) ................. : ",
     "Expected number of daughters of an individual of fitness 1 without density constraint.", enuRealValue,
     enuAccessInput, 0.0, 1e8, 10.0, 10.0, 0.0, 0.0, 0.0},
    {enuMutationRateBackground, "Ub", "MutationRateBackground",
     "Genomic mutation rate for background mutations (Ub)  : ",
     "Expected number of new background mutations per daughter.", enuRealValue, enuAccessInput, 0.0, 10000.0,
     0.0, 0.0, 0.0, 0.0, 0.0},
    {enuSelectionCoefficientBackground, "Sb", "SelectionCoefficientBackground",
     "Selection coefficient for background mutations (Sb)  : ",
     "Selection coefficient of a background mutation (negative deleterious, -1 lethal, positive "
     "advantageous).",
     enuRealValue, enuAccessInput, -1.0, 100.0, 0.0, 0.0, 0.0, 0.0, 0.0},
    {enuDistributionMutationalEffectsBackground, "dmeb", "DistributionMutationalEffectsBackground",
     "Distribution of mutational effects (background)(dmeb): ",
     "Distribution of effects of background mutations; only 0 (all equal to Sb) is accepted.",
     enuIntegerValue, enuAccessInput, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0},
    {enuMutationRateRatchet, "Ur", "MutationRateRatchet",
     "Genomic mutation rate for the Ratchet observed (Ur)  : ",
     "Expected number of new Ratchet mutations per daughter.", enuRealValue, enuAccessInput, 0.0, 1000.0, 0.1,
     0.1, 0.0, 0.0, 0.0},
    {enuSelectionCoefficientRatchet, "Sr", "SelectionCoefficientRatchet",
     "Selection coefficient for the Ratchet observed (Sr)  : ",
     "Selection coefficient of a Ratchet mutation (negative deleterious, -1 lethal, positive advantageous).",
     enuRealValue, enuAccessInput, -1.0, 100.0, -0.01, -0.01, 0.0, 0.0, 0.0},
    {enuDistributionMutationalEffectsRatchet, "dmer", "DistributionMutationalEffectsRatchet",
     "Distribution of mutational effects (Ratchet) (dmer)  : ",
     "Distribution of effects of Ratchet mutations; only 0 (all equal to Sr) is accepted.", enuIntegerValue,
     enuAccessInput, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0},
    {enuClicksToObserveToEnd, "Cend", "ClicksToObserveToEnd",
     "Clicks to observe before worldhistory can stop (Cend): ",
     "Number of Ratchet clicks after which a worldhistory ends.", enuRealValue, enuAccessInput, 0.0, 1e9,
     500.0, 500.0, 0.0, 0.0, 0.0},
    {enuWorldhistoryEndDate, "Tend", "WorldhistoryEndDate",
     "Last generation in standard worldhistory (Tend) .... : ", "Last generation of a worldhistory.",
     enuRealValue, enuAccessInput, 0.0, 1e9, 100000.0, 100000.0, 0.0, 0.0, 0.0},
    {enuRunFileCollectionID, "rfcID", "RunFileCollectionID",
     "ID of RunFileCollectio this simulation belongs to .. : ",
     "Identifier of the collection of run files this simulation belongs to (documentation only).",
     enuIntegerValue, enuAccessInput, -2e9, 2e9, 0.0, 0.0, 0.0, 0.0, 0.0},
    {enuSeedForRNDGenerator, "rndseed", "SeedForRNDGenerator",
     "First seed used to initialize global RND generator . : ",
     "Seed of the random number generator; 0 asks for a seed from the clock, the seed used is stored here.",
     enuRealValue, enuAccessInput, 0.0, 2e9, 0.0, 0.0, 0.0, 0.0, 0.0},
    {enuInputOutputSeparator, "ios", "InputOutputSeparator",
     "InputOutputSeparator---------------------------------: ",
     "Separates the inputs (above) from the outputs (below).", enuFlagValue, enuAccessNone, 1.0, 1.0, 1.0,
     1.0, 0.0, 0.0, 0.0},
    {enuErrors, "err", "Errors", "Errors since start of this worldhistory ............ : ",
     "Errors and warnings reported since this worldhistory started.", enuIntegerValue, enuAccessOutput, 0.0,
     10.0, 0.0, 0.0, 0.0, 0.0, 0.0},
    {enuResultIsIntermediate, "intm", "ResultIsIntermediate",
     "Result is intermediate (=1) or complete (=0) (intm)  : ",
     "1 while the result is intermediate, 0 once the worldhistory has ended regularly.", enuFlagValue,
     enuAccessOutput, 0.0, 1.0, 1.0, 1.0, 0.0, 0.0, 0.0},
    {enuEvoTimeInLastEvolveAnalyzeLoop, "timev", "EvoTimeInLastEvolveAnalyzeLoop",
     "Total seconds needed for last evolve&observe-loop .. : ", "Seconds spent in the last generation step.",
     enuRealValue, enuAccessOutput, 0.0, 1e15, 0.0, 0.0, 0.0, 0.0, 0.0},
    {enuGigaIndividualsPredicted, "timpr", "GigaIndividualsPredicted",
     "Total amount of work (GigaIndividuals) predicted ... : ",
     "Predicted amount of work in GigaIndividuals (1e9 individuals).", enuRealValue, enuAccessOutput, 0.0,
     1e15, 0.0, 0.0, 0.0, 0.0, 0.0},
    {enuEvoTimeInCurrentSingleRunObservedSeconds, "timwh", "EvoTimeInCurrentSingleRunObservedSeconds",
     "Total seconds computing time for this single-run ... : ", "Seconds of computing in this worldhistory.",
     enuRealValue, enuAccessOutput, 0.0, 1e15, 0.0, 0.0, 0.0, 0.0, 0.0},
    {enuGigaIndividualsInCurrentSingleRunObserved, "GIo", "GigaIndividualsInCurrentSingleRunObserved",
     "Workunits in this run (in gigaindividuals) (GIo) ... : ",
     "Individuals computed in this worldhistory divided by 1e9.", enuRealValue, enuAccessOutput, 0.0, 1e15,
     0.0, 0.0, 0.0, 0.0, 0.0},
    {enuPerformanceMINDSInCurrentSingleRun, "minds", "PerformanceMINDSInCurrentSingleRun",
     "Performance during current single run in MINDS ..... : ",
     "Performance in million individuals per second (MINDS).", enuRealValue, enuAccessOutput, 0.0, 10.0, 0.0,
     0.0, 0.0, 0.0, 0.0},
    {enuDateEquillibriumFitnessReached, "Teq", "DateEquillibriumFitnessReached",
     "Time from perfect start to exp(-U) fitness (Teq) ... : ",
     "Generation in which the mean fitness first fell to the equilibrium exp(-U).", enuRealValue,
     enuAccessOutput, 0.0, 1e15, 0.0, 0.0, 0.0, 0.0, 0.0},
    {enuDateFirstClickFitnessDown, "Tclfd1", "DateFirstClickFitnessDown",
     "Time from perfect start to 1.FitnessDownClick(Tclfd1): ",
     "Generation of the first click that lowered the highest fitness.", enuRealValue, enuAccessOutput, 0.0,
     1e15, 0.0, 0.0, 0.0, 0.0, 0.0},
    {enuDateFirstClickFitnessIncr, "Tclfi1", "DateFirstClickFitnessIncr",
     "Time from perfect start to 1.FitnessIncrClick(Tclfi1): ",
     "Generation of the first click that raised the lowest fitness.", enuRealValue, enuAccessOutput, 0.0,
     1e15, 0.0, 0.0, 0.0, 0.0, 0.0},
    {enuDateFirstClickBackground, "Tclb1", "DateFirstClickBackground",
     "Time from perfect start to 1.background click (Tclb1): ", "Generation of the first background click.",
     enuRealValue, enuAccessOutput, 0.0, 1e15, 0.0, 0.0, 0.0, 0.0, 0.0},
    {enuDateFirstClickRatchet, "Tclr1", "DateFirstClickRatchet",
     "Time from perfect start to 1. Ratchet click (Tclr1)  : ", "Generation of the first Ratchet click.",
     enuRealValue, enuAccessOutput, 0.0, 1e15, 0.0, 0.0, 0.0, 0.0, 0.0},
    {enuDateMeltdownStartPrediction, "mmpr", "DateMeltdownStartPrediction",
     "Date where meltdown is predicted to start (mmpr) ... : ",
     "Predicted generation of the start of mutational meltdown.", enuRealValue, enuAccessOutput, 0.0, 1e305,
     0.0, 0.0, 0.0, 0.0, 0.0},
    {enuDateMeltdownStartObserved, "Tmm", "DateMeltdownStartObserved",
     "Date where meltdown started (Tmm) .................. : ",
     "Observed generation of the start of mutational meltdown.", enuRealValue, enuAccessOutput, 0.0, 1e15,
     0.0, 0.0, 0.0, 0.0, 0.0},
    {enuExtinctionTimeSingleRun, "Tex", "ExtinctionTimeSingleRun",
     "Extinction time (single run) ....................... : ", "Generation of extinction.", enuRealValue,
     enuAccessOutput, 0.0, 1e15, 0.0, 0.0, 0.0, 0.0, 0.0},
    {enuCurrentWorldTime, "wtim", "CurrentWorldTime",
     "Current world time in current simulation ........... : ", "Current world time (generation).",
     enuDateValue, enuAccessOutput, 0.0, 1e15, 0.0, 0.0, 0.0, 0.0, 0.0},
    {enuClickTimeAbsoluteFitnessDown, "aclfd", "ClickTimeAbsoluteFitnessDown",
     "Absolute click time for fitness decreases (aclfd) .. : ",
     "Generations between clicks that lowered the highest fitness.", enuGaussObservation, enuAccessOutput,
     0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0},
    {enuEffectiveClickTimeFitnessDown, "eclfd", "EffectiveClickTimeFitnessDown",
     "Effective click time for fitness decreases (eclfd)   : ",
     "Absolute click time of fitness decreases divided by the relative click size.", enuGaussObservation,
     enuAccessOutput, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0},
    {enuClickSizeFitnessDown, "clsfd", "ClickSizeFitnessDown",
     "Click size of fitness decreases (clsfd) ............ : ",
     "Relative size of clicks that lowered the highest fitness.", enuGaussObservation, enuAccessOutput, 0.0,
     0.0, 0.0, 0.0, 0.0, 0.0, 0.0},
    {enuClickTimeAbsoluteFitnessIncr, "aclfi", "ClickTimeAbsoluteFitnessIncr",
     "Absolute click time for fitness increases (aclfi) .. : ",
     "Generations between clicks that raised the lowest fitness.", enuGaussObservation, enuAccessOutput, 0.0,
     0.0, 0.0, 0.0, 0.0, 0.0, 0.0},
    {enuEffectiveClickTimeFitnessIncr, "eclfi", "EffectiveClickTimeFitnessIncr",
     "Effective click time for fitness increases (eclfi)   : ",
     "Absolute click time of fitness increases divided by the relative click size.", enuGaussObservation,
     enuAccessOutput, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0},
    {enuClickSizeFitnessInc, "clsfi", "ClickSizeFitnessInc",
     "Click size of fitness increases  (clsfi) ........... : ",
     "Relative size of clicks that raised the lowest fitness.", enuGaussObservation, enuAccessOutput, 0.0,
     0.0, 0.0, 0.0, 0.0, 0.0, 0.0},
    {enuClickTimeAbsoluteBackground, "atcb", "ClickTimeAbsoluteBackground",
     "Click time (absolute) of background mutations (atcb) : ", "Generations between background clicks.",
     enuGaussObservation, enuAccessOutput, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0},
    {enuClickTimeEffectiveBackgroundObserved, "etcb", "ClickTimeEffectiveBackgroundObserved",
     "Click time (effective) of background mutations (etcb): ",
     "Absolute background click time divided by the number of classes lost.", enuGaussObservation,
     enuAccessOutput, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0},
    {enuClickTimeEffectiveBackgroundPredictedLL144, "tcbpr", "ClickTimeEffectiveBackgroundPredictedLL144",
     "Predicted click time of background mutations (tcbpr) : ",
     "Predicted click time of background mutations.", enuRealValue, enuAccessOutput, 0.0, 1e305, 0.0, 0.0,
     0.0, 0.0, 0.0},
    {enuClickSizeBackground, "clsb", "ClickSizeBackground",
     "Click size of background mutations (clsb) .......... : ",
     "Number of background mutation classes lost in a click.", enuGaussObservation, enuAccessOutput, 0.0, 0.0,
     0.0, 0.0, 0.0, 0.0, 0.0},
    {enuClickTimeAbsoluteRatchet, "atcr", "ClickTimeAbsoluteRatchet",
     "Click time (absolute) of Ratchet mutations (atcr) .. : ", "Generations between Ratchet clicks.",
     enuGaussObservation, enuAccessOutput, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0},
    {enuClickTimeEffectiveRatchetObserved, "etcr", "ClickTimeEffectiveRatchetObserved",
     "Click time (effective) of Ratchet mutations (etcr) . : ",
     "Absolute Ratchet click time divided by the number of classes lost.", enuGaussObservation,
     enuAccessOutput, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0},
    {enuClickTimeEffectiveRatchetPredictedLL144, "tcrpr", "ClickTimeEffectiveRatchetPredictedLL144",
     "Predicted click time of Ratchet mutations (tcrpr) .. : ", "Predicted click time of Ratchet mutations.",
     enuRealValue, enuAccessOutput, 0.0, 1e305, 0.0, 0.0, 0.0, 0.0, 0.0},
    {enuClickSizeRatchet, "clsr", "ClickSizeRatchet",
     "Click size of Ratchet mutations (clsr) ............. : ",
     "Number of Ratchet mutation classes lost in a click.", enuGaussObservation, enuAccessOutput, 0.0, 0.0,
     0.0, 0.0, 0.0, 0.0, 0.0},
    {enuRatchetAbsoluteSingleClickTime, "cl1", "RatchetAbsoluteSingleClickTime",
     "Absolute time for clicks that fix 1 mutation (cl1) . : ",
     "Absolute times of Ratchet clicks that fixed exactly 1 mutation.", enuGaussObservation, enuAccessOutput,
     0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0},
    {enuRatchetAbsoluteDoubleClickTime, "cl2", "RatchetAbsoluteDoubleClickTime",
     "Absolute time for clicks that fix 2 mutations (cl2)  : ",
     "Absolute times of Ratchet clicks that fixed exactly 2 mutations.", enuGaussObservation, enuAccessOutput,
     0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0},
    {enuRatchetAbsoluteTripleClickTime, "cl3", "RatchetAbsoluteTripleClickTime",
     "Absolute time for clicks that fix 3 mutations (cl3)  : ",
     "Absolute times of Ratchet clicks that fixed exactly 3 mutations.", enuGaussObservation, enuAccessOutput,
     0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0},
    {enuRatchetAbsoluteQuatrupleClickTime, "cl4", "RatchetAbsoluteQuatrupleClickTime",
     "Absolute time for clicks that fix 4 mutations (cl4)  : ",
     "Absolute times of Ratchet clicks that fixed exactly 4 mutations.", enuGaussObservation, enuAccessOutput,
     0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0},
    {enuRatchetAbsoluteQuintupleClickTime, "cl5", "RatchetAbsoluteQuintupleClickTime",
     "Absolute time for clicks that fix 5 mutations (cl5)  : ",
     "Absolute times of Ratchet clicks that fixed exactly 5 mutations.", enuGaussObservation, enuAccessOutput,
     0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0},
    {enuRatchetAbsoluteDurationPhase1a, "T1a", "RatchetAbsoluteDurationPhase1a",
     "Duration of phase 1a for Ratchet (n1 to 1.6*no) (T1a): ",
     "Generations from a Ratchet click until the best class falls below 1.6 times its equilibrium size.",
     enuGaussObservation, enuAccessOutput, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0},
    {enuRatchetAbsoluteDurationPhase1b, "T1b", "RatchetAbsoluteDurationPhase1b",
     "Duration of phase 1b for Ratchet (1.6*no to no) (T1b): ",
     "Generations from there until the best class falls below its equilibrium size.", enuGaussObservation,
     enuAccessOutput, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0},
    {enuRatchetAbsoluteDurationPhase2, "T2", "RatchetAbsoluteDurationPhase2",
     "Duration of phase 2 for Ratchet (no to 0) (T2) ..... : ",
     "Generations from there until the next Ratchet click.", enuGaussObservation, enuAccessOutput, 0.0, 0.0,
     0.0, 0.0, 0.0, 0.0, 0.0},
    {enuPopulationSizeTotal, "Nt", "PopulationSizeTotal",
     "Average total population size over worldhistory (Nt) : ", "Population size per generation.",
     enuGaussObservation, enuAccessOutput, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0},
    {enuObservedNoForFitnessDown, "Nod", "ObservedNoForFitnessDown",
     "Individuals with highest fitness (best class, Nod) . : ",
     "Newborns per generation at least as fit as the best of the previous generation.", enuGaussObservation,
     enuAccessOutput, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0},
    {enuObservedNoForFitnessIncr, "Noi", "ObservedNoForFitnessIncr",
     "Individuals with lowest fitness (worst class, Noi) . : ",
     "Newborns per generation at most as fit as the worst of the previous generation.", enuGaussObservation,
     enuAccessOutput, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0},
    {enuInitialNoForRatchetFromHaigh, "irNo", "InitialNoForRatchetFromHaigh",
     "Analytic best class size for Ratchet (irNo) ........ : ",
     "Analytic equilibrium size of the class with the fewest Ratchet mutations (Haigh).", enuRealValue,
     enuAccessOutput, 0.0, 1e15, 0.0, 0.0, 0.0, 0.0, 0.0},
    {enuObservedNoForRatchet, "Nor", "ObservedNoForRatchet",
     "Individuals with least Ratchet mutations (Nor) ..... : ",
     "Newborns per generation with no more Ratchet mutations than the previous minimum.", enuGaussObservation,
     enuAccessOutput, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0},
    {enuInitialNoForBackground, "ibNo", "InitialNoForBackground",
     "Analytic best class size, background mutations (ibNo): ",
     "Analytic equilibrium size of the class with the fewest background mutations (Haigh).", enuRealValue,
     enuAccessOutput, 0.0, 1e15, 0.0, 0.0, 0.0, 0.0, 0.0},
    {enuObservedNoForBackground, "Nob", "ObservedNoForBackground",
     "Individuals with least background mutations (Nob) .. : ",
     "Newborns per generation with no more background mutations than the previous minimum.",
     enuGaussObservation, enuAccessOutput, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0},
    {enuFitnessDistributionOverallGenetic, "Df", "FitnessDistributionOverallGenetic",
     "Distribution of overall genetic fitness in population: ",
     "Distribution of fitness among the newborns of one generation.", enuGaussObservation, enuAccessOutput,
     0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0},
    {enuRatchetMutationsPerGenome, "Dr", "RatchetMutationsPerGenome",
     "Number of Ratchet mutations per genome (Dr) .......  : ",
     "Distribution of the number of Ratchet mutations among the newborns of one generation.",
     enuGaussObservation, enuAccessOutput, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0},
    {enuBackgroundMutationsPerGenome, "Db", "BackgroundMutationsPerGenome",
     "Number of background mutations per genome (Db) ....  : ",
     "Distribution of the number of background mutations among the newborns of one generation.",
     enuGaussObservation, enuAccessOutput, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0},
    {enuM317LastSpecificParameterPlusOne, "enuM317LastSpecificParameterPlusOne",
     "enuM317LastSpecificParameterPlusOne", "enuM317LastSpecificParameterPlusOne ................ : ",
     "Bracket of the parameters list; no meaning of its own.", enuFlagValue, enuAccessNone, 0.0, 0.0, 0.0,
     0.0, 0.0, 0.0, 0.0},
}};

// A constant copy of the initial table. voiResetParametersListToInitial copies it back into
// eParameter, which undoes every change made during a run.
const M317ParametersList mocaM317InitialParameters = mocaM317InitialParametersInit;
// constinit forces constant initialization. Code in other files that reads eParameter during its
// own static initialization therefore already sees the full table, not zeroes.
constinit M317ParametersList eParameter = mocaM317InitialParametersInit;

// Returns "#" when the list is consistent. Otherwise it returns the collected messages with "
// failed!" appended; that text still begins with "#".
std::string strCheckIntegrityOfParametersList() {
    std::string result = "#";
    // The opening bracket at position 0 is checked. Both this pass and the pairwise pass below
    // stop before the last record, so its symbols are never compared with the others.
    const int last = i32NumberOfParameters - 1; // the closing bracket is not checked
    for (int p = 0; p < last; ++p) {
        const SParameterData& rec = eParameter[p];
        // A record's own check returns "#" when it finds nothing. Anything else is kept, one
        // message per line.
        const std::string check = rec.strCheckIntegrity();
        if (check != "#") result += check + "\n";
        // A record at the wrong position is reported by its file-input name. When its code lies
        // inside the array, the name of the record occupying that coded position is appended; a
        // code outside the array contributes only the first name.
        if (rec.uoenuParameterIDCode != p) {
            result += std::string("\nPositions are inconsistent in array and enum: ") +
                      "Position 1: " + rec.uostrParameterIDFileInput;
            if (rec.uoenuParameterIDCode >= 0 && rec.uoenuParameterIDCode < i32NumberOfParameters)
                result += eParameter[rec.uoenuParameterIDCode].uostrParameterIDFileInput;
            result += "\n";
        }
    }
    // Pairwise substring test over all ordered pairs of distinct records. The console symbol and
    // file-input name of record p must not occur anywhere in the console symbol, file-input name
    // or output text of record q. For example, a console symbol "T" would be reported as contained
    // in "Tend". The work grows with the square of the list length.
    for (int p = 0; p < last; ++p) {
        for (int q = 0; q < last; ++q) {
            if (p == q) continue;
            const SParameterData& a = eParameter[p];
            const SParameterData& b = eParameter[q];
            for (const std::string needle : {a.uostrParameterIDConsole, a.uostrParameterIDFileInput}) {
                for (const std::string hay :
                     {b.uostrParameterIDConsole, b.uostrParameterIDFileInput, b.uostrParameterIDOutput}) {
                    // Each containment found adds its own line. A symbol shared by two records is
                    // therefore reported twice, once from each side of the pair.
                    if (hay.find(needle) != std::string::npos)
                        result += needle + " is contained in " + hay + "\n";
                }
            }
        }
    }
    return result == "#" ? result : result + " failed!";
}

// Prints a header line with the three identifiers, then one short line per parameter in the range
// from i32FirstInputParameter to i32LastOutputParameter inclusive.
std::string strPrintParametersListNormal(const std::string& simulatorID, const std::string& releaseID,
                                         const std::string& targetID) {
    std::string text =
        "#\nSimulatorID = " + simulatorID + " ReleaseID = " + releaseID + " " + targetID + "\n";
    for (int p = i32FirstInputParameter; p <= i32LastOutputParameter; ++p) {
        const SParameterData& rec = eParameter[p];
        // A record has no statistics when it is not an observation at all, or when it is one whose
        // count, sum, sum of squares, minimum and maximum are all still zero.
        const bool noStatistics = !rec.booIsObservation() ||
                                  (rec.uof64ParameterValuesCurrentNumberOfObservations == 0.0 &&
                                   rec.uof64ParameterValuesSumOfAllObservations == 0.0 &&
                                   rec.uof64ParameterValuesCurrentSumOfSquared == 0.0 &&
                                   rec.uof64ParameterValueMin == 0.0 && rec.uof64ParameterValueMax == 0.0);
        // Lines that would carry no information are skipped: value and default both 0 and no
        // statistics. For example, a non-observation parameter with value 0 and default 0 is left
        // out. One set to 0 against a default of 0.1 still prints, so the change stays visible.
        if (rec.Value == 0.0 && rec.uof64ParameterValueDefault == 0.0 && noStatistics) continue;
        text += rec.strPrintShort() + "\n";
    }
    return text;
}

// Produces one tab-separated row: a leading tab, the three identifiers, then the table values of
// each parameter in the range, each followed by a tab. Unlike the normal listing, no record is
// skipped here, so every row holds the same sequence of parameters and rows from different runs
// can be set side by side.
std::string strPrintParametersListTableversion(const std::string& simulatorID, const std::string& releaseID,
                                               const std::string& targetID) {
    std::string text = "\t" + simulatorID + "\t" + releaseID + "\t" + targetID + "\t";
    for (int p = i32FirstInputParameter; p <= i32LastOutputParameter; ++p)
        text += eParameter[p].strPrintTableversionValues() + "\t";
    return text;
}

// Starts with a header naming the three identifiers, then writes each parameter's description on
// its own line. It covers the same input-to-output range as the other printers and skips nothing.
std::string strPrintParametersListDescription(const std::string& simulatorID, const std::string& releaseID,
                                              const std::string& targetID) {
    std::string text =
        "#\n\n\nThe following description of ParametersList is for SimulatorID = " + simulatorID +
        " ReleaseID = " + releaseID + " " + targetID + "\n\n";
    for (int p = i32FirstInputParameter; p <= i32LastOutputParameter; ++p)
        text += eParameter[p].strPrintDescription() + "\n";
    return text;
}

// Clears only the accumulated observations of the output range. Inputs such as the stored seed or
// the end date are untouched, so the next worldhistory runs with the same inputs and fresh
// statistics.
void voiResetOutputParameters() {
    for (int p = i32FirstOutputParameter; p <= i32LastOutputParameter; ++p)
        eParameter[p].voiClearObservations();
}

// Copies the whole initial table back, inputs and outputs alike. Every value returns to its
// default and the statistics to zero, and a seed stored by a run goes back to 0.
void voiResetParametersListToInitial() {
    eParameter = mocaM317InitialParameters;
}
