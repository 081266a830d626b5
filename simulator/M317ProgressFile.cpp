/*
 * Builds and writes the plain-text progress report of a running simulation. voiWriteProgressFile
 * first brings the run's timing and speed figures in the parameters list and preferences up to
 * date. strProgressFileText then reads them back from eParameter and eCEO to compose the text, so
 * those updates must come before it. The file interface is taken for the write and given back
 * afterwards, and the timing period restarts only after the file has been written.
 */
#include "M317ProgressFile.h"

#include "EGlobalProcess.h"
#include "M317Glob.h"
#include "M317ResultRecord.h"
#include "SConsole.h"
#include "SController.h"

#include <sstream>

const char* const pcstrProgressFileName = "eProgress.txt";

std::string strProgressFileText(int32_t worldTime, double maximalDays, const std::string& timeStamp) {
    // Reads only the current Value of a record; minimum, mean and the other statistics are taken
    // from the record itself further down.
    auto value = [](int position) { return eParameter[position].Value; };
    const double performance = eCEO.uof64PrefEEPerformance;
    const double GIo = value(enuGigaIndividualsInCurrentSingleRunObserved);
    const double timpr = value(enuGigaIndividualsPredicted);
    const double timwh = value(enuEvoTimeInCurrentSingleRunObservedSeconds);
    const double Cend = value(enuClicksToObserveToEnd);
    // The number of observed ratchet clicks is the observation count of the absolute click time
    // record, not its value.
    const double clicks =
        eParameter[enuClickTimeAbsoluteRatchet].uof64ParameterValuesCurrentNumberOfObservations;
    std::ostringstream text;
    // Units: GIo and timpr are in giga-individuals and the performance is in millions of
    // individuals per second. So timpr*1000/performance is seconds, and /24/3600 turns that into
    // days; timpr 8640 at performance 100 gives 86400 seconds, one day.
    text << "Current simulation progress data: \n"
         << worldTime << " Timesteps \n"
         << GIo << " GigaIndividuals \n"
         << timwh << " Seconds computing time \n"
         << performance << " MINDS performance on this CPU \nEstimated progress: \n"
         << GIo * 100 / timpr << " % of \n"
         << timpr * 1000 / 24 / 3600 / performance << " Days computing time \nMinimal progress: \n"
         << timwh * 100 / 24 / 3600 / maximalDays << " % of \n"
         << maximalDays << " Days computing time \nOther progress: \n"
         << clicks << " clicks of the Ratchet have been observed, = \n"
         << clicks * 100 / Cend << " % of \n"
         << Cend << " total clicks until simulation stops \n"
         << "Observed fitness fractions in the current population: \n"
         << value(enuPopulationSizeTotal) << " TotalPopulationSize \n"
         << value(enuObservedNoForFitnessDown) << " FittestIndividualsCounter \n"
         << value(enuObservedNoForFitnessIncr) << " WorstIndividualsCounter \n"
         << "Observed fitness distribution in current population (relative to original fitness): \n";
    const struct {
        int position;
        const char* name;
    } distributions[] = {{enuFitnessDistributionOverallGenetic, "Fitness"},
                         {enuRatchetMutationsPerGenome, "RatchetMutations"},
                         {enuBackgroundMutationsPerGenome, "BackgroundMutations"}};
    const char* headers[] = {"Observed distribution of Ratchet mutations in current population: \n",
                             "Observed distribution of background mutations in current population: \n"};
    // Each of the three records prints min, mean, standard deviation and max. A header follows
    // only the first two, introducing the next record's block.
    for (int i = 0; i < 3; ++i) {
        const SParameterData& rec = eParameter[distributions[i].position];
        const std::string name = distributions[i].name;
        text << rec.uof64ParameterValueMin << " " << name << "Minimal \n"
             << rec.f64Mean() << " " << name << "Mean \n"
             << rec.f64StdDev() << " " << name << "StdDev \n"
             << rec.uof64ParameterValueMax << " " << name << "Max \n";
        if (i < 2) text << headers[i];
    }
    text << "This file was recorded at " << timeStamp;
    return text.str();
}

void voiWriteProgressFile(int32_t worldTime) {
    // When a front end holds the shared files nothing is updated either, so the elapsed time keeps
    // accumulating until a later call gets through.
    if (!eCEO.booGUI_FileInterfaceIsFree()) return;
    eCEO.voiGUI_BlockFileInterface();
    const double now = f64RelativeTimeInSeconds();
    eCEO.uof64ComputingTimeForThisSingleRunEndDate = now;
    // Adds the time since the period last restarted; the period restarts only after the write, so
    // the writing itself is not counted.
    eCEO.uof64ComputingTimeForThisSingleRun += now - eCEO.uof64ComputingTimeForThisSingleRunStartDate;
    const double GIo = eCEO.uof64IndividualsComputedDuringThisSingleRun / 1e9;
    eParameter[enuGigaIndividualsInCurrentSingleRunObserved].Value = GIo;
    double& minds = eParameter[enuPerformanceMINDSInCurrentSingleRun].Value;
    // A run shorter than the clock's resolution has no measurable speed: keep the last figure
    // rather than storing an infinite one in the preferences.
    minds = GIo <= 0 || eCEO.uof64ComputingTimeForThisSingleRun <= 0
                ? eCEO.uof64PrefEEPerformance
                : GIo * 1000 / eCEO.uof64ComputingTimeForThisSingleRun;
    // Computing days for Tend*K individuals: dividing by 1e6 gives millions, by minds gives
    // seconds, and by 3600*24 gives days. Tend*K of 8.64e12 at 100 MINDS is one day, which is why
    // minds must be set before this line.
    const double maximalDays = eParameter[enuWorldhistoryEndDate].Value *
                               eParameter[enuPopulationsCarryingCapacity].Value / 1e6 / minds / 3600 / 24;
    eParameter[enuEvoTimeInCurrentSingleRunObservedSeconds].Value = eCEO.uof64ComputingTimeForThisSingleRun;
    // Stored before the text is composed, so the estimated days in the file use this figure.
    eCEO.uof64PrefEEPerformance = minds;
    booRewriteFile(pcstrProgressFileName, strProgressFileText(worldTime, maximalDays, strGetTimeStamp()));
    eCEO.voiGUI_FreeFileInterface();
    eCEO.uof64ComputingTimeForThisSingleRunStartDate = f64RelativeTimeInSeconds();
}
