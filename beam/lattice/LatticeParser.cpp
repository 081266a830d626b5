/*
 * Parses lattice statements into cells. feed splits incoming text into statements. parseAt then
 * tries, in order: a name already defined, whitespace normalisation, control commands, format
 * declarations, "name: body" definitions, "name=value" parameters, groups, lists, reversals,
 * mirrors, element definitions and repetitions, recursing with a depth count. Cells are kept in
 * added_ with a sequence number and in a lower-cased name index, byName_, whose last entry is what
 * a name resolves to; removed_ hides superseded cells from cells(). roomFor counts cells and bytes
 * against fixed limits, and fatal reports only the first breach. The caller feeds all text, calls
 * finish, then reads machine(), cells(), parametersCell() and parameterValues().
 */
#include "lattice/LatticeParser.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <unordered_set>

#include "common/Ascii.h"
#include "common/MessageChannel.h"
#include "common/Numbers.h"
#include "physics/Units.h"

namespace trakona {

namespace {

// The dash counts as a name character, so "Q-1" is one name.
bool isNameChar(char c) {
    return asciiLetter(c) || asciiDigit(c) || c == '_' || c == '-';
}
// Whether the name holds any of the parts, ignoring case.
bool holdsAny(std::string_view name, std::initializer_list<std::string_view> parts) {
    // Matches substrings anywhere, so "VQF1" holds "QF".
    for (const auto part : parts)
        if (containsIgnoringCase(name, part)) return true;
    return false;
}
// Counts leading name characters; 0 when the text starts with any other character.
std::size_t nameLength(std::string_view text) {
    std::size_t n = 0;
    while (n < text.size() && isNameChar(text[n]))
        ++n;
    return n;
}

// The statement with tabs as blanks and every character from 1 to 32 dropped, except a blank
// between a letter, digit, quote or "]" and a following letter, digit, quote, "[", ".", "-" or
// "+"; trailing ";" dropped. Runs of blanks keep at most their last one.
std::string normalForm(std::string_view text) {
    // Example: "QF  1.2\t0.5;" gives "QF 1.2 0.5". Of the two blanks only the last is kept,
    // because its next character is '1', and the tab becomes a kept blank. "A\nB" gives "AB",
    // because only a blank can survive.
    auto before = [](char c) { return asciiLetter(c) || asciiDigit(c) || c == '"' || c == '\'' || c == ']'; };
    auto after = [](char c) {
        return asciiLetter(c) || asciiDigit(c) || c == '"' || c == '\'' || c == '[' || c == '.' || c == '-' ||
               c == '+';
    };
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i] == '\t' ? ' ' : text[i];
        const auto u = static_cast<unsigned char>(c);
        if (u >= 1 && u <= 32) {
            const char next = i + 1 < text.size() ? (text[i + 1] == '\t' ? ' ' : text[i + 1]) : '\0';
            if (c == ' ' && !out.empty() && before(out.back()) && after(next)) out += ' ';
            continue;
        }
        out += c;
    }
    while (!out.empty() && out.back() == ';')
        out.pop_back();
    return out;
}

// Whether two elements are the same definition: kind, type and attributes in order.
bool sameElement(const Cell& a, const Cell& b) {
    // Numbers are compared exactly and attributes in order, so the same values in a different
    // order count as different elements.
    if (!a.isElement() || !b.isElement() || a.kind != b.kind || a.type != b.type ||
        a.attributes.size() != b.attributes.size())
        return false;
    for (std::size_t i = 0; i < a.attributes.size(); ++i) {
        const Attribute &x = a.attributes[i], &y = b.attributes[i];
        if (x.name != y.name || x.kind != y.kind || x.number != y.number || x.text != y.text) return false;
    }
    return true;
}

// Built once; it gives type "Parameter" with the single field "Value" and is forced for
// "name=value" statements.
const ParseFormat& parameterFormat() {
    static const ParseFormat f = ParseFormat::parse("Parameter Value");
    return f;
}

} // namespace

