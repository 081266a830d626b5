/*
 * Turns an outside source file into checked numbers. SourceLines reads raw lines from a C FILE
 * with a length cap, and next passes over lines too short to hold data. parseNumberFields splits a
 * line into fields that wholeNumber checks, and unitDirection and the plausibility tests reject
 * out-of-range values. A first pass with countSourceLines gives the count that withinSourceLimit
 * weighs against the particle cap; rewind then allows a second pass that reads the records. The
 * remaining helpers rename file extensions, read integer attributes and find a cell's index among
 * the machine's top-level children.
 */
#include "physics/components/SourceFiles.h"

#include <charconv>
#include <climits>
#include <cmath>

#include "common/MessageChannel.h"
#include "physics/Simulation.h"

namespace trakona {

// Examples: "x.dat" → "x.ext"; "a/b.c/run" → "a/b.c/run.ext" (the dot is in a folder name);
// "dir/.rc" → "dir/.rc.ext".
std::string replaceFileExtension(std::string_view path, std::string_view ext) {
    const std::size_t slash = path.find_last_of("/\\");
    const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    const std::size_t dot = path.find_last_of('.');
    std::string out(path);
    if (dot == std::string_view::npos || dot <= nameStart) return out.append(".").append(ext);
    return out.substr(0, dot + 1).append(ext);
}

int integerAttribute(const MachineCell& cell, std::string_view attr) {
    const double v = cell.number(attr);
    // v == v is false only for NaN. The cast truncates toward zero (2.9 → 2, −2.9 → −2), and
    // values beyond the int range are clamped first because converting them would be undefined.
    if (!(v == v)) return 0;
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}

std::int32_t topLevelIndex(const Simulation& sim, const MachineCell& cell) {
    if (!sim.machine) return -1;
    const auto& children = sim.machine->children;
    for (std::size_t i = 0; i < children.size(); ++i)
        if (children[i].get() == &cell) return static_cast<std::int32_t>(i);
    return -1;
}

SourceCopies::SourceCopies(int timeSpread, int axial) {
    // The product is taken in 64 bits so two large ints cannot overflow, and count saturates at
    // UINT32_MAX.
    const std::uint64_t m = static_cast<std::uint64_t>(std::max(timeSpread, 1)) * static_cast<std::uint64_t>(std::max(axial, 1));
    count = static_cast<std::uint32_t>(std::min<std::uint64_t>(m, UINT32_MAX));
    std::uint64_t p = 1'000'000'000;
    while (p > 1 && p >= 10 * m) p /= 10;
    idStep = static_cast<std::uint32_t>(p);
}

bool SourceLines::nextAny(Line& line) {
    line.text.clear();
    line.damaged = false;
    if (!file_) return false;
    int c;
    bool any = false;
    // Reads byte by byte. Characters past kMaxLineLength are dropped but still consumed, so the
    // next call starts on the next line.
    while ((c = std::getc(file_)) != EOF) {
        any = true;
        if (c == '\n') {
            // Removes a CR only when it comes just before LF, so CR LF and LF endings read alike.
            if (!line.text.empty() && line.text.back() == '\r') line.text.pop_back();
            return true;
        }
        if (line.text.size() < kMaxLineLength)
            line.text.push_back(static_cast<char>(c));
        else
            line.damaged = true;
    }
    // A last line without its line end was cut off (unless the file simply ended after a line).
    if (any) line.damaged = true;
    // False only when no byte at all was left.
    return any;
}

bool SourceLines::next(Line& line) {
    while (nextAny(line)) {
        // at least 2 characters with the line end: a line with any text, or one of 2 cut off
        const std::size_t withEnd = line.text.size() + (line.damaged ? 0 : 1);
        // A complete empty line, or a lone CR line, gives 1 and is skipped, while "7\n" gives 2
        // and is kept. A cut-off last line of one character also gives 1 and is skipped. Over-long
        // lines are always kept.
        if (withEnd >= 2 || line.text.size() >= kMaxLineLength) return true;
    }
    return false;
}

void SourceLines::rewind() {
    if (file_) std::rewind(file_);
}

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// A whole finite decimal number (an optional leading "+" allowed), or none.
std::optional<double> wholeNumber(std::string_view s) {
    s = trimmed(s);
    // from_chars accepts no leading "+", so it is removed here first.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text must be consumed ("1.5x" fails). Out-of-range values fail through ec, and inf
    // or nan through isfinite.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

} // namespace

std::optional<std::vector<double>> parseNumberFields(std::string_view line, char separator, std::size_t count) {
    std::vector<double> out;
    out.reserve(count);
    // Blank mode: runs of blanks collapse and leading or trailing blanks are ignored, so an
    // all-blank line yields no fields.
    if (separator == ' ') {
        std::size_t i = 0;
        while (true) {
            while (i < line.size() && isBlank(line[i])) ++i;
            if (i == line.size()) break;
            std::size_t j = i;
            while (j < line.size() && !isBlank(line[j])) ++j;
            // Checked before parsing, so an extra field fails at once.
            if (out.size() == count) return std::nullopt; // more fields than the layout holds
            const auto v = wholeNumber(line.substr(i, j - i));
            if (!v) return std::nullopt;
            out.push_back(*v);
            i = j;
        }
    } else {
        // Exact separators: "1,,2" or a trailing "," gives an empty field, which wholeNumber
        // rejects. "1, 2 ,3" with count 3 gives {1, 2, 3}.
        std::size_t start = 0;
        while (true) {
            const std::size_t end = line.find(separator, start);
            if (out.size() == count) return std::nullopt;
            const auto v = wholeNumber(line.substr(start, end == std::string_view::npos ? end : end - start));
            if (!v) return std::nullopt;
            out.push_back(*v);
            if (end == std::string_view::npos) break;
            start = end + 1;
        }
    }
    // Too few fields fail as well.
    if (out.size() != count) return std::nullopt;
    return out;
}

std::optional<Vec3> unitDirection(const Vec3& d) {
    const double n = norm(d);
    // !(n > 0) also rejects NaN.
    if (!(n > 0) || !std::isfinite(n)) return std::nullopt;
    // A length within 1e-6 of 1 is returned unchanged, without dividing.
    if (std::fabs(n - 1) <= 1e-6) return d;
    return d / n;
}

bool plausibleEnergyAndWeight(double kineticMeV, double weight) {
    // Energy must be strictly positive, while a zero weight passes; NaN fails every comparison.
    return kineticMeV > 0 && kineticMeV <= kMaxSourceKineticMeV && weight >= 0 && weight <= kMaxSourceWeight;
}

bool plausiblePlace(const Vec3& pos, double time) {
    return std::fabs(pos.x) <= kMaxSourcePosition && std::fabs(pos.y) <= kMaxSourcePosition &&
           std::fabs(pos.z) <= kMaxSourcePosition && std::fabs(time) <= kMaxSourceTime;
}

std::size_t countSourceLines(SourceLines& lines, const std::function<std::string(std::size_t)>& progressText) {
    std::size_t count = 0;
    SourceLines::Line line;
    // Progress is shown at every 1000th counted line and once at the end, so the final count
    // always appears.
    while (lines.next(line))
        if (++count % 1000 == 0) update(progressText(count));
    update(progressText(count));
    return count;
}

bool withinSourceLimit(std::size_t lines, const SourceCopies& copies, const std::string& path) {
    // Example: 2,000,000 lines × 6 copies = 12,000,000, above the cap, so the message is shown and
    // the result is false.
    const std::uint64_t total = static_cast<std::uint64_t>(lines) * copies.count;
    if (total <= kMaxSourceParticles) return true;
    show(path + " would give " + std::to_string(total) + " particles (" + std::to_string(lines) + " lines, " +
         std::to_string(copies.count) + " copies); a source may give at most " +
         std::to_string(kMaxSourceParticles) + ": raise the particle divisor or lower the copies");
    return false;
}

std::string loadedText(const std::string& text, std::size_t skipped) {
    if (skipped == 0) return text;
    // "line" or "lines" to match the count.
    return text + " Skipped " + std::to_string(skipped) + (skipped == 1 ? " damaged line." : " damaged lines.");
}

} // namespace trakona
