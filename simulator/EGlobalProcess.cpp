#include "EGlobalProcess.h"

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <new>
#include <sched.h>
#include <sstream>
#include <sys/resource.h>

#include "EGlobal.h"
#include "EIndividual.h"
#include "EWorld.h"
#include "M317Glob.h"
#include "M317IndFemale.h"
#include "M317ResultChecker.h"
#include "M317ResultRecord.h"
#include "M317WorldRatchet.h"
#include "SConsole.h"
#include "SController.h"
#include "SFileSystem.h"

char* mpchaMemoryReservedForNewHandler = nullptr;

double f64ParameterErrors() {
    return eParameter[enuErrors].Value;
}
double f64ParameterEvoTimeInCurrentSingleRunSeconds() {
    return eParameter[enuEvoTimeInCurrentSingleRunObservedSeconds].Value;
}
void voiResetParameterEvoTimeInCurrentSingleRun() {
    eParameter[enuEvoTimeInCurrentSingleRunObservedSeconds].Value = 0;
}
double f64ParameterGigaIndividualsInCurrentSingleRun() {
    return eParameter[enuGigaIndividualsInCurrentSingleRunObserved].Value;
}
std::string strCheckStoredResultRecord(const std::string& record) {
    auto* world = dynamic_cast<M317WorldRatchet*>(eWorld);
    return world != nullptr ? world->strCmdReadAndCheckResultM317(record, true)
                            : strCmdReadAndCheckResultM317(record, true);
}

double f64RelativeTimeInSeconds() {
    // Milliseconds as a signed 32-bit count; the origin is the first reading, so the count wraps
    // only after 24 days of one process run.
    static const int64_t origin = [] {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    }();
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const int64_t milliseconds = int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000 - origin;
    return static_cast<int32_t>(static_cast<uint32_t>(milliseconds)) / 1000.0;
}

void voiSetPreemptivePriorityToIdle() {
    setpriority(PRIO_PROCESS, 0, 19);
    sched_param parameter{};
    parameter.sched_priority = 0;
    sched_setscheduler(0, SCHED_IDLE, &parameter); // refused in some containers; nice 19 stays
}

void SNewHandler() {
    delete[] mpchaMemoryReservedForNewHandler;
    mpchaMemoryReservedForNewHandler = nullptr;
    std::set_new_handler(nullptr);
    eConsole.Out(
        std::string("************ Out_of_memory emergency has occurred. \n************ The simulation can "
                    "no longer be continued due to shortage of memory. \n************ Increase the memory "
                    "available or decrease the number of individuals simulated.  \n") +
        "\n");
    const std::string stamp = eConsole.strGetTimeStamp();
    std::ofstream panic("Panic_at_" + stamp + ".txt", std::ios::app);
    panic
        << "************ Out_of_memory emergency has occurred at  " << stamp << "\n"
        << "************ The simulation can no longer be continued due to shortage of memory. \n************ "
           "Increase the memory available or decrease the number of individuals simulated  \n************ or "
           "record fewer messages during evolution or  \n************ put fewer simulation tasks to a run "
           "file  "
           "\n************ See preferences file or user interrupt dialog for more information \n"
        << "\nCurrently computing (old) individual " << eProgressInd << " at current (new) generation "
        << (eWorld != nullptr ? eWorld->podatWorldtime : 0) << "\n\nParametersList at crashtime:"
        << (eWorld != nullptr ? eWorld->strPrintParametersListNormal() : std::string()) << std::endl
        << "\n\nPopulation info at crashtime:" << (eWorld != nullptr ? strPopInfo() : std::string())
        << "\n Size of specific individuals in this engine : " << sizeof(M317IndFemale)
        << "\n Size of general individuals in this engine : " << sizeof(EIndividual);
    panic.close();
    std::exit(0);
}

void voiInstallNewHandlerWithReserve() {
    mpchaMemoryReservedForNewHandler = new char[30000];
    std::set_new_handler(SNewHandler);
}

