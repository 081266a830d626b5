/*
 * Turns the command line into a CommandLine record. A Switches object finds each " -name" in the
 * line or in its lower-cased copy, and parseCommandLine tests the switches one after another.
 * Later tests overwrite fields set by earlier ones, while setAction keeps only the first immediate
 * action, so the order of the tests sets their precedence. splitCommandLine supplies the tokens
 * for conversion file names and the lattice name, and autoSaveFile and queueFile pick file names
 * from the final run mode.
 */
#include "sim/CommandLine.h"

#include <algorithm>

#include "common/Ascii.h"
#include "common/Numbers.h"
#include "common/SettingsList.h"

namespace trakona {

// Help text printed for a '?' anywhere in the line.
const char* const kHelpText =
    "Trakona Commandline Switches: (usually override configuration)\n-b\tBackground mode\n-c\tConsole output "
    "mode\n-g\tGraphics mode, show every timestep\n-l\tSave component list from last results.dat result, -L "
    "also "
    "shows coords\n-q\tComplete what is in queue and quit\n-r\tRecheck last result in results.dat once, -R "
    "forever, "
    "-r123 times\n-s\tSend results and quit\n-scr\tScreensaver mode\n-/123\tDivide number of particles by "
    "123\n-cfg:net -cfg:nonet\tApply pre-defined configuration sets\n-bintotxt file\tConvert a file from "
    ".bin to .txt "
    "format\n-txttobin file\tConvert a file from .txt to .bin format\n-init\tHalt after initialisation "
    "phases (at "
    "commandline, for debugging)\n-loadbalancing\tMultithread timing debugging output\n-once\tDo one run and "
    "quit\n-outerloop\tOuter-loop debugging\n-param:name=value\tSet simulation "
    "parameter\n-param:cell.attrib=value\tSet "
    "lattice cell attribute\n-parse\tLattice file parse debug output\n-rfsync\tPrint RF cavity "
    "synchronisation times to "
    "rfsync.log\n-singlethread\tRun in single threaded mode\n-version\tPrint version "
    "identifier\n-view\tLattice viewing "
    "mode (paused, no simulation)\n";

namespace {

// Finds switches in the line: " -" + name, in the original or a lower-cased copy.
class Switches {
public:
    // The needle begins with a space, so a switch is only found after white space and never at the
    // very start of the line, where the program path stands.
    explicit Switches(const std::string& line) : line_(line), lower_(asciiLowered(line)) {}

