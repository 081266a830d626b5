// Evaluation and execution of Cish syntax trees.
#include "Cish.h"

#include <cmath>
#include <cstdint>
#include <optional>

namespace trakona {
namespace {

// Handed to the text handler when a Text node evaluates to something other than text; the node is
// then appended to oddtree.log.
constexpr const char* kNoText = "No text found in Text node [see oddtree.log].";

// Real-to-integer conversion of the bitwise operators: truncation toward zero, then the low 32 bits, so
// that both negative numbers and results of earlier bitwise operators (up to 4294967295) keep their
// bits. NaN and magnitudes beyond 2^63 give 0x80000000, the processor's "integer indefinite".
uint32_t toBits(double x) {
    // The negated test also rejects NaN, since every comparison with NaN is false; 9.2e18 stays
    // under 2^63, so the int64 cast cannot overflow. For example, -1 becomes the int64 -1, then
    // 4294967295 in the low 32 bits.
    if (!(x > -9.2e18 && x < 9.2e18)) return 0x80000000u;
    return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(x)));
}

// One identity per operator, shared by the binary and the compound table.
enum class Arith {
    None,
    Le,
    Ge,
    Shl,
    Shr,
    Eq,
    Ne,
    And,
    Or,
    Lt,
    Gt,
    Mul,
    Add,
    Sub,
    Div,
    Mod,
    BitAnd,
    Xor,
    BitOr
};

struct ArithName {
    const char* text;
    Arith op;
};

// Longer operators first, so that "<=" and "<<" are not read as "<".
constexpr ArithName kBinary[] = {
    {"<=", Arith::Le},    {">=", Arith::Ge},  {"<<", Arith::Shl}, {">>", Arith::Shr}, {"==", Arith::Eq},
    {"!=", Arith::Ne},    {"&&", Arith::And}, {"||", Arith::Or},  {"<", Arith::Lt},   {">", Arith::Gt},
    {"*", Arith::Mul},    {"+", Arith::Add},  {"-", Arith::Sub},  {"/", Arith::Div},  {"%", Arith::Mod},
    {"&", Arith::BitAnd}, {"^", Arith::Xor},  {"|", Arith::BitOr}};

// Matched against the pattern after its first three characters: for "Xl += X" that is "+= X",
// which starts with "+=" and gives Add.
constexpr ArithName kCompound[] = {{"<<=", Arith::Shl},   {">>=", Arith::Shr}, {"%=", Arith::Mod},
                                   {"&=", Arith::BitAnd}, {"*=", Arith::Mul},  {"+=", Arith::Add},
                                   {"-=", Arith::Sub},    {"/=", Arith::Div},  {"^=", Arith::Xor},
                                   {"|=", Arith::BitOr}};

// Returns the first entry whose text prefixes s, so the table order decides between overlapping
// operators; None when no entry matches.
template <size_t N> Arith lookup(const ArithName (&table)[N], std::string_view s) {
    for (const ArithName& a : table)
        if (s.starts_with(a.text)) return a.op;
    return Arith::None;
}

// The result of a binary operator on two numbers; none for an unknown operator or a remainder by zero.
std::optional<double> arithmetic(Arith op, double a, double b) {
    // Both operands are converted up front, but only the remainder, shift and bitwise cases use
    // the 32-bit values.
    const uint32_t x = toBits(a), y = toBits(b);
    switch (op) {
    case Arith::Le:
        // Comparisons and logical operators yield 1 or 0 through the bool-to-double conversion.
        return a <= b;
    case Arith::Ge:
        return a >= b;
    case Arith::Lt:
        return a < b;
    case Arith::Gt:
        return a > b;
    case Arith::Eq:
        return a == b;
    case Arith::Ne:
        return a != b;
    case Arith::And:
        return a != 0 && b != 0;
    case Arith::Or:
        return a != 0 || b != 0;
    case Arith::Mul:
        return a * b;
    case Arith::Add:
        return a + b;
    case Arith::Sub:
        return a - b;
    case Arith::Div:
        // Division is plain floating point, so dividing by zero gives an infinity or NaN rather
        // than none.
        return a / b;
    case Arith::Mod:
        // The remainder works on the 32-bit values: 7.9 % 3 is 7 % 3 = 1, and -1 % 3 is 4294967295
        // % 3 = 0.
        if (y == 0) return std::nullopt;
        return x % y;
    case Arith::Shl:
        // The shift count is masked to 0..31, so 1 << 33 gives 2; the result is cut back to 32
        // bits.
        return static_cast<uint32_t>(x << (y & 31));
    case Arith::Shr:
        return x >> (y & 31);
    case Arith::BitAnd:
        return x & y;
    case Arith::Xor:
        return x ^ y;
    case Arith::BitOr:
        return x | y;
    case Arith::None:
        break;
    }
    return std::nullopt;
}

