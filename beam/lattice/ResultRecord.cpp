/*
 * Reads and writes result records: a genome line of "name=level;" pairs and a tail holding
 * comma-separated scores, optionally "(work unit)", "[version]", "<lattice>", a "{hex code}" and
 * extra text. Each accessor finds its part by its bracket character in the tail. derivedFrom
 * infers digit counts and the work unit from an existing record so that new ones match it.
 * makeResult builds the tail in that same order and computes the score before the code, which a
 * signing callback can derive from the record so far. trimmedMean drops the outer fifth of the
 * sorted scores at each end.
 */
#include "lattice/ResultRecord.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/Ascii.h"

namespace trakona {

namespace {

// The number at the start of s as strtod reads it (0 when there is none).
double leadingNumber(std::string_view s) {
    // The view is copied into a string so that strtod sees a terminating NUL. At most 64
    // characters are copied.
    std::string text(s.substr(0, std::min<std::size_t>(s.size(), 64)));
    return std::strtod(text.c_str(), nullptr);
}

int digitsFrom(std::string_view s, std::size_t pos) {
    int n = 0;
    while (pos < s.size() && asciiDigit(s[pos])) {
        ++pos;
        ++n;
    }
    return n;
}

bool wordChar(char c) {
    return asciiLetter(c) || asciiDigit(c) || c == '_' || c == '-';
}

int hexValue(char c) {
    if (asciiDigit(c)) return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The numbers of the leading run of digits, '.', ',' and '-', split at the commas.
std::vector<double> scoreList(std::string_view tail) {
    std::size_t end = 0;
    while (end < tail.size() && (asciiDigit(tail[end]) || tail[end] == '.' || tail[end] == ',' || tail[end] == '-'))
        ++end;
    std::vector<double> values;
    // The comma search is limited to the leading run. The "<=" reads the piece after the last
    // comma. An empty piece, such as from ",,", leaves strtod at its start and is skipped. For
    // example, "12.5,13,-1 (3 Mps)" gives 12.5, 13 and -1.
    for (std::size_t start = 0; start <= end;) {
        std::size_t comma = tail.substr(0, end).find(',', start);
        if (comma == std::string_view::npos) comma = end;
        const std::string piece(tail.substr(start, comma - start));
        start = comma + 1;
        char* stop = nullptr;
        const double v = std::strtod(piece.c_str(), &stop);
        if (stop != piece.c_str()) values.push_back(v);
    }
    return values;
}

} // namespace

// Scaling by 10^d and dividing back gives the double nearest to the decimal value (1.5 stays
// 1.5), which multiplying by 0.1^d would not.
double roundToDecimals(double x, int decimals) {
    const double scale = std::pow(10.0, decimals);
    // Halves round toward positive infinity: -1.25 to one decimal is floor(-12.5 + 0.5) / 10 =
    // -1.2.
    return std::floor(x * scale + 0.5) / scale;
}

double ResultsFormat::roundScore(double x) const {
    return roundToDecimals(x, scoreDecimals);
}

double ResultsFormat::roundWork(double x) const {
    return roundToDecimals(x, workDecimals);
}

ResultsFormat ResultsFormat::derivedFrom(const ResultRecord& record) {
    ResultsFormat f;
    // Three digits are used when no gene outside the '#' ones exists; otherwise the digit count is
    // that of the first such gene's value.
    f.geneDigits = 3;
    for (const auto& gene : genePairs(record.genome))
        if (gene.name.empty() || gene.name[0] != '#') {
            f.geneDigits = digitsFrom(gene.value, 0);
            break;
        }
    const std::string_view t = record.tail;
    const std::size_t dot = t.find('.');
    // Decimals are counted after the tail's first '.': "12.50,13.00 (4.2 Mps)" gives 2.
    f.scoreDecimals = dot == std::string_view::npos ? 0 : digitsFrom(t, dot + 1);
    f.workDecimals = 0;
    f.workUnit.clear();
    const std::size_t open = t.find('(');
    if (open != std::string_view::npos) {
        // Walks over blanks, a sign, integer digits and fraction digits, then blanks, then a word.
        // " (4.25 Mps)" gives workDecimals 2 and unit "Mps".
        std::size_t p = open + 1;
        while (p < t.size() && asciiSpace(t[p]))
            ++p;
        if (p < t.size() && (t[p] == '-' || t[p] == '+')) ++p;
        p += static_cast<std::size_t>(digitsFrom(t, p));
        if (p < t.size() && t[p] == '.') {
            f.workDecimals = digitsFrom(t, p + 1);
            p += 1 + static_cast<std::size_t>(f.workDecimals);
        }
        while (p < t.size() && asciiSpace(t[p]))
            ++p;
        const std::size_t w = p;
        while (p < t.size() && wordChar(t[p]))
            ++p;
        f.workUnit = std::string(t.substr(w, p - w));
    }
    return f;
}

ResultRecord ResultRecord::fromLines(std::string genomeLine, std::string tailLine) {
    ResultRecord r{std::move(genomeLine), std::move(tailLine), 0};
    // The score is the trimmed mean of the tail's scores, rounded to the decimals the tail itself
    // shows.
    r.score = trimmedMean(r.tail, ResultsFormat::derivedFrom(r).scoreDecimals);
    return r;
}

std::vector<double> ResultRecord::scores() const {
    return scoreList(tail);
}

double ResultRecord::work() const {
    const std::size_t open = tail.find('(');
    return open == std::string::npos ? 0 : leadingNumber(std::string_view(tail).substr(open + 1));
}

bool ResultRecord::hasWork() const {
    return tail.find('(') != std::string::npos;
}

float ResultRecord::version() const {
    const std::size_t v = tail.find("[v");
    // strtod stops at the first character that is not part of a number, so "[v4.44d]" gives 4.44.
    return v == std::string::npos ? 0.0f : static_cast<float>(leadingNumber(std::string_view(tail).substr(v + 2)));
}

char ResultRecord::versionLetter() const {
    const std::size_t v = tail.find("[v");
    if (v == std::string::npos) return 0;
    const std::size_t close = tail.find(']', v + 2);
    // Only a letter directly before ']' counts: "[v4.44d]" gives 'd', while "[v4.44]" gives 0.
    if (close == std::string::npos || close == 0) return 0;
    const char c = tail[close - 1];
    return asciiLetter(c) ? c : 0;
}

std::optional<std::string> ResultRecord::lattice() const {
    const std::size_t open = tail.find('<');
    if (open == std::string::npos) return std::nullopt;
    // The search for '>' starts one character past the '<', so "<>" alone gives no lattice.
    const std::size_t close = tail.find('>', open + 2);
    if (close == std::string::npos) return std::nullopt;
    return tail.substr(open + 1, close - open - 1);
}

ResultCode ResultRecord::code() const {
    const std::size_t open = tail.find('{');
    if (open == std::string::npos) return {};
    const std::size_t close = tail.find('}', open + 1);
    if (close == std::string::npos) return {};
    return hexBytes(std::string_view(tail).substr(open + 1, close - open - 1));
}

bool ResultRecord::isTest() const {
    return tail.size() >= 4 && equalsIgnoringCase(std::string_view(tail).substr(0, 4), "TEST");
}

std::string formatScores(const std::vector<double>& scores, int decimals) {
    std::string out;
    char buf[512];
    for (std::size_t i = 0; i < scores.size(); ++i) {
        std::snprintf(buf, sizeof buf, "%.*f", decimals, scores[i]);
        if (i) out += ',';
        out += buf;
    }
    return out;
}

ResultRecord makeResult(const Genome& genome, const ResultFields& fields, const ResultsFormat& format,
                        const SigningCallback* sign) {
    Genome written(format.geneDigits);
    for (const auto& g : genome.genes())
        written.set(g.name, g.level);
    ResultRecord r;
    r.genome = written.text();
    r.tail = formatScores(fields.scores, format.scoreDecimals);
    char buf[512];
    // Work is written only when it is given and the format has a unit; its decimals come from the
    // format.
    if (fields.work && !format.workUnit.empty()) {
        std::snprintf(buf, sizeof buf, " (%.*f ", format.workDecimals, *fields.work);
        r.tail += buf + format.workUnit + ")";
    }
    if (!fields.version.empty()) r.tail += " [" + fields.version + "]";
    if (!fields.lattice.empty()) r.tail += " <" + fields.lattice + ">";
    // The score is taken before the code is added. The signing callback sees the tail up to the
    // lattice, so the code never covers the extra text. A given code takes precedence over
    // signing.
    r.score = trimmedMean(r.tail, format.scoreDecimals);
    if (fields.code)
        r.tail += " {" + hexText(*fields.code) + "}";
    else if (sign && *sign)
        r.tail += " {" + hexText((*sign)(r)) + "}";
    if (!fields.extra.empty()) r.tail += " " + fields.extra;
    return r;
}

double trimmedMean(std::vector<double> values, int decimals) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    // A fifth of the values, rounded down, is dropped at each end. {1,2,3,4,100} drops 1 and 100
    // and gives 3. Up to four values drop nothing.
    const std::size_t drop = values.size() / 5;
    double sum = 0;
    for (std::size_t i = drop; i < values.size() - drop; ++i)
        sum += values[i];
    return roundToDecimals(sum / static_cast<double>(values.size() - 2 * drop), decimals);
}

double trimmedMean(std::string_view tail, int decimals) {
    return trimmedMean(scoreList(tail), decimals);
}

bool sameResult(const ResultRecord& a, const ResultRecord& b) {
    const ResultsFormat f = ResultsFormat::derivedFrom(a);
    if (!(f == ResultsFormat::derivedFrom(b))) return false;
    // The formats must agree exactly. Scores, and work when there is a unit, may differ by at most
    // half a unit in the last written decimal.
    if (std::fabs(a.score - b.score) > 0.5 * std::pow(0.1, f.scoreDecimals)) return false;
    if (!f.workUnit.empty() && std::fabs(a.work() - b.work()) > 0.5 * std::pow(0.1, f.workDecimals)) return false;
    if (!a.genomeValue().sameDesign(b.genomeValue())) return false;
    const auto la = a.lattice(), lb = b.lattice();
    if (la.has_value() != lb.has_value()) return false;
    // Two records without a lattice match; otherwise the names are compared ignoring case.
    return !la || equalsIgnoringCase(*la, *lb);
}

std::vector<GenePair> genePairs(std::string_view genome) {
    std::vector<GenePair> pairs;
    for (std::size_t start = 0; start < genome.size();) {
        std::size_t end = genome.find(';', start);
        if (end == std::string_view::npos) end = genome.size();
        const std::string_view pair = genome.substr(start, end - start);
        start = end + 1;
        // The split is at the last '=', so a name may itself contain '='. A piece without '=' is
        // skipped.
        const std::size_t eq = pair.rfind('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view value = pair.substr(eq + 1);
        std::size_t p = 0;
        const bool negative = p < value.size() && value[p] == '-';
        if (p < value.size() && (value[p] == '-' || value[p] == '+')) ++p;
        long long level = 0;
        for (; p < value.size() && asciiDigit(value[p]); ++p)
            level = std::min(level * 10 + (value[p] - '0'), 1LL << 40);
        pairs.push_back({pair.substr(0, eq), value, negative ? -level : level});
    }
    return pairs;
}

// Every pair must be a name of word characters or '#', then '=', unsigned digits and ';'.
// "A=12;#runs=1;" passes; "A=12" (no final ';') and "A=-1;" fail.
bool isGenomeLine(std::string_view line) {
    if (line.empty()) return false;
    std::size_t p = 0;
    while (p < line.size()) {
        const std::size_t nameStart = p;
        while (p < line.size() && (wordChar(line[p]) || line[p] == '#'))
            ++p;
        if (p == nameStart || p >= line.size() || line[p] != '=') return false;
        const std::size_t digits = ++p;
        while (p < line.size() && asciiDigit(line[p]))
            ++p;
        if (p == digits || p >= line.size() || line[p] != ';') return false;
        ++p;
    }
    return true;
}

std::string hexText(const ResultCode& code) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    out.reserve(code.size() * 2);
    for (const std::uint8_t b : code) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

ResultCode hexBytes(std::string_view text) {
    ResultCode code;
    // Reading stops at the first pair holding a non-hex character, and an odd last character is
    // ignored: "0aF" gives one byte, 0x0A.
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        const int hi = hexValue(text[i]), lo = hexValue(text[i + 1]);
        if (hi < 0 || lo < 0) break;
        code.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
    return code;
}

} // namespace trakona
