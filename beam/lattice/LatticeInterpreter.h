// Interpretation of a lattice: the lattice text runs through the Cish language (code between "#"
// delimiters, every newline back to text) and the resulting text goes to the statement parser;
// the last statement's cell, named after the lattice, is the machine.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lattice/Cish.h"
#include "lattice/Genome.h"
#include "physics/Cell.h"

namespace trakona {

struct InterpretOptions {
    bool verbose = false;               // show progress and a summary
    bool parseReport = false;           // append the parse report to "PARSEreport.log" (and the Cish logs)
    const CishLimits* limits = nullptr; // limits of the Cish run other than the defaults
};

struct Interpretation {
    std::shared_ptr<Cell> machine;                               // null when the lattice gave no machine
    std::shared_ptr<Cell> parameters;                            // the "ParametersCell"
    std::vector<std::pair<std::string, double>> parameterValues; // genome parameters read
};

// Interprets a lattice text with a genome (which gains the genes it lacked).
Interpretation interpretText(std::string_view text, Genome& genome, const std::string& latticeName,
                             const InterpretOptions& options = {});
// Reads "lattices/" + name + ".txt" and interprets it; a missing file is fatal, a name that would
// reach outside the folder is refused.
Interpretation interpretLattice(const std::string& name, Genome& genome, const InterpretOptions& options = {},
                                const std::string& folder = "lattices");

} // namespace trakona
