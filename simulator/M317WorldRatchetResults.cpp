// The world's result record, periodic files and result checker (the record, file and checker
// logic itself lives in M317ResultRecord, M317ProgressFile and M317ResultChecker).
#include "M317WorldRatchet.h"

#include "M317CheckSum.h"
#include "M317ProgressFile.h"
#include "M317ResultChecker.h"
#include "M317ResultRecord.h"
#include "SConsole.h"
#include "SController.h"
#include "SExceptions.h"
#include "SFileSystem.h"

// The record is built from the table version of the parameters list plus the population's
// fitness-click and ratchet-click series. " failed!" is the fallback value handed to eeGuard.
std::string M317WorldRatchet::strGenerateResultFromCurrentParametersList() {
    return eeGuard(
        "M317WorldRatchet::strGenerateResultFromCurrentParametersList", std::string(" failed!"), [&] {
            const M317PopHumanMito* population = upinoTheOnlyPopulation.get();
            // With no population both series are empty text, so a record can still be built.
            const std::string fitness = population ? population->uostrSeriesFitnessClicks : std::string();
            const std::string ratchet = population ? population->uostrSeriesRatchetClicks : std::string();
            return strResultRecordFromBody(
                strResultRecordBody(strPrintParametersListTableversion(), fitness, ratchet));
        });
}

void M317WorldRatchet::voiSaveProgressFile() {
    eeGuardVoid("M317WorldRatchet::voiSaveProgressFile", [&] { voiWriteProgressFile(podatWorldtime); });
}

void M317WorldRatchet::voiSaveIntermediateResultFile() {
    // The configured recording interval and a fresh time stamp go into the file text along with
    // the current result record.
    eeGuardVoid("M317WorldRatchet::voiSaveIntermediateResultFile", [&] {
        // Replaced whole: a kill while writing leaves the previous intermediate result intact.
        booReplaceFileAtomically(pcstrIntermediateResultFileName,
                                 strIntermediateResultsFileText(
                                     strGetTimeStamp(), eCEO.uof64PrefRecordIntermediateResultsIntervallMin,
                                     strGenerateResultFromCurrentParametersList()));
    });
}

void M317WorldRatchet::voiSaveLastParametersListFile() {
    eeGuardVoid("M317WorldRatchet::voiSaveLastParametersListFile",
                [&] { booRewriteFile(pcstrLastParametersListFileName, strPrintParametersListNormal()); });
}

std::int32_t M317WorldRatchet::i32CalculateCheckSum(const std::string& text) {
    // The :: prefix selects the global function. Unqualified, the name would find this member and
    // call itself.
    return ::i32CalculateCheckSum(text);
}

std::string M317WorldRatchet::strCmdReadAndCheckResultM317(const std::string& record, bool checkCheckValue) {
    // Forwarded with the global qualifier for the same reason as i32CalculateCheckSum.
    return ::strCmdReadAndCheckResultM317(record, checkCheckValue);
}
