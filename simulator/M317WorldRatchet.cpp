/*
 * Engine that runs one ratchet world history on a single M317PopHumanMito population.
 * strExecuteCommand sends "simulate" commands to strCmdRunKey. strSingleRunSimulateWorldHistory
 * first calls strResetForNewSingleRun, which computes predicted click times and meltdown dates and
 * refuses keys outside the RAM and time limits in the preferences. It then builds the initial
 * population and calls voiEvolveAndObserveOneStep once per generation until a stop condition
 * holds. State is shared through the global parameter array (read and written via P and V), the
 * controller eCEO and upinoTheOnlyPopulation. f64CurrentPerfomance measures MINDS on a temporary
 * test population; the resource checks divide by this figure.
 */
#include "M317WorldRatchet.h"

#include "EERandom.h"
#include "EGlobal.h"
#include "EGlobalProcess.h"
#include "M317Glob.h"
#include "M317IndFemale.h"
#include "SConsole.h"
#include "SController.h"
#include "SExceptions.h"
#include "booEEInterrupt.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

// P returns the parameter entry itself so callers can set Value or add observations; V only reads
// Value.
SParameterData& P(enuM317Parameter position) {
    return eParameter[position];
}
double V(enuM317Parameter position) {
    return eParameter[position].Value;
}

// Text and the log and then the screen, regardless of the output preferences.
void voiToLogAndScreen(const std::string& text) {
    eConsole.voiOutputToGlobalLog(text);
    eConsole.voiOutputToScreen(text);
}

// Same two outputs as voiToLogAndScreen, but the screen comes first.
void voiToScreenAndLog(const std::string& text) {
    eConsole.voiOutputToScreen(text);
    eConsole.voiOutputToGlobalLog(text);
}

// Predicted click time for mutation rate u, selection coefficient s and least-loaded class size n0.
double f64PredictedClickTime(double u, double s, double n0, double k) {
    // A non-positive mutation rate gives the 1e300 "never" sentinel.
    if (u <= 0.0) return 1e300;
    if (s == 0.0) return 1.0 / u;
    // Beneficial mutations: e.g. u=0.01, s=0.1, k=1000 gives 5.859874/1 ≈ 5.86 timesteps.
    if (s > 0.0) return 5.859874 / (u * s * k);
    // Deleterious mutations whose least-loaded class is practically empty use 1.38/u.
    if (n0 <= 1e-20) return 1.38 / u;
    return 5.859874 / (u * (1.0 - std::exp((n0 / k - 1.0) / (n0 * u)))) + std::exp(-n0 * s);
}

// Dates of meltdown (m) and of a 5-fold fitness increase (f) for one mutation type.
void voiMeltdownAndIncreaseDates(double s, double clickTime, double ri, double& m, double& f) {
    // s == -1 melts down after one click time, capped at 1e70, and never reaches the fitness
    // increase.
    if (s == -1.0) {
        m = std::min(clickTime, 1e70);
        f = 1e90;
    } else if (s < 0.0) {
        // Clicks until fitness (1+s)^n falls to 1/ri, times the click time. E.g. ri=10, s=-0.1:
        // ln(0.1)/ln(0.9) ≈ 21.85 clicks. NaN or overly large results become 1e70.
        m = (std::log(1.0 / ri) / std::log(1.0 + s)) * clickTime;
        if (std::isnan(m) || m > 1e70) m = 1e70;
        f = 1e300;
    } else {
        m = 1e300;
        // Clicks for a 5-fold increase, e.g. s=0.1: ln 5/ln 1.1 ≈ 16.89 clicks times the click
        // time.
        f = (std::log(5.0) / std::log(1.0 + s)) * clickTime;
        // For s == 0 both dates become the 1e100 "neutral" sentinel, which replaces the infinite
        // quotient from ln(1)=0.
        if (s == 0.0) m = f = 1e100;
    }
}

