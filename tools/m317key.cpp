// m317key: makes simulate commands ("keys") for model317, grades the result records of a results
// file or an intermediate results file with the simulator's own checksum and checker, and
// summarises any number of mailed results files into a table and a figure.
#include "M317Glob.h"
#include "M317ResultChecker.h"
#include "M317ResultRecord.h"
#include "M317SimulateKey.h"
#include "M317Summary.h"
#include "M317SummaryPlot.h"
#include "M317SummaryReport.h"

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

// Exit codes follow the help text: 0 for success, 1 when a record is not OK or nothing usable was
// found, and 2 for usage errors and for files or folders that cannot be read or written.
constexpr int i32ExitOK = 0;
constexpr int i32ExitNotOK = 1;
constexpr int i32ExitUsage = 2;

// Printed to stdout for a help request, and to stderr after a usage error such as a wrong count of
// make numbers, a summary without paths, or an unknown command.
const char* const pcstrHelp =
    "Usage:\n"
    "  m317key make K Ri Ub Sb dmeb Ur Sr dmer Cend Tend rfcID rndseed\n"
    "  m317key check FILE\n"
    "  m317key summary [-o FOLDER] FILE_OR_FOLDER...\n"
    "  m317key --help\n"
    "\n"
    "make   prints one simulate command for model317, framed by \"&\" and \"#\", ready to be\n"
    "       copied into a run file (\"run\" or \"run.txt\" in model317's folder). The twelve\n"
    "       numbers are the input parameters of one world history:\n"
    "         K        carrying capacity (1 to 1e9)\n"
    "         Ri       initial reproductive capacity (0 to 1e8)\n"
    "         Ub, Sb   background mutation rate (0 to 10000) and selection coefficient (-1 to 100)\n"
    "         dmeb     distribution of background effects (only 0)\n"
    "         Ur, Sr   ratchet mutation rate (0 to 1000) and selection coefficient (-1 to 100)\n"
    "         dmer     distribution of ratchet effects (only 0)\n"
    "         Cend     ratchet clicks after which the run ends (0 to 1e9)\n"
    "         Tend     last generation (0 to 1e9)\n"
    "         rfcID    identifier of the run-file collection (-2e9 to 2e9)\n"
    "         rndseed  random seed (0 to 2e9; 0 takes a seed from the clock)\n"
    "       The check value after \"simulate\" is the CRC-32 of the text after the \":\",\n"
    "       as a signed 32-bit number.\n"
    "\n"
    "check  grades every result record (\"&ProcessResultM317 ...#\") of a results file\n"
    "       (M317_RESULTS.txt) or an intermediate results file (\" IntermediateResult\") and\n"
    "       prints one line per record: its number, its line in the file and its quality\n"
    "       (\"OK...\", \"NearOK...\", \"BadCRC \", \"NoResultError\", \"NumberReadError...\", ...).\n"
    "\n"
    "summary\n"
    "       reads every results file given and every file in the folders given (and below),\n"
    "       grades each record as check does and keeps the OK ones: a record sent twice counts\n"
    "       once, a history (same parameters and seed) counts once however many machines\n"
    "       computed it, an intermediate record only when nothing further of its history came.\n"
    "       Histories are grouped by parameter set (K Ri Ub Sb Ur Sr Cend Tend). Writes\n"
    "       FOLDER/m317_summary.csv (one row per set: click times with 95% confidence\n"
    "       interval, click rate, extinction, final fitness, the engine's predictions) and\n"
    "       FOLDER/m317_summary.svg (click rate against the parameter that varies, and the\n"
    "       fitness clicks of one history); FOLDER is the current folder unless -o names one.\n"
    "\n"
    "Exit status: 0 when the key was made, every record is OK, or the summary was written; 1\n"
    "when a record is not OK, the file holds no record, or no record was usable for a summary;\n"
    "2 on wrong usage or an unreadable file or folder.\n";

// A whole argument as a finite number.
bool booParseArgument(const std::string& text, double& value) {
    // Leading whitespace is skipped by the extraction, and trailing whitespace is eaten by
    // std::ws. So " 5 " parses as 5, but "5x" fails because the stream has not reached its end.
    std::istringstream in(text);
    if (!(in >> value)) return false;
    in >> std::ws;
    // Requiring eof means the whole argument must be consumed. The isfinite test rejects any
    // non-finite value the extraction might produce.
    return in.eof() && std::isfinite(value);
}

int i32Make(int argc, char** argv) {
    // argv[0] is the program and argv[1] is "make", so exactly i32KeyParameterCount numbers must
    // follow.
    if (argc != 2 + i32KeyParameterCount) {
        std::cerr << "m317key make: expected " << i32KeyParameterCount << " numbers, got " << argc - 2
                  << "\n\n"
                  << pcstrHelp;
        return i32ExitUsage;
    }
    std::array<double, i32KeyParameterCount> values{};
    bool good = true;
    // Every argument is checked before returning, so one run reports all bad values. Argument i is
    // paired with the parameter entry at i32FirstInputParameter + i, which supplies its console
    // name and bounds, so the order on the command line must match that table.
    for (int i = 0; i < i32KeyParameterCount; ++i) {
        const SParameterData& rec = eParameter[i32FirstInputParameter + i];
        const std::string text = argv[2 + i];
        if (!booParseArgument(text, values[i])) {
            std::cerr << "m317key make: " << rec.strGetConsoleID() << " = \"" << text
                      << "\" is not a number\n";
            good = false;
        } else if (values[i] < rec.uof64ParameterValueMin || values[i] > rec.uof64ParameterValueMax) {
            std::cerr << "m317key make: " << rec.strGetConsoleID() << " = " << text << " is outside "
                      << rec.uof64ParameterValueMin << " to " << rec.uof64ParameterValueMax << "\n";
            good = false;
        }
    }
    if (!good) return i32ExitUsage;
    // The key is printed only when all twelve values parsed and lay within their bounds.
    std::cout << strMakeSimulateKey(values) << "\n";
    return i32ExitOK;
}