// Fields are separated by blanks, and each may carry an argument after "(" or "/". For example,
// "Quadrupole Length(m) Field/T" gives Quadrupole, Length with "m" and Field with "T".
ParseFormat ParseFormat::parse(std::string_view text) {
    ParseFormat f;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && asciiSpace(text[i]))
            ++i;
        const std::size_t start = i;
        while (i < text.size() && isNameChar(text[i]))
            ++i;
        if (i == start) {
            // Skipping one character guarantees progress on separators such as commas.
            if (i < text.size()) ++i; // a stray character: skip it
            continue;
        }
        Field field{std::string(text.substr(start, i - start)), std::nullopt};
        if (i < text.size() && (text[i] == '(' || text[i] == '/')) {
            ++i;
            const std::size_t a = i;
            while (i < text.size() && !asciiSpace(text[i]) && text[i] != ')')
                ++i;
            field.argument = std::string(text.substr(a, i - a));
            if (i < text.size() && text[i] == ')') ++i;
        }
        f.fields.push_back(std::move(field));
    }
    return f;
}

// Always writes arguments in round brackets, so "Field/T" comes back as "Field(T)".
std::string ParseFormat::text() const {
    std::string out;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i) out += ' ';
        out += fields[i].name;
        if (fields[i].argument) out += "(" + *fields[i].argument + ")";
    }
    return out;
}

// Tests run in order and the first match wins. A name whose first letter is O or D (any case) is a
// drift whatever it holds. A bend name holding an R anywhere is rectangular. A name matching
// nothing gets the "Unknown" type.
ParseFormat builtInFormat(std::string_view elementName) {
    const std::string_view n = elementName;
    const bool bend = holdsAny(n, {"HBF", "HBD", "VBF", "VBD"});
    const char* spec = "Unknown Length Field Angle Boundary Fringe";
    if (!n.empty() && (asciiLower(n[0]) == 'o' || asciiLower(n[0]) == 'd'))
        spec = "Drift Length";
    else if (holdsAny(n, {"QF", "QD"}))
        spec = "Quadrupole Length Field Angle Boundary Fringe";
    else if (bend && holdsAny(n, {"R"}))
        spec = "RectangularBend Length Field Angle Boundary Fringe";
    else if (bend)
        spec = "SectorBend Length Field Angle Boundary Fringe";
    else if (holdsAny(n, {"SEXT", "SKSE"}))
        spec = "Sextupole Length Field Angle Boundary Fringe";
    else if (holdsAny(n, {"OCT", "SOCT", "SKO"}))
        spec = "Octupole Length Field Angle Boundary Fringe";
    else if (holdsAny(n, {"MP", "SMP"}))
        spec = "Multipole Length Field Angle Boundary Fringe";
    else if (holdsAny(n, {"FIT"}))
        spec = "FitPoint";
    else if (holdsAny(n, {"SOL"}))
        spec = "Solenoid Radius Field Length";
    return ParseFormat::parse(spec);
}

// Toggles the suffix: it strips kMirrorSuffix when the name ends with it and something precedes
// it, and appends it otherwise, so applying it twice gives the name back.
std::string mirrorName(std::string_view name) {
    const std::size_t plain = name.size() - std::min(name.size(), kMirrorSuffix.size());
    if (plain > 0 && name.substr(plain) == kMirrorSuffix) return std::string(name.substr(0, plain));
    return std::string(name) + std::string(kMirrorSuffix);
}

// Uses the shortest prefix of the field name that no other field name starts with, ignoring case.
// With "Quadrupole Length Field Angle Boundary Fringe" and element QF1, Length gives "QF1L". Field
// gives "QF1Fi", because "F" is shared with Fringe. Fringe gives "QF1Fr".
std::string genomeParameterName(std::string_view elementName, const ParseFormat& format, std::size_t field) {
    const std::string& name = format.fields[field].name;
    if (equalsIgnoringCase(name, "Value")) return std::string(elementName);
    // Only proper prefixes are tried; a field with no unique proper prefix falls through to the
    // full name.
    for (std::size_t len = 1; len < name.size(); ++len) {
        const std::string_view prefix(name.data(), len);
        bool shared = false;
        // The type name is the format's first field and counts as one of the others.
        for (std::size_t other = 0; other < format.fields.size() && !shared; ++other)
            if (other != field && format.fields[other].name.size() >= len &&
                equalsIgnoringCase(std::string_view(format.fields[other].name).substr(0, len), prefix))
                shared = true;
        if (!shared) return std::string(elementName) + std::string(prefix);
    }
    return std::string(elementName) + name;
}