// The predicted start of meltdown from the background (mb) and ratchet (mr) dates; 1e300, 1e100 and
// 1e80 are sentinels for "never", "neutral" and "only one type melts down".
double f64PredictedMeltdown(double mb, double mr) {
    // "Never" results when neither type melts down, with one of them possibly neutral.
    if ((mb >= 1e300 && mr >= 1e300) || (mb == 1e100 && mr >= 1e300) || (mb >= 1e300 && mr == 1e100))
        return 1e300;
    if (mb == 1e100 && mr == 1e100) return 1e100;
    // One type melts down (below 1e100, which includes the 1e70 cap) while the other never does.
    if ((mb < 1e100 && mr >= 1e300) || (mb >= 1e300 && mr < 1e100)) return 1e80;
    if (mb < 1e100 && mr == 1e100) return mb;
    if (mr < 1e100 && mb == 1e100) return mr;
    // When both types melt down the earlier date wins.
    return mb < mr ? mb : mr;
}

// A number rounded to an integer and printed as one (digits, no exponent) while it fits 64 bits.
std::string strRoundedInteger(double x) {
    // Values below 9e18 fit a 64-bit integer and print as plain digits; larger ones go through the
    // stream and may show an exponent.
    if (std::fabs(x) < 9e18) return std::to_string(std::llround(x));
    std::ostringstream os;
    os << std::round(x);
    return os.str();
}

} // namespace

// Checks the parameter definitions, creates the population, sets one timestep per generation and
// records the clock seed in the seed parameter.
M317WorldRatchet::M317WorldRatchet() {
    voiWellcome();
    voiNewPopulation();
    podatTimeresolution = 1;
    P(enuSeedForRNDGenerator).Value = eRandom.i32InitializeFromClock();
}

M317WorldRatchet::~M317WorldRatchet() = default;

void M317WorldRatchet::voiNewPopulation() {
    // The old population is released before the new one is built, so the two are never held at
    // once.
    upinoTheOnlyPopulation.reset();
    upinoTheOnlyPopulation = std::make_unique<M317PopHumanMito>();
}

// ---- Parameters list ---------------------------------------------------------------------------

std::string M317WorldRatchet::strPrintParametersListTableversion() {
    // These wrappers pass the controller's simulator, release and target IDs to the free functions
    // of the same name.
    return ::strPrintParametersListTableversion(eCEO.strSimulatorID(), eCEO.strReleaseID(),
                                                eCEO.strTargetID());
}

std::string M317WorldRatchet::strPrintParametersListNormal() {
    return ::strPrintParametersListNormal(eCEO.strSimulatorID(), eCEO.strReleaseID(), eCEO.strTargetID());
}

std::string M317WorldRatchet::strPrintParametersListDescription() {
    return ::strPrintParametersListDescription(eCEO.strSimulatorID(), eCEO.strReleaseID(),
                                               eCEO.strTargetID());
}

std::string M317WorldRatchet::strCheckIntegrityOfParametersList() {
    return ::strCheckIntegrityOfParametersList();
}

void M317WorldRatchet::voiResetOutputParameters() {
    ::voiResetOutputParameters();
}

// ---- Identity and trivial operations -------------------------------------------------------------

std::int32_t M317WorldRatchet::i32GetEngineID() {
    // Engine number 2; strGetEngineID gives the same number as the text "002".
    return 2;
}
std::string M317WorldRatchet::strGetEngineID() {
    return "002";
}
std::int32_t M317WorldRatchet::i32HighestHeapIndexNeeded() {
    return 2;
}
std::string M317WorldRatchet::strGetClassName() {
    return "WorldRatchet";
}
std::string M317WorldRatchet::strGetConsolePromptID() {
    return "world";
}
// The following two methods are empty on purpose; each generation is run by
// voiEvolveAndObserveOneStep.
void M317WorldRatchet::voiGoodbye() {}
void M317WorldRatchet::voiEvolveWorldEngineSpecificAndObserveOneStep() {}
void M317WorldRatchet::voiEvolveOneStep() {}

void M317WorldRatchet::voiWellcome() {
    // The integrity check returns "#" when all is well; any other text is appended to the error
    // message.
    const std::string check = strCheckIntegrityOfParametersList();
    if (check != "#")
        voiToScreenAndLog("There was an error in the definition of parameter space of this world!" + check);
}

void M317WorldRatchet::voiEvolveWorldEngineSpecificOneStep() {
    // Reports an error whenever it is called.
    eConsole.Error(
        "M317WorldRatchet::voiEvolveWorldEngineSpecificOneStep() was called!\nThis message indicates "
        "more work for the current engine programmer, since it should either never be called or "
        "reimplemented.");
}

