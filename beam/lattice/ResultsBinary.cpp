/*
 * Converts a results list to a compact binary form and back. The writer first scans the whole list
 * to choose the bits per gene level, which metadata genes need fields of their own, the lattices,
 * and each lattice's gene-name slots. It then writes a header naming these, followed by one
 * fixed-size record per result: the named fields in header order, then the gene levels packed at
 * that many bits each. The reader checks header counts against the remaining bytes before
 * allocating, walks each record by the field sizes the header gives, and rebuilds the text record
 * through makeResult.
 */
#include "lattice/ResultsBinary.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>

#include "common/Ascii.h"
#include "common/ByteStream.h"
#include "common/MessageChannel.h"
#include "platform/Files.h"

namespace trakona {

namespace {

// kMaxBits keeps 1u << bits in range and lets unpack's five-byte window hold any value (7 offset
// bits plus 25 fit in 40).
constexpr std::int32_t kMaxGenes = 1000000;
constexpr std::int32_t kMaxFields = 1000000;
constexpr int kMaxBits = 25;

// The first snprintf only measures; the second writes into a string of that length, whose
// terminating NUL slot makes the size + 1 limit fit.
std::string format(const char* pattern, auto... args) {
    const int n = std::snprintf(nullptr, 0, pattern, args...);
    std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    std::snprintf(out.data(), out.size() + 1, pattern, args...);
    return out;
}

bool hasControl(std::string_view s) {
    for (const char c : s)
        if (c >= 1 && c <= 31) return true;
    return false;
}

// A name for a message: control characters and bytes above 126 as \xNN.
std::string printable(std::string_view s) {
    std::string out;
    for (const char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 32 || u > 126)
            out += format("\\x%02X", u);
        else
            out += c;
    }
    return out;
}

// Reads a NUL-terminated name as a view into the bytes.
bool getName(std::string_view bytes, std::size_t& pos, std::string_view& name) {
    // A name with no NUL before the end fails. The view points into the file's bytes, so those
    // bytes must outlive the header.
    const std::size_t end = bytes.find('\0', pos);
    if (end == std::string_view::npos) return false;
    name = bytes.substr(pos, end - pos);
    pos = end + 1;
    return true;
}

// Little-endian whatever the platform. Callers make sure four bytes remain: getI32 checks this,
// and the record loop checks recordSize.
std::uint32_t u32At(std::string_view bytes, std::size_t pos) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[pos + static_cast<std::size_t>(i)])) << (8 * i);
    return v;
}

bool getI32(std::string_view bytes, std::size_t& pos, std::int32_t& v) {
    // pos never passes the end of bytes, so this unsigned subtraction cannot wrap.
    if (bytes.size() - pos < 4) return false;
    v = static_cast<std::int32_t>(u32At(bytes, pos));
    pos += 4;
    return true;
}

// The window holds up to five bytes, starting at the byte that holds the first bit; bytes past the
// packed text count as zero. Example: with 10 bits, gene 2 starts at bit 20, which is byte 2 at
// offset 4, so the value is bits 4..13 of the window.
std::uint32_t unpack(std::string_view packed, std::uint64_t bit, int bits) {
    std::uint64_t window = 0;
    const std::uint64_t first = bit / 8;
    for (std::uint64_t j = 0; j < 5 && first + j < packed.size(); ++j)
        window |= static_cast<std::uint64_t>(static_cast<unsigned char>(packed[first + j])) << (8 * j);
    return static_cast<std::uint32_t>((window >> (bit % 8)) & ((1u << bits) - 1));
}

// This only sets bits, so packed must start zeroed. Bit k of value lands at bit (bit + k) % 8 of
// byte (bit + k) / 8, the layout unpack reads back.
void pack(std::string& packed, std::uint64_t bit, int bits, std::uint32_t value) {
    for (int k = 0; k < bits; ++k)
        if (value >> k & 1u) {
            const std::uint64_t at = bit + static_cast<std::uint64_t>(k);
            packed[at / 8] = static_cast<char>(packed[at / 8] | (1 << (at % 8)));
        }
}