LatticeParser::LatticeParser(Genome& genome, Publish publish, Log log)
    : genome_(genome), publish_(std::move(publish)), log_(std::move(log)) {}

void LatticeParser::logLine(const std::string& line) {
    if (log_) log_(line);
}

// Only the first fatal text is shown; limitReported_ also silences later "Cannot parse" reports
// and stops lists and mirrors.
void LatticeParser::fatal(const std::string& text) {
    if (limitReported_) return;
    limitReported_ = true;
    show(text);
}

// Cells and bytes are reserved only when every limit holds. Comparing against kMaxCellBytes -
// bytes_ cannot overflow, because bytes_ only grows while it stays within kMaxCellBytes.
bool LatticeParser::roomFor(std::size_t children, std::size_t bytes) {
    if (children <= kMaxChildren && created_ + children <= kMaxCells) {
        if (bytes <= kMaxCellBytes - bytes_) {
            created_ += children;
            bytes_ += bytes;
            return true;
        }
        fatal("[FATAL] The lattice's cells need more memory than the program allows (" +
              std::to_string(kMaxCellBytes >> 20) + " MB)");
        return false;
    }
    fatal("[FATAL] The lattice makes more cells than the program allows (" + std::to_string(kMaxChildren) +
          " in one beamline, " + std::to_string(kMaxCells) + " in all)");
    return false;
}

// The key of byName_, which makes every name lookup ignore case.
static std::string lowerName(std::string_view name) {
    std::string l(name);
    for (char& c : l)
        c = asciiLower(c);
    return l;
}

// The sequence number is the cell's position in added_, used by rename to keep the name lists in
// order of addition.
void LatticeParser::addCell(std::shared_ptr<Cell> cell) {
    sequence_[cell.get()] = added_.size();
    byName_[lowerName(cell->name)].push_back(cell);
    added_.push_back(std::move(cell));
}

// Cells come in order of addition; removed ones stay in added_, and so stay alive, but are skipped
// here.
std::vector<std::shared_ptr<Cell>> LatticeParser::cells() const {
    std::vector<std::shared_ptr<Cell>> out;
    for (const auto& c : added_)
        if (!removed_.count(c.get())) out.push_back(c);
    return out;
}

// True only when this very object is listed under its current name, not merely another cell of
// that name.
bool LatticeParser::defined(const Cell* cell) const {
    const auto it = byName_.find(lowerName(cell->name));
    if (it == byName_.end()) return false;
    for (const auto& c : it->second)
        if (c.get() == cell) return true;
    return false;
}

void LatticeParser::removeCell(const Cell* cell) {
    const auto it = byName_.find(lowerName(cell->name));
    if (it != byName_.end()) std::erase_if(it->second, [&](const auto& c) { return c.get() == cell; });
    removed_.insert(cell);
}

// An unlisted cell only changes its name. A listed cell moves to its new name's list at the place
// its sequence number gives, so findCell's back() stays the most recently added cell. For example,
// a cell with sequence 5 joining [2, 7] makes [2, 5, 7].
void LatticeParser::rename(const std::shared_ptr<Cell>& cell, const std::string& name) {
    const bool listed = defined(cell.get());
    if (listed) removeCell(cell.get());
    cell->name = name;
    if (!listed) return;
    removed_.erase(cell.get());
    // The renamed cell keeps its place in the cell list.
    auto& list = byName_[lowerName(name)];
    const std::size_t seq = sequence_[cell.get()];
    auto at = std::find_if(list.begin(), list.end(), [&](const auto& c) { return sequence_[c.get()] > seq; });
    list.insert(at, cell);
}