    // Positions just after every occurrence of " -name".
    std::vector<std::size_t> after(const std::string& name, bool caseSensitive) const {
        // Positions found in the lower-cased copy are used on the original line, so the lowering
        // must keep every character in its place.
        const std::string& hay = caseSensitive ? line_ : lower_;
        const std::string needle = " -" + (caseSensitive ? name : asciiLowered(name));
        std::vector<std::size_t> found;
        // Each search restarts one character after the last match, so overlapping occurrences are
        // all reported.
        for (auto p = hay.find(needle); p != std::string::npos; p = hay.find(needle, p + 1))
            found.push_back(p + needle.size());
        return found;
    }
    // A plain switch: the name must be followed by white space or the end of the line.
    bool word(const std::string& name, bool caseSensitive = false) const {
        // A name followed by anything else does not count: "-l42" is not "-l", and
        // "-loadbalancing" is not "-l".
        for (const auto p : after(name, caseSensitive))
            if (p == line_.size() || asciiSpace(line_[p])) return true;
        return false;
    }
    // A switch matched by prefix: the position after its first occurrence, or npos.
    std::size_t prefix(const std::string& name, bool caseSensitive = false) const {
        const auto all = after(name, caseSensitive);
        return all.empty() ? std::string::npos : all.front();
    }
    // The text from pos up to the next white space.
    std::string wordAt(std::size_t pos) const {
        std::size_t e = pos;
        while (e < line_.size() && !asciiSpace(line_[e]))
            ++e;
        return line_.substr(pos, e - pos);
    }
    const std::string& line() const { return line_; }

private:
    std::string line_, lower_;
};

// The first action set wins. parseCommandLine tests Version, BinToTxt, TxtToBin, ApplyConfigSet
// and then Help, which gives the precedence.
void setAction(CommandLine& c, ImmediateAction a) {
    if (c.action == ImmediateAction::None) c.action = a;
}

// -bintotxt / -txttobin: the input file is the token after the switch, the output file the one
// after that or the input with the new extension.
void conversion(CommandLine& c, const std::string& sw, const std::string& ext) {
    // Token 0 is the program path and is skipped; only the first token starting with the switch
    // (ignoring case) is used.
    const auto tokens = splitCommandLine(c.text);
    for (std::size_t i = 1; i < tokens.size(); ++i) {
        if (!startsWithIgnoringCase(tokens[i], sw)) continue;
        // With no token after the switch, convertInput stays empty and the usage text is shown
        // later.
        if (i + 1 < tokens.size()) {
            c.convertInput = tokens[i + 1];
            c.convertOutput = i + 2 < tokens.size() ? tokens[i + 2] : replaceExtension(c.convertInput, ext);
        }
        return;
    }
}

// -r: recheck mode when "-r" is followed by a digit, white space or the end; "-R" runs for ever,
// "-r" with a number runs that often, plain "-r" once.
void recheck(CommandLine& c, const Switches& s) {
    const std::string& line = s.line();
    // Occurrences followed by another letter, such as "-rfsync", are skipped, and only the first
    // qualifying one is used.
    for (const auto p : s.after("r", false)) {
        if (p < line.size() && !asciiSpace(line[p]) && !asciiDigit(line[p])) continue;
        c.recheck = true;
        // The switch letter is read from the original line, so only an upper-case "-R" means
        // forever (runsLeft -1).
        if (line[p - 1] == 'R') {
            c.runsLeft = -1;
        } else if (p < line.size() && asciiDigit(line[p])) {
            // "-r5" gives 5 runs.
            c.runsLeft = parseInt(std::string_view(line).substr(p));
        } else {
            // Plain "-r" runs once, with the automatic view and frame-rate controls off.
            c.runsLeft = 1;
            c.autoView = false;
            c.autoFrameRate = false;
        }
        return;
    }
}
} // namespace

std::string CommandLine::autoSaveFile() const {
    // Each run mode gets its own file: graphics and console add "gfx" and "cli", and background
    // uses the plain name.
    return mode == RunMode::Graphics ? "autogfx.sav" : mode == RunMode::Console ? "autocli.sav" : "auto.sav";
}

std::string CommandLine::queueFile() const {
    return mode == RunMode::Graphics  ? "queuegfx.txt"
           : mode == RunMode::Console ? "queuecli.txt"
                                      : "queue.txt";
}

// A double quote toggles quoting and is dropped, so a"b c"d is one token "ab cd" and "" is an
// empty token. An unclosed quote runs to the end of the line.
std::vector<std::string> splitCommandLine(const std::string& line) {
    std::vector<std::string> tokens;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && asciiSpace(line[i]))
            ++i;
        if (i >= line.size()) break;
        std::string t;
        bool quoted = false;
        while (i < line.size() && (quoted || !asciiSpace(line[i]))) {
            if (line[i] == '"')
                quoted = !quoted;
            else
                t += line[i];
            ++i;
        }
        tokens.push_back(t);
    }
    return tokens;
}

std::string joinArguments(int argc, const char* const* argv) {
    std::string line;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        if (i) line += ' ';
        // Empty arguments are quoted too, so that splitCommandLine gives them back as empty
        // tokens.
        if (a.empty() || std::any_of(a.begin(), a.end(), asciiSpace))
            line += '"' + a + '"';
        else
            line += a;
    }
    return line;
}

std::string replaceExtension(const std::string& input, const std::string& ext) {
    const auto dot = input.find_last_of('.');
    const auto slash = input.find_last_of('/');
    // A '.' before the last '/' belongs to a folder name: "dir.v1/file" becomes "dir.v1/file.txt",
    // while "a.bin" becomes "a.txt".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return input + "." + ext;
    return input.substr(0, dot + 1) + ext;
}

