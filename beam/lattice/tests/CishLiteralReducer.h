// The reduction of a Cish token list done the slow, literal way: a try mark for every node and
// every operator, every pass from the first operator, every tie broken as the grammar's rules say.
// Tests compare the optimised reducer with it.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "lattice/CishNode.h"
#include "lattice/CishOp.h"

namespace trakona::test {

// Holds references to the caller's node list, which it reduces in place, and to the operators.
// marks_[node][operator] says whether that operator may still be tried starting at that node;
// every mark starts set.
class LiteralReducer {
public:
    LiteralReducer(Cish* env, std::vector<std::unique_ptr<CishNode>>& nodes, const std::vector<CishOp>& ops)
        : env_(env), nodes_(nodes), ops_(ops), marks_(nodes.size(), std::vector<bool>(ops.size(), true)) {}

    // Each pass makes at most one reduction: the first operator, in list order, with a marked
    // start that matches without conflict. The pass then restarts from operator 0, and run stops
    // when a full pass reduces nothing. Right-associative operators scan from the last node back.
    void run() {
        for (bool reduced = true; reduced;) {
            reduced = false;
            for (std::size_t j = 0; j < ops_.size() && !reduced; ++j) {
                const bool fromRight = ops_[j].rightAssociative();
                const long n = static_cast<long>(nodes_.size());
                for (long i = 0; i < n && !reduced; ++i) {
                    const long pos = fromRight ? n - 1 - i : i;
                    if (!marks_[pos][j]) continue;
                    // Clearing the mark before the try means a failed start is retried only after
                    // reduce marks it again.
                    marks_[pos][j] = false;
                    long end;
                    std::vector<long> values;
                    if (!match(j, pos, end, &values) || conflict(j, pos, end)) continue;
                    reduce(j, pos, end, values);
                    reduced = true;
                }
            }
        }
    }

private:
    bool whiteSpace(long k) const {
        const CishNode& n = *nodes_[k];
        return n.type() == "Text" && cishIsWhiteSpace(n.src);
    }

    // Space elements skip zero or more white-space Text nodes. Word elements match a type prefix
    // and record the node as a value. Other elements need an Opfrag node with the same fragment.
    // end is the last non-space node matched, and a pattern of Space elements alone never matches.
    bool match(std::size_t j, long start, long& end, std::vector<long>* values) const {
        long k = start, last = -1;
        const long n = static_cast<long>(nodes_.size());
        for (const auto& e : ops_[j].elements) {
            if (e.kind == CishPatternElement::Space) {
                while (k < n && whiteSpace(k))
                    ++k;
                continue;
            }
            if (k >= n) return false;
            const CishNode& node = *nodes_[k];
            if (e.kind == CishPatternElement::Word) {
                if (!std::string_view(node.type()).starts_with(e.text)) return false;
                if (values) values->push_back(k);
            } else if (node.type() != "Opfrag" || node.fragment != e.fragment) {
                return false;
            }
            last = k++;
        }
        if (last < 0) return false;
        end = last;
        return true;
    }

    // Yields to any later operator that matches from a start at or before pos and at most its
    // element count of non-white nodes back. That match must reach past end, or reach end while
    // starting before pos. Example: a later match from pos − 2 that ends at end is a conflict.
    bool conflict(std::size_t j, long pos, long end) const {
        for (std::size_t o = j + 1; o < ops_.size(); ++o) {
            int passed = 0;
            for (long k = pos; k >= 0 && passed < ops_[o].elementCount; --k) {
                long end2;
                if (match(o, k, end2, nullptr) && ((end2 >= end && k < pos) || end2 > end)) return true;
                if (!whiteSpace(k)) ++passed;
            }
        }
        return false;
    }

    // An operator without output just deletes the matched range. Otherwise the new node spans the
    // source text from the first matched node to the last. A value whose type ends in a digit
    // gives up its children to the new node; any other value becomes a child itself.
    void reduce(std::size_t j, long pos, long end, const std::vector<long>& values) {
        const CishOp& op = ops_[j];
        std::unique_ptr<CishNode> made;
        if (!op.out.empty()) {
            made = std::make_unique<CishNode>();
            made->env = env_;
            const char* from = nodes_[pos]->src.data();
            const char* to = nodes_[end]->src.data() + nodes_[end]->src.size();
            made->src = std::string_view(from, static_cast<std::size_t>(to - from));
            made->op = static_cast<int>(j);
            made->value = CishValue::tagged(op.out);
            made->whiteSpace = made->type() == "Text" && cishIsWhiteSpace(made->src);
            for (long v : values) {
                std::unique_ptr<CishNode> child = std::move(nodes_[v]);
                const std::string& type = child->type();
                if (!type.empty() && type.back() >= '0' && type.back() <= '9') {
                    for (auto& grandchild : child->children)
                        made->children.push_back(std::move(grandchild));
                    child->children.clear();
                } else {
                    made->children.push_back(std::move(child));
                }
            }
        }
        // Value slots already moved from are erased with the rest, and unmatched nodes in the
        // range are destroyed.
        nodes_.erase(nodes_.begin() + pos, nodes_.begin() + end + 1);
        marks_.erase(marks_.begin() + pos, marks_.begin() + end + 1);
        if (made) {
            nodes_.insert(nodes_.begin() + pos, std::move(made));
            marks_.insert(marks_.begin() + pos, std::vector<bool>(ops_.size(), false));
        }
        // Re-mark the node at pos (the one after a removed range, or the last) and those before it.
        long anchor = std::min(pos, static_cast<long>(nodes_.size()) - 1);
        for (std::size_t o = 0; o < ops_.size(); ++o) {
            int passed = 0;
            // Each operator is re-marked back over one more non-white node than it has elements,
            // enough to reach any start whose match could include the changed node.
            for (long k = anchor; k >= 0 && passed < ops_[o].elementCount + 1; --k) {
                marks_[k][o] = true;
                if (!whiteSpace(k)) ++passed;
            }
        }
    }

    Cish* env_;
    std::vector<std::unique_ptr<CishNode>>& nodes_;
    const std::vector<CishOp>& ops_;
    std::vector<std::vector<bool>> marks_;
};

} // namespace trakona::test
