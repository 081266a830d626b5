#include "CishReducer.h"

#include <bit>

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
            for (size_t i = 0; i < n; ++i) set(i);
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

// The node list as a doubly linked list over slots. A node made by a reduction takes the slot of the
// first node of its range, so slot order is list order and "before" compares slot numbers.
class Reducer {
public:
    Reducer(Cish* env, std::vector<std::unique_ptr<CishNode>>& nodes, const std::vector<CishOp>& ops,
            uint64_t limit)
        : env_(env), ops_(ops), slot_(std::move(nodes)), limit_(limit) {
        const int n = static_cast<int>(slot_.size());
        next_.resize(n);
        prev_.resize(n);
        for (int i = 0; i < n; ++i) {
            next_[i] = i + 1 < n ? i + 1 : -1;
            prev_[i] = i - 1;
        }
        head_ = n > 0 ? 0 : -1;
        marks_.reserve(ops.size());
        for (size_t j = 0; j < ops.size(); ++j) marks_.emplace_back(slot_.size(), true);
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
                    if (++work_ > limit_) return false;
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
        return true;
    }

    std::vector<std::unique_ptr<CishNode>> result() {
        std::vector<std::unique_ptr<CishNode>> out;
        for (int k = head_; k >= 0; k = next_[k]) out.push_back(std::move(slot_[k]));
        return out;
    }

private:
    bool whiteSpace(int k) const { return slot_[k]->whiteSpace; }

    bool match(size_t j, int start, int& end, std::vector<int>* values) {
        int k = start, last = -1;
        for (const CishPatternElement& e : ops_[j].elements) {
            if (e.kind == CishPatternElement::Space) {
                while (k >= 0 && whiteSpace(k)) {
                    k = next_[k];
                    ++work_;
                }
                continue;
            }
            if (k < 0) return false;
            ++work_;
            const CishNode& n = *slot_[k];
            if (e.kind == CishPatternElement::Word) {
                if (!n.type().starts_with(e.text)) return false;
                if (values) values->push_back(k);
            } else if (n.fragment != e.fragment || n.type() != "Opfrag") {
                return false;
            }
            last = k;
            k = next_[k];
        }
        if (last < 0) return false;
        end = last;
        return true;
    }

    // A looser operator that starts earlier and reaches at least as far, or that reaches further,
    // takes precedence over the match pos..end of operator j.
    bool conflict(size_t j, int pos, int end) {
        for (size_t o = j + 1; o < ops_.size(); ++o) {
            int passed = 0;
            for (int k = pos; k >= 0 && passed < ops_[o].elementCount; k = prev_[k]) {
                ++work_;
                int end2;
                if (match(o, k, end2, nullptr) && ((end2 >= end && k < pos) || end2 > end)) return true;
                if (!whiteSpace(k)) ++passed;
            }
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
            for (int v : values_) {
                std::unique_ptr<CishNode> child = std::move(slot_[v]);
                const std::string& type = child->type();
                if (!type.empty() && type.back() >= '0' && type.back() <= '9') {
                    for (auto& grandchild : child->children) made->children.push_back(std::move(grandchild));
                    child->children.clear();
                } else {
                    made->children.push_back(std::move(child));
                }
            }
        }
        for (int k : range) {
            for (auto& m : marks_) m.reset(k);
            slot_[k].reset();
            work_ += ops_.size();
        }
        int anchor;
        if (made) {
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
        for (size_t o = 0; o < ops_.size(); ++o) {
            int passed = 0;
            for (int k = anchor; k >= 0 && passed < ops_[o].elementCount + 1; k = prev_[k]) {
                ++work_;
                marks_[o].set(k);
                if (!whiteSpace(k)) ++passed;
            }
        }
    }

    Cish* env_;
    const std::vector<CishOp>& ops_;
    std::vector<std::unique_ptr<CishNode>> slot_;
    std::vector<int> next_, prev_;
    int head_ = -1;
    std::vector<MarkSet> marks_;
    std::vector<int> values_;
    uint64_t work_ = 0;
    const uint64_t limit_;
};

} // namespace

bool cishReduce(Cish* env, std::vector<std::unique_ptr<CishNode>>& nodes, const std::vector<CishOp>& ops,
                uint64_t workLimit) {
    Reducer reducer(env, nodes, ops, workLimit);
    const bool finished = reducer.run();
    nodes = reducer.result();
    return finished;
}

} // namespace trakona