// Returns the most recently added cell of that name. parseAt tries the whole statement as a name
// first, so a statement that is just a defined name yields that cell.
std::shared_ptr<Cell> LatticeParser::findCell(std::string_view name) const {
    const auto it = byName_.find(lowerName(name));
    if (it == byName_.end() || it->second.empty()) return nullptr;
    return it->second.back();
}

// A newline or ';' ends a statement unless it is a definition (a ':' or ',' seen outside braces
// and brackets) or inside brackets or braces. A definition ends only at ';', and a brace block
// only at '}'. For example, "L: A,\n B;" is one statement.
int LatticeParser::feed(std::string_view piece) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < piece.size() && !aborted_; ++i) {
        const char c = piece[i];
        const bool end = ((c == '\n' || c == ';') && !definition_ && !brace_ && !bracket_) ||
                         (c == ';' && definition_) || (c == '}' && brace_);
        if (end) {
            definition_ = brace_ = false;
            pending_.append(piece.substr(start, i + 1 - start));
            start = i + 1;
            const std::string statement = std::move(pending_);
            pending_.clear();
            // Only statements yielding a cell replace machine_, so a trailing format declaration
            // or control command leaves the machine unchanged.
            if (auto cell = parse(statement)) machine_ = std::move(cell);
            continue;
        }
        if ((c == ':' || c == ',') && !brace_ && !bracket_) definition_ = true;
        if (c == '[') bracket_ = true;
        if (c == ']') bracket_ = false;
        if (c == '{') brace_ = true;
    }
    // The unfinished rest stays in pending_, so a statement may span several pieces from Cish.
    if (start < piece.size() && !aborted_) pending_.append(piece.substr(start));
    return aborted_ ? 1 : 0;
}

// If pending text is not all blanks or controls, finish warns with controls shown as blanks and
// cuts the message to 150 characters (146 plus "..."). It then feeds ";\n" to end the statement.
void LatticeParser::finish() {
    const bool blank = std::all_of(pending_.begin(), pending_.end(),
                                   [](char c) { return static_cast<unsigned char>(c) <= 32; });
    if (blank || aborted_) return;
    static const std::string prefix =
        "[WARNING] The following parsing element was unfinished and could be ignored.\n";
    std::string text = pending_;
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 32) c = ' ';
    std::string message = prefix + text;
    if (message.size() > 150) message = message.substr(0, 146) + "...";
    show(message);
    feed(";\n");
}

std::shared_ptr<Cell> LatticeParser::parse(std::string_view text) {
    return parseAt(text, 0);
}

// A defined name is looked up before normalisation. Normalising recurses only when it shortened
// the text, so each such step strictly shrinks it.
std::shared_ptr<Cell> LatticeParser::parseAt(std::string_view text, int depth) {
    if (log_) logLine("'" + std::string(text) + "'\n");
    if (text.empty() || aborted_) return nullptr;
    if (depth > kMaxDepth) {
        fatal("[FATAL] Lattice statement nested too deeply");
        return nullptr;
    }
    if (auto defined = findCell(text)) return defined;
    const std::string normal = normalForm(text);
    if (normal.size() < text.size()) {
        logLine("Standard form: '" + normal + "'\n");
        return parseAt(normal, depth + 1);
    }
    if (text[0] == '!') return control(text);
    if (text[0] == '{') return formatDeclaration(text, depth);

    const std::size_t n = nameLength(text);
    const std::string_view name = text.substr(0, n);
    // "name: body" parses the body and renames its cell to name; an empty or unparseable body
    // gives an empty composite. When the body is a defined name, that very cell is renamed.
    if (n > 0 && n < text.size() && text[n] == ':') {
        auto cell = parseAt(text.substr(n + 1), depth + 1);
        if (!cell) {
            cell = Cell::composite(std::string(name));
            addCell(cell);
        }
        rename(cell, std::string(name));
        logLine("Finshed composite element '" + cell->name + "'\n");
        return cell;
    }
    // For example, "k=1.5" becomes "k 1.5", parsed with the Parameter format, giving element k of
    // type Parameter with Value 1.5. The earlier forced format is restored afterwards.
    if (n > 0 && n < text.size() && text[n] == '=') {
        std::string replaced(text);
        replaced[n] = ' ';
        const ParseFormat* saved = forced_;
        forced_ = &parameterFormat();
        auto cell = parseAt(replaced, depth + 1);
        forced_ = saved;
        return cell;
    }

    auto cell = parseForm(text, depth);
    if (!cell) {
        if (aborted_ || limitReported_) return nullptr;
        logLine("Cannot parse '" + std::string(text) + "'\n");
        show("Cannot parse the following expression...");
        show(std::string(text));
        show("[FATAL]");
        return nullptr;
    }
    // A new cell replaces any earlier one of the same name in the index, with a warning unless
    // both are the same element; the old cell remains in added_ but hidden.
    if (!defined(cell.get())) {
        const auto it = byName_.find(lowerName(cell->name));
        if (it != byName_.end() && !it->second.empty()) {
            // Defining a name again with the very same values (as the component listing does
            // for every position of a cell) overwrites nothing worth a question.
            const Cell& old = *it->second.back();
            if (!sameElement(old, *cell)) show("[WARNING] Element '" + cell->name + "' overwritten");
            removeCell(&old);
        }
        addCell(cell);
    }
    return cell;
}

