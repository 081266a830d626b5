/*
 * Turns a lattice text into a machine cell. interpretText runs the text through a Cish environment
 * whose text handler passes each emitted piece to a LatticeParser, and the parser publishes every
 * element field back into Cish as a number variable. After the run, the cell of the last statement
 * that yielded one becomes the machine. It is deep-copied into the result together with the
 * parameters cell and the genome values read. interpretLattice finds and reads the file, then
 * hands the text to interpretText.
 */
#include "lattice/LatticeInterpreter.h"

#include <cstdio>

#include "common/Ascii.h"
#include "common/MessageChannel.h"
#include "common/ProgramPaths.h"
#include "lattice/Cish.h"
#include "lattice/LatticeParser.h"
#include "platform/Files.h"

namespace trakona {

namespace {

// A report file open for appending while a lattice is interpreted. Every piece reaches the file
// at once, so that the report is complete up to a fatal text that ends the program.
class ReportFile {
public:
    ReportFile(const char* path, bool on) : f_(on ? std::fopen(path, "ab") : nullptr) {}
    ~ReportFile() {
        if (f_) std::fclose(f_);
    }
    ReportFile(const ReportFile&) = delete;
    ReportFile& operator=(const ReportFile&) = delete;
    explicit operator bool() const { return f_ != nullptr; }
    void write(std::string_view text) {
        if (!f_) return;
        std::fwrite(text.data(), 1, text.size(), f_);
        std::fflush(f_);
    }

private:
    std::FILE* f_;
};

} // namespace

Interpretation interpretText(std::string_view text, Genome& genome, const std::string& latticeName,
                             const InterpretOptions& options) {
    Interpretation result;
    // Both logs are opened only when a parse report is asked for; otherwise each ReportFile holds
    // null and its writes do nothing.
    ReportFile report("PARSEreport.log", options.parseReport);
    ReportFile textStream("parser.parsetextstream.log", options.parseReport);
    if (options.verbose) show("Interpreting lattice file '" + latticeName + "'...");

    Cish env("#", "#", 3);
    env.setDiagnostics(options.parseReport);
    if (options.limits) env.setLimits(*options.limits);
    LatticeParser::Log log;
    // The log stays empty without a report file, so the parser skips building its log lines.
    if (report) log = [&report](std::string_view line) { report.write(line); };
    LatticeParser parser(
        genome,
        [&env](const std::string& name, double value) { env.setVariable(name, CishValue::number(value)); },
        std::move(log));
    // The handler returns parser.feed's result, which is 1 once the parser has aborted and 0
    // otherwise.
    env.setTextHandler([&](const std::string& piece) {
        textStream.write("\x95" + piece);
        return parser.feed(piece);
    });
    env.run(text);

    // An aborted parse, such as a failed !MINVER check, yields an empty Interpretation without
    // finishing, so no unfinished-statement warning appears.
    if (parser.aborted()) return result;
    // finish ends any statement still pending, so a last statement without a terminator can still
    // become the machine.
    parser.finish();
    auto machine = parser.machine();
    if (!machine) {
        show("[FATAL] parser.machine is still NULL due to lattice file error.\nThis was probably caused by "
             "not specifying the entire lattice cell at the end of the file.");
        return result;
    }
    // A lone element is wrapped in a composite named after the lattice and registered, so it
    // appears in cells() and the summary; a composite is renamed in place instead.
    if (machine->isElement()) {
        auto wrapper = Cell::composite(latticeName);
        wrapper->children.push_back(machine);
        parser.addCell(wrapper);
        machine = wrapper;
    } else {
        machine->name = latticeName;
    }
    if (report) {
        std::string summary =
            std::to_string(parser.cells().size()) + " cells created including intermediates: ";
        for (const auto& c : parser.cells())
            summary += c->name + " ";
        summary += "\n\nBeamline: ";
        for (const auto& c : machine->children)
            summary += c->name + " ";
        report.write(summary + "\n");
    }
    result.machine = deepCopy(*machine);
    result.parameters = parser.parametersCell();
    result.parameterValues = parser.parameterValues();
    if (options.verbose) {
        update("Interpreting lattice file '" + latticeName + "'... Done");
        show("Beamline consists of " + std::to_string(result.machine->children.size()) +
             " units, genome of " + std::to_string(genome.size()) + " parameters");
    }
    return result;
}

Interpretation interpretLattice(const std::string& name, Genome& genome, const InterpretOptions& options,
                                const std::string& folder) {
    // The listing takes ".txt" in any case, so the file may be spelt "NAME.TXT".
    std::string file = name + ".txt";
    // The fallback runs only when the exact name is missing. It needs the same length, the name
    // part matching exactly and the suffix matching ".txt" in any case, so "ring" finds "ring.TXT"
    // but not "RING.txt".
    if (!platform::fileExists(folder + "/" + file))
        for (const auto& e : platform::listFolder(folder))
            if (!e.isFolder && e.name.size() == file.size() && e.name.compare(0, name.size(), name) == 0 &&
                equalsIgnoringCase(std::string_view(e.name).substr(name.size()), ".txt")) {
                file = e.name;
                break;
            }
    const auto path = programFilePath(folder, file, "lattice name");
    // A refused name gives an empty Interpretation.
    if (!path) return {};
    const auto text = platform::readWholeFile(*path);
    if (!text) {
        show("[FATAL] Machine lattice file " + *path + " not found");
        return {};
    }
    return interpretText(*text, genome, name, options);
}

} // namespace trakona