void DeleteIntermediateResultsAtSuddenExitToAvoidMeaningLessIntermediates() {
    static bool done = false; // exit() from inside the handler must not run it twice
    if (done) return;
    done = true;
    // Only a run that is still going is unfinished: a finished or recovered run is already in the
    // results file, and its work counter stays set until the next key.
    if (eCEO.uobooKeyIsRunning && f64ParameterGigaIndividualsInCurrentSingleRun() > 1.0) {
        std::string block;
        if (f64ParameterErrors() > 0)
            block = "\n\n\n\n\n\n\n\n"
                    "****************************************************************\n"
                    "** There were errors during the processing of the following key! \n"
                    "****************************************************************";
        block += "\n\n*** Computation of result from an unknown key  has ended PREMATURELY at " +
                 eConsole.strGetTimeStamp() +
                 "\nThe following INTERMEDIATE result was saved by "
                 "DeleteIntermediateResultsAtSuddenExitToAvoidMeaningLessIntermediates\n"
                 "at a sudden exit because it comprised more than 1 GigaIndividual of work. \n"
                 "\nDO NOT TOUCH the following text else results will have to be discarded!\n" +
                 (eWorld != nullptr ? eWorld->strGenerateResultFromCurrentParametersList() : std::string()) +
                 "\n";
        // It replaces the periodic intermediate result of the same run before it is appended, so
        // a kill before the deletion below cannot bring that one in as a second record.
        booAppendResultsBlockOnce(block);
        eCEO.uof64LastTimeIntermediateResultsWereRecorded = f64RelativeTimeInSeconds();
    }
    eCEO.voiGoodbye();
    voiDeleteFile(pcstrIntermediateResultFileName);
}

void voiRecoverIntermediateResult() {
    std::ifstream intermediate(pcstrIntermediateResultFileName, std::ios::binary);
    if (!intermediate.is_open()) return;
    std::string record;
    long count = 0;
    bool recording = false;
    for (int c; (c = intermediate.get()) != std::char_traits<char>::eof();) {
        if (c == '#') {
            eConsole.Out("#");
            break;
        }
        if (recording) {
            record += static_cast<char>(c);
            ++count;
        }
        if (c == '&') {
            eConsole.Out("\n&");
            count = 0;
            record.clear();
            recording = true;
        }
        if (count > 1000000) {
            eConsole.Out(
                "Result in results file is to longer than 1000000 characters The file may be corrupt or "
                "security code may need adjustment in M317WorldRatchet::strCmdProcessResultsFileM317! \n");
            break;
        }
    }
    intermediate.close();
    const std::string quality = strCheckStoredResultRecord(record);
    const std::string found = "Simulator found an \" IntermediateResult\"-file (Quality=" + quality + "). \n";
    std::string message;
    // A sound record may carry the checker's corrections after "OK" (an interrupted run always
    // does: its one error is the interruption), so the quality only has to begin with "OK".
    if (booResultQualityIsOK(quality)) {
        message = found + "The corresponding result has been added to the results-file.\n";
        // Appended only when the results file does not already end with it: an earlier start may
        // have been killed after appending it and before deleting it.
        switch (enuAppendWaitingFile(pcstrIntermediateResultFileName, pcstrResultsFileName)) {
        case EWaitingAppend::enuAppended:
            break;
        case EWaitingAppend::enuAlreadyThere:
            message = found + "The corresponding result was already in the results-file.\n";
            break;
        case EWaitingAppend::enuOpenFailed:
            Error("Problems while opening results-file in main().");
            [[fallthrough]];
        case EWaitingAppend::enuWriteFailed:
            Error("IntermediateResult was not deleted due to problems while writing to results-file in "
                  "main().");
            break;
        }
    } else {
        message = found +
                  "This file is renamed while any \"Corrupt IntermediateResult\" is deleted. \nAs the file "
                  "is corrupt, it has not been regarded as result. \n";
        voiDeleteFile("Corrupt IntermediateResult");
        booRenameWithoutReplacing(pcstrIntermediateResultFileName, "Corrupt IntermediateResult");
    }
    eConsole.Out(message);
}
