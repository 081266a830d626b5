// What the two particle sources (the tantalum rod and the particle file) share: where their files
// lie, how a file's lines are read and checked, and how a file is thinned by the particle divisor
// and copied into the beam with ids that stay unique across copies.
//
// A source file comes from outside: every line is read whole (whatever its length), a line that
// does not hold exactly its fields as finite numbers within sane bounds is skipped and counted,
// and so is a last line that the file cut off before its line end.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/MessageChannel.h"
#include "physics/Machine.h"

namespace trakona {

struct Simulation;

// The path with the text after its last "." replaced by ext; without such a "." (only the file
// name counts, and a "." that begins the file name is no extension) "." and ext are appended.
std::string replaceFileExtension(std::string_view path, std::string_view ext);

// The integer part of a numeric attribute, clamped to the int range (0 for a missing, text or
// undefined value).
int integerAttribute(const MachineCell& cell, std::string_view attr);

// The element's index among the machine's top-level children, −1 when it is not one of them.
std::int32_t topLevelIndex(const Simulation& sim, const MachineCell& cell);

// How many times every line of a file goes into the beam and which id each copy gets: with T
// time-spread copies and A axial copies (0 meaning 1), M = max(T, 1)·max(A, 1) copies; the id of
// copy k (0-based) of line i (0-based) is (i + 1)·p + k, p being the largest power of ten below
// 10·M (1 for M = 1, 10 for M = 2 … 10).
struct SourceCopies {
    std::uint32_t count = 1;  // M
    std::uint32_t idStep = 1; // p

    SourceCopies(int timeSpread, int axial);
    std::uint32_t id(std::uint32_t line, std::uint32_t copy) const { return (line + 1) * idStep + copy; }
};

// The most particles one source may add to the beam (file lines after the divisor × copies): a
// beam beyond it would not fit in memory.
inline constexpr std::uint64_t kMaxSourceParticles = 10'000'000;

// The lines of a source file as the sources count and read them: every line whose text with its
// line end is at least 2 characters long (so empty lines are passed over). A line of more than
// kMaxLineLength characters is kept only as far as that and marked damaged.
class SourceLines {
public:
    static constexpr std::size_t kMaxLineLength = 4096;

    // Reads from `file` (not owned; null reads nothing).
    explicit SourceLines(std::FILE* file) : file_(file) {}

    struct Line {
        std::string text; // without its line end (LF or CR LF)
        bool damaged = false; // longer than the limit, or cut off by the end of the file
    };
    // The next line that counts; false at the end of the file.
    bool next(Line& line);
    // The next line whatever its length (a header); false at the end of the file.
    bool nextAny(Line& line);
    // Back to the start of the file.
    void rewind();

private:
    std::FILE* file_;
};

// Numbers of a line separated by `separator` (',' exactly one between fields; ' ' any run of
// blanks and tabs), each a whole decimal number with optional white space around it. None unless
// the line holds exactly `count` fields, every one a finite number.
std::optional<std::vector<double>> parseNumberFields(std::string_view line, char separator, std::size_t count);

// Bounds outside which a number of a source file is taken as damage, not physics.
inline constexpr double kMaxSourceKineticMeV = 1e7; // 10 TeV
inline constexpr double kMaxSourceWeight = 1e30;
inline constexpr double kMaxSourcePosition = 1e3; // m
inline constexpr double kMaxSourceTime = 1e-3;    // s

// The direction of a file line as a unit vector: none when it is zero or undefined. A direction
// whose length differs from 1 by more than rounding is normalised.
std::optional<Vec3> unitDirection(const Vec3& d);

// Whether the kinetic energy (MeV) and weight of a file line are physical: energy above 0 and at
// most kMaxSourceKineticMeV, weight from 0 to kMaxSourceWeight.
bool plausibleEnergyAndWeight(double kineticMeV, double weight);
// Whether every coordinate lies within kMaxSourcePosition (m) and the time within kMaxSourceTime.
bool plausiblePlace(const Vec3& pos, double time);

// Counts the lines that count from the current position to the end, updating the message line
// with progressText(count) at every multiple of 1000 and once at the end.
std::size_t countSourceLines(SourceLines& lines, const std::function<std::string(std::size_t)>& progressText);

// Whether `lines` file lines in `copies` copies stay within kMaxSourceParticles; if not, says so
// (naming the file) and the source fails.
bool withinSourceLimit(std::size_t lines, const SourceCopies& copies, const std::string& path);

// The particle lines of one pass over a file, read from the current position: at most n lines
// that count, each parsed by parse(text) -> optional record. `records` always holds n entries;
// none for a damaged line (counted in `skipped`) and for lines the file does not have.
template <class Record> struct SourceRecords {
    std::vector<std::optional<Record>> records;
    std::size_t skipped = 0;
};
template <class Record, class Parse>
SourceRecords<Record> readSourceRecords(SourceLines& lines, std::size_t n, const Parse& parse) {
    SourceRecords<Record> out;
    out.records.resize(n);
    SourceLines::Line line;
    for (std::size_t i = 0; i < n && lines.next(line); ++i) {
        if (!line.damaged) out.records[i] = parse(std::string_view(line.text));
        if (!out.records[i]) ++out.skipped;
    }
    return out;
}

// Every copy of every record in order (copy by copy, line by line): emit(record, line, copy),
// updating the message line with progressText(done, total) every 1000 lines.
template <class Record, class Progress, class Emit>
void emitSourceCopies(const SourceRecords<Record>& read, const SourceCopies& copies, const Progress& progressText,
                      const Emit& emit) {
    const std::size_t n = read.records.size();
    const std::size_t total = n * copies.count;
    for (std::uint32_t k = 0; k < copies.count; ++k)
        for (std::size_t i = 0; i < n; ++i) {
            if (i % 1000 == 0) update(progressText(i + k * n, total));
            if (read.records[i]) emit(*read.records[i], static_cast<std::uint32_t>(i), k);
        }
}

// (x, y) turned by β about the z axis: x' = cos β·x + sin β·y, y' = cos β·y − sin β·x.
inline Vec3 turnAboutZ(const Vec3& v, double cosBeta, double sinBeta) {
    return {cosBeta * v.x + sinBeta * v.y, cosBeta * v.y - sinBeta * v.x, v.z};
}

// Joules in one MeV (kinetic energies of the files).
inline constexpr double kJoulesPerMeV = 1.602176462e-13;

// The "... loaded." text of a source, followed by the number of damaged lines it skipped when there
// were any.
std::string loadedText(const std::string& text, std::size_t skipped);

} // namespace trakona