void M317WorldRatchet::voiActualize() {
    eConsole.Error(
        "M317WorldRatchet::voiActualize() was called!\nThis message indicates more work for the current "
        "engine programmer, since it should either never be called or reimplemented.");
}

// ---- Commands ------------------------------------------------------------------------------------

std::string M317WorldRatchet::strExecuteCommand(const std::string& command) {
    // eeGuard is given " failed!" as its fallback result.
    return eeGuard<std::string>("M317WorldRatchet::strExecuteCommand", " failed!", [&]() -> std::string {
        // "simulate" anywhere in the command is tested first, so a simulate command that also
        // contains "key" still runs.
        if (command.find("simulate") != std::string::npos) return strCmdRunKey(command);
        // A command containing "key" but not "uncodedkey" gets an explanation; anything else just
        // fails.
        if (command.find("key") != std::string::npos && command.find("uncodedkey") == std::string::npos)
            return " ... failed! The old command \"key\" is no longer used to start simulations. This engine "
                   "uses "
                   "the \"simulate\"-command for that. However, this does not change the validity of results "
                   "submitted with former simulators. ";
        return " failed!";
    });
}

std::string M317WorldRatchet::strCmdHelp() {
    return eeGuard<std::string>("M317WorldRatchet::strCmdHelp", " failed!", [&] {
        return "\n\n\n=======================================================\n=== Commands from EWorld "
               "==============================\n=======================================================\nThe "
               "following commands are available from \nsimulator " +
               eCEO.strSimulatorID() + " release " + eCEO.strReleaseID() + " " + eCEO.strTargetID() +
               " :\nYou may put them in a file called \"run\" in the programs folder. \nThen, starting the "
               "program, the commands in the run-file are executed, \nif you frame them with & # "
               ".\nEverything "
               "outside &# is a comment.\n\nCOMMANDS:\nsimulate <parameters> \t runs a standard world "
               "history "
               "with the\n                      \t parameters given (formerly key<parameters>)\n\n\n";
    });
}

// ---- Preparing a run -------------------------------------------------------------------------------

