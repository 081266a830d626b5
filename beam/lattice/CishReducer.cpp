#include "CishReducer.h"

#include <algorithm>
#include <bit>
#include <unordered_map>

namespace trakona {
namespace {

// A set of positions with fast search for the next or previous member: a bit array with summary
// levels above it (a bit at level L+1 tells whether the 64-bit word below it has any bit set).
class MarkSet {
public:
    MarkSet(size_t n, bool all) {
        size_t bits = n;
        do {
            const size_t words = (bits + 63) / 64;
            levels_.emplace_back(words, 0);
            bits = words;
        } while (bits > 1);
        if (all)
            for (size_t i = 0; i < n; ++i)
                set(i);
    }

    void set(size_t i) {
        for (auto& level : levels_) {
            level[i >> 6] |= uint64_t{1} << (i & 63);
            i >>= 6;
        }
    }

    void reset(size_t i) {
        for (auto& level : levels_) {
            uint64_t& word = level[i >> 6];
            word &= ~(uint64_t{1} << (i & 63));
            if (word != 0) return;
            i >>= 6;
        }
    }

    long first() const { return next(0); }
    long last() const { return prev(static_cast<long>(levels_[0].size() * 64) - 1); }
    long next(long i) const { return nextAt(0, i); }
    long prev(long i) const { return prevAt(0, i); }

private:
    long nextAt(size_t level, long i) const {
        const auto& words = levels_[level];
        const long w = i >> 6;
        if (i < 0 || w >= static_cast<long>(words.size())) return -1;
        if (uint64_t m = words[w] & (~uint64_t{0} << (i & 63))) return (w << 6) + std::countr_zero(m);
        long up;
        if (level + 1 == levels_.size()) {
            up = -1;
            for (long v = w + 1; v < static_cast<long>(words.size()); ++v)
                if (words[v]) {
                    up = v;
                    break;
                }
        } else {
            up = nextAt(level + 1, w + 1);
        }
        return up < 0 ? -1 : (up << 6) + std::countr_zero(words[up]);
    }

    long prevAt(size_t level, long i) const {
        if (i < 0) return -1;
        const auto& words = levels_[level];
        long w = i >> 6;
        if (w >= static_cast<long>(words.size())) {
            w = static_cast<long>(words.size()) - 1;
            i = w * 64 + 63;
        }
        const int b = static_cast<int>(i & 63);
        const uint64_t mask = b == 63 ? ~uint64_t{0} : (uint64_t{1} << (b + 1)) - 1;
        if (uint64_t m = words[w] & mask) return (w << 6) + 63 - std::countl_zero(m);
        long up;
        if (level + 1 == levels_.size()) {
            up = -1;
            for (long v = w - 1; v >= 0; --v)
                if (words[v]) {
                    up = v;
                    break;
                }
        } else {
            up = prevAt(level + 1, w - 1);
        }
        return up < 0 ? -1 : (up << 6) + 63 - std::countl_zero(words[up]);
    }

    std::vector<std::vector<uint64_t>> levels_;
};

// The operators prepared for fast matching: node types become small numbers, each word knows the
// types it matches, and for each node the operators whose pattern can begin there are listed.
class Grammar {
public:
    explicit Grammar(const std::vector<CishOp>& ops) : ops_(ops) {
        for (const char* t : {"Root", "Comment", "Opfrag", "Text", "Xl", "Xn"})
            typeId(t);
        for (const CishOp& op : ops)
            if (!op.out.empty()) typeId(op.out);
        opfrag_ = typeIds_.at("Opfrag");
        elements_.resize(ops.size());
        for (size_t o = 0; o < ops.size(); ++o) {
            elementCount_.push_back(ops[o].elementCount);
            maxElements_ = std::max(maxElements_, ops[o].elementCount);
            for (const CishPatternElement& e : ops[o].elements) {
                Element el{e.kind, e.fragment, {}};
                if (e.kind == CishPatternElement::Word)
                    for (const auto& name : typeNames_)
                        el.matches.push_back(name.starts_with(e.text));
                elements_[o].push_back(std::move(el));
            }
            if (elements_[o].empty()) continue;
            const Element& first = elements_[o].front();
            if (first.kind == CishPatternElement::Space) {
                generic_.push_back(static_cast<int>(o));
            } else if (first.kind == CishPatternElement::Word) {
                byType_.resize(typeNames_.size());
                for (size_t t = 0; t < typeNames_.size(); ++t)
                    if (first.matches[t]) byType_[t].push_back(static_cast<int>(o));
            } else {
                if (byFragment_.size() <= static_cast<size_t>(first.fragment))
                    byFragment_.resize(first.fragment + 1);
                byFragment_[first.fragment].push_back(static_cast<int>(o));
            }
        }
        byType_.resize(typeNames_.size());
    }

    int typeId(const std::string& name) {
        auto [it, added] = typeIds_.emplace(name, static_cast<int>(typeNames_.size()));
        if (added) typeNames_.push_back(name);
        return it->second;
    }
    size_t typeCount() const { return typeNames_.size(); }

