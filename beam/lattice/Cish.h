// The Cish environment: variables, the operator table and its fragments, the mode delimiters, and the
// handlers that receive the text pieces and the printed values of bare expressions in source order.
//
//   Cish env("#", "#", 3);                    // start in text mode, "#" toggles, newline returns to text
//   env.setTextHandler([](const std::string& piece) { ...; return 0; });
//   env.run(latticeText);                      // parse, execute, free the tree
//
// Safety limits (CishLimits) stop texts that would otherwise exhaust the stack, memory or time: each
// reports a "[FATAL] ..." text through the message channel and sets the stop flag.
#pragma once

#include "CishNode.h"
#include "CishOp.h"
#include "CishValue.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace trakona {

struct CishVariable {
    CishValue value;
    std::string name;
    int level = 0;
};

// Limits that keep a pathological text from crashing or hanging the client. Each one, when reached,
// shows a "[FATAL] Cish ..." text through the message channel and sets the stop flag, so that nothing
// more is executed:
//   text length  "[FATAL] Cish text of N characters is longer than the limit of M"
//   tokens       "[FATAL] Cish text has more than N tokens"
//   parse work   "[FATAL] Cish code too complex to parse (more than N steps)"
//   depth        "[FATAL] Cish code nested deeper than N levels" (expressions nest by recursion; about
//                2 KB of stack per level in sanitizer builds, far less otherwise)
//   steps        "[FATAL] Cish code did not finish within N steps (endless loop?)"
//   variables    "[FATAL] Cish code created more than N variables"
struct CishLimits {
    size_t maxTextLength = 16u << 20;
    size_t maxTokens = 500'000;
    uint64_t parseWorkPerToken = 4000;    // matching and marking steps allowed per token...
    uint64_t parseWorkBase = 250'000'000; // ...plus this many
    int maxDepth = 1000;
    uint64_t maxSteps = 100'000'000; // evaluations and executions of one top-level run
    size_t maxVariables = 1'000'000;
};

class Cish {
public:
    static constexpr size_t kDelimiterLength = 49;
    using Handler = std::function<int(const std::string& text)>;

    // flags: bit 0 starts in text mode, bit 1 makes every newline return to the start mode.
    Cish(std::string_view startDelimiter, std::string_view endDelimiter, int flags);
    Cish(const Cish&) = delete;
    Cish& operator=(const Cish&) = delete;

    void setTextHandler(Handler h) { textHandler_ = std::move(h); }
    void setCommentHandler(Handler h) { commentHandler_ = std::move(h); }

    // Parse, execute and free the tree.
    void run(std::string_view text);
    CishTree parse(std::string_view text);
    CishValue evaluate(const CishNode& node);
    void execute(const CishNode& node);

    // Finds or creates the variable, copies the value into it and puts it at level 0.
    void setVariable(const std::string& name, const CishValue& value);
    // The variable of that name with the highest level, or null.
    const CishVariable* findVariable(std::string_view name) const;
    const std::vector<CishVariable>& variables() const { return variables_; }

    const std::vector<CishOp>& operators() const { return ops_; }
    const std::vector<std::string>& fragments() const { return fragments_; }
    int level() const { return level_; }
    int stopFlag() const { return stop_; }
    void clearStopFlag() { stop_ = 0; }

    // Diagnostic parse mode: writes "cishtokenout.log" and "cishtreeout.log" for every parse (and
    // "oddtree.log" when a text node has no text) into `folder` (empty: the current folder).
    void setDiagnostics(bool on, std::filesystem::path folder = {});
    void setLimits(const CishLimits& limits) { limits_ = limits; }
    const CishLimits& limits() const { return limits_; }

private:
    friend void Cish_addop(Cish& env, const CishOp& op);
    struct Bare {};
    explicit Cish(Bare) {} // no operators
    Cish(Cish&&) = default;

    CishVariable& findOrCreate(std::string_view name);
    void deref(CishValue& v) const;
    bool isTrue(const CishNode& node);
    bool enter(); // counts a step and a nesting level; false (after a fatal report) when over a limit
    void fatal(const std::string& text);
    void executeOne(const CishNode& node, std::vector<const CishNode*>& pending);
    CishValue evaluateReduced(const CishNode& node);
    CishValue evaluateOne(const CishOp* op, CishValue& c);
    CishValue evaluateTwo(const CishOp* op, CishValue& a, CishValue& b);
    std::filesystem::path logPath(const char* name) const;

    std::vector<CishVariable> variables_;
    std::unordered_map<std::string, size_t> variableIndex_;
    CishVariable overflow_; // stands in for new variables once the limit is reached
    int level_ = 0;
    std::string startDelimiter_, endDelimiter_;
    int flags_ = 0;
    Handler textHandler_, commentHandler_;
    int stop_ = 0;
    std::vector<CishOp> ops_;
    std::vector<std::string> fragments_;
    CishLimits limits_;
    bool diagnostics_ = false;
    std::filesystem::path logFolder_;
    int depth_ = 0;
    uint64_t steps_ = 0;
};

// Adds an operator, or only changes the precedence of the one with the same pattern; keeps the
// operators sorted by ascending precedence and the fragment list complete.
void Cish_addop(Cish& env, const CishOp& op);

} // namespace trakona