std::string M317WorldRatchet::strResetForNewSingleRun(const std::string& /*argument*/) {
    return eeGuard<std::string>(
        {"M317WorldRatchet::strResetForNewSingleRun",
         "Unspecified error in M317WorldRatchet::strResetForNewSingleRun()! "},
        " failed!", [&]() -> std::string {
            SController& ceo = eCEO;
            // A zero performance would make the days estimate below infinite, so the run is
            // refused.
            if (ceo.uof64PrefEEPerformance == 0.0) return " failed! No performance available.";
            voiNewPopulation();
            podatWorldtime = 0;
            // The previous run's time and individuals are added to the preference totals before
            // this reset zeroes them at the end.
            ceo.uof64PrefTotalEEComputingTimeDays += ceo.uof64ComputingTimeForThisSingleRun / 3600.0 / 24.0;
            ceo.uof64PrefGigaIndividualsComputed += ceo.uof64IndividualsComputedDuringThisSingleRun / 1e9;
            voiResetOutputParameters();
            upinoTheOnlyPopulation->voiClearClickSeries();

            // Seed: 0 asks for one from the clock; the seed used is recorded.
            if (V(enuSeedForRNDGenerator) == 0.0) {
                P(enuSeedForRNDGenerator).Value = eRandom.i32InitializeFromClock();
            } else {
                // A nonzero seed is truncated to 32 bits and written back, so the record shows the
                // seed actually used.
                const auto seed = static_cast<std::int32_t>(V(enuSeedForRNDGenerator));
                eRandom.poi32InitialSeed = seed;
                eRandom.voiInitializeRNGsFromSeed();
                P(enuSeedForRNDGenerator).Value = seed;
            }

            const double k = V(enuPopulationsCarryingCapacity);
            const double ri = V(enuReproductiveCapacityInitial);
            const double ur = V(enuMutationRateRatchet);
            const double sr = V(enuSelectionCoefficientRatchet);
            const double ub = V(enuMutationRateBackground);
            const double sb = V(enuSelectionCoefficientBackground);
            const double cend = V(enuClicksToObserveToEnd);
            const double tend = V(enuWorldhistoryEndDate);

            // Equilibrium sizes of the least-loaded classes (Haigh).
            const double irNo = (sr >= -10.0 && sr < 0.0) ? k * std::exp(ur / sr) : 0.0;
            const double ibNo = (sb >= -10.0 && sb < 0.0) ? k * std::exp(ub / sb) : 0.0;
            P(enuInitialNoForRatchetFromHaigh).Value = irNo;
            P(enuInitialNoForBackground).Value = ibNo;
            const double tcrpr = f64PredictedClickTime(ur, sr, irNo, k);
            const double tcbpr = f64PredictedClickTime(ub, sb, ibNo, k);
            P(enuClickTimeEffectiveRatchetPredictedLL144).Value = tcrpr;
            P(enuClickTimeEffectiveBackgroundPredictedLL144).Value = tcbpr;
            double mb = 0, fb = 0, mr = 0, fr = 0;
            voiMeltdownAndIncreaseDates(sb, tcbpr, ri, mb, fb);
            voiMeltdownAndIncreaseDates(sr, tcrpr, ri, mr, fr);
            const double mmpr = f64PredictedMeltdown(mb, mr);
            P(enuDateMeltdownStartPrediction).Value = mmpr;

            // The expected end is the earliest of both 5-fold dates, the meltdown date, cend
            // ratchet clicks and tend.
            const double expectedEnd = std::min({fr, fb, mmpr, cend * tcrpr, tend});
            // Timesteps times k gives the individuals computed, e.g. 1e5 steps at k=1000 is 0.1
            // giga-individuals.
            P(enuGigaIndividualsPredicted).Value = expectedEnd * k / 1e9;
            P(enuPerformanceMINDSInCurrentSingleRun).Value = ceo.uof64PrefEEPerformance;
            const double minds = V(enuPerformanceMINDSInCurrentSingleRun);

            // Resource checks against the preferences.
            const double ramMB = k * 90.0 / 1024.0 / 1024.0;
            // Giga-individuals ×1000 gives million individuals; dividing by MINDS gives seconds,
            // then days. E.g. 0.1 giga at 10 MINDS is 10 s ≈ 1.16e-4 days.
            const double days = V(enuGigaIndividualsPredicted) * 1000.0 / 24.0 / 3600.0 / minds;
            const double hours = days * 24.0;
            std::ostringstream refusal;
            // Every failed limit adds its own line, so a single message lists all violations.
            if (ramMB < ceo.uof64PrefAcceptKeyRAMminimumMB)
                refusal << "Key is not worthy of this machine: requires too little RAM (" << ramMB
                        << " needed < " << ceo.uof64PrefAcceptKeyRAMminimumMB << " minimum)\n";
            if (ramMB > ceo.uof64PrefAcceptKeyRAMmaximumMB)
                refusal
                    << "Key may be too complex for this machine: requires more RAM than preferences allow ("
                    << ramMB << " needed > " << ceo.uof64PrefAcceptKeyRAMmaximumMB << " allowed maximum)\n";
            if (days > ceo.uof64PrefAcceptKeyComputingTimeMaximumDays)
                refusal << "Key runs longer than you allowed in preferences (" << days << " days needed > "
                        << ceo.uof64PrefAcceptKeyComputingTimeMaximumDays << " days allowed maximum)\n";
            if (hours < ceo.uof64PrefAcceptKeyComputingTimeMinimumHours)
                refusal << "Key is not worthy of this machine: requires too little computing time (" << hours
                        << " hours needed < " << ceo.uof64PrefAcceptKeyComputingTimeMinimumHours
                        << " hours minimum required)\n";
            if (!refusal.str().empty()) {
                refusal
                    << "\nKey did not meet the RAM or computing time constraints set in the preferences file."
                    << " You may want to change the appropriate values in the preferences and restart the "
                       "simulator. "
                    << " Open the preferences-file in the simulators folder with a text editor, read the "
                       "instructions in there, enter the appropriate values and save (without "
                       "format-information). "
                    << "\n";
                voiToScreenAndLog(refusal.str());
                // The word "failed" is what strSingleRunSimulateWorldHistory tests for.
                return " failed! Key did not meet requirements.";
            }

            // Announcement.
            std::ostringstream os;
            os << "\nA new simulation has been prepared at " << eConsole.strGetTimeStamp() << " with "
               << "\n\t Population size = " << k << " (= " << ramMB << " MB)"
               << "\n\t Fecundity = " << ri << "\n\t Ratchet mutation rate = " << ur
               << "\n\t Ratchet selection strength = " << sr << "\n\t Background mutation rate = " << ub
               << "\n\t Background selection strength = " << sb << "\n\t Maximal timesteps = " << tend
               << "\n\t Maximal Ratchet clicks = " << cend << "\n\t RNDseed = " << V(enuSeedForRNDGenerator)
               << "\npredicting";
            // Predictions at or above 1e80 are sentinels and are left out; the capped 1e70
            // meltdown still appears.
            const auto predicted = [&os](const char* label, double value) {
                if (value < 1e80) os << label << value;
            };
            predicted("\n\t Ratchet size of best class = ", irNo);
            predicted("\n\t Background size of best class = ", ibNo);
            predicted("\n\t Ratchet clicktime guess = ", tcrpr);
            predicted("\n\t Background clicktime guess = ", tcbpr);
            predicted("\n\t Date meltdown predicted = ", mmpr);
            predicted("\n\t Date Ratchet 5x fitness increase = ", fr);
            predicted("\n\t Date Background 5x fitness increase = ", fb);
            os << "\n\nThis key may end after " << strRoundedInteger(expectedEnd)
               << " timesteps = " << ceo.strMakeNiceTimeLabelFromDays(days, true) << "\n"
               << "Predicting timesteps needed to complete a simulation is error-prone, \nso this simulation "
                  "will "
                  "be forced to stop after "
               << tend << " timesteps (about \n"
               << ceo.strMakeNiceTimeLabelFromDays(k * tend / 1e6 / 24.0 / 3600.0 / minds, false)
               << ", based on the current performance of " << minds << " MINDS) \n\n";
            voiToLogAndScreen(os.str());

            // This adds a first fitness observation of 1 to the distribution before the run
            // begins.
            P(enuFitnessDistributionOverallGenetic).voiAddObservation(1.0);
            // The run ID advances, and the per-run counters start from zero for the coming run.
            ceo.uof64PrefLocalRunID += 1.0;
            ceo.uoi32DateOfLastHelloMessage = 0;
            ceo.uof64IndividualsComputedDuringThisSingleRun = 0.0;
            ceo.uof64ComputingTimeForThisSingleRun = 0.0;
            ceo.uof64ComputingTimeForThisSingleRunStartDate = 0.0;
            ceo.uof64ComputingTimeForThisSingleRunEndDate = 0.0;
            return "";
        });
}