    // Calls f(op) for every operator whose pattern can begin at a node of this type and fragment.
    template <class F> void forCandidates(int type, int fragment, F&& f) const {
        if (static_cast<size_t>(type) < byType_.size())
            for (int o : byType_[type])
                f(o);
        if (type == opfrag_ && fragment >= 0 && static_cast<size_t>(fragment) < byFragment_.size())
            for (int o : byFragment_[fragment])
                f(o);
        for (int o : generic_)
            f(o);
    }

    struct Element {
        CishPatternElement::Kind kind;
        int fragment;
        std::vector<bool> matches; // by type id, for words
    };
    const std::vector<Element>& elements(size_t op) const { return elements_[op]; }
    int elementCount(size_t op) const { return elementCount_[op]; }
    int maxElements() const { return maxElements_; }
    int opfrag() const { return opfrag_; }
    size_t size() const { return ops_.size(); }

private:
    const std::vector<CishOp>& ops_;
    std::unordered_map<std::string, int> typeIds_;
    std::vector<std::string> typeNames_;
    int opfrag_ = -1;
    std::vector<std::vector<Element>> elements_;
    std::vector<int> elementCount_;
    int maxElements_ = 0;
    std::vector<std::vector<int>> byType_, byFragment_;
    std::vector<int> generic_;
};

// The node list as a doubly linked list over slots. A node made by a reduction takes the slot of the
// first node of its range, so slot order is list order and "before" compares slot numbers.
//
// A try mark is kept only where the operator matches at the time of marking: a try that fails has no
// effect, and whatever could make it succeed later changes a node within the operator's reach, which
// marks the position again. So only operators whose first element fits a node are ever looked at.
class Reducer {
public:
    Reducer(Cish* env, std::vector<std::unique_ptr<CishNode>>& nodes, const std::vector<CishOp>& ops,
            uint64_t limit)
        : env_(env), ops_(ops), grammar_(ops), slot_(std::move(nodes)), limit_(limit) {
        const int n = static_cast<int>(slot_.size());
        next_.resize(n);
        prev_.resize(n);
        type_.resize(n);
        for (int i = 0; i < n; ++i) {
            next_[i] = i + 1 < n ? i + 1 : -1;
            prev_[i] = i - 1;
            type_[i] = grammar_.typeId(slot_[i]->type());
        }
        head_ = n > 0 ? 0 : -1;
        marks_.reserve(ops.size());
        for (size_t j = 0; j < ops.size(); ++j)
            marks_.emplace_back(slot_.size(), false);
        for (int k = 0; k < n; ++k)
            markIfMatching(k, [](int) { return true; });
    }

    bool run() {
        bool reduced = true;
        while (reduced) {
            reduced = false;
            for (size_t j = 0; j < ops_.size() && !reduced; ++j) {
                const bool fromRight = ops_[j].rightAssociative();
                MarkSet& marks = marks_[j];
                for (long p = fromRight ? marks.last() : marks.first(); p >= 0;
                     p = fromRight ? marks.prev(p - 1) : marks.next(p + 1)) {
                    marks.reset(p);
                    if (work_ > limit_) return false;
                    int end;
                    values_.clear();
                    if (!match(j, static_cast<int>(p), end, &values_)) continue;
                    if (conflict(j, static_cast<int>(p), end)) continue;
                    reduce(j, static_cast<int>(p), end);
                    reduced = true;
                    break;
                }
            }
        }
        return work_ <= limit_;
    }

    std::vector<std::unique_ptr<CishNode>> result() {
        std::vector<std::unique_ptr<CishNode>> out;
        for (int k = head_; k >= 0; k = next_[k])
            out.push_back(std::move(slot_[k]));
        return out;
    }

private:
    bool whiteSpace(int k) const { return slot_[k]->whiteSpace; }

    template <class F> void forCandidates(int k, F&& f) const {
        grammar_.forCandidates(type_[k], slot_[k]->fragment, std::forward<F>(f));
    }

    bool match(size_t j, int start, int& end, std::vector<int>* values) {
        int k = start, last = -1;
        for (const auto& e : grammar_.elements(j)) {
            if (e.kind == CishPatternElement::Space) {
                while (k >= 0 && whiteSpace(k)) {
                    k = next_[k];
                    ++work_;
                }
                continue;
            }
            if (k < 0) return false;
            ++work_;
            if (e.kind == CishPatternElement::Word) {
                if (static_cast<size_t>(type_[k]) >= e.matches.size() || !e.matches[type_[k]]) return false;
                if (values) values->push_back(k);
            } else if (type_[k] != grammar_.opfrag() || slot_[k]->fragment != e.fragment) {
                return false;
            }
            last = k;
            k = next_[k];
        }
        if (last < 0) return false;
        end = last;
        return true;
    }

    // Sets the mark of every operator that matches at k and for which `wanted` holds.
    template <class Wanted> void markIfMatching(int k, Wanted&& wanted) {
        forCandidates(k, [&](int o) {
            int end;
            if (wanted(o) && match(o, k, end, nullptr)) marks_[o].set(k);
        });
    }

