// Texts the engine produces for the project and for later checking: the result record of a
// single run, the block the results file receives, the intermediate results file and the
// parameters-list file.
#pragma once

#include <string>

extern const char* const pcstrIntermediateResultFileName; // " IntermediateResult"
extern const char* const pcstrLastParametersListFileName; // "eLastParametersList.txt"

// Record body: the table line of the parameters list, the identity preferences (tabs replaced by
// blanks in the preferences themselves; "&" and "#", which frame records, replaced by blanks in
// the record), the machine's work counters and the two click series.
std::string strResultRecordBody(const std::string& tableLine, const std::string& fitnessClicks,
                                const std::string& ratchetClicks);

// The 17-line record: "&ProcessResultM317     ", the check value of the body, twenty blanks, ":",
// the body and "#\n".
std::string strResultRecordFromBody(const std::string& body);

// The block appended to the results file after a simulate command: the error banner when the run
// had errors, the processed command, the time stamp and the record.
std::string strResultsFileBlock(const std::string& processedCommand, const std::string& timeStamp,
                                const std::string& record, bool withErrorBanner);

// Content of " IntermediateResult".
std::string strIntermediateResultsFileText(const std::string& timeStamp, double intervalMinutes,
                                           const std::string& record);

// Replaces `fileName` (truncating) with `text`; false when the file could not be written.
bool booRewriteFile(const std::string& fileName, const std::string& text);
// Appends a results block to "M317_RESULTS.txt" exactly once, wherever the process is killed:
// the block first replaces " IntermediateResult" (so the intermediate result of the same history
// can no longer be recovered beside it), is then appended unless the results file already ends
// with it, and only then is " IntermediateResult" deleted. A start after a kill recovers what
// waits there by the same rule. False when the block could not be written.
bool booAppendResultsBlockOnce(const std::string& block);