// ---- Running a single run ----------------------------------------------------------------------------

void M317WorldRatchet::voiBuildInitialPopulationAndFirstStep() {
    M317PopHumanMito& population = *upinoTheOnlyPopulation;
    const double k = V(enuPopulationsCarryingCapacity);
    // Creates ceil(k) individuals (k=2.5 gives 3), each inserted after uoindInternalFirst with
    // fitness 1 and no mutations.
    for (double created = 0.0; created < k; created += 1.0) {
        M317IndFemale* individual = M317IndFemale::inoMakeIndividualAfter(&population.uoindInternalFirst);
        individual->poindsNew.pof64Fitness = 1.0;
        individual->uoindsNew.uoi32RatchetMutationsPerGenome = 0;
        individual->uoindsNew.uoi32BackgroundMutationsPerGenome = 0;
    }
    // The total reproductive capacity starts as k times the initial fecundity.
    population.uopopsNew.uof64SumOfCurrentReproCapacity = k * V(enuReproductiveCapacityInitial);
    // Generation 1 analyses and actualises the initial population (nobody reproduces yet); the second
    // observation lets the analysis of generation 2 see the initial fitness.
    P(enuFitnessDistributionOverallGenetic).voiAddObservation(1.0);
    voiEvolveAndObserveOneStep();
    P(enuFitnessDistributionOverallGenetic).voiAddObservation(1.0);
}

