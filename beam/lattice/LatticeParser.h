// The lattice description language: statements that define elements (a name, then values in the
// order of a parse format), parameters ("x=5"), comma-separated beamlines, reversal ("-"),
// mirror images ("~"), repetitions ("3*FODO"), formats ("{Solenoid Radius Field Length}") and
// control commands ("!MINVER 4.3"). The statement splitter receives the lattice text piece by
// piece (from the Cish run, with every inline expression already replaced by its value) and
// parses each complete statement.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "lattice/Genome.h"
#include "physics/Cell.h"

namespace trakona {

// A parse format: field names with optional arguments. The first field is the element type (its
// argument, when present, the keyword of element names that select the format); the arguments of
// the others are default units.
struct ParseFormat {
    struct Field {
        std::string name;
        std::optional<std::string> argument;
    };
    std::vector<Field> fields;

    static ParseFormat parse(std::string_view text);
    // Fields separated by blanks, each with "(" argument ")" where present.
    std::string text() const;
    bool empty() const { return fields.empty(); }
};

// The format that the built-in table gives an element name (upper-cased comparison).
ParseFormat builtInFormat(std::string_view elementName);

// The genome parameter name of a field: the element name followed by the shortest prefix of the
// field name that no other field of the format, the type name included, shares (nothing for a
// field called "Value").
std::string genomeParameterName(std::string_view elementName, const ParseFormat& format, std::size_t field);

// The name of an element's mirror image ("~B1" gives "B1_mirror", and the image of "B1_mirror" is
// "B1" again). Being a plain name, it makes the component listing re-create the image.
inline constexpr std::string_view kMirrorSuffix = "_mirror";
std::string mirrorName(std::string_view name);

inline constexpr float kProgramVersionNumber = 4.44f; // the number in "v4.44d"

class LatticeParser {
public:
    // Publishes an element's field value as a variable of the lattice's code (name, value).
    using Publish = std::function<void(const std::string& name, double value)>;

    // Receives the lines of the parse report as they are made.
    using Log = std::function<void(std::string_view line)>;

    // The log, when given, receives the parse report.
    LatticeParser(Genome& genome, Publish publish, Log log = {});

    // The statement splitter: takes the next piece of lattice text; returns 1 once a control
    // command has aborted the interpretation, else 0.
    int feed(std::string_view piece);
    // Ends the text: an unfinished statement is reported and then parsed.
    void finish();
    // Parses one statement; null when it gives no cell.
    std::shared_ptr<Cell> parse(std::string_view text);

    bool aborted() const { return aborted_; }
    const std::shared_ptr<Cell>& machine() const { return machine_; }
    void setMachine(std::shared_ptr<Cell> m) { machine_ = std::move(m); }
    // The defined cells, oldest first.
    std::vector<std::shared_ptr<Cell>> cells() const;
    void addCell(std::shared_ptr<Cell> cell);
    // The defined cell of that name (newest first, ignoring case), or null.
    std::shared_ptr<Cell> findCell(std::string_view name) const;
    // Genome parameters read so far with the values they gave, in the order they were read.
    const std::vector<std::pair<std::string, double>>& parameterValues() const { return parameterValues_; }

    // The parameters of the lattice: one attribute per "Parameter" cell (newest definition first)
    // holding its Value.
    std::shared_ptr<Cell> parametersCell() const;

    // Limits that keep a hostile lattice from exhausting the stack or memory: a cell of the
    // machine takes about a kilobyte, so a few dozen bytes of repetitions and lists must not make
    // millions of them. Cells counts every cell made and every place of a beamline filled, copies
    // of repeated cells included.
    static constexpr int kMaxDepth = 200;
    static constexpr std::size_t kMaxCells = 50'000;
    static constexpr std::size_t kMaxChildren = 50'000;
    // Bytes of the cells a lattice's beamlines hold (each position counted, as the machine will
    // have a copy of each).
    static constexpr std::size_t kMaxCellBytes = std::size_t(256) << 20;

private:
    std::shared_ptr<Cell> parseAt(std::string_view text, int depth);
    std::shared_ptr<Cell> parseForm(std::string_view text, int depth);
    std::shared_ptr<Cell> control(std::string_view text);
    std::shared_ptr<Cell> formatDeclaration(std::string_view text, int depth);
    std::shared_ptr<Cell> list(std::string_view text, int depth);
    std::shared_ptr<Cell> mirror(std::string_view text, std::string_view rest, int depth);
    std::shared_ptr<Cell> repetition(std::string_view text, std::size_t star, int depth);
    std::shared_ptr<Cell> elementDefinition(std::string_view text, std::string_view name);
    bool appendItem(Cell& list, const std::shared_ptr<Cell>& item);
    bool roomFor(std::size_t children, std::size_t bytes = 0);
    void logLine(const std::string& line);
    bool defined(const Cell* cell) const;
    void rename(const std::shared_ptr<Cell>& cell, const std::string& name);
    void removeCell(const Cell* cell);
    void fatal(const std::string& text);

    Genome& genome_;
    Publish publish_;
    Log log_;
    // Every cell added, oldest first, with its place in that order; removed ones are skipped.
    std::vector<std::shared_ptr<Cell>> added_;
    std::unordered_map<const Cell*, std::size_t> sequence_;
    std::unordered_set<const Cell*> removed_;
    // The defined cells by lower-case name in the order of the cell list, so that lookups stay
    // fast in long lattices.
    std::unordered_map<std::string, std::vector<std::shared_ptr<Cell>>> byName_;
    std::shared_ptr<Cell> machine_;
    ParseFormat format_;
    std::vector<ParseFormat> registered_;
    const ParseFormat* forced_ = nullptr; // "Parameter Value" while a parameter statement is parsed
    std::string pending_;
    bool definition_ = false, brace_ = false, bracket_ = false;
    bool aborted_ = false;
    bool limitReported_ = false;
    std::size_t created_ = 0;
    std::size_t bytes_ = 0;
    std::vector<std::pair<std::string, double>> parameterValues_;
};

} // namespace trakona
