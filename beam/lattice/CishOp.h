// One row of the Cish grammar: a pattern of words and fragments, the node type it produces and its
// precedence. Every construct of the language, statements included, is such a row.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace trakona {

class CishValue;
struct CishNode;

constexpr size_t CISH_TLEN = 10;  // room for an operator's `out`, terminator included
constexpr size_t CISH_OPLEN = 50; // room for an operator's pattern, terminator included

// Replaces the built-in evaluation and execution of the nodes an operator makes.
using CishOpHandler = std::function<void(CishValue& result, const CishNode& node)>;

// A pattern broken into what the matcher walks: runs of white space (any number of white-space-only
// text nodes may stand there), words (match a node whose type begins with the word) and fragments
// (match an operator-fragment token of that fragment).
struct CishPatternElement {
    enum Kind { Space, Word, Fragment };
    Kind kind = Space;
    std::string text;  // the word or the fragment
    int fragment = -1; // index of the fragment in the environment's fragment list
};

struct CishOp {
    std::string out; // node type made by a match; empty removes the matched nodes
    std::string s;   // the pattern
    int prec = 0;    // lower reduces first; odd associates from the right
    int elementCount = 0;
    int wordCount = 0;
    CishOpHandler op;

    std::vector<CishPatternElement> elements; // filled when the operator is added

    bool rightAssociative() const { return (prec & 1) != 0; }
    // Whether the word at value position i begins with "Xl" (such operands are not dereferenced).
    bool wordIsLvalue(size_t i) const;
};

// Splits a pattern into elements, counts its elements and words and appends each fragment that is not
// yet in `fragments`.
void cishAnalysePattern(CishOp& op, std::vector<std::string>& fragments);

// The grammar every environment starts with, in table order (row 0 first).
const std::vector<CishOp>& cishBuiltinOperators();

} // namespace trakona
