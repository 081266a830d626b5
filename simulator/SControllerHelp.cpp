// Help, licence and manual texts of the controller.
#include <fstream>

#include "EGlobal.h"
#include "EWorld.h"
#include "SConsole.h"
#include "SController.h"
#include "SFileSystem.h"

// Lists the controller's own commands, whose words match the checks in strExecuteCommand. The text
// tells users that only commands framed by & and # in the run file are executed and everything
// else is a comment. The identity strings and the preferences file name are inserted at call time.
std::string SController::strCmdHelp() {
    return "\n\n\n=======================================================\n=== Commands from SController "
           "=========================\n=======================================================\n\nThe "
           "following commands are available from \nsimulator " +
           strSimulatorID() + " release " + strReleaseID() + " " + strTargetID() +
           " :\nYou may put them in a file called \"run\" in the programs folder. \nThen, starting the "
           "program, "
           "the commands in the run-file are executed, \nif you frame them with & # .\nEverything outside &# "
           "is "
           "a comment.\nRead " +
           strPreferencesFileName() +
           " for information on preferences parameters. \n\nCOMMANDS:\nsystemexplain         \t overall "
           "introduction into working with \n                      \t this simulator system\nlicence         "
           " "
           "     \t current licence: you are free to *use* \n                      \t this "
           "programm\nmeasureMINDS          \t measures e-performance in MINDS = \n                      \t "
           "Million INDividuals per Second\nremark                \t write everything after remark to screen "
           "and \n                      \t log from run-file \nquit                  \t terminate the "
           "program "
           "session \n\n";
}

// Step-by-step start guide. The simulator ID, the project website, the results address and the
// current directory are inserted at call time, so the folder named is the one the program is
// running in when the manual is written.
std::string SController::strGettingStartedHelp() {
    return std::string(
               "\n\n\n=======================================================\n=== QuickStart for "
               "Phylarium  ====================\n======================================================="
               "\n\n") +
           "Phylarium aims to uncover genetic causes of extinction by investigating Mullers\n"
           "Ratchet, the accumulation of harmful mutations in asexual populations. Run-files\n"
           "and results are exchanged by hand: you fetch run-files, the simulator computes\n"
           "them, and you mail the results back.\n\n"
           "1. Make an empty folder for the simulator and put the program into it.\n"
           "2. Start the simulator once. It creates an anonymous preferences file and estimates\n"
           "   the performance of this computer. Commit at most about half of the physical RAM\n"
           "   to simulations and never rely on virtual memory.\n"
           "3. Fetch run-files for simulator " +
           strSimulatorID() + " from " + pcstrProjectWebsite +
           ".\n"
           "4. Choose runs whose RAM need fits your computer and whose computing time fits the\n"
           "   time your computer usually runs without interruption.\n"
           "5. Save a run-file as \"run\" or \"run.txt\" (plain text) into the simulators folder,\n"
           "   currently \"" +
           strCurrentDirectory() +
           "\".\n"
           "6. Choose the length of runs by how often your computer crashes or is shut down: a\n"
           "   run that is interrupted is continued only as an intermediate result.\n"
           "7. Start the simulator. It collects results in \"M317_RESULTS.txt\". Put a link to\n"
           "   it into the autostart folder so that it continues after every reboot.\n"
           "8. Submit results by mailing \"M317_RESULTS.txt\" to " +
           pcstrProjectResultsEMail +
           " and then remove\n"
           "   the file from the simulators folder.\n"
           "9. Read this manual for the details of the files the simulator reads and writes.\n";
}