// Lists, bracketed groups, reversal, mirror images, element definitions and repetitions.
std::shared_ptr<Cell> LatticeParser::parseForm(std::string_view text, int depth) {
    // One scan finds the bracket depth, the top-level commas and semicolons, and the last
    // top-level '*'. "(A,B)" is a group around "A,B", while in "(A)*(B)" the first top-level
    // closing bracket is not at the end, so it is a repetition.
    int level = 0, commas = 0, semicolons = 0;
    std::size_t star = std::string_view::npos;
    bool group = text.size() >= 2 && (text[0] == '(' || text[0] == '[');
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '(' || c == '[') ++level;
        if (c == ')' || c == ']') {
            --level;
            if (level == 0 && i + 1 < text.size()) group = false;
        }
        if (level == 0) {
            if (c == ',') ++commas;
            if (c == ';') ++semicolons;
            if (c == '*') star = i;
        }
    }
    if (group && level == 0 && (text.back() == ')' || text.back() == ']'))
        return parseAt(text.substr(1, text.size() - 2), depth + 1);
    if (commas || semicolons) return list(text, depth);
    // A leading '-' reverses a composite's children; an element comes back unchanged.
    if (text.size() > 1 && text[0] == '-') {
        auto inner = parseAt(text.substr(1), depth + 1);
        if (!inner || inner->isElement()) return inner;
        if (!roomFor(inner->children.size())) return nullptr;
        auto reversed = Cell::composite(std::string(text));
        reversed->children.assign(inner->children.rbegin(), inner->children.rend());
        return reversed;
    }
    if (text.size() > 1 && text[0] == '~') return mirror(text, text.substr(1), depth);
    // Without a '*', the text must be a name followed by nothing or a blank, such as "QF1 0.2
    // 1.5"; anything else is unparseable.
    if (star == std::string_view::npos) {
        const std::size_t n = nameLength(text);
        if (n == 0 || (n < text.size() && text[n] != ' ')) return nullptr;
        return elementDefinition(text, text.substr(0, n));
    }
    return repetition(text, star, depth);
}

// The command word runs to the first non-name character. MINVER is the only known word, and a
// higher required number aborts the whole parse. An unknown word is reported but does not abort.
std::shared_ptr<Cell> LatticeParser::control(std::string_view text) {
    std::size_t i = 1;
    while (i < text.size() && isNameChar(text[i]))
        ++i;
    const std::string word(text.substr(1, i - 1));
    if (equalsIgnoringCase(word, "MINVER")) {
        const std::string rest(text.substr(i));
        const float needed = static_cast<float>(std::strtod(rest.c_str(), nullptr));
        if (needed > kProgramVersionNumber) {
            char buf[160];
            std::snprintf(buf, sizeof buf, "Lattice needs Trakona version %g or higher (you are using %g)",
                          static_cast<double>(needed), static_cast<double>(kProgramVersionNumber));
            show(buf);
            aborted_ = true;
        }
        return nullptr;
    }
    show("[FATAL] Unknown control command !" + word);
    return nullptr;
}

