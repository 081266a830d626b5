// Simulate commands ("keys"): the check value is tested, the twelve input parameters are loaded
// into the parameters list, one world history is run and its result block is appended to the
// results file.
#include "M317WorldRatchet.h"

#include "EGlobalProcess.h"
#include "M317Glob.h"
#include "M317ResultRecord.h"
#include "M317SimulateKey.h"
#include "SConsole.h"
#include "SController.h"
#include "SExceptions.h"
#include "SFileSystem.h"
#include "booEEInterrupt.h"

#include <cmath>
#include <sstream>

namespace {

// One interrupt check as between two individuals of a generation, after both work counters were
// raised so that the marker files are looked at just before the simulation starts.
void voiCheckInterruptsBeforeKey() {
    // Both work counters are first raised by 20000, so the check is normally due at once. The fast
    // counter is compared before its post-increment. The slow counter is compared and incremented
    // only when the fast one is not due.
    eCEO.uoi32IndividualsSinceInterruptCheckFast += 20000;
    eCEO.uoi32IndividualsSinceInterruptCheckSlow += 20000;
    bool due = eCEO.uoi32IndividualsSinceInterruptCheckFast++ >= eCEO.uoi32PrefFastInterruptIntervall;
    if (!due) due = eCEO.uoi32IndividualsSinceInterruptCheckSlow++ >= eCEO.uoi32PrefSlowInterruptIntervall;
    // Once either counter is due, both the fast and the slow interrupt functions run, in that
    // order.
    if (due) {
        booEEInterruptFast();
        booEEInterruptSlow();
    }
}

// Loads the parameter text into the input records; every rejected number is a warning (and so
// counts in "Errors"). Accepted numbers keep their new values.
void voiLoadKeyParameters(const std::string& parameterText) {
    // Index i of the parsed arrays belongs to the record at i32FirstInputParameter + i, so the
    // key's values must come in the order of these consecutive input records.
    const M317KeyParameters read = ReadKeyParameters(parameterText);
    for (int i = 0; i < i32KeyParameterCount; ++i) {
        SParameterData& rec = eParameter[i32FirstInputParameter + i];
        const double value = read.uoaf64Value[i];
        const bool distributionSwitch =
            rec.uoenuParameterIDCode == enuDistributionMutationalEffectsBackground ||
            rec.uoenuParameterIDCode == enuDistributionMutationalEffectsRatchet;
        // A nonzero value for either distribution switch only adds a warning here. The value is
        // still stored by the next test if it lies within the record's bounds.
        if (distributionSwitch && read.uoabooRead[i] && value != 0)
            Warning("This key is probably for a later release of M317. Please check the website. ");
        // Both bounds are inclusive. A value that was not read, or lies out of range, leaves the
        // record's old value in place. Each Warning adds 1 to the Errors record through the
        // console, which is how strCmdRunUncodedKey notices a rejected key.
        if (read.uoabooRead[i] && rec.uof64ParameterValueMin <= value && value <= rec.uof64ParameterValueMax)
            rec.Value = value;
        else
            Warning("Something is bad with " + rec.strGetConsoleID() + ". ");
    }
    if (read.uobooExtraWord) Warning("Too many parametervalues found in this key. ");
}

// Uses default stream formatting, so at most six significant digits appear in the summary.
std::string strNumber(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

} // namespace

std::string M317WorldRatchet::strCmdRunKey(const std::string& command) {
    try {
        const M317KeyCheck check = CheckSimulateCommand(command);
        // A command that fails the check never starts a run; the reply lists the errors the check
        // found.
        if (!check.uostrErrors.empty())
            return " failed! " + check.uostrErrors + "\n Please get a correct simulate command from " +
                   pcstrProjectWebsite + "!";
        voiCheckInterruptsBeforeKey();
        // The checked parameter text is put behind the word "unencodedkey", which
        // strCmdRunUncodedKey searches for.
        const std::string report = strCmdRunUncodedKey("unencodedkey " + check.uostrParameterText);

        // Tested after the run, so any warning or error during the run counts, not only those from
        // loading the key.
        const std::string ended = eParameter[enuErrors].Value == 0
                                      ? "\n ... simulation has ended without errors at "
                                      : "\n ... simulation has ended with AT LEAST ONE ERROR at ";
        eConsole.voiOutputToScreen(ended);
        eConsole.voiOutputToGlobalLog(ended);

        auto value = [](int position) { return eParameter[position].Value; };
        const double minds = value(enuPerformanceMINDSInCurrentSingleRun);
        const double K = value(enuPopulationsCarryingCapacity);
        const double Tend = value(enuWorldhistoryEndDate);
        const double GIo = value(enuGigaIndividualsInCurrentSingleRunObserved);
        const double timpr = value(enuGigaIndividualsPredicted);
        // GIo and timpr are giga-individuals and minds is million individuals per second, so
        // seconds are timpr * 1000 / minds. For example, timpr 8.64 at 1 MINDS gives 8640 s, which
        // is 0.1 day.
        const double predictedDays = timpr * 1000 / 24 / 3600 / minds;
        // The maximal count is K individuals over Tend generations. For example, K 1000 and Tend
        // 1e6 give 1e9 individuals, which is 1000 s at 1 MINDS.
        const double maximalDays = K * Tend / 1e6 / 24 / 3600 / minds;
        const std::string summary =
            strGetTimeStamp() + " in generation " + std::to_string(podatWorldtime) + " \nwith " +
            strNumber(GIo * 100 / timpr) + "% of " + eCEO.strMakeNiceTimeLabelFromDays(predictedDays, false) +
            " predicted computing time, \n     " + strNumber(GIo * 100 / (K * Tend / 1e9)) + "% of " +
            eCEO.strMakeNiceTimeLabelFromDays(maximalDays, false) +
            " maximal computing time \n     assuming " + strNumber(minds) + " MINDS\n\n";
        eConsole.voiOutputToGlobalLog(summary);
        eConsole.voiOutputToScreen(summary);
        return report;
    } catch (EEException& e) {
        e.voiAddBadFunction("M317WorldRatchet::strCmdRunKey");
        throw;
    } catch (...) {
        eConsole.Error("Unspecified error in M317WorldRatchet::strCmdRunKey()! ");
        return " failed!";
    }
}

std::string M317WorldRatchet::strCmdRunUncodedKey(const std::string& command) {
    // The flag stays true until the command returns, on every path.
    struct KeyIsRunning {
        KeyIsRunning() { eCEO.uobooKeyIsRunning = true; }
        ~KeyIsRunning() { eCEO.uobooKeyIsRunning = false; }
    } keyIsRunning;
    bool runStarted = false;
    try {
        eCEO.uof64LastTimeIntermediateResultsWereRecorded = f64RelativeTimeInSeconds();
        // Snapshot of the error count. Any rise above it while loading means the key was rejected.
        const double errorsBefore = std::trunc(eParameter[enuErrors].Value); // cut to an integer
        bool parametersBad = false;
        try {
            // The parameter text starts right after the 12 letters of "unencodedkey". A command
            // without that word loads from empty text.
            const std::size_t word = command.find("unencodedkey");
            voiLoadKeyParameters(word == std::string::npos ? std::string() : command.substr(word + 12));
        } catch (...) {
            parametersBad = true;
        }
        // The Errors record is set back to the snapshot, so a rejected key leaves no count behind.
        // No population is made and no run starts.
        if (parametersBad || eParameter[enuErrors].Value > errorsBefore) {
            Warning(
                "Bad parameter in currently processed key found by M317WorldRatchet::strCmdRunUncodedKey()!");
            eParameter[enuErrors].Value = errorsBefore;
            return std::string("\n\n failed! Get a correct key from ") + pcstrProjectWebsite + "! \n";
        }

        // From here on, every exit path also deletes the intermediate result file.
        runStarted = true;
        voiNewPopulation();
        podatWorldtime = 0;
        const std::string report = strSingleRunSimulateWorldHistory("");

        Out("The computation of the key has been completed. The resulting ParametersList is: \n");
        Out(strPrintParametersListNormal() + "\n");

        const double errors = eParameter[enuErrors].Value;
        // A result is appended only after world time passed 0, and then only if the run had no
        // error or observed more than one giga-individual. The error flag is passed into the
        // block.
        if (eParameter[enuCurrentWorldTime].Value > 0 &&
            (errors == 0 || eParameter[enuGigaIndividualsInCurrentSingleRunObserved].Value > 1)) {
            bool written = false;
            try {
                written = booAppendResultsBlockOnce(strResultsFileBlock(
                    command, strGetTimeStamp(), strGenerateResultFromCurrentParametersList(), errors > 0));
            } catch (...) {
                written = false;
            }
            if (!written)
                eConsole.Error("Could not write results in M317WorldRatchet::strCmdRunUncodedKey()! ");
            eCEO.uof64LastTimeIntermediateResultsWereRecorded = f64RelativeTimeInSeconds();
        }
        // Deleted on every normal return after a run, whether or not a result was written.
        voiDeleteFile(pcstrIntermediateResultFileName);
        return report;
    } catch (EEException& e) {
        if (runStarted) voiDeleteFile(pcstrIntermediateResultFileName);
        e.voiAddBadFunction("M317WorldRatchet::strCmdRunUncodedKey");
        throw;
    } catch (...) {
        if (runStarted) voiDeleteFile(pcstrIntermediateResultFileName);
        eConsole.Error("Unspecified error in M317WorldRatchet::strCmdRunUncodedKey()! ");
        return " failed!";
    }
}