// System help returned for the systemexplain command and copied into the manual. It describes the
// & and # framing, the position files to remove when switching run files, and the rename that
// stops the simulator.
std::string SController::strSystemHelp() {
    return std::string(
               "\n\n\n=======================================================\n=== Online System Help "
               "================================\n======================================================="
               "\n\n") +
           "SUBMITTING RESULTS\n"
           "Move \"M317_RESULTS.txt\" out of the simulators folder before you send it, and never move\n"
           "it back: the simulator starts a new results file, and results sent twice are removed as\n"
           "duplicates anyway.\n\n"
           "SIZE OF RESULTS FILES\n"
           "Each single run adds about 100 KB to the results file. One simulate command computes one\n"
           "single run. Every command of a run-file must be framed by \"&\" before and \"#\" after it;\n"
           "everything else in the run-file is a comment. When you switch to another run-file before\n"
           "the current one is completed, remove \"position_in_run_file.txt\" (and any\n"
           "\"position_in_run_file.info.txt\") so that the new run-file starts at its beginning.\n\n"
           "STARTING AFTER A REBOOT\n"
           "Put a link to the simulator into the autostart folder. At every start the simulator\n"
           "continues the run-file after the last command it read.\n\n"
           "KEEPING A COPY OF THE OUTPUT\n"
           "Set StandardOutputToFile to 1 in the preferences file to get a log-file of every start.\n\n"
           "WATCHING PROGRESS\n"
           "\"eProgress.txt\" and \"eLastParametersList.txt\" show the state of the current simulation.\n"
           "ClicksAndGenerationsToScreen in the preferences writes a short message every so many\n"
           "generations and at every click of the Ratchet.\n\n"
           "SPEED\n"
           "Simulations run fastest when the population fits into RAM. Larger interrupt intervals\n"
           "save a little time; power saving modes of the computer slow simulations down.\n"
           "To stop the simulator, rename \"kill filetemplate.txt\" to \"kill.txt\".\n\n"
           "KNOWN BUGS\n"
           "CPU and OS information in the preferences file is overwritten at every update.\n";
}

// Text on the log-file limits and the progress files, written into the manual by voiWriteManual
// along with the other help sections.
std::string SController::strLifeReportingHelp() {
    return std::string(
               "\n\n\n=======================================================\n=== Help on life-reporting "
               "system ======================\n======================================================="
               "\n\n") +
           "The log-file may be limited to between 100KB and 2GB (MaximumLogFileSize). A single run\n"
           "without life reports needs about 10KB of log; the results file grows by about 100 KB per\n"
           "completed single run. With ClicksAndGenerationsToScreen = N > 0 a life report is written\n"
           "every N generations and at every click of the Ratchet. The progress files\n"
           "\"eProgress.txt\" and \"eLastParametersList.txt\" are written every time step while\n"
           "\"eGUIactive.txt\" exists and less often otherwise (see the intervals in the preferences).\n"
           "The safest settings are: life reports off, StandardOutputToFile = 0 and a log-file limit\n"
           "well below the free space of your disk.\n";
}

// Licence text, returned for the licence command and copied into the manual.
std::string SController::strLicence() {
    return std::string("\n\n\n=======================================================\n=== Licence "
                       "===========================================\n========================================"
                       "==============="
                       "\n\n") +
           "You are free to use this program to compute simulations for Phylarium. You may copy it\n"
           "unchanged to other computers for the same purpose. You may not sell it, change it or\n"
           "pass on results that were changed by hand. The program comes without any warranty:\n"
           "you use it at your own risk. Results you return may be published by the project.\n";
}

void SController::voiWriteManual() {
    // Truncating rewrites the manual from scratch on each call, so no text from an earlier manual
    // survives.
    std::ofstream manual("README manual.txt", std::ios::trunc);
    manual << "=======================================================\n====================================="
              "=================="
              "\n  Manual for Phylarium \n  simulator "
           << strSimulatorID() << " release " << strReleaseID() << " (" << strBuildDate() << ") \n  "
           << strTargetID()
           << "\n=======================================================\n=================="
              "=====================================\n";
    // Sections follow a fixed order. The world's command help is added only when eWorld exists, so
    // a manual written before the world is created lacks it.
    manual << strGettingStartedHelp() << strSystemHelp() << strLifeReportingHelp() << strLicence()
           << strCmdHelp() << (eWorld != nullptr ? eWorld->strCmdHelp() : std::string());
    manual
        << "=======================================================\nThe following is a copy of the current "
           "preferences file\ncontaining all explanations for meaningful "
           "editing.\n=======================================================\n";
    // Binary mode copies the preferences file byte for byte, including its line endings and the
    // explanations it carries.
    std::ifstream preferences(strPreferencesFileName(), std::ios::binary);
    // Without a preferences file the manual ends with a note asking the user to restart so an
    // anonymous copy is created.
    if (!preferences.is_open()) {
        manual
            << "\n(There was no preferences file that could be copied to \nthe manual. Restart the simulator "
               "to get at least an anonymous \ncopy, so that you can read the explanations in there.) \n";
        return;
    }
    // If the manual could not be opened, an error is reported and nothing is copied.
    if (!manual.is_open()) {
        Error("Problems while opening manual-file in SController::strBatchMode!");
        return;
    }
    char c;
    // Copies one character at a time until get fails at the end of the preferences file.
    while (preferences.get(c))
        manual.put(c);
}