int i32Check(const std::string& fileName) {
    // Binary mode hands the bytes to the record finder and checksum without line-ending
    // translation.
    std::ifstream in(fileName, std::ios::binary);
    if (!in) {
        std::cerr << "m317key check: cannot read \"" << fileName << "\"\n";
        return i32ExitUsage;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Only badbit counts as a read failure here, since reaching the end of the file is the normal
    // way the copy stops.
    if (in.bad()) {
        std::cerr << "m317key check: cannot read \"" << fileName << "\"\n";
        return i32ExitUsage;
    }
    const std::vector<M317RecordInFile> records = FindRecordsInText(text);
    // An empty file, or one without a record, is reported on stdout and gives exit 1, not 2.
    if (records.empty()) {
        std::cout << fileName << ": no result record found\n";
        return i32ExitNotOK;
    }
    bool allOK = true;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const M317RecordInFile& record = records[i];
        const std::string quality = strCmdReadAndCheckResultM317(record.uostrText, true);
        // A record is OK only if it is closed by "#" and its quality is OK. The loop keeps going
        // after a failure, so every record still gets its line.
        const bool ok = record.uobooTerminated && booResultQualityIsOK(quality);
        allOK = allOK && ok;
        // Records are numbered from 1, while the line comes from the record finder.
        std::cout << "record " << i + 1 << " (line " << record.uoi64Line << "): " << quality;
        if (!record.uobooTerminated) std::cout << " (record not closed by \"#\")";
        std::cout << "\n";
    }
    return allOK ? i32ExitOK : i32ExitNotOK;
}

int i32Summary(int argc, char** argv) {
    std::filesystem::path folder = ".";
    std::vector<std::string> paths;
    // Arguments after "summary" are read in order; "-o" takes the next argument as the output
    // folder, and a later "-o" overrides an earlier one. Anything else, even if it starts with
    // "-", is a path. For example, "summary a -o out b" reads a and b and writes to out.
    for (int i = 2; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument != "-o") {
            paths.push_back(argument);
        } else if (i + 1 < argc) {
            folder = argv[++i];
        } else {
            std::cerr << "m317key summary: -o needs a folder\n";
            return i32ExitUsage;
        }
    }
    if (paths.empty()) {
        std::cerr << "m317key summary: name at least one results file or folder\n\n" << pcstrHelp;
        return i32ExitUsage;
    }
    M317SummaryCollector collector;
    for (const std::string& path : paths) {
        // The first missing path stops the run with exit 2 before anything is written.
        if (!collector.booAddPath(path)) {
            std::cerr << "m317key summary: \"" << path << "\" does not exist\n";
            return i32ExitUsage;
        }
    }
    const M317Summary summary = collector.Finish();
    // The account is printed before the emptiness check, so the user sees what was read even when
    // nothing is usable.
    std::cout << strSummaryAccount(summary);
    if (summary.uovecHistories.empty()) {
        std::cerr << "m317key summary: no usable result record (an OK record of a world history) was found; "
                     "nothing written\n";
        return i32ExitNotOK;
    }
    std::cout << "\n" << strSummaryTerminalTable(summary);
    // A failure to create the folder is not reported here. It shows up instead as a write failure
    // below, which returns exit 2.
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::filesystem::path csv = folder / "m317_summary.csv", svg = folder / "m317_summary.svg";
    // The CSV is written before the SVG, so if the SVG write fails, the CSV has already been
    // rewritten.
    for (const auto& [path, text] :
         {std::pair{csv, strSummaryCSV(summary)}, std::pair{svg, strSummarySVG(summary)}}) {
        if (!booRewriteFile(path.string(), text)) {
            std::cerr << "m317key summary: cannot write \"" << path.string() << "\"\n";
            return i32ExitUsage;
        }
    }
    std::cout << "\nwrote " << csv.string() << " and " << svg.string() << "\n";
    return i32ExitOK;
}

} // namespace

int main(int argc, char** argv) {
    // With no arguments the command is empty and falls through to the help text on stderr with
    // exit 2.
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "--help" || command == "-h" || command == "help") {
        std::cout << pcstrHelp;
        return i32ExitOK;
    }
    if (command == "make") return i32Make(argc, argv);
    // check needs exactly one file name; any other argument count falls through to the usage
    // message.
    if (command == "check" && argc == 3) return i32Check(argv[2]);
    if (command == "summary") return i32Summary(argc, argv);
    std::cerr << pcstrHelp;
    return i32ExitUsage;
}