enum class Field { Score, Calc, Ver, Verx, Chl, Chk, Opt, Meta, Unknown };

struct FieldEntry {
    Field kind;
    std::int32_t size;
    std::string_view name;
};

// Known names match ignoring case. Any other name starting with '#' is a metadata gene field; the
// rest are unknown and skipped by their size when reading.
Field fieldKind(std::string_view name) {
    static const std::pair<const char*, Field> known[] = {{"score", Field::Score}, {"calc", Field::Calc},
                                                          {"ver", Field::Ver},     {"verx", Field::Verx},
                                                          {"chl", Field::Chl},     {"chk", Field::Chk},
                                                          {"opt", Field::Opt}};
    for (const auto& [n, k] : known)
        if (equalsIgnoringCase(name, n)) return k;
    return !name.empty() && name[0] == '#' ? Field::Meta : Field::Unknown;
}

// The size a known field must have (-1: any).
int fieldSize(Field f) {
    switch (f) {
    case Field::Score:
    case Field::Calc:
        return 8;
    case Field::Verx:
        return 1;
    case Field::Chk:
    case Field::Unknown:
        return -1;
    default:
        return 4;
    }
}

struct Header {
    std::int32_t count = 0, genes = 0, bits = 0;
    std::vector<std::string_view> lattices;
    // For each lattice, names up to its first empty slot; anything after an empty slot is dropped.
    std::vector<std::vector<std::string_view>> geneNames; // used slots only
    std::vector<FieldEntry> fields;
    std::uint64_t recordSize = 0, packedSize = 0;
};

// After the magic come: count, genes, bits, lattice count k, k lattice names, k × genes gene
// names, field count f, then f pairs of size and name. Integers are four-byte little-endian and
// names are NUL-terminated. Any out-of-range count, missing or control-laden name, or wrongly
// sized known field rejects the whole header.
bool readHeader(std::string_view bytes, std::size_t& pos, Header& h) {
    std::int32_t k = 0, f = 0;
    if (!getI32(bytes, pos, h.count) || h.count < 0) return false;
    if (!getI32(bytes, pos, h.genes) || h.genes < 0 || h.genes > kMaxGenes) return false;
    if (!getI32(bytes, pos, h.bits) || h.bits < 1 || h.bits > kMaxBits) return false;
    if (!getI32(bytes, pos, k) || k < 0) return false;
    // Every name takes at least its NUL: counts the file cannot hold are refused before anything
    // is allocated for them.
    const std::uint64_t names = static_cast<std::uint64_t>(k) * (1 + static_cast<std::uint64_t>(h.genes));
    if (names > bytes.size() - pos) return false;
    h.lattices.resize(static_cast<std::size_t>(k));
    for (auto& name : h.lattices)
        if (!getName(bytes, pos, name) || name.empty() || hasControl(name)) return false;
    h.geneNames.resize(static_cast<std::size_t>(k));
    for (auto& list : h.geneNames) {
        bool ended = false;
        for (std::int32_t g = 0; g < h.genes; ++g) {
            std::string_view name;
            if (!getName(bytes, pos, name) || hasControl(name)) return false;
            ended = ended || name.empty();
            if (!ended) list.push_back(name);
        }
    }
    if (!getI32(bytes, pos, f) || f < 0 || f > kMaxFields) return false;
    // Each field takes at least its four-byte size and a NUL, so f × 5 bytes must remain.
    if (static_cast<std::uint64_t>(f) * 5 > bytes.size() - pos) return false;
    h.fields.reserve(static_cast<std::size_t>(f));
    for (std::int32_t i = 0; i < f; ++i) {
        FieldEntry e{};
        if (!getI32(bytes, pos, e.size) || e.size < 0 || !getName(bytes, pos, e.name)) return false;
        e.kind = fieldKind(e.name);
        const int expected = fieldSize(e.kind);
        if (expected >= 0 && e.size != expected) return false;
        h.fields.push_back(e);
        h.recordSize += static_cast<std::uint64_t>(e.size);
    }
    // Example: 10 bits × 7 genes = 70 bits, which pack into 9 bytes.
    h.packedSize = (static_cast<std::uint64_t>(h.bits) * static_cast<std::uint64_t>(h.genes) + 7) / 8;
    h.recordSize += h.packedSize;
    // Records of no bytes would let the count alone fill memory.
    return h.count == 0 || h.recordSize > 0;
}