std::optional<double> builtinFunction(const std::string& name, double x) {
    // "int" rounds halves upward: 2.5 gives 3, -2.5 gives -2. An unknown name gives none, which
    // becomes an unset value.
    if (name == "int") return std::floor(x + 0.5);
    if (name == "floor") return std::floor(x);
    if (name == "ceil") return std::ceil(x);
    if (name == "sqrt") return std::sqrt(x);
    if (name == "sin") return std::sin(x);
    if (name == "cos") return std::cos(x);
    if (name == "tan") return std::tan(x);
    if (name == "exp") return std::exp(x);
    if (name == "ln") return std::log(x);
    return std::nullopt;
}

// Only s is folded to lower case, so the prefix must be given in lower case; "IF" matches "if".
bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

CishValue fromOptional(const std::optional<double>& x) {
    return x ? CishValue::number(*x) : CishValue();
}

} // namespace

bool Cish::enter() {
    // The step budget restarts whenever nesting starts again from depth 0, so each top-level
    // evaluate or execute gets its own maxSteps. depth_ rises even when entering fails, which is
    // why every caller pairs this with a Level that lowers it again.
    if (depth_++ == 0) steps_ = 0;
    if (stop_) return false;
    // The step limit is checked before the depth limit, so only one fatal text is reported per
    // entry.
    if (++steps_ > limits_.maxSteps)
        fatal("[FATAL] Cish code did not finish within " + std::to_string(limits_.maxSteps) +
              " steps (endless loop?)");
    else if (depth_ > limits_.maxDepth)
        fatal("[FATAL] Cish code nested deeper than " + std::to_string(limits_.maxDepth) + " levels");
    return !stop_;
}

namespace {
// Holds one nesting level for the duration of an evaluation or execution.
class Level {
public:
    // enter() has already raised depth when this is built; the destructor lowers it whether or not
    // entering succeeded.
    explicit Level(bool entered, int& depth) : depth_(depth), ok_(entered) {}
    ~Level() { --depth_; }
    explicit operator bool() const { return ok_; }

private:
    int& depth_;
    bool ok_;
};
} // namespace

void Cish::deref(CishValue& v) const {
    // An lvalue whose variable is missing or unset stays a name rather than becoming a value.
    if (!v.isLvalue()) return;
    const CishVariable* var = findVariable(v.str());
    if (var && var->value.isSet()) v = var->value;
}

CishValue Cish::evaluate(const CishNode& node) {
    if (stop_) return {};
    Level level(enter(), depth_);
    if (!level) return {};
    // Nodes with children are reduced operators; leaves are handled by type, and unknown leaf
    // types give an unset value.
    if (!node.children.empty()) return evaluateReduced(node);
    if (node.type() == "Xl") {
        // Naming a variable creates it, even when it is only read.
        findOrCreate(node.src);
        return CishValue::lvalue(std::string(node.src));
    }
    if (node.type().starts_with("X")) return node.value;
    if (node.type() == "Text") return CishValue::text(std::string(node.src));
    return {};
}

