/*
 * Turns grammar rows into the element lists the reducer walks, and supplies the built-in rows.
 * cishAnalysePattern scans a pattern once and adds each new fragment to the shared fragment list.
 * The tokenizer later stamps those indices on operator-fragment tokens. wordIsLvalue reads the
 * finished element list. The built-in table carries only out, pattern and precedence; elements and
 * counts stay empty until the pattern is analysed.
 */
#include "CishOp.h"

#include <algorithm>

#include "common/Ascii.h"

namespace trakona {
namespace {
bool isUpper(char c) {
    return c >= 'A' && c <= 'Z';
}
bool isLowerOrDigit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}
} // namespace

// The index i counts Word elements only, skipping spaces and fragments: in "Xl += X" word 0 is
// "Xl" and word 1 is "X". An i past the last word gives false.
bool CishOp::wordIsLvalue(size_t i) const {
    size_t w = 0;
    for (const auto& e : elements) {
        if (e.kind != CishPatternElement::Word) continue;
        if (w++ == i) return e.text.starts_with("Xl");
    }
    return false;
}

void cishAnalysePattern(CishOp& op, std::vector<std::string>& fragments) {
    op.elements.clear();
    op.elementCount = op.wordCount = 0;
    const std::string& s = op.s;
    // A word is one uppercase letter followed by lowercase letters or digits. A fragment is a run
    // of anything that is neither white space nor uppercase, so "Text;" splits into word "Text"
    // and fragment ";", and "TextText" into two words.
    enum { None, InWord, InFragment } state = None;
    size_t start = 0;
    auto close = [&](size_t at) {
        if (state == None) return;
        CishPatternElement e;
        e.text = s.substr(start, at - start);
        if (state == InWord) {
            e.kind = CishPatternElement::Word;
        } else {
            e.kind = CishPatternElement::Fragment;
            auto it = std::find(fragments.begin(), fragments.end(), e.text);
            // For a new fragment the iterator equals the end, so the index is the old size, which
            // is exactly the position the push below gives it.
            e.fragment = static_cast<int>(it - fragments.begin());
            if (it == fragments.end()) fragments.push_back(e.text);
        }
        op.elements.push_back(std::move(e));
        state = None;
    };
    // Running one past the end with a '\0' sentinel closes the element still open at the end. "Xl
    // += X" gives Word, Space, Fragment "+=", Space, Word, with elementCount 3 and wordCount 2,
    // since spaces are not counted.
    for (size_t i = 0; i <= s.size(); ++i) {
        const char c = i < s.size() ? s[i] : '\0';
        if (state == InWord && isLowerOrDigit(c)) continue;
        if (state == InFragment && c != '\0' && !asciiSpace(c) && !isUpper(c)) continue;
        close(i);
        if (c == '\0') break;
        if (asciiSpace(c)) {
            // A run of white space, however long, becomes a single Space element.
            if (op.elements.empty() || op.elements.back().kind != CishPatternElement::Space)
                op.elements.push_back({CishPatternElement::Space, " ", -1});
            continue;
        }
        state = isUpper(c) ? InWord : InFragment;
        start = i;
        ++op.elementCount;
        if (state == InWord) ++op.wordCount;
    }
}

// Built once, on the first call. Rows are in nondecreasing precedence, and odd values such as 83
// make the assignments associate from the right.
const std::vector<CishOp>& cishBuiltinOperators() {
    static const std::vector<CishOp> table = [] {
        struct Row {
            const char* out;
            const char* s;
            int prec;
        };
        // clang-format off
        static const Row rows[] = {
            {"", "Comment", 0},
            {"For1", "for ( X ; X ; X )", 2},
            {"If1", "if ( X )", 2},
            {"While1", "while ( X )", 2},
            {"S", "If1 S", 4},
            {"S", "else S", 4},
            {"S", "For1 S", 6},
            {"S", "do S While1 ;", 8},
            {"S", "While1 S", 10},
            {"S", "{ S }", 12},
            {"X", "Xl ( X )", 14},
            {"X", "( X )", 16},
            {"Xl", "Xl . Xl", 18},
            {"Xl", "Xl -> Xl", 20},
            {"Xl", "Xl [ X ]", 22},
            {"X", "~ X", 25},
            {"X", "& X", 27},
            {"X", "sizeof( Xl )", 29},
            {"X", "+ X", 31},
            {"X", "Xl --", 35},
            {"X", "-X", 37},
            {"X", "Xl ++", 39},
            {"X", "! X", 41},
            {"X", "X * X", 42},
            {"X", "X % X", 44},
            {"X", "X / X", 46},
            {"X", "X - X", 48},
            {"X", "X + X", 50},
            {"X", "X >> X", 52},
            {"X", "X << X", 54},
            {"X", "X <= X", 56},
            {"X", "X >= X", 58},
            {"X", "X > X", 60},
            {"X", "X < X", 62},
            {"X", "X != X", 64},
            {"X", "X == X", 66},
            {"X", "X & X", 68},
            {"X", "X ^ X", 70},
            {"X", "X | X", 72},
            {"X", "X && X", 74},
            {"X", "X || X", 76},
            {"X", "X ? X : X", 79},
            {"X", "Xl = X", 83},
            {"X", "Xl >>= X", 83},
            {"X", "Xl %= X", 83},
            {"X", "Xl ^= X", 83},
            {"X", "Xl &= X", 83},
            {"X", "Xl |= X", 83},
            {"X", "Xl /= X", 83},
            {"X", "Xl <<= X", 83},
            {"X", "Xl *= X", 83},
            {"X", "Xl -= X", 83},
            {"X", "Xl += X", 83},
            {"X", "X , X", 102},
            {"S", "X ;", 104},
            {"S", ";", 106},
            {"Text", "TextText", 108},
            {"S", "Text;", 110},
            {"S", "{Text}", 110},
            {"S", "TextS", 112},
            {"S", "SText", 114},
            {"S", "S S", 114},
            {"Text", "X", 117},
        };
        // clang-format on
        std::vector<CishOp> ops;
        for (const Row& r : rows) {
            CishOp op;
            op.out = r.out;
            op.s = r.s;
            op.prec = r.prec;
            ops.push_back(std::move(op));
        }
        return ops;
    }();
    return table;
}

} // namespace trakona