// A gene or lattice name the text form holds as it is: no control character and none of the
// characters that separate a genome's pairs or the fields of a record's tail.
bool textName(std::string_view name) {
    return !name.empty() && !hasControl(name) && name.find_first_of(";=()<>[]{}") == std::string_view::npos;
}

// Eight little-endian bytes, low word first, reinterpreted as a double; f32At does the same with
// four bytes and a float.
double f64At(std::string_view bytes, std::size_t pos) {
    const std::uint64_t lo = u32At(bytes, pos), hi = u32At(bytes, pos + 4);
    return std::bit_cast<double>(lo | hi << 32);
}

float f32At(std::string_view bytes, std::size_t pos) {
    return std::bit_cast<float>(u32At(bytes, pos));
}

} // namespace

// Picks the smallest b whose 2^b exceeds both the level count and the largest level, so the
// all-ones value stays free to mean absent. Example: 1000 levels with largest level 999 give 10
// bits (1024), leaving 1023 as absent; a largest level of 1023 gives 11 bits. The result never
// exceeds kMaxBits.
int bitsPerGene(long long levels, long long largestLevel) {
    const long long need = std::max(levels, largestLevel);
    int b = 1;
    while (b < kMaxBits && (1LL << b) <= need)
        ++b;
    return b;
}

