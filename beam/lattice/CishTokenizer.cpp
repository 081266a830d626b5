/*
 * Cuts text into the flat token list the reducer starts from; each token is a view into the given
 * text, so the text must outlive the tokens. The scan switches between code and plain text at the
 * configured delimiters. In code it tries a number, then a comment, then the longest fragment,
 * then an identifier. Any other byte, in either mode, joins a Text token.
 */
#include "CishTokenizer.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "common/Ascii.h"

namespace trakona {
namespace {

// Length of the number at the start of `s`, or 0: digits with at most one ".", at least one digit, then
// optionally an exponent that must have digits. A second "." or an exponent without digits makes the
// whole thing no number.
size_t numberLength(std::string_view s) {
    // Examples: "3.14e+2x" gives 7, ".5" gives 2 and "12." gives 3, while "1.2.3", "1e" and "."
    // give 0.
    size_t i = 0, digits = 0;
    while (i < s.size() && asciiDigit(s[i]))
        ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && asciiDigit(s[i]))
            ++i, ++digits;
    }
    if (digits == 0) return 0;
    if (i < s.size() && s[i] == '.') return 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        if (j >= s.size() || !asciiDigit(s[j])) return 0;
        while (j < s.size() && asciiDigit(s[j]))
            ++j;
        i = j;
    }
    return i;
}

size_t commentLength(std::string_view s) {
    if (s.starts_with("//")) {
        size_t nl = s.find('\n');
        return nl == std::string_view::npos ? s.size() : nl;
    }
    if (s.starts_with("/*")) {
        size_t close = s.find("*/", 2);
        return close == std::string_view::npos ? s.size() : close + 2;
    }
    return 0;
}

size_t identifierLength(std::string_view s) {
    if (s.empty() || !(asciiLetter(s[0]) || s[0] == '_')) return 0;
    size_t i = 1;
    while (i < s.size() && (asciiLetter(s[i]) || asciiDigit(s[i]) || s[i] == '_'))
        ++i;
    return i;
}

// Fragments grouped by their first byte, longest first, so that the longest one is found quickly.
class FragmentIndex {
public:
    // The stable sort keeps fragments of equal length in list order, and empty fragments are never
    // indexed. The first byte is cast to unsigned char so that bytes above 127 still index the 256
    // lists.
    explicit FragmentIndex(const std::vector<std::string>& fragments) : fragments_(fragments) {
        for (size_t i = 0; i < fragments.size(); ++i)
            if (!fragments[i].empty()) byFirst_[static_cast<unsigned char>(fragments[i][0])].push_back(i);
        for (auto& list : byFirst_)
            std::stable_sort(list.begin(), list.end(),
                             [&](size_t a, size_t b) { return fragments[a].size() > fragments[b].size(); });
    }
    // Index of the longest fragment that `s` begins with, or -1.
    int longest(std::string_view s) const {
        if (s.empty()) return -1;
        for (size_t i : byFirst_[static_cast<unsigned char>(s[0])])
            if (s.starts_with(fragments_[i])) return static_cast<int>(i);
        return -1;
    }

private:
    const std::vector<std::string>& fragments_;
    std::array<std::vector<size_t>, 256> byFirst_;
};

} // namespace

std::vector<std::unique_ptr<CishNode>> cishTokenize(Cish* env, std::string_view text,
                                                    const CishTokenizerSetup& setup, bool* overflow) {
    static const std::vector<std::string> none;
    const std::vector<std::string>& fragments = setup.fragments ? *setup.fragments : none;
    FragmentIndex index(fragments);
    std::vector<std::unique_ptr<CishNode>> tokens;
    auto add = [&](const char* type, size_t at, size_t length) -> CishNode& {
        auto n = std::make_unique<CishNode>();
        n->env = env;
        n->src = text.substr(at, length);
        n->value = CishValue::tagged(type);
        tokens.push_back(std::move(n));
        return *tokens.back();
    };

    const bool startInCode = (setup.flags & CISH_START_IN_TEXT) == 0;
    bool code = startInCode;
    size_t p = 0;
    if (overflow) *overflow = false;
    while (p < text.size()) {
        // The check runs before each step, so once a step pushes one token too many, that token is
        // dropped and the scan stops with the overflow flag set.
        if (tokens.size() > setup.maxTokens) {
            tokens.pop_back();
            if (overflow) *overflow = true;
            break;
        }
        // A newline returns to the starting mode before the delimiter test, and the newline itself
        // is then read in that mode.
        if (text[p] == '\n' && (setup.flags & CISH_NEWLINE_RESETS)) code = startInCode;
        // In the starting mode only the start delimiter switches modes, and in the other mode only
        // the end delimiter does. Delimiter bytes make no token, and an empty delimiter never
        // switches.
        std::string_view delimiter = code == startInCode ? setup.startDelimiter : setup.endDelimiter;
        if (!delimiter.empty() && text.substr(p).starts_with(delimiter)) {
            code = !code;
            p += delimiter.size();
            continue;
        }
        if (code) {
            std::string_view rest = text.substr(p);
            // Numbers come first, so ".5" is a number rather than a "." fragment. strtod gets a
            // null-terminated copy because the view has no terminator.
            if (size_t n = numberLength(rest)) {
                add("Xn", p, n).value =
                    CishValue::number(std::strtod(std::string(rest.substr(0, n)).c_str(), nullptr));
                p += n;
                continue;
            }
            // Comments come before fragments, so "//" is not split into fragments such as "/".
            if (size_t n = commentLength(rest)) {
                add("Comment", p, n);
                p += n;
                continue;
            }
            // Fragments come before identifiers, so "sizeof(" is one fragment rather than the
            // identifier sizeof.
            if (int f = index.longest(rest); f >= 0) {
                add("Opfrag", p, fragments[f].size()).fragment = f;
                p += fragments[f].size();
                continue;
            }
            if (size_t n = identifierLength(rest)) {
                add("Xl", p, n).value = CishValue::lvalue(std::string(rest.substr(0, n)));
                p += n;
                continue;
            }
        }
        CishNode* last = tokens.empty() ? nullptr : tokens.back().get();
        // A byte extends the previous Text token only when that token ends exactly here; a
        // delimiter or another token in between starts a new one. whiteSpace stays true only while
        // every byte is white space.
        if (last && last->type() == "Text" && last->src.data() + last->src.size() == text.data() + p) {
            last->src = std::string_view(last->src.data(), last->src.size() + 1);
            last->whiteSpace = last->whiteSpace && cishIsWhiteSpace(text[p]);
        } else {
            add("Text", p, 1).whiteSpace = cishIsWhiteSpace(text[p]);
        }
        ++p;
    }
    return tokens;
}

} // namespace trakona
