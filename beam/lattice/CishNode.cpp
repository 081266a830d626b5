/*
 * Frees syntax trees, tests for whitespace and writes diagnostic dumps of trees. Both freeing and
 * dumping walk the tree with an explicit stack instead of recursion, so very deep trees cannot
 * exhaust the call stack. Each dump line shows a node's type, operator pattern or fragment, value
 * and shortened source, indented by its depth.
 */
#include "CishNode.h"

#include "Cish.h"

#include <fstream>

namespace trakona {

CishNode::~CishNode() {
    // Descendants are moved into a flat list and each node's children are emptied before it is
    // destroyed, so no destructor ever recurses.
    std::vector<std::unique_ptr<CishNode>> pending = std::move(children);
    while (!pending.empty()) {
        std::unique_ptr<CishNode> n = std::move(pending.back());
        pending.pop_back();
        for (auto& c : n->children)
            pending.push_back(std::move(c));
        n->children.clear();
    }
}

bool cishIsWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool cishIsWhiteSpace(std::string_view text) {
    for (char c : text)
        if (!cishIsWhiteSpace(c)) return false;
    return true;
}

namespace {
// The source text as the dumps show it: newlines as the byte 0xAC, long texts cut in the middle.
std::string quotedSource(std::string_view src) {
    std::string s(src);
    // A 60-character text becomes its first 37 characters, "..." and its last 10: 50 characters.
    if (s.size() > 50) s = s.substr(0, 37) + "..." + s.substr(s.size() - 10);
    for (char& c : s)
        if (c == '\n') c = '\xAC';
    return "'" + s + "'";
}

std::string dumpLine(const Cish& env, const CishNode& n) {
    std::string line = n.type() + ":";
    if (n.isReduced() && static_cast<size_t>(n.op) < env.operators().size())
        line += env.operators()[n.op].s + " ";
    else if (n.type() == "Opfrag" && n.fragment >= 0 &&
             static_cast<size_t>(n.fragment) < env.fragments().size())
        line += env.fragments()[n.fragment] + " ";
    if (n.type().starts_with("X")) line += "Value=" + n.value.printed() + " ";
    line += quotedSource(n.src);
    if (!n.children.empty()) line += " arity " + std::to_string(n.children.size());
    return line;
}
} // namespace

std::string cishDumpTree(const Cish& env, const CishNode& node) {
    std::string out;
    std::vector<std::pair<const CishNode*, size_t>> stack{{&node, 0}};
    while (!stack.empty()) {
        auto [n, depth] = stack.back();
        stack.pop_back();
        out.append(2 * depth, ' ');
        out += dumpLine(env, *n);
        out += '\n';
        // Pushing children in reverse gives a pre-order listing in source order, indented two
        // spaces per depth.
        for (size_t i = n->children.size(); i-- > 0;)
            stack.push_back({n->children[i].get(), depth + 1});
    }
    return out;
}

bool cishWriteDump(const Cish& env, const CishNode& node, const std::string& path, bool append) {
    // Binary mode leaves the bytes unchanged; false means the file could not be opened or written.
    std::ofstream f(path, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
    if (!f) return false;
    f << cishDumpTree(env, node);
    return static_cast<bool>(f);
}

} // namespace trakona
