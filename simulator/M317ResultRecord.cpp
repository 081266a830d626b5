/*
 * Writes the simulator's result records and the files that hold them. strResultRecordBody lays out
 * the body, and strResultRecordFromBody frames it with "&", the check value and "#". The block
 * builders wrap a record in explanatory text for the results file or the intermediate results
 * file. The body's line order is the one the result checker reads back, and the check value covers
 * exactly the body after the colon.
 */
#include "M317ResultRecord.h"

#include "M317CheckSum.h"
#include "SController.h"
#include "SFileSystem.h"

#include <algorithm>
#include <fstream>
#include <sstream>

const char* const pcstrIntermediateResultFileName = " IntermediateResult";
const char* const pcstrLastParametersListFileName = "eLastParametersList.txt";

std::string strResultRecordBody(const std::string& tableLine, const std::string& fitnessClicks,
                                const std::string& ratchetClicks) {
    // Nine identity strings, in the order the checker assigns them to identity entries 6 to 14.
    std::string* identity[] = {&eCEO.uostrPrefFamilyName,
                               &eCEO.uostrPrefPersonalName,
                               &eCEO.uostrPrefGroupNameCheckPIN,
                               &eCEO.uostrPrefPersonalNameCheckPIN,
                               &eCEO.uostrPrefEMailWeb,
                               &eCEO.uostrPrefNation,
                               &eCEO.uostrPrefCPUInfo,
                               &eCEO.uostrPrefOSInfo,
                               &eCEO.uostrPrefSysRAM_CachStructure};
    std::ostringstream body;
    body << "\n" << tableLine << "\n";
    for (std::string* text : identity) {
        // Tabs are replaced in the preference string itself, so that change persists; the frame
        // characters are replaced only in the copy that is written.
        std::replace(text->begin(), text->end(), '\t', ' ');
        // "&" and "#" frame the record in the results file: one inside would cut it (the
        // operating system's version from uname usually holds "#1 SMP ...").
        std::string framed = *text;
        std::replace_if(
            framed.begin(), framed.end(), [](char c) { return c == '&' || c == '#'; }, ' ');
        body << framed << "\n";
    }
    // Three numbers and then the two click series follow, one per line, completing the lines the
    // checker expects.
    body << eCEO.uof64PrefTotalEEComputingTimeDays << "\n"
         << eCEO.uof64PrefGigaIndividualsComputed << "\n"
         << eCEO.uof64PrefLocalRunID << "\n"
         << fitnessClicks << "\n"
         << ratchetClicks << "\n";
    return body.str();
}

std::string strResultRecordFromBody(const std::string& body) {
    // The check value is computed over the body alone; the padding and the colon place it where
    // the checker reads it.
    return "&ProcessResultM317     " + std::to_string(i32CalculateCheckSum(body)) + "                    :" +
           body + "#\n";
}

std::string strResultsFileBlock(const std::string& processedCommand, const std::string& timeStamp,
                                const std::string& record, bool withErrorBanner) {
    std::string block;
    if (withErrorBanner)
        block += "\n\n\n\n\n\n\n\n" + std::string(64, '*') + "\n" +
                 "** There were errors during the processing of the following key! \n" + std::string(64, '*');
    block += "\n\nComputation of result from " + processedCommand + " has ended at " + timeStamp +
             "\nDO NOT TOUCH the following text else results will have to be discarded!\n" + record + "\n";
    return block;
}

std::string strIntermediateResultsFileText(const std::string& timeStamp, double intervalMinutes,
                                           const std::string& record) {
    std::ostringstream text;
    text << "\n\n\n\n\n"
         << std::string(71, '*') << "\nIntermediate Results file (Timestamp = " << timeStamp
         << ")\nWill be overwritten after the next" << intervalMinutes
         << " minutes of simulating evolution. \nDo not manipulate the following numbers, else these results "
            "will be discarded. \n"
         << record << std::string(71, '*') << "\n\n\n";
    return text.str();
}

bool booRewriteFile(const std::string& fileName, const std::string& text) {
    // Binary mode keeps the text's newlines unchanged, and trunc drops any previous content.
    std::ofstream out(fileName, std::ios::out | std::ios::trunc | std::ios::binary);
    out << text;
    out.close();
    // A failed open or write sets the failbit, and close sets it if flushing fails, so one test
    // covers all three.
    return !out.fail();
}

bool booAppendResultsBlockOnce(const std::string& block) {
    // The block first goes into the intermediate file and is appended to the results file from
    // there.
    if (!booReplaceFileAtomically(pcstrIntermediateResultFileName, block)) {
        // The block cannot wait there: an older intermediate result of the same history must not
        // be recovered as a second record.
        voiDeleteFileDurably(pcstrIntermediateResultFileName);
        return booAppendToFileDurably(pcstrResultsFileName, block);
    }
    const EWaitingAppend outcome =
        enuAppendWaitingFile(pcstrIntermediateResultFileName, pcstrResultsFileName);
    // A block already present in the results file counts as success, the same as a fresh append.
    return outcome == EWaitingAppend::enuAppended || outcome == EWaitingAppend::enuAlreadyThere;
}
