// trakona-verify: checks the integrity codes of a trakona results file (text or binary "MB01")
// as the project's server does: every record must carry the code that the project's key gives
// for its fields and for the lattice and data files it names.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/MessageChannel.h"
#include "common/SettingsList.h"
#include "lattice/ResultSigning.h"
#include "lattice/ResultsBinary.h"
#include "platform/Files.h"

using namespace trakona;

namespace {

// The bracketed folders are the initial values in main. The key's precedence follows from the
// order in main: the built-in key, then a non-empty TRAKONA_SIGNING_KEY, then --key-file or
// --config in argument order, with the last one winning.
const char* const kHelp =
    "Usage: trakona-verify [options] results_file\n"
    "\n"
    "Verifies the integrity code of every record of a trakona results file (text, or binary\n"
    "when the name ends in .bin). Prints one line per record and a summary; the exit code is 0\n"
    "only when the file holds records and every one of them is valid (1: some are not, 2: the\n"
    "file or an option could not be used).\n"
    "\n"
    "Options (defaults in brackets):\n"
    "  --lattices DIR   folder of the lattice files [lattices]\n"
    "  --datafiles DIR  folder of the data files [datafiles]\n"
    "  --key-file FILE  the signing key: the first line of FILE\n"
    "  --config FILE    the signing key: the entry \"Result signing key\" of a trakona\n"
    "                   settings file (config.txt)\n"
    "  --help           this text\n"
    "The key is also taken from the environment variable TRAKONA_SIGNING_KEY; without any of\n"
    "these the built-in project key is used. The key is never printed.\n";

// Always returns 2, so option errors can end main with return usage(...).
int usage(const std::string& problem) {
    std::fprintf(stderr, "trakona-verify: %s\n%s", problem.c_str(), kHelp);
    return 2;
}

// Takes the text up to the first CR or LF, or all of it when there is none, and drops trailing
// spaces and tabs. "abc \r\nxyz" gives "abc". Leading blanks are kept.
std::string firstLine(const std::string& text) {
    std::string line = text.substr(0, text.find_first_of("\r\n"));
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
        line.pop_back();
    return line;
}

const char* verdictName(RecordVerdict v) {
    switch (v) {
    case RecordVerdict::Accepted: return "valid";
    case RecordVerdict::AcceptedUnverified: return "unverified";
    case RecordVerdict::Test: return "unsigned TEST record";
    case RecordVerdict::OtherLattice: return "other lattice";
    case RecordVerdict::OldVersion: return "version too old";
    case RecordVerdict::UnknownLattice: return "unknown lattice";
    case RecordVerdict::BadCode: return "bad code";
    }
    // Reached only for a value outside the listed enumerators.
    return "?";
}

// Lattice names as printed: control characters shown as '?'.
std::string printable(std::string s) {
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
    return s;
}

} // namespace

int main(int argc, char** argv) {
    std::string latticeFolder = "lattices", dataFolder = "datafiles", file;
    std::string key = kDefaultSigningKey;
    if (const char* env = std::getenv("TRAKONA_SIGNING_KEY"); env && *env) key = env;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        // An option that needs a value but comes last fails its own test and is reported as
        // unknown by the '-' branch.
        const bool hasValue = i + 1 < argc;
        if (a == "--help" || a == "-h") {
            std::fputs(kHelp, stdout);
            return 0;
        } else if (a == "--lattices" && hasValue) {
            latticeFolder = argv[++i];
        } else if (a == "--datafiles" && hasValue) {
            dataFolder = argv[++i];
        } else if (a == "--key-file" && hasValue) {
            const auto text = platform::readWholeFile(argv[++i]);
            if (!text || firstLine(*text).empty()) return usage(std::string("no key in '") + argv[i] + "'");
            key = firstLine(*text);
        } else if (a == "--config" && hasValue) {
            SettingsList settings;
            if (!loadSettingsFile(argv[++i], settings)) return usage(std::string("cannot read '") + argv[i] + "'");
            // An empty or absent entry leaves the key already chosen.
            if (const auto value = settings.getByPrefix("Result signing key"); value && !value->empty()) key = *value;
        } else if (!a.empty() && a[0] == '-') {
            return usage("unknown option " + std::string(a));
        } else if (file.empty()) {
            file = a;
        } else {
            return usage("more than one results file");
        }
    }
    if (file.empty()) return usage("no results file");

    // Progress texts of the readers are dropped; their warnings go to standard error.
    setMessageSink([](const std::string& text, bool) {
        if (text.find("[WARNING]") != std::string::npos) std::fprintf(stderr, "%s\n", text.c_str());
    });
    ResultsList records;
    if (isBinaryResultsName(file)) {
        bool valid = false;
        records = loadBinaryResults(file, {}, &valid);
        if (!valid) return usage("'" + file + "' is no binary results file");
    } else {
        std::FILE* f = std::fopen(file.c_str(), "rb");
        if (!f) return usage("cannot open '" + file + "'");
        ResultReader reader(f);
        while (auto r = reader.nextRaw())
            records.push_back(std::move(*r));
        std::fclose(f);
    }

    const SigningCallback sign = makeSigningCallback(key, latticeFolder, dataFolder);
    RecordTest test;
    test.sign = &sign;
    test.latticeFolder = latticeFolder;
    int valid = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const RecordVerdict v = checkRecord(records[i], test);
        // Only Accepted counts as valid. AcceptedUnverified, TEST and every other verdict count as
        // not valid.
        valid += v == RecordVerdict::Accepted;
        std::printf("%zu %s <%s> %s\n", i + 1, v == RecordVerdict::Accepted ? "OK " : "BAD",
                    printable(records[i].lattice().value_or("")).c_str(), verdictName(v));
    }
    const int bad = static_cast<int>(records.size()) - valid;
    std::printf("%zu records: %d valid, %d not valid\n", records.size(), valid, bad);
    // An empty file exits with 1, as in the help text, so a file without records never passes.
    return records.empty() || bad > 0 ? 1 : 0;
}
