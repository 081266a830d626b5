#include "lattice/LatticeInterpreter.h"

#include <cstdio>

#include "common/MessageChannel.h"
#include "common/ProgramPaths.h"
#include "lattice/Cish.h"
#include "lattice/LatticeParser.h"
#include "platform/Files.h"

namespace trakona {

namespace {

void appendToFile(const char* path, const std::string& text) {
    if (std::FILE* f = std::fopen(path, "ab")) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
}

} // namespace

Interpretation interpretText(std::string_view text, Genome& genome, const std::string& latticeName,
                             const InterpretOptions& options) {
    Interpretation result;
    std::string report;
    std::string* log = options.parseReport ? &report : nullptr;
    if (options.verbose) show("Interpreting lattice file '" + latticeName + "'...");

    Cish env("#", "#", 3);
    env.setDiagnostics(options.parseReport);
    if (options.limits) env.setLimits(*options.limits);
    LatticeParser parser(
        genome,
        [&env](const std::string& name, double value) { env.setVariable(name, CishValue::number(value)); },
        log);
    std::string textStream;
    env.setTextHandler([&](const std::string& piece) {
        if (options.parseReport) textStream += "\x95" + piece;
        return parser.feed(piece);
    });
    env.run(text);
    if (options.parseReport) appendToFile("parser.parsetextstream.log", textStream);

    auto flushReport = [&] {
        if (options.parseReport) appendToFile("PARSEreport.log", report);
    };
    if (parser.aborted()) {
        flushReport();
        return result;
    }
    parser.finish();
    auto machine = parser.machine();
    if (!machine) {
        show("[FATAL] parser.machine is still NULL due to lattice file error.\nThis was probably caused by "
             "not "
             "specifying the entire lattice cell at the end of the file.");
        flushReport();
        return result;
    }
    if (machine->isElement()) {
        auto wrapper = Cell::composite(latticeName);
        wrapper->children.push_back(machine);
        parser.addCell(wrapper);
        machine = wrapper;
    } else {
        machine->name = latticeName;
    }
    if (log) {
        report += std::to_string(parser.cells().size()) + " cells created including intermediates: ";
        for (const auto& c : parser.cells())
            report += c->name + " ";
        report += "\n\nBeamline: ";
        for (const auto& c : machine->children)
            report += c->name + " ";
        report += "\n";
    }
    result.machine = deepCopy(*machine);
    result.parameters = parser.parametersCell();
    result.parameterValues = parser.parameterValues();
    flushReport();
    if (options.verbose) {
        update("Interpreting lattice file '" + latticeName + "'... Done");
        show("Beamline consists of " + std::to_string(result.machine->children.size()) +
             " units, genome of " + std::to_string(genome.size()) + " parameters");
    }
    return result;
}

Interpretation interpretLattice(const std::string& name, Genome& genome, const InterpretOptions& options,
                                const std::string& folder) {
    const auto path = programFilePath(folder, name + ".txt", "lattice name");
    if (!path) return {};
    const auto text = platform::readWholeFile(*path);
    if (!text) {
        show("[FATAL] Machine lattice file " + *path + " not found");
        return {};
    }
    return interpretText(*text, genome, name, options);
}

} // namespace trakona