std::string M317WorldRatchet::strSingleRunSimulateWorldHistory(const std::string& /*argument*/) {
    return eeGuard<std::string>(
        {"M317WorldRatchet::strSingleRunSimulateWorldHistory",
         "Unspecified error in M317WorldRatchet::strSingleRunSimulateWorldHistory()! "},
        " failed!", [&]() -> std::string {
            SController& ceo = eCEO;
            // A complete history is only run from worldtime 0.
            if (podatWorldtime != 0)
                return "To run (a complete) worldhistory is only meaningful, if it has not yet started.\nUse "
                       "'reset' to prepare for a new run or 'continue worldhistory'. ";
            // With no known performance the test runs first, at worldtime 0, because the reset's
            // time estimate needs it.
            if (ceo.uof64PrefEEPerformance == 0.0) ceo.uof64PrefEEPerformance = f64CurrentPerfomance();
            if (strResetForNewSingleRun("").find("failed") != std::string::npos)
                return " failed! Reset was not possible.";
            // The timer starts before the initial population is built, so building it counts as
            // run time.
            ceo.uof64ComputingTimeForThisSingleRunStartDate = f64RelativeTimeInSeconds();
            voiBuildInitialPopulationAndFirstStep();
            voiToLogAndScreen("Evolution has started ... " + strEEHowToInterruptMessage());

            // The loop stops after enough observed ratchet clicks, at the end date, at a mean
            // fitness above 5 (the 5-fold increase used in the predictions), on extinction, or on
            // interruption.
            while (P(enuClickTimeEffectiveRatchetObserved).uof64ParameterValuesCurrentNumberOfObservations <
                       V(enuClicksToObserveToEnd) &&
                   podatWorldtime < V(enuWorldhistoryEndDate)) {
                if (P(enuFitnessDistributionOverallGenetic).f64GetGaussObservedMean() > 5.0) break;
                if (V(enuExtinctionTimeSingleRun) != 0.0) break;
                if (ceo.uobooStopOnCompletionOfEvolveLoop) break;
                voiEvolveAndObserveOneStep();
            }

            // The result counts as final unless the loop was interrupted.
            P(enuResultIsIntermediate).Value = 0.0;
            std::ostringstream report;
            const std::int32_t individuals = upinoTheOnlyPopulation->i32GetLowerObjectsCounter();
            report << "#\nWorldhistory has ended at generation \t" << podatWorldtime
                   << "\nCurrent population size is \t" << individuals;
            if (individuals == 0) report << "\n*** Population is extinct.";
            // The stop flag is cleared so that the next run does not stop at once.
            if (ceo.uobooStopOnCompletionOfEvolveLoop) {
                P(enuResultIsIntermediate).Value = 1.0;
                ceo.uobooStopOnCompletionOfEvolveLoop = false;
                report << "\nUser caused an error by interrupting evolution.";
            }
            if (V(enuErrors) > 0.0)
                report << "\n*******"
                       << " Global errors in last simulation ............................:  \t"
                       << V(enuErrors);

            // The time of this run is added to what is already counted, then the performance is
            // updated.
            const double now = f64RelativeTimeInSeconds();
            ceo.uof64ComputingTimeForThisSingleRunEndDate = now;
            ceo.uof64ComputingTimeForThisSingleRun += now - ceo.uof64ComputingTimeForThisSingleRunStartDate;
            voiUpdateRunTiming(ceo.uof64ComputingTimeForThisSingleRun);
            return report.str();
        });
}

// The performance equals giga-individuals ×1000 / seconds, e.g. 0.5 giga in 50 s is 10 MINDS.
void M317WorldRatchet::voiUpdateRunTiming(double runTime) {
    SController& ceo = eCEO;
    P(enuEvoTimeInCurrentSingleRunObservedSeconds).Value = runTime;
    P(enuGigaIndividualsInCurrentSingleRunObserved).Value =
        ceo.uof64IndividualsComputedDuringThisSingleRun / 1e9;
    // A run shorter than the clock's resolution has no measurable performance; keep the last one
    // rather than storing an infinite or undefined figure in the preferences.
    if (runTime > 0.0 && V(enuGigaIndividualsInCurrentSingleRunObserved) > 0.0) {
        P(enuPerformanceMINDSInCurrentSingleRun).Value =
            V(enuGigaIndividualsInCurrentSingleRunObserved) * 1000.0 / runTime;
        ceo.uof64PrefEEPerformance = V(enuPerformanceMINDSInCurrentSingleRun);
    }
}

