/*
 * Polling hooks the engine calls during simulation, plus helpers for the interrupt marker files.
 * The fast check only resets its counter. The slow check resets its own counter, then reloads
 * preferences when the GUI is active and "ePreferencesChanged.txt" exists, and reacts to
 * "kill.txt" by setting both stop flags and logging. Both checks return false, so stopping happens
 * only through the controller flags.
 */
#include "booEEInterrupt.h"

#include <fstream>

#include "SConsole.h"
#include "SController.h"
#include "SFileSystem.h"

bool booEEInterruptFast() {
    eCEO.uoi32IndividualsSinceInterruptCheckFast = 0;
    return false;
}

bool booEEInterruptSlow() {
    eCEO.uoi32IndividualsSinceInterruptCheckSlow = 0;
    // The return value is ignored; only uobooGUI_IsActive is tested next.
    eCEO.booGUI_IsActve();
    if (eCEO.uobooGUI_IsActive && booFileOpensForReading("ePreferencesChanged.txt")) {
        // The marker is deleted before reloading, so a later check reloads again only after a new
        // marker appears.
        voiDeleteFile("ePreferencesChanged.txt");
        eCEO.booReadPreferences();
    }
    if (booFileOpensForReading("kill.txt")) {
        // Deleting the old template first frees its name for the rename; once kill.txt is renamed,
        // later slow checks no longer find it.
        voiDeleteFile("kill filetemplate.txt");
        booRenameWithoutReplacing("kill.txt", "kill filetemplate.txt");
        // Evolution stops after the current evolve loop, and a running script stops after the
        // current command.
        eCEO.uobooStopOnCompletionOfEvolveLoop = true;
        eCEO.uobooStopExecutingScriptOnCompletionOfThisCommand = true;
        const std::string text =
            "\nThe simulator found kill.txt in its working directory at: " + eConsole.strGetTimeStamp() +
            "\nComputation stops after completion of the current evolve loop by writing "
            "an IntermediateResult. \n";
        eConsole.voiOutputToGlobalLog(text);
        eConsole.voiOutputToScreen(text);
    }
    // False even after a kill request; the flags set above carry the stop.
    return false;
}

std::string strEEHowToInterruptMessage() {
    return "To interrupt evolution move a file called 'break.txt' to the simulators folder (=" +
           strCurrentDirectory() + ")\n";
}

void voiWriteTemplateFiles() {
    // Truncation replaces any earlier template.
    std::ofstream breakTemplate("break filetemplate.txt", std::ios::trunc);
    breakTemplate << "If you want to stop the current simulation AND bring up a console menue,\n"
                  << "just rename this (or any) file to \"break.txt\". \n"
                  << "After its existence in the simulators folder has been recognized by the simulator, \n"
                  << "it is again renamed to \"break filetemplate.txt, and the user interrupt-dialog \n"
                  << "waits for further instructions from you. \n"
                  << "This option allows you to continue the simulation. ";
    breakTemplate.close();
    // This stream is flushed and closed when it goes out of scope at the function's end.
    std::ofstream killTemplate("kill filetemplate.txt", std::ios::trunc);
    killTemplate
        << "If you want to stop the current simulation AS SOON AS POSSIBLE WITHOUT bringing up a console "
           "menue,\n"
        << "just rename this (or any) file to \"kill.txt\". \n"
        << "After its existence in the simulators folder has been recognized by the simulator, \n"
        << "it is again renamed to \"kill filetemplate.txt, and  \n"
        << "the current simulation is terminated after completion of the \n"
        << "current timestep and intermediate results are recorded. \n"
        << " \n"
        << "Generating a kill-file is the same as generating a break-file and then \n"
        << "manually choosing the following option in the subsequent menu: \n"
        << "   - 9 Stop evolution *now* (=after this timestep) and produce IntermediateResult\n";
}