ResultsList parseBinaryResults(std::string_view bytes, const ResultsFormat& given, bool* valid) {
    ResultsList list;
    if (valid) *valid = false;
    // Without the magic the bytes are not taken as binary results: the list is empty and valid
    // stays false.
    if (bytes.size() < 4 || bytes.substr(0, 4) != std::string_view(kBinaryResultsMagic, 4)) return list;
    const std::string head = "Binary loading results...";
    show(head);
    std::size_t pos = 4;
    Header h;
    if (!readHeader(bytes, pos, h)) return list;
    update(head + " header OK");
    // valid reports only that the header was accepted; a record cut short by the end of the bytes
    // ends the list without changing it.
    if (valid) *valid = true;
    for (const auto& field : h.fields)
        if (field.kind == Field::Unknown)
            show("[WARNING] Unrecognised binary file field '" + printable(field.name) + "'");
    const std::uint32_t absent = (1u << h.bits) - 1;
    // Levels the bits were chosen for are written with enough digits not to be clamped.
    ResultsFormat fmt = given;
    // Example: 10 bits give 2^9 = 512, which does not exceed 10^3 = 1000, so 3 digits stay. 11
    // bits give 1024 > 1000, so 4 digits are used, because the writer picks 11 bits only when a
    // level count or level reached 1024.
    while (fmt.geneDigits < 9 && std::pow(10.0, fmt.geneDigits) < std::ldexp(1.0, h.bits - 1))
        ++fmt.geneDigits;
    // A record is read only when all of its bytes remain, so none of the field reads below run
    // past the end.
    for (std::int32_t i = 0; i < h.count && bytes.size() - pos >= h.recordSize; ++i) {
        Genome genome(fmt.geneDigits);
        double score = 0, calc = -1;
        float ver = 0;
        char verx = 0;
        std::int32_t chl = 0, opt = -1;
        std::string_view chk;
        for (const auto& field : h.fields) {
            switch (field.kind) {
            case Field::Score: score = f64At(bytes, pos); break;
            case Field::Calc: calc = f64At(bytes, pos); break;
            case Field::Ver: ver = f32At(bytes, pos); break;
            case Field::Verx: verx = bytes[pos]; break;
            case Field::Chl: chl = static_cast<std::int32_t>(u32At(bytes, pos)); break;
            case Field::Chk: chk = bytes.substr(pos, static_cast<std::size_t>(field.size)); break;
            case Field::Opt: opt = static_cast<std::int32_t>(u32At(bytes, pos)); break;
            case Field::Meta:
                // A metadata field of -1 means the record has no such gene. Other values are set
                // before the packed genes.
                if (const auto v = static_cast<std::int32_t>(u32At(bytes, pos)); v != -1 && textName(field.name)) genome.set(field.name, v);
                break;
            case Field::Unknown: break;
            }
            pos += static_cast<std::size_t>(field.size);
        }
        const std::string_view packed = bytes.substr(pos, h.packedSize);
        pos += h.packedSize;
        ResultFields fields;
        // opt indexes the header's lattices. -1, an index out of range, or a lattice name the text
        // form could not hold leaves the record with no lattice and no packed genes.
        if (opt >= 0 && static_cast<std::size_t>(opt) < h.lattices.size() && textName(h.lattices[static_cast<std::size_t>(opt)])) {
            const auto& names = h.geneNames[static_cast<std::size_t>(opt)];
            for (std::size_t g = 0; g < names.size(); ++g) {
                const std::uint32_t v = unpack(packed, g * static_cast<std::uint64_t>(h.bits), h.bits);
                if (v != absent && textName(names[g])) genome.set(names[g], static_cast<std::int32_t>(v));
            }
            fields.lattice = std::string(h.lattices[static_cast<std::size_t>(opt)]);
        }
        // A non-finite score, or one of magnitude 1e80 or more, becomes 0.
        fields.scores = {std::isfinite(score) && std::fabs(score) < 1e80 ? score : 0.0};
        // Work beyond any real run (Mpts) is damage, not work: absent, as a negative one.
        if (std::isfinite(calc) && calc >= 0 && calc < 1e30) fields.work = calc;
        fields.version.clear();
        // A version below 0.01 (the writer stores 0 for none) gives no version field. The letter
        // is appended only when verx is a letter, so the writer's 0 byte adds nothing. Example:
        // 4.44 and 'd' give "v4.44d".
        if (ver >= 0.01f && std::isfinite(ver))
            fields.version = format("v%g", static_cast<double>(ver)) + (asciiLetter(verx) ? std::string(1, verx) : "");
        // chl is the code's true length inside chk, which the writer pads to the longest code; a
        // negative chl counts as 0.
        const std::size_t used = std::min<std::size_t>(chk.size(), static_cast<std::size_t>(std::max(chl, 0)));
        if (used > 0) fields.code = ResultCode(chk.begin(), chk.begin() + static_cast<std::ptrdiff_t>(used));
        // No signing callback is passed, so only a stored code ends up in the record.
        list.push_back(makeResult(genome, fields, fmt));
        if (list.size() % 100 == 0)
            update(format("%s %d (%.1lf%%)", head.c_str(), static_cast<int>(list.size()),
                          100.0 * static_cast<double>(pos) / static_cast<double>(bytes.size())));
    }
    update(format("%s OK (%d results)", head.c_str(), static_cast<int>(list.size())));
    return list;
}

ResultsList loadBinaryResults(const std::string& path, const ResultsFormat& fmt, bool* valid) {
    const auto bytes = platform::readWholeFile(path);
    // valid is cleared first so that an unreadable file reports false.
    if (valid) *valid = false;
    return bytes ? parseBinaryResults(*bytes, fmt, valid) : ResultsList{};
}

namespace {

bool isMetaGene(std::string_view name) {
    return !name.empty() && name[0] == '#';
}

std::size_t indexIgnoringCase(const std::vector<std::string>& names, std::string_view name) {
    for (std::size_t i = 0; i < names.size(); ++i)
        if (equalsIgnoringCase(names[i], name)) return i;
    return names.size();
}

} // namespace