// ---- One generation -----------------------------------------------------------------------------------

void M317WorldRatchet::voiWritePeriodicFiles() {
    // Without a GUI, the progress and parameters-list files are written once their intervals pass.
    // With a GUI, the progress file is written on every call.
    SController& ceo = eCEO;
    double now = f64RelativeTimeInSeconds();
    if (!ceo.uobooGUI_IsActive) {
        if (now - ceo.uof64LastTimeProgressFileWasRecorded > ceo.uof64PrefWriteProgressFileIntervallSec) {
            ceo.uof64LastTimeProgressFileWasRecorded = now;
            voiSaveProgressFile();
        }
        now = f64RelativeTimeInSeconds();
        if (now - ceo.uof64LastTimeParametersListWasRecorded >
            ceo.uof64PrefWriteLastParametersListFileIntervallMin * 60.0) {
            ceo.uof64LastTimeParametersListWasRecorded = now;
            voiSaveLastParametersListFile();
        }
    } else {
        ceo.uof64LastTimeProgressFileWasRecorded = now;
        voiSaveProgressFile();
        // While the file interface is held, the time so far is added to the run and the timer
        // restarts afterwards, so no span is counted twice.
        if (ceo.booGUI_FileInterfaceIsFree()) {
            ceo.voiGUI_BlockFileInterface();
            now = f64RelativeTimeInSeconds();
            ceo.uof64ComputingTimeForThisSingleRunEndDate = now;
            ceo.uof64ComputingTimeForThisSingleRun += now - ceo.uof64ComputingTimeForThisSingleRunStartDate;
            voiUpdateRunTiming(ceo.uof64ComputingTimeForThisSingleRun);
            voiSaveLastParametersListFile();
            ceo.voiGUI_FreeFileInterface();
            ceo.uof64ComputingTimeForThisSingleRunStartDate = f64RelativeTimeInSeconds();
        }
        ceo.uoi32IndividualsSinceInterruptCheckFast += 200000;
        ceo.uoi32IndividualsSinceInterruptCheckSlow += 200000;
    }
    now = f64RelativeTimeInSeconds();
    // The intermediate results follow their own interval in both modes; the new time is read after
    // saving, so the interval counts from the end of the write.
    if (now - ceo.uof64LastTimeIntermediateResultsWereRecorded >
        ceo.uof64PrefRecordIntermediateResultsIntervallMin * 60.0) {
        voiSaveIntermediateResultFile();
        ceo.uof64LastTimeIntermediateResultsWereRecorded = f64RelativeTimeInSeconds();
    }
}

void M317WorldRatchet::voiEvolveAndObserveOneStep() {
    eeGuardVoid({"M317WorldRatchet::voiEvolveAndObserveOneStep",
                 "Unspecified error in M317WorldRatchet::voiEvolveAndObserveOneStep()! "},
                [&] {
                    // An extinct population does not evolve any further.
                    if (V(enuExtinctionTimeSingleRun) != 0.0) return;
                    SController& ceo = eCEO;
                    // Life sign.
                    const std::int32_t hello = ceo.uoi32PrefClicksAndGenerationsToScreen;
                    // Prints "@ <time>" every `hello` generations; 0 or less disables it.
                    if (hello > 0 && podatWorldtime - ceo.uoi32DateOfLastHelloMessage >= hello) {
                        Out("@ " + std::to_string(podatWorldtime) + "\n");
                        ceo.uoi32DateOfLastHelloMessage = podatWorldtime;
                    }
                    // Periodic files are written only while a key is running.
                    if (ceo.uobooKeyIsRunning) voiWritePeriodicFiles();

                    const double t0 = f64RelativeTimeInSeconds();
                    // The clock advances before the population evolves, so this generation carries
                    // the new worldtime.
                    podatWorldtime += podatTimeresolution;
                    hobooEvolutionIsRunning = true;
                    voiEvolveWorldEngineSpecificAndObserveOneStep();
                    M317PopHumanMito& population = *upinoTheOnlyPopulation;
                    population.voiEvolveAndObserveOneStep();

                    // Reproduction: every parent of the old list, in list order; its successor is read
                    // from the old links, which leaving the new list does not touch.
                    eProgressInd = 0;
                    M317IndFemale::voiReproduceGeneration(population);
                    eProgressInd = 0;
                    hobooEvolutionIsRunning = false;
                    P(enuCurrentWorldTime).Value = podatWorldtime;
                    // Records the duration of this generation.
                    P(enuEvoTimeInLastEvolveAnalyzeLoop).Value = f64RelativeTimeInSeconds() - t0;
                });
}