    // A looser operator that starts earlier and reaches at least as far, or that reaches further,
    // takes precedence over the match pos..end of operator j. Each later operator is tried at the
    // positions from pos back over as many non-white-space nodes as it has elements.
    bool conflict(size_t j, int pos, int end) {
        int passed = 0;
        for (int k = pos; k >= 0 && passed < grammar_.maxElements(); k = prev_[k]) {
            bool found = false;
            forCandidates(k, [&](int o) {
                if (found || static_cast<size_t>(o) <= j || passed >= grammar_.elementCount(o)) return;
                int end2;
                if (match(o, k, end2, nullptr) && ((end2 >= end && k < pos) || end2 > end)) found = true;
            });
            if (found) return true;
            if (!whiteSpace(k)) ++passed;
            ++work_;
        }
        return false;
    }

    // Whether the range first..last is all white space, gaps between the nodes (removed comments,
    // delimiters) included.
    bool rangeIsWhiteSpace(const std::vector<int>& range) {
        const char* from = slot_[range.front()]->src.data();
        for (int k : range) {
            const CishNode& n = *slot_[k];
            work_ += 1;
            if (!n.whiteSpace) return false;
            for (const char* c = from; c < n.src.data(); ++c, ++work_)
                if (!cishIsWhiteSpace(*c)) return false;
            from = n.src.data() + n.src.size();
        }
        return true;
    }

    void reduce(size_t j, int pos, int end) {
        const CishOp& op = ops_[j];
        std::vector<int> range;
        for (int k = pos;; k = next_[k]) {
            range.push_back(k);
            if (k == end) break;
        }
        const int before = prev_[pos], after = next_[end];
        std::unique_ptr<CishNode> made;
        if (!op.out.empty()) {
            made = std::make_unique<CishNode>();
            made->env = env_;
            const char* from = slot_[pos]->src.data();
            const char* to = slot_[end]->src.data() + slot_[end]->src.size();
            made->src = std::string_view(from, static_cast<size_t>(to - from));
            made->op = static_cast<int>(j);
            made->value = CishValue::tagged(op.out);
            if (made->type() == "Text") made->whiteSpace = rangeIsWhiteSpace(range);
        }
        for (int k : range)
            forCandidates(k, [&](int o) { marks_[o].reset(k); });
        if (made) {
            for (int v : values_) {
                std::unique_ptr<CishNode> child = std::move(slot_[v]);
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
        for (int k : range)
            slot_[k].reset();
        work_ += range.size();
        int anchor;
        if (made) {
            type_[pos] = grammar_.typeId(made->type());
            slot_[pos] = std::move(made);
            link(before, pos);
            link(pos, after);
            anchor = pos;
        } else {
            link(before, after);
            anchor = after >= 0 ? after : before;
        }
        remark(anchor);
    }

    void link(int a, int b) {
        if (a >= 0)
            next_[a] = b;
        else
            head_ = b;
        if (b >= 0) prev_[b] = a;
    }

    // Marks for every operator the node at the anchor and the nodes before it, back over as many
    // non-white-space nodes as the operator has elements plus one.
    void remark(int anchor) {
        int passed = 0;
        for (int k = anchor; k >= 0 && passed < grammar_.maxElements() + 1; k = prev_[k]) {
            markIfMatching(k, [&](int o) { return passed < grammar_.elementCount(o) + 1; });
            if (!whiteSpace(k)) ++passed;
            ++work_;
        }
    }

    Cish* env_;
    const std::vector<CishOp>& ops_;
    Grammar grammar_;
    std::vector<std::unique_ptr<CishNode>> slot_;
    std::vector<int> next_, prev_, type_;
    int head_ = -1;
    std::vector<MarkSet> marks_;
    std::vector<int> values_;
    uint64_t work_ = 0;
    const uint64_t limit_;
};

// Whether the grammar deletes comments before anything else: its first rule removes them, alone at
// its precedence, and no word of another rule matches a comment node. Then every comment goes
// before any other reduction, and dropping them all at once saves a pass and a re-marking walk per
// comment, which over a lattice of comment lines would grow with every line.
bool commentsGoFirst(const std::vector<CishOp>& ops) {
    if (ops.empty() || ops[0].s != "Comment" || !ops[0].out.empty() ||
        (ops.size() > 1 && ops[1].prec == ops[0].prec))
        return false;
    for (std::size_t i = 1; i < ops.size(); ++i)
        for (const auto& e : ops[i].elements)
            if (e.kind == CishPatternElement::Word && std::string_view("Comment").starts_with(e.text))
                return false;
    return true;
}

} // namespace

bool cishReduce(Cish* env, std::vector<std::unique_ptr<CishNode>>& nodes, const std::vector<CishOp>& ops,
                uint64_t workLimit) {
    if (commentsGoFirst(ops)) std::erase_if(nodes, [](const auto& n) { return n->type() == "Comment"; });
    Reducer reducer(env, nodes, ops, workLimit);
    const bool finished = reducer.run();
    nodes = reducer.result();
    return finished;
}

} // namespace trakona
