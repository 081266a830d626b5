// model317: start-up in a fixed order, the batch over the run file, and the report of any
// exception that reaches the outermost level (exit status -1; the exit handler still runs).
#include <cstdlib>
#include <exception>
#include <fstream>

#include "EGlobal.h"
#include "EGlobalProcess.h"
#include "M317WorldRatchet.h"
#include "SConsole.h"
#include "SController.h"
#include "SExceptions.h"
#include "booEEInterrupt.h"

namespace {
void voiWriteTextFile(const char* name, const std::string& text) {
    std::ofstream file(name, std::ios::trunc);
    file << text;
}
} // namespace

int main() {
    voiLinkControllerToConsole();
    std::atexit(DeleteIntermediateResultsAtSuddenExitToAvoidMeaningLessIntermediates);
    try {
        voiSetPreemptivePriorityToIdle();
        voiInstallNewHandlerWithReserve();
        voiWriteTextFile(" RemoveResultsAfterEmailing.txt", eCEO.strSystemHelp());
        voiWriteTextFile("Licence.txt", eCEO.strLicence());
        voiWriteTemplateFiles();
        eWorld = new M317WorldRatchet();
        eConsole.booOpenNewGlobalLogFile();
        if (!eCEO.booReadPreferences()) eCEO.booGetPreferencesFromUser();
        eConsole.booOpenNewGlobalLogFile();
        eCEO.voiWellcome();
        eCEO.voiWriteManual();
        voiRecoverIntermediateResult();
        eCEO.strBatchMode();
        return 0;
    } catch (EEWarning& e) {
        e.voiAddBadFunction("::main");
        Warning(e.strMessage());
    } catch (EEError& e) {
        e.voiAddBadFunction("::main");
        Error(e.strMessage());
    } catch (const std::exception& e) {
        Error(std::string(e.what()) + " = STL C++Exception in ::main!");
    } catch (...) {
        Error("Unspecified error in ::main!");
    }
    return -1;
}