// ---- Performance test -------------------------------------------------------------------------------------

double M317WorldRatchet::f64CurrentPerfomance() {
    return eeGuard<double>(
        {"M317WorldRatchet::f64CurrentPerfomance",
         "Unspecified error in M317WorldRatchet::f64CurrentPerfomance()! "},
        0.0, [&] {
            // During a run, the last measured performance is returned instead of disturbing the
            // population.
            if (podatWorldtime != 0) return V(enuPerformanceMINDSInCurrentSingleRun);
            SController& ceo = eCEO;
            voiToScreenAndLog("\nTesting evolutionary performance may take some moments ... ");
            // These five parameters are changed for the test and restored at the end.
            const enuM317Parameter saved[] = {enuPopulationsCarryingCapacity, enuReproductiveCapacityInitial,
                                              enuMutationRateRatchet, enuMutationRateBackground,
                                              enuWorldhistoryEndDate};
            double savedValues[5];
            for (int i = 0; i < 5; ++i)
                savedValues[i] = V(saved[i]);
            P(enuReproductiveCapacityInitial).Value = 10.0;
            P(enuMutationRateRatchet).Value = 0.0;
            P(enuMutationRateBackground).Value = 0.0;
            P(enuWorldhistoryEndDate).Value = 1000000.0;
            P(enuExtinctionTimeSingleRun).Value = 0.0;
            // The test population fills the maximum RAM allowed at 90 bytes each, e.g. 100 MB
            // gives about 1,165,084 individuals.
            P(enuPopulationsCarryingCapacity).Value =
                ceo.uof64PrefAcceptKeyRAMmaximumMB * 1024.0 * 1024.0 / 90.0;
            const double k = V(enuPopulationsCarryingCapacity);

            voiNewPopulation();
            voiBuildInitialPopulationAndFirstStep();
            const double t0 = f64RelativeTimeInSeconds();
            ceo.uof64IndividualsComputedDuringThisSingleRun = 0.0;
            double elapsed = 0.0;
            // Runs at least one generation, and keeps going until 0.5 s have passed.
            do {
                voiEvolveAndObserveOneStep();
                elapsed = f64RelativeTimeInSeconds() - t0;
            } while (elapsed < 0.5);
            // The result is million individuals per second, e.g. 5e6 individuals in 0.5 s is 10
            // MINDS.
            const double performance = ceo.uof64IndividualsComputedDuringThisSingleRun / elapsed / 1e6;

            // The test population and counters are discarded, so a real run still starts at
            // worldtime 0.
            voiNewPopulation();
            podatWorldtime = 0;
            ceo.uof64ComputingTimeForThisSingleRun = 0.0;
            ceo.uof64IndividualsComputedDuringThisSingleRun = 0.0;
            upinoTheOnlyPopulation->voiClearClickSeries();
            voiResetOutputParameters();

            std::ostringstream os;
            os << "\nThis CPU has a " << eCEO.strSimulatorID() << "r" << eCEO.strReleaseID()
               << " performance of " << performance << " MINDS (= Million INDividuals per Second). "
               << "That means " << performance * 1e6 << " individuals can be simulated in "
               << "one second if population (size=" << k << ") occupies "
               << ceo.uof64PrefAcceptKeyRAMmaximumMB << " MegaByte RAM (=the maximum you allowed).\n";
            voiToScreenAndLog(os.str());
            for (int i = 0; i < 5; ++i)
                P(saved[i]).Value = savedValues[i];
            return performance;
        });
}

// ---- Population info for crash reports
// ---------------------------------------------------------------------

std::string strPopInfo() {
    // Crash reports get an empty text unless the world is this engine and has a population.
    auto* world = dynamic_cast<M317WorldRatchet*>(eWorld);
    if (!world || !world->inoGetPopulation()) return "";
    return world->inoGetPopulation()->strCmdListLowerObjects("info");
}