// The operand conditions look at the operand nodes' types ("X..." for expressions); what happens then
// depends on the operand values.
CishValue Cish::evaluateReduced(const CishNode& node) {
    // An out-of-range operator index is treated as no operator: the children are still evaluated,
    // then the result is unset.
    const CishOp* op = node.op >= 0 && static_cast<size_t>(node.op) < ops_.size() ? &ops_[node.op] : nullptr;
    // An operator with its own callback computes the result itself, and its children are not
    // evaluated here.
    if (op && op->op) {
        CishValue result;
        op->op(result, node);
        return result;
    }
    std::vector<CishValue> c;
    c.reserve(node.children.size());
    bool expressions = true;
    for (size_t i = 0; i < node.children.size(); ++i) {
        c.push_back(evaluate(*node.children[i]));
        // Operands in lvalue positions stay names, the others become values: in "Xl = X" the left
        // side stays a name and the right side a value.
        if (!(op && op->wordIsLvalue(i))) deref(c.back());
        expressions = expressions && node.children[i]->type().starts_with("X");
    }
    if (stop_ || !op) return {};
    // Three operands are accepted only for the conditional with three numbers; a nonzero first
    // value picks the second.
    if (c.size() == 3) {
        if (op->s != "X ? X : X" || !c[0].isNumber() || !c[1].isNumber() || !c[2].isNumber()) return {};
        return c[0].num() != 0 ? c[1] : c[2];
    }
    // One operand with a Text output becomes its printed form, even when that operand is not an
    // expression.
    if (c.size() == 1 && op->out == "Text") return CishValue::text(c[0].printed());
    if (!expressions) return {};
    if (c.size() == 2) return evaluateTwo(op, c[0], c[1]);
    if (c.size() == 1) return evaluateOne(op, c[0]);
    return {};
}

CishValue Cish::evaluateTwo(const CishOp* op, CishValue& a, CishValue& b) {
    const std::string& s = op->s;
    if (a.isLvalue() && b.isLvalue())
        return s == "Xl . Xl" ? CishValue::lvalue(a.str() + "." + b.str()) : CishValue();
    if (a.isLvalue()) {
        if (s == "Xl = X") {
            findOrCreate(a.str()).value = b;
            return b;
        }
        // Any pattern with "(" is a call of a built-in function named by the left side: sqrt
        // applied to 4 gives 2.
        if (s.find('(') != std::string::npos)
            return b.isNumber() ? fromOptional(builtinFunction(a.str(), b.num())) : CishValue();
        if (s.find('[') != std::string::npos) {
            std::string name = a.str();
            // Indexing appends the index to the name; a name ending in a digit first gets "_", so
            // "a1" indexed by 2 gives "a1_2", apart from "a" indexed by 12, which gives "a12".
            if (!name.empty() && name.back() >= '0' && name.back() <= '9') name += "_";
            return CishValue::lvalue(name + b.printed());
        }
        if (!b.isNumber() || s.size() < 3) return {};
        CishVariable& var = findOrCreate(a.str());
        // An unset or non-numeric variable counts as 0, so "n += 2" on a new n gives 2.
        const double old = var.value.isNumber() ? var.value.num() : 0;
        const auto updated = arithmetic(lookup(kCompound, std::string_view(s).substr(3)), old, b.num());
        // An unknown operator or a remainder by zero leaves the variable unchanged and gives an
        // unset value.
        if (!updated) return {};
        var.value = CishValue::number(*updated);
        return var.value;
    }
    if (a.isNumber() && b.isNumber() && s.size() >= 3)
        return fromOptional(arithmetic(lookup(kBinary, std::string_view(s).substr(2)), a.num(), b.num()));
    return {};
}

CishValue Cish::evaluateOne(const CishOp* op, CishValue& c) {
    const std::string& s = op->s;
    if (s == "( X )") return c;
    // Prefix and postfix forms are handled alike and both return the new value: x = 5 gives 6 for
    // ++x and x++.
    if (c.isLvalue() && (s.find("++") != std::string::npos || s.find("--") != std::string::npos)) {
        CishVariable& var = findOrCreate(c.str());
        const double old = var.value.isNumber() ? var.value.num() : 0;
        var.value = CishValue::number(s.find("++") != std::string::npos ? old + 1 : old - 1);
        return var.value;
    }
    if (!c.isNumber()) return {};
    const double x = c.num();
    // The unary operator is chosen by the first character of the pattern; "~" complements the 32
    // bits, so ~0 gives 4294967295.
    if (s.starts_with("+")) return c;
    if (s.starts_with("-")) return CishValue::number(-x);
    if (s.starts_with("!")) return CishValue::number(x == 0 ? 1 : 0);
    if (s.starts_with("~")) return CishValue::number(static_cast<uint32_t>(~toBits(x)));
    return {};
}