// The matching '}' is found by nesting; without one, all text after '{' is the format. The format
// becomes current for later elements. If its first field has an argument, it is also registered,
// keyed by that argument as a name prefix. Text after '}' is parsed as a further statement.
std::shared_ptr<Cell> LatticeParser::formatDeclaration(std::string_view text, int depth) {
    int nesting = 0;
    std::size_t close = text.size();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '{') ++nesting;
        if (text[i] == '}' && --nesting == 0) {
            close = i;
            break;
        }
    }
    format_ = ParseFormat::parse(text.substr(1, close - 1));
    if (!format_.empty() && format_.fields[0].argument) registered_.push_back(format_);
    logLine("Parse format {" + format_.text() + "}\n");
    if (close + 1 < text.size()) return parseAt(text.substr(close + 1), depth + 1);
    return nullptr;
}

// Composite items are flattened, appending their children rather than the composite itself. The
// items are reserved through roomFor and capped per list at kMaxChildren.
bool LatticeParser::appendItem(Cell& list, const std::shared_ptr<Cell>& item) {
    const std::size_t add = item->isElement() ? 1 : item->children.size();
    std::size_t bytes = 0;
    if (item->isElement())
        bytes = cellBytes(*item);
    else
        for (const auto& c : item->children)
            bytes += cellBytes(*c);
    if (!roomFor(add, bytes) || list.children.size() + add > kMaxChildren) {
        // When roomFor has already reported, fatal suppresses this second message.
        fatal("[FATAL] The lattice makes more cells than the program allows");
        return false;
    }
    if (item->isElement())
        list.children.push_back(item);
    else
        list.children.insert(list.children.end(), item->children.begin(), item->children.end());
    return true;
}

// Items end at top-level commas or semicolons, counting only round brackets. The loop runs one
// step past the end with a '\0' sentinel so the last item is handled too.
std::shared_ptr<Cell> LatticeParser::list(std::string_view text, int depth) {
    logLine("Parsing comma-separated list '" + std::string(text) + "'\n{\n");
    auto result = Cell::composite(std::string(text));
    // Items end at commas (and at semicolons, which would otherwise make an item that is the
    // whole list again) outside round brackets.
    int round = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const char c = i < text.size() ? text[i] : '\0';
        if (c == '(') ++round;
        if (c == ')') --round;
        if (i < text.size() && !((c == ',' || c == ';') && round == 0)) continue;
        const std::string_view item = text.substr(start, i - start);
        const bool last = i == text.size();
        start = i + 1;
        // A trailing empty item only warns and stops. Other failed items warn with up to 60
        // characters from 30 before the split: at i = 100 the excerpt is "..." plus characters 70
        // to 129, and "..." again if more follow.
        if (last && item.empty()) {
            show("[WARNING] Comma-separated list ends with empty item");
            break;
        }
        auto cell = parseAt(item, depth + 1);
        if (aborted_ || limitReported_) return nullptr;
        if (!cell) {
            const std::size_t from = i > 30 ? i - 30 : 0;
            std::string excerpt = (from > 0 ? "..." : "") + std::string(text.substr(from, 60));
            if (from + 60 < text.size()) excerpt += "...";
            show("[WARNING] Missing element in comma separated list\n" + excerpt);
            continue;
        }
        if (!appendItem(*result, cell)) return nullptr;
    }
    // Each position of a beamline is its own cell: repeated cells become copies, all but the last
    // occurrence.
    std::unordered_set<const Cell*> seen;
    // Walking backwards, the first sighting (the last occurrence) stays, and each earlier one
    // becomes a registered deep copy. For example, "A,B,A" gives [copy of A, B, A].
    for (auto it = result->children.rbegin(); it != result->children.rend(); ++it) {
        if (seen.insert(it->get()).second) continue;
        if (!roomFor(1)) return nullptr;
        auto copy = deepCopy(**it);
        addCell(copy);
        *it = std::move(copy);
    }
    logLine("}\n");
    return result;
}