CommandLine parseCommandLine(const std::string& line) {
    CommandLine c;
    c.text = line;
    const Switches s(line);

    // "-s" also forces console mode, but the mode switches tested near the end can still override
    // it.
    if (s.word("s")) {
        c.mode = RunMode::Console;
        c.sendAndQuit = true;
    }
    if (s.word("q") || s.word("queue")) c.queueOnly = true;
    if (s.word("l")) {
        c.mode = RunMode::Console;
        c.listComponents = true;
        // "-L" is also found by the case-insensitive "-l" test above; only this case-sensitive
        // test tells the two apart.
        c.listWithCoordinates = s.word("L", true);
        c.signing = false;
    }
    if (s.word("l42")) {
        c.mode = RunMode::Console;
        c.listOldLattice = true;
        c.signing = false;
    }
    if (s.word("version")) setAction(c, ImmediateAction::Version);
    // recheck runs later and can replace this count.
    if (s.word("once")) c.runsLeft = 1;
    if (s.word("parse")) {
        c.parseReport = true;
        c.parseReportFile = "PARSEreport.log";
        c.mode = RunMode::Console;
        c.haltAfterInit = true;
    }
    if (s.word("outerloop")) {
        c.outerLoop = true;
        c.signing = false;
    }
    if (s.word("rfsync")) {
        c.mode = RunMode::Console;
        c.rfsyncLog = true;
        c.haltAfterInit = true;
    }
    if (s.word("loadbalancing")) {
        c.mode = RunMode::Console;
        c.loadBalancingLog = true;
    }
    if (s.word("init")) {
        c.mode = RunMode::Console;
        c.haltAfterInit = true;
    }
    if (s.word("view")) {
        c.mode = RunMode::Graphics;
        c.viewMode = true;
        c.autoView = false;
        c.signing = false;
    }
    if (s.word("singlethread")) c.singleThread = true;
    if (s.prefix("bintotxt") != std::string::npos) {
        setAction(c, ImmediateAction::BinToTxt);
        // The file names are only read when this switch's action won.
        if (c.action == ImmediateAction::BinToTxt) conversion(c, "-bintotxt", "txt");
    }
    if (s.prefix("txttobin") != std::string::npos) {
        setAction(c, ImmediateAction::TxtToBin);
        if (c.action == ImmediateAction::TxtToBin) conversion(c, "-txttobin", "bin");
    }
    recheck(c, s);
    if (const auto p = s.prefix("cfg:"); p != std::string::npos) {
        setAction(c, ImmediateAction::ApplyConfigSet);
        c.configSet = s.wordAt(p);
    }
    // Only the first of these four mode switches present in the chain applies, and it overrides
    // any mode set by the switches above.
    if (s.word("c")) {
        c.mode = RunMode::Console;
    } else if (s.word("b")) {
        c.mode = RunMode::Background;
    } else if (s.word("scr")) {
        c.mode = RunMode::Graphics;
        c.screensaver = true;
    } else if (s.word("g")) {
        c.mode = RunMode::Graphics;
        c.autoFrameRate = false;
    }
    // Any '?', not only a switch, asks for help, but help has the lowest precedence of the
    // actions.
    if (line.find('?') != std::string::npos) setAction(c, ImmediateAction::Help);
    if (const auto p = s.prefix("/", true); p != std::string::npos) {
        // A divisor below 1 would divide particle counts by zero or flip their sign.
        c.particleDivisor = std::max(1, parseInt(std::string_view(line).substr(p)));
        c.signing = false;
    }
    if (const auto p = s.prefix("bounds_loop=", true); p != std::string::npos)
        c.boundsLoop = std::clamp(parseInt(std::string_view(line).substr(p)), 1, 1000);
    // Every "-param:" occurrence is kept in order, each up to the next white space.
    for (const auto p : s.after("param:", false)) {
        c.params.push_back(s.wordAt(p));
        c.signing = false;
    }
    const auto tokens = splitCommandLine(line);
    // The first token after the program that does not start with '-' is the lattice; a file name
    // following a conversion switch also qualifies.
    for (std::size_t i = 1; i < tokens.size(); ++i)
        if (!tokens[i].empty() && tokens[i][0] != '-') {
            c.lattice = tokens[i];
            break;
        }
    return c;
}

} // namespace trakona
