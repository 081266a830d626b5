/*
 * Builds Cish environments, registers operators, stores variables and turns text into a tree that
 * can then be executed. The constructor copies a fully built operator and fragment table from a
 * prototype made once, whose rows each went through Cish_addop, which deduplicates by pattern and
 * keeps the table sorted by precedence. Variables live in a vector reached through a name-to-index
 * map. parse copies the text, tokenizes it, then reduces the tokens under a work budget, and
 * returns a tree that owns both the copy and the root; run parses and then executes that tree.
 */
#include "Cish.h"

#include "CishReducer.h"
#include "CishTokenizer.h"
#include "common/MessageChannel.h"

#include <algorithm>

namespace trakona {

// Delimiters longer than kDelimiterLength (49) characters are cut to their first 49; the flags are
// only handed on to the tokenizer in parse.
Cish::Cish(std::string_view startDelimiter, std::string_view endDelimiter, int flags)
    : startDelimiter_(startDelimiter.substr(0, kDelimiterLength)),
      endDelimiter_(endDelimiter.substr(0, kDelimiterLength)), flags_(flags) {
    // The built-in operators are added from the last row to the first; the outcome is always the same,
    // so it is computed once and copied.
    static const Cish prototype = [] {
        // The Bare constructor leaves the tables empty, so every operator in the prototype comes
        // from this loop.
        Cish bare{Bare{}};
        const auto& builtin = cishBuiltinOperators();
        for (auto it = builtin.rbegin(); it != builtin.rend(); ++it)
            Cish_addop(bare, *it);
        return bare;
    }();
    // Both tables are copied together, since nodes refer to fragments by index into fragments_.
    ops_ = prototype.ops_;
    fragments_ = prototype.fragments_;
}

void Cish_addop(Cish& env, const CishOp& op) {
    CishOp added = op;
    // Output type and pattern are cut to one less than CISH_TLEN and CISH_OPLEN characters before
    // comparing, so two patterns that differ only past the cut count as the same operator.
    if (added.out.size() > CISH_TLEN - 1) added.out.resize(CISH_TLEN - 1);
    if (added.s.size() > CISH_OPLEN - 1) added.s.resize(CISH_OPLEN - 1);
    auto same = [&](const CishOp& o) { return o.s == added.s; };
    auto it = std::find_if(env.ops_.begin(), env.ops_.end(), same);
    if (it != env.ops_.end()) {
        // For a known pattern only the precedence changes; the stored output type and the rest of
        // the row stay.
        it->prec = added.prec;
    } else {
        env.ops_.push_back(std::move(added));
        it = env.ops_.end() - 1;
    }
    // The pattern is analysed again even when it already existed.
    cishAnalysePattern(*it, env.fragments_);
    // The stable sort keeps operators of equal precedence in the order they were added.
    std::stable_sort(env.ops_.begin(), env.ops_.end(),
                     [](const CishOp& a, const CishOp& b) { return a.prec < b.prec; });
}

void Cish::setDiagnostics(bool on, std::filesystem::path folder) {
    diagnostics_ = on;
    logFolder_ = std::move(folder);
}

std::filesystem::path Cish::logPath(const char* name) const {
    // An empty folder gives the bare name, which resolves against the current folder.
    return logFolder_.empty() ? std::filesystem::path(name) : logFolder_ / name;
}

void Cish::fatal(const std::string& text) {
    // The stop flag is set before the text is shown.
    stop_ = 1;
    show(text);
}

CishVariable& Cish::findOrCreate(std::string_view name) {
    const std::string key(name);
    if (auto it = variableIndex_.find(key); it != variableIndex_.end()) return variables_[it->second];
    // At the limit the fatal text is reported once, and every further new name gets overflow_,
    // emptied on each call, so values written to it are lost at the next request.
    if (variables_.size() >= limits_.maxVariables) {
        if (!stop_)
            fatal("[FATAL] Cish code created more than " + std::to_string(limits_.maxVariables) +
                  " variables");
        overflow_ = CishVariable{};
        return overflow_;
    }
    variableIndex_.emplace(key, variables_.size());
    variables_.push_back(CishVariable{CishValue(), key, level_});
    // The returned reference holds only until the next new variable, because push_back may
    // reallocate the vector.
    return variables_.back();
}

const CishVariable* Cish::findVariable(std::string_view name) const {
    auto it = variableIndex_.find(std::string(name));
    return it == variableIndex_.end() ? nullptr : &variables_[it->second];
}

void Cish::setVariable(const std::string& name, const CishValue& value) {
    CishVariable& v = findOrCreate(name);
    v.value = value;
    // The level is forced to 0 after findOrCreate, which would have used the current level_.
    v.level = 0;
}

CishTree Cish::parse(std::string_view text) {
    if (text.size() > limits_.maxTextLength) {
        fatal("[FATAL] Cish text of " + std::to_string(text.size()) +
              " characters is longer than the limit of " + std::to_string(limits_.maxTextLength));
        // Parsing goes on with an empty text, so a tree is still returned.
        text = {};
    }
    auto copy = std::make_unique<const std::string>(text);
    auto root = std::make_unique<CishNode>();
    root->env = this;
    root->src = *copy;
    root->value = CishValue::tagged("Root");
    CishTokenizerSetup setup{startDelimiter_, endDelimiter_, flags_, &fragments_, limits_.maxTokens};
    bool overflow = false;
    root->children = cishTokenize(this, root->src, setup, &overflow);
    if (overflow) {
        fatal("[FATAL] Cish text has more than " + std::to_string(limits_.maxTokens) + " tokens");
        root->children.clear();
    }
    if (diagnostics_) cishWriteDump(*this, *root, logPath("cishtokenout.log").string(), false);
    // With the default limits, 1000 tokens give 250,000,000 + 4000 × 1000 = 254,000,000 steps.
    const uint64_t limit = limits_.parseWorkBase + limits_.parseWorkPerToken * root->children.size();
    if (!cishReduce(this, root->children, ops_, limit))
        fatal("[FATAL] Cish code too complex to parse (more than " + std::to_string(limit) + " steps)");
    if (diagnostics_) cishWriteDump(*this, *root, logPath("cishtreeout.log").string(), false);
    // The tree takes ownership of the text copy as well as the root.
    return CishTree(std::move(copy), std::move(root));
}

void Cish::run(std::string_view text) {
    CishTree tree = parse(text);
    // The tree is freed when run returns.
    execute(tree.root());
}

} // namespace trakona