// A drift, or an element with an angle of zero, is its own image. Any other element gets a new
// element with the toggled name, the same kind, type and attributes, and the angle negated.
std::shared_ptr<Cell> LatticeParser::mirror(std::string_view text, std::string_view rest, int depth) {
    auto inner = parseAt(rest, depth + 1);
    if (!inner) return nullptr;
    if (inner->isElement()) {
        const bool straight = inner->has("angle") || equalsIgnoringCase(inner->type, "drift");
        if (straight && inner->number("angle") == 0) return inner;
        auto image = Cell::element(mirrorName(inner->name), inner->type);
        image->kind = inner->kind;
        image->attributes = inner->attributes;
        image->negate("angle");
        // The image made before is found by its name while it still fits.
        if (auto made = findCell(image->name); made && sameElement(*made, *image)) return made;
        // The new image is not added here; parseAt registers it, since it is not yet defined.
        if (!roomFor(1)) return nullptr;
        return image;
    }
    auto image = Cell::composite(std::string(text));
    const auto children = inner->children; // parsing may change the cell list, not this copy
    for (const auto& child : children) {
        // An image's image is the cell it was made from.
        const std::string back = mirrorName(child->name);
        // A child already carrying the suffix maps back to its plain name; any other child is
        // parsed as "~" plus its name. The children keep their order.
        const std::string statement = back.size() < child->name.size() ? back : "~" + child->name;
        auto mirrored = parseAt(statement, depth + 1);
        if (aborted_ || limitReported_) return nullptr;
        if (mirrored && !appendItem(*image, mirrored)) return nullptr;
    }
    return image;
}

// The count is read from the text before the last '*'; a non-number gives 0 and an empty
// composite. The operand is parsed, and so registered, before the count is checked.
std::shared_ptr<Cell> LatticeParser::repetition(std::string_view text, std::size_t star, int depth) {
    const std::string countText(text.substr(0, star));
    const long long count = std::strtoll(countText.c_str(), nullptr, 10);
    auto x = parseAt(text.substr(star + 1), depth + 1);
    if (!x) return nullptr;
    auto result = Cell::composite(std::string(text));
    const std::size_t each = x->isElement() ? 1 : x->children.size();
    if (count <= 0) return result;
    // Dividing avoids overflowing count times each. roomFor(kMaxChildren + 1) always fails its
    // first test, so the cell-count fatal is shown.
    if (each > 0 && static_cast<unsigned long long>(count) > kMaxChildren / each) {
        roomFor(kMaxChildren + 1);
        return nullptr;
    }
    for (long long i = 0; i < count; ++i)
        if (!appendItem(*result, x)) return nullptr;
    return result;
}

