// Fuzzes the result checker and the record scan of results files: the input as a record, as the
// body of a correctly signed record (so that the parser behind the check value is reached) and as
// a whole results file.
#include "M317Glob.h"
#include "M317ResultChecker.h"
#include "M317ResultRecord.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    voiResetParametersListToInitial();
    const std::string raw = strCmdReadAndCheckResultM317(text, true);
    // Only a record that carries the right check value can be accepted.
    if (booResultQualityIsOK(raw) && text.find("ProcessResultM317") == std::string::npos) std::abort();

    const std::string record = strResultRecordFromBody(text);
    const std::string quality = strCmdReadAndCheckResultM317(record.substr(1, record.size() - 3), true);
    if (quality.rfind("BadCRC", 0) == 0) std::abort(); // it was signed correctly (grades come first)

    for (const M317RecordInFile& found : FindRecordsInText(text))
        if (found.uostrText.size() > i64MaximumRecordLength) std::abort();
    return 0;
}