std::string binaryResults(const ResultsList& list) {
    show("Binary saving results...");
    // The levels of the widest gene values: a first record without genes (or with narrower
    // ones) must not shrink the bits, or the others would read back with fewer digits.
    int digits = list.empty() ? 0 : std::clamp(ResultsFormat::derivedFrom(list.front()).geneDigits, 0, 9);
    for (const auto& r : list)
        if (!genePairs(r.genome).empty()) digits = std::max(digits, std::clamp(ResultsFormat::derivedFrom(r).geneDigits, 0, 9));
    // levels = 10^digits; for example, 3 digits give 1000, for levels 0..999.
    long long levels = 1;
    for (int i = 0; i < digits; ++i)
        levels *= 10;
    // The bits hold the genes' levels. Metadata genes ("#gen", "#runs", ...) are packed with
    // them where every value fits; one with a count beyond the bits (or a negative one) gets a
    // field of its own instead of widening every gene's bits (and digits when read back).
    long long largest = 0;
    // largest counts only genes that will be packed: those of records with an acceptable lattice
    // name, with text-safe names, and not metadata genes.
    for (const auto& r : list)
        if (const auto lattice = r.lattice(); lattice && textName(*lattice))
            for (const auto& gene : genePairs(r.genome))
                if (textName(gene.name) && !isMetaGene(gene.name)) largest = std::max(largest, gene.level);
    const int bits = bitsPerGene(levels, largest);
    // Example with 10 bits: a "#gen" level of 1500 or -2 in any record moves "#gen" to a four-byte
    // field for every record. When all its levels are within 0..1022, it is packed like an
    // ordinary gene.
    std::vector<std::string> metaNames; // metadata genes written as fields
    for (const auto& r : list)
        for (const auto& gene : genePairs(r.genome))
            if (isMetaGene(gene.name) && textName(gene.name) && (gene.level < 0 || gene.level >= (1LL << bits) - 1) &&
                indexIgnoringCase(metaNames, gene.name) == metaNames.size())
                metaNames.emplace_back(gene.name);
    std::vector<std::string> lattices;
    std::vector<std::vector<std::string>> geneNames;
    std::vector<std::int32_t> opts;
    std::size_t longestCode = 0, genes = 0;
    // One pass collects, in first-seen order, the lattices (matched ignoring case, kept in their
    // first spelling), each lattice's gene names, each record's lattice index, and the longest
    // code. genes ends as the largest name count, the slot count written for every lattice.
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto& r = list[i];
        if ((i + 1) % 100 == 0) update(format("Getting genome parameters... %d", static_cast<int>(i + 1)));
        longestCode = std::max(longestCode, r.code().size());
        const auto lattice = r.lattice();
        // A lattice name the reader would refuse leaves the record without lattice (and genes).
        if (!lattice || !textName(*lattice)) {
            opts.push_back(-1);
            continue;
        }
        std::size_t o = indexIgnoringCase(lattices, *lattice);
        if (o == lattices.size()) {
            lattices.push_back(*lattice);
            geneNames.emplace_back();
        }
        opts.push_back(static_cast<std::int32_t>(o));
        auto& names = geneNames[o];
        for (const auto& gene : genePairs(r.genome))
            if (textName(gene.name) && indexIgnoringCase(metaNames, gene.name) == metaNames.size() &&
                indexIgnoringCase(names, gene.name) == names.size())
                names.emplace_back(gene.name);
        genes = std::max(genes, names.size());
    }
    const std::uint32_t absent = (1u << bits) - 1;

    ByteWriter out;
    out.raw(kBinaryResultsMagic, 4);
    putU32(out, static_cast<std::uint32_t>(list.size()));
    putU32(out, static_cast<std::uint32_t>(genes));
    putU32(out, static_cast<std::uint32_t>(bits));
    putU32(out, static_cast<std::uint32_t>(lattices.size()));
    for (const auto& l : lattices)
        putText(out, l);
    // Each lattice writes exactly genes names, padded with empty ones, which the reader takes as
    // the end of that lattice's list.
    for (const auto& names : geneNames)
        for (std::size_t g = 0; g < genes; ++g)
            putText(out, g < names.size() ? names[g] : std::string());
    // This order is the record layout. chk is sized to the longest code so that every record has
    // the same size.
    const std::pair<const char*, std::size_t> fields[] = {{"score", 8}, {"calc", 8}, {"ver", 4}, {"verx", 1},
                                                          {"chl", 4},   {"chk", longestCode}, {"opt", 4}};
    putU32(out, static_cast<std::uint32_t>(std::size(fields) + metaNames.size()));
    for (const auto& [name, size] : fields) {
        putU32(out, static_cast<std::uint32_t>(size));
        putText(out, name);
    }
    for (const auto& name : metaNames) {
        putU32(out, 4);
        putText(out, name);
    }
    const std::size_t packedSize = (static_cast<std::size_t>(bits) * genes + 7) / 8;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto& r = list[i];
        putF64(out, r.score);
        // -1 marks no work, and the reader drops it because it is negative.
        putF64(out, r.hasWork() ? r.work() : -1.0);
        // These are the float version's bits. A record without a version writes 0, which the
        // reader turns back into no version field.
        putU32(out, std::bit_cast<std::uint32_t>(r.version()));
        putU8(out, static_cast<std::uint8_t>(r.versionLetter()));
        ResultCode code = r.code();
        // chl holds the code's true length before the code is padded with zero bytes to
        // longestCode.
        putU32(out, static_cast<std::uint32_t>(code.size()));
        code.resize(longestCode, 0);
        out.raw(code.data(), code.size());
        // -1 is written as all ones and reads back as -1, meaning no lattice.
        putU32(out, static_cast<std::uint32_t>(opts[i]));
        // Metadata fields default to -1, which the reader skips; levels outside the int32 range
        // are clamped to it.
        std::vector<std::int32_t> meta(metaNames.size(), -1);
        for (const auto& gene : genePairs(r.genome))
            if (const std::size_t m = indexIgnoringCase(metaNames, gene.name); m < meta.size())
                meta[m] = static_cast<std::int32_t>(std::clamp<long long>(gene.level, INT32_MIN, INT32_MAX));
        for (const std::int32_t v : meta)
            putU32(out, static_cast<std::uint32_t>(v));
        std::string packed(packedSize, '\0');
        if (opts[i] >= 0) {
            const auto& names = geneNames[static_cast<std::size_t>(opts[i])];
            std::vector<std::uint32_t> values(names.size(), absent);
            // Negative levels and levels beyond the bits stay absent.
            for (const auto& gene : genePairs(r.genome))
                if (textName(gene.name) && indexIgnoringCase(metaNames, gene.name) == metaNames.size() && gene.level >= 0 &&
                    gene.level < absent)
                    values[indexIgnoringCase(names, gene.name)] = static_cast<std::uint32_t>(gene.level);
            // Every slot of the lattice is packed, absent ones as all ones, because a zero slot
            // would read back as level 0.
            for (std::size_t g = 0; g < values.size(); ++g)
                pack(packed, g * static_cast<std::uint64_t>(bits), bits, values[g]);
        }
        out.raw(packed.data(), packed.size());
        if ((i + 1) % 100 == 0) update(format("Binary saving results... %d", static_cast<int>(i + 1)));
    }
    show(format("Binary saved %d results", static_cast<int>(list.size())));
    return out.data();
}

bool saveBinaryResults(const ResultsList& list, const std::string& path, const WriteRetry& retry) {
    // When replaceFile reports failure, a warning is shown and false is returned.
    if (replaceFile(path, binaryResults(list), retry)) return true;
    show("[WARNING] Could not open '" + path + "' to save results");
    return false;
}

} // namespace trakona