// The forced format wins. Otherwise the last registered format whose key is a case-insensitive
// prefix of the name becomes the current format_ and stays current for later elements. Failing
// both, the current format is used, or the built-in one for the name.
std::shared_ptr<Cell> LatticeParser::elementDefinition(std::string_view text, std::string_view name) {
    if (!roomFor(1)) return nullptr;
    auto cell = Cell::element(std::string(name));
    bool builtIn = false;
    ParseFormat format;
    if (forced_) {
        format = *forced_;
    } else {
        const ParseFormat* keyed = nullptr;
        for (const auto& f : registered_) {
            const std::string& key = *f.fields[0].argument;
            if (name.size() >= key.size() && equalsIgnoringCase(name.substr(0, key.size()), key)) keyed = &f;
        }
        if (keyed) format_ = *keyed;
        if (!format_.empty()) {
            format = format_;
        } else {
            format = builtInFormat(name);
            builtIn = true;
        }
    }
    // The first field is the type. The others are filled in order from the text after the name;
    // fields with no value left stay unset, and values beyond the fields are ignored.
    cell->type = format.fields[0].name;
    std::size_t i = name.size();
    for (std::size_t f = 1; f < format.fields.size(); ++f) {
        while (i < text.size() && asciiSpace(text[i]))
            ++i;
        if (i >= text.size()) break;
        const auto& field = format.fields[f];
        const std::optional<std::string_view> unitText =
            field.argument ? std::optional<std::string_view>(*field.argument) : std::nullopt;
        const char c = text[i];
        // "[low high]" draws the value from the genome under the derived parameter name and
        // records it. For example, QF1 with "[1.0 2.0]" in the Field position asks for "QF1Fi"
        // with bounds 1.0 and 2.0.
        if (c == '[') {
            const std::size_t close = text.find(']', i);
            const std::string_view inside =
                text.substr(i + 1, (close == std::string_view::npos ? text.size() : close) - i - 1);
            const NumberWithUnit low = readNumberWithUnit(inside, unitText);
            // The high bound starts one past the low number's end, skipping the separator, clamped
            // to the bracket's contents.
            std::string_view rest =
                inside.substr(std::min(low.end + (low.end < inside.size() ? 1 : 0), inside.size()));
            const NumberWithUnit high = readNumberWithUnit(rest, unitText);
            const std::string parameter = genomeParameterName(name, format, f);
            const double value = genome_.value(parameter, low.value, high.value);
            parameterValues_.emplace_back(parameter, value);
            cell->setNumber(field.name, value);
            i = close == std::string_view::npos ? text.size() : close + 1;
        } else if (c == '\'' || c == '"') {
            const std::size_t close = text.find(c, i + 1);
            const std::size_t end = close == std::string_view::npos ? text.size() : close;
            cell->setText(field.name, std::string(text.substr(i + 1, end - i - 1)));
            i = close == std::string_view::npos ? text.size() : close + 1;
        } else if (asciiLetter(c)) {
            std::size_t end = i;
            while (end < text.size() && !asciiSpace(text[end]))
                ++end;
            cell->setText(field.name, std::string(text.substr(i, end - i)));
            i = end;
        } else {
            const NumberWithUnit v = readNumberWithUnit(text.substr(i), unitText);
            cell->setNumber(field.name, v.value);
            i += v.ok && v.end > 0 ? v.end : 1;
        }
        // The variable is "QF1.Length" for ordinary fields and just "QF1" for a Value field.
        const std::string variable = equalsIgnoringCase(field.name, "Value")
                                         ? std::string(name)
                                         : std::string(name) + "." + field.name;
        if (publish_) publish_(variable, cell->number(field.name));
    }
    // Only for built-in formats: QD, HBD and VBD names get their Field negated, and VBF and VBD
    // names get a Twist of π/2.
    if (builtIn) {
        if (holdsAny(name, {"QD", "HBD", "VBD"})) cell->negate("Field");
        if (holdsAny(name, {"VBF", "VBD"})) cell->setNumber("Twist", 1.5707963267948966);
    }
    if (log_) {
        std::string line = "Element " + cell->name + " is of type " + cell->type + ": ";
        for (const auto& a : cell->attributes)
            line += a.kind == AttributeKind::Number ? a.name + "=" + formatLg(a.number) + " "
                                                    : a.name + "=\"" + a.text + "\" ";
        logLine(line + "\n");
    }
    return cell;
}

// Walks the cells newest first and skips names already set, so the latest Parameter definition of
// a name wins. Text values stay text, and all others become numbers.
std::shared_ptr<Cell> LatticeParser::parametersCell() const {
    auto p = Cell::element("ParametersCell", "Parameters");
    const auto all = cells();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        const Cell& c = **it;
        if (!c.isElement() || !equalsIgnoringCase(c.type, "Parameter") || p->has(c.name)) continue;
        const Attribute* v = c.attribute("Value");
        if (v && v->kind == AttributeKind::Text)
            p->setText(c.name, v->text);
        else
            p->setNumber(c.name, c.number("Value"));
    }
    return p;
}

} // namespace trakona
