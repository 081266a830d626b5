// Nodes of a Cish syntax tree and the tree that owns them together with the text they point into.
#pragma once

#include "CishValue.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace trakona {

class Cish;

struct CishNode {
    Cish* env = nullptr;
    std::string_view src;    // the node's source text: a range of the text being run
    int op = -1;             // index of the operator that made the node; -1 for tokens and the root
    int fragment = -1;       // for "Opfrag" tokens: index in the environment's fragment list
    bool whiteSpace = false; // a "Text" node whose source is nothing but white space
    std::vector<std::unique_ptr<CishNode>> children;
    CishValue value; // its tag is the node's type

    CishNode() = default;
    CishNode(const CishNode&) = delete;
    CishNode& operator=(const CishNode&) = delete;
    // Frees the subtree without recursion, so that arbitrarily deep trees cannot exhaust the stack.
    ~CishNode();

    const std::string& type() const { return value.tag(); }
    bool isReduced() const { return op >= 0; }
};

// The result of parsing: the root node and the copy of the text that every node points into.
class CishTree {
public:
    CishTree(std::unique_ptr<const std::string> text, std::unique_ptr<CishNode> root)
        : text_(std::move(text)), root_(std::move(root)) {}
    const std::string& text() const { return *text_; }
    const CishNode& root() const { return *root_; }
    CishNode& root() { return *root_; }

private:
    std::unique_ptr<const std::string> text_; // heap-held so that node views survive moves
    std::unique_ptr<CishNode> root_;
};

bool cishIsWhiteSpace(char c);
bool cishIsWhiteSpace(std::string_view text);

// The dump format of the diagnostic logs: one line per node, indented by two blanks per depth.
std::string cishDumpTree(const Cish& env, const CishNode& node);
// Writes the dump of `node` to `path` (appending or replacing); false when the file cannot be written.
bool cishWriteDump(const Cish& env, const CishNode& node, const std::string& path, bool append);

} // namespace trakona