bool Cish::isTrue(const CishNode& node) {
    CishValue v = evaluate(node);
    // A condition may be a bare variable name, so it is dereferenced; a non-number counts as
    // false, which also ends loops once the stop flag is set.
    deref(v);
    return v.isNumber() && v.num() != 0;
}

void Cish::execute(const CishNode& node) {
    if (stop_) return;
    Level level(enter(), depth_);
    if (!level) return;
    // Statement sequences are walked with an explicit stack, so that long lattices (whose statements
    // chain into deep left-leaning trees) need no deep recursion.
    std::vector<const CishNode*> pending{&node};
    while (!pending.empty() && !stop_) {
        const CishNode* n = pending.back();
        pending.pop_back();
        executeOne(*n, pending);
    }
}

void Cish::executeOne(const CishNode& n, std::vector<const CishNode*>& pending) {
    // Each statement counts one step here without adding a nesting level.
    if (++steps_ > limits_.maxSteps) {
        fatal("[FATAL] Cish code did not finish within " + std::to_string(limits_.maxSteps) +
              " steps (endless loop?)");
        return;
    }
    auto pushChildren = [&] {
        for (size_t i = n.children.size(); i-- > 0;)
            pending.push_back(n.children[i].get());
    };
    // Text nodes with fewer than two children are emitted; without a handler they are skipped
    // entirely. A nonzero handler result sets the stop flag.
    if (n.type() == "Text" && n.children.size() < 2) {
        if (!textHandler_) return;
        const CishValue v = evaluate(n);
        if (stop_) return;
        if (!v.isText()) {
            textHandler_(kNoText);
            cishWriteDump(*this, n, logPath("oddtree.log").string(), true);
        } else {
            stop_ |= textHandler_(v.str());
        }
        return;
    }
    if (n.type() == "Comment") {
        if (commentHandler_) stop_ |= commentHandler_(std::string(n.src));
        return;
    }
    if (n.type() == "X") {
        evaluate(n);
        return;
    }
    // Nodes without a valid operator, and operator fragments, only pass their children on as
    // statements.
    if (n.op < 0 || n.type() == "Opfrag" || static_cast<size_t>(n.op) >= ops_.size()) {
        pushChildren();
        return;
    }
    const CishOp& op = ops_[n.op];
    if (op.op) {
        CishValue ignored;
        op.op(ignored, n);
        return;
    }
    const auto& c = n.children;
    // The outcome of the last if at the current level is kept in a variable, "+if0" at level 0; an
    // else reads it, so it pairs with the most recent if run at that level, and it runs when no
    // flag exists.
    const std::string ifFlag = "+if" + std::to_string(level_);
    // Keywords are recognised case-insensitively by the start of the pattern, and only with enough
    // children for the statement's parts.
    if (startsWithNoCase(op.s, "if") && c.size() >= 2) {
        const bool condition = isTrue(*c[0]);
        findOrCreate(ifFlag).value = CishValue::number(condition ? 1 : 0);
        if (condition) execute(*c[1]);
    } else if (startsWithNoCase(op.s, "else") && c.size() >= 1) {
        const CishVariable* flag = findVariable(ifFlag);
        if (!flag || !flag->value.isNumber() || flag->value.num() == 0) execute(*c[0]);
    } else if (startsWithNoCase(op.s, "for") && c.size() >= 4) {
        // The four children are initialiser, condition, step and body.
        for (evaluate(*c[0]); isTrue(*c[1]); evaluate(*c[2]))
            execute(*c[3]);
    } else if (startsWithNoCase(op.s, "while") && c.size() >= 2) {
        while (isTrue(*c[0]))
            execute(*c[1]);
    } else if (startsWithNoCase(op.s, "do") && c.size() >= 2) {
        do
            execute(*c[0]);
        while (isTrue(*c[1]));
    } else {
        pushChildren();
    }
}

} // namespace trakona
