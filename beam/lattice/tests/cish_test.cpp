#include "common/MessageChannel.h"
#include "lattice/Cish.h"
#include "lattice/CishTokenizer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace trakona {
namespace {

// Diverts the message channel for the duration of a test and records what was shown.
class Messages {
public:
    Messages() {
        previous_ = setMessageSink([this](const std::string& text, bool) { texts.push_back(text); });
    }
    ~Messages() { setMessageSink(previous_); }
    bool anyContains(const std::string& part) const {
        for (const auto& t : texts)
            if (t.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> texts;

private:
    MessageSink previous_;
};

// An environment that collects what reaches its text handler.
struct Runner {
    explicit Runner(int flags = 3, std::string_view start = "#", std::string_view end = "#")
        : env(start, end, flags) {
        env.setTextHandler([this](const std::string& t) {
            pieces.push_back(t);
            return 0;
        });
    }
    Runner& run(std::string_view text) {
        env.run(text);
        return *this;
    }
    std::string joined(const char* separator = "|") const {
        std::string out;
        for (size_t i = 0; i < pieces.size(); ++i)
            out += (i ? separator : "") + pieces[i];
        return out;
    }
    std::string var(const std::string& name) const {
        const CishVariable* v = env.findVariable(name);
        return v ? v->value.printed() : "<none>";
    }
    Cish env;
    std::vector<std::string> pieces;
};

struct TextCase {
    const char* in;
    const char* out; // the text handler's pieces joined by "|"
};

TEST(CishLattice, TextInTextHandlerOut) {
    Messages quiet;
    const TextCase cases[] = {
        {"#x=5;y=x*2+1;\nL #y#\n", "\nL |11|\n"},
        {"plain line\nsecond line", "plain line\nsecond line"},
        {"x#1+1#y", "x|2|y"},
        {"a##b", "a|b"},
        {"#x=2#", "2"},              // an assignment without ";" becomes text
        {"#x=1\nL #x#", "1|\nL |1"}, // the newline ends the code piece
        {"#int(2.5)#", "3"},
        {"#int(-2.5)#", "-2"},
        {"#~0#", "4.29497e+09"},
        {"#7/2#", "3.5"},
        {"#7%2#", "1"},
        {"#1/3#", "0.333333"},
        {"#undefinedname#", "undefinedname"},
        {"#f(1)#", "(tba)"},
        {"#format=3#", "3"},
        {"a #/* never closed\nb #c#", "a "}, // an unterminated comment swallows the rest
        {"a #// to the end of the line\nb", "a |\nb"},
        {"#a=5;b=2;#,#a -b#,#a - -b#,#-b#", ",|3|,|7|,|-2"},
        {"#1#,#-2#", "1|,|-2"},
        {"#1# #-2#", "-1"}, // code pieces separated by white space only are one expression
        {"#c ? (a=1) : (b=2)#", "(tba)"},
        {"#D1.Length#", "D1.Length"},
        {"#q=7;q[2]=4;# #q2# #x2[3]=1;x2_3#", " |4| |1"},
        {"#-u#", "(tba)"}, // negation of an unset value
        {"#(u)#", "u"},
        {"#x=1;2*f(x+1)#", "(tba)|2"}, // "X * X" reduces "2*f" before the call: (2*f)(x+1)
        {"#for#", ""},                 // a stray fragment is dropped
        {"#x = #", "x| | "},
        {"#x=\"abc#", "x|\"|abc"}, // quotes are plain text: there are no string literals
        {"'open #1# \"open", "'open |1| \"open"},
    };
    for (const auto& c : cases) {
        Runner r;
        r.run(c.in);
        EXPECT_EQ(r.joined(), c.out) << "text: " << c.in;
    }
    EXPECT_TRUE(quiet.texts.empty());
}

TEST(CishLattice, SideEffectsOfInlineExpressions) {
    Runner r;
    r.run("#format=3#");
    EXPECT_EQ(r.var("mat"), "3");
    EXPECT_EQ(r.var("format"), "<none>");
    Runner both;
    both.run("#c ? (a=1) : (b=2)#");
    EXPECT_EQ(both.var("a"), "1"); // no short-circuit: every operand is evaluated
    EXPECT_EQ(both.var("b"), "2");
}

TEST(CishLattice, PublishedVariablesAreVisibleToLaterCode) {
    // The lattice interpreter publishes element parameters from inside the text handler.
    Runner r;
    r.env.setTextHandler([&](const std::string& t) {
        r.pieces.push_back(t);
        if (t.ends_with("D1 ")) r.env.setVariable("D1.Length", CishValue::number(3));
        return 0;
    });
    r.run("L=1.5\nD1 #L=1.5;L*2#\nD2 #D1.Length+1#\n");
    EXPECT_EQ(r.joined(""), "L=1.5\nD1 3\nD2 4\n");
    EXPECT_EQ(r.env.findVariable("D1.Length")->level, 0);
}

TEST(CishLattice, HandlerResultStopsTheRun) {
    Cish env("#", "#", 3);
    std::vector<std::string> seen;
    env.setTextHandler([&](const std::string& t) {
        seen.push_back(t);
        return 1;
    });
    env.run("first #x=1# second #y=2;# third");
    EXPECT_EQ(seen, std::vector<std::string>{"first "});
    EXPECT_NE(env.stopFlag(), 0);
    EXPECT_EQ(env.findVariable("y"), nullptr);
}

TEST(CishLattice, OtherDelimitersAndModes) {
    Runner code(0, "", ""); // pure code: text pieces only from bare expressions and stray text
    code.run("x=4; y=x*x; y;");
    EXPECT_EQ(code.joined(), ""); // white space between statements is dropped
    EXPECT_EQ(code.var("y"), "16");

    Runner tags(1, "<%", "%>"); // text first, code between "<%" and "%>", newlines do not matter
    tags.run("a <%x=2;\ny=x+1;%> b <%y%>\n");
    EXPECT_EQ(tags.joined(""), "a  b 3\n");

    Runner startInCode(2, "@", "@"); // code first, "@" switches to text, newline back to code
    startInCode.run("x=3; @ text x\nz=x+1; @ z=#");
    EXPECT_EQ(startInCode.var("z"), "4");
    EXPECT_EQ(startInCode.joined(""), "  text x\n  z=#");
}

// ---------------------------------------------------------------------------------------------
// Expressions: the value assigned to r by "r=<expression>;" in code mode.

struct ExprCase {
    const char* setup;
    const char* expr;
    const char* value;
};

TEST(CishExpressions, PrecedenceAndAssociativity) {
    const ExprCase cases[] = {
        {"", "2+3*4", "14"},
        {"", "2*3+4", "10"},
        {"", "10-4-3", "3"}, // left to right
        {"", "2-3+4", "3"},
        {"", "16/4/2", "2"},
        {"", "8/2*2", "2"}, // "*" is reduced before "/": 8/(2*2)
        {"", "7%4*2", "7"}, // likewise 7%(4*2)
        {"", "(8/2)*2", "8"},
        {"", "1<2==1", "1"},
        {"", "1+1==2", "1"},
        {"", "3>2>1", "0"}, // (3>2)>1
        {"", "5&3|8", "9"},
        {"", "6^3&5", "7"},
        {"", "1||0&&0", "1"},
        {"", "1<<2+1", "8"},
        {"", "1?2:0?3:4", "2"}, // from the right
        {"", "0?2:0?3:4", "4"},
        {"", "-2*3", "-6"},
        {"", "2*-3", "-6"},
        {"", "!0+1", "2"},
        {"", "~1&3", "2"},
        {"", "-8>>1", "2.14748e+09"}, // logical shift of the 32-bit pattern
        {"", "1<<33", "2"},           // shift counts modulo 32
        {"", "~0", "4.29497e+09"},
        {"", "-7%3", "0"}, // unsigned remainder: 4294967289 % 3
        {"", "(2+3)*4", "20"},
        {"a=5;b=2;", "a -b", "3"}, // a subtraction, not a and -b
        {"a=5;b=2;", "a - -b", "7"},
        {"a=5;b=2;", "-b", "-2"},
        {"a=5;b=2;", "a-b", "3"},
        {"", "1.5e2+.5", "150.5"},
        {"", "1e-3*1E3", "1"},
        {"", "1/0", "inf"},
        {"", "7%0", "(tba)"}, // remainder by zero gives the unset value
        {"", "floor(-1.5)", "-2"},
        {"", "ceil(1.2)", "2"},
        {"", "floor(-1.5)+ceil(1.2)",
         "-2"}, // "+ ceil(1.2)" is a unary plus before the call on its left is whole
        {"", "ceil(1.2)+floor(-1.5)", "0"},
        {"", "sqrt(16)+sin(0)+cos(0)+tan(0)+exp(0)+ln(1)", "6"},
        {"", "int(2.4999)", "2"},
        {"", "nofunction(2)", "(tba)"},
        {"", "&b", "(tba)"},
        {"", "sizeof(b)", "(tba)"},
        {"", "a->b", "(tba)"},
        {"", "+4", "4"},
        {"", "!3", "0"},
        {"a=5;", "a==5&&a!=4&&a>=5&&a<=5", "1"},
        {"", "(1,2)", "(tba)"}, // the comma operator
        {"a=1;", "a ? 10 : 20", "10"},
        {"a=1;", "u ? 10 : 20", "(tba)"}, // the condition must be a number
    };
    for (const auto& c : cases) {
        Runner r(0, "", "");
        r.run(std::string(c.setup) + "r=" + c.expr + ";");
        EXPECT_EQ(r.var("r"), c.value) << c.setup << "r=" << c.expr;
    }
}

TEST(CishExpressions, AssignmentsAndCompoundAssignments) {
    const ExprCase cases[] = {
        {"v=13;", "v+=2", "15"},
        {"v=13;", "v-=2", "11"},
        {"v=13;", "v*=2", "26"},
        {"v=13;", "v/=2", "6.5"},
        {"v=13;", "v%=5", "3"},
        {"v=13;", "v<<=2", "52"},
        {"v=13;", "v>>=2", "3"},
        {"v=13;", "v&=6", "4"},
        {"v=13;", "v|=2", "15"},
        {"v=13;", "v^=1", "12"},
        {"", "v+=2", "2"}, // a never-assigned variable counts as 0
        {"v=13;", "v++", "14"},
        {"v=13;", "v--", "12"}, // the new value, postfix or not
        {"", "v++", "1"},
        {"v=13;", "v=w", "(tba)"}, // w has no value
        {"v=13;", "v=1+(w=4)", "5"},
        {"", "v=w=2", "2"},
    };
    for (const auto& c : cases) {
        Runner r(0, "", "");
        r.run(std::string(c.setup) + "r=" + c.expr + ";");
        EXPECT_EQ(r.var("r"), c.value) << c.setup << "r=" << c.expr;
    }
    Runner r(0, "", "");
    r.run("v=13; x=v; x=y; m=7; m%=0; a[3]=1; b2[3]=2; i=2; c[i]=3; s.t=4; p.q.r=5; n+=1; n*=3;");
    EXPECT_EQ(r.var("x"), "13"); // assigning an unset value leaves the variable unchanged
    EXPECT_EQ(r.var("m"), "7");  // remainder by zero leaves it unchanged
    EXPECT_EQ(r.var("a3"), "1");
    EXPECT_EQ(r.var("b2_3"), "2");
    EXPECT_EQ(r.var("c2"), "3");
    EXPECT_EQ(r.var("s.t"), "4");
    EXPECT_EQ(r.var("p.q.r"), "5");
    EXPECT_EQ(r.var("n"), "3");
}

// ---------------------------------------------------------------------------------------------
// Statements.

struct StatementCase {
    const char* code;
    const char* name;
    const char* value;
};

TEST(CishStatements, LoopsBranchesAndBlocks) {
    const StatementCase cases[] = {
        {"x=0; do x+=1; while (x<5);", "x", "5"},
        {"y=10; do y+=1; while (y<5);", "y", "11"}, // the body runs once
        {"s=0; for (i=0; i<4; i++) s+=i;", "s", "6"},
        {"s=0; for (i=0; i<4; i++) s+=i;", "i", "4"},
        {"n=0; for(i=0;i<3;i++) for(j=0;j<3;j++) n+=1;", "n", "9"},
        {"n=0; for (i=0; i<3; i++) { n+=i; n*=2; }", "n", "8"},
        {"s=1; while (s < 100) s*=2;", "s", "128"},
        {"s=0; while (0) s=1;", "s", "0"},
        {"{ y=1; }", "y", "1"}, // braces open no scope
        {"{ { z=2; } w=z; }", "w", "2"},
        {"if (0) x=1; else x=2;", "x", "2"},
        {"if (1) x=1; else x=2;", "x", "1"},
        {"if (3>2) { x=1; y=2; } else { x=3; }", "x", "1"},
        {"if (0) a=1; if (1) b=1; else c=1;", "c", "<none>"},
        {"if (1) { if (0) y=1; } else z=1;", "z", "1"}, // the inner if decides the else
        {"if (1) { if (1) y=1; } else z=1;", "z", "<none>"},
        {"if (0) { if (1) y=1; } else z=1;", "z", "1"},
        {"else w=1;", "w", "1"},             // an else with no if runs
        {"if (u) x=1; else x=2;", "x", "2"}, // an unset condition is false
        {"x=0; if (x) ; else x=5;", "x", "5"},
        {"a;", "a", "<none>"}, // a bare identifier statement does nothing
        {"a++;", "a", "1"},
        {"c=0; if (c) x=1;\n else x=2;", "x", "2"},
        {"for (i=0; i<3; i++)", "i", "1"}, // a for head without a body runs its parts once
    };
    for (const auto& c : cases) {
        Runner r(0, "", "");
        r.run(c.code);
        EXPECT_EQ(r.var(c.name), c.value) << c.code;
    }
}

TEST(CishStatements, CommentsAreRemovedAndNeverReachAHandler) {
    Runner r(0, "", "");
    int comments = 0;
    r.env.setCommentHandler([&](const std::string&) { return ++comments, 0; });
    r.run("a=1; // b=2;\nc=3; /* d=4; */ e=5; /* f=6;");
    EXPECT_EQ(r.var("a"), "1");
    EXPECT_EQ(r.var("b"), "<none>");
    EXPECT_EQ(r.var("c"), "3");
    EXPECT_EQ(r.var("d"), "<none>");
    EXPECT_EQ(r.var("e"), "5");
    EXPECT_EQ(r.var("f"), "<none>");
    EXPECT_EQ(comments, 0);
}

TEST(CishStatements, TextInsideCode) {
    Runner r(0, "", "");
    r.run("x=1; @; {$} y=2; 3+4;");
    // Stray text becomes statements of its own and reaches the handler with the white space around it.
    EXPECT_EQ(r.joined(""), " @$");
    EXPECT_EQ(r.var("y"), "2");
}

// ---------------------------------------------------------------------------------------------
// Grammar table, tokens and the dump format.

TEST(CishGrammar, BuiltInTableSortedWithCountsAndFragments) {
    Cish env("#", "#", 3);
    const auto& ops = env.operators();
    ASSERT_EQ(ops.size(), 63u);
    for (size_t i = 1; i < ops.size(); ++i)
        EXPECT_LE(ops[i - 1].prec, ops[i].prec);
    auto find = [&](const char* s) -> const CishOp& {
        for (const auto& o : ops)
            if (o.s == s) return o;
        throw std::runtime_error(s);
    };
    struct Counts {
        const char* s;
        int elements, words;
    } counts[] = {
        {"X ? X : X", 5, 3}, {"do S While1 ;", 4, 2}, {"sizeof( Xl )", 3, 1},      {"-X", 2, 1},
        {"TextText", 2, 2},  {"{Text}", 3, 1},        {"for ( X ; X ; X )", 8, 3}, {"Comment", 1, 1},
        {";", 1, 0}};
    for (const auto& c : counts) {
        EXPECT_EQ(find(c.s).elementCount, c.elements) << c.s;
        EXPECT_EQ(find(c.s).wordCount, c.words) << c.s;
    }
    const auto& f = env.fragments();
    for (const char* fragment : {"?", ":", "do", ";", "sizeof(", ")", "-", "<<=", "->", "else", "{", "}"})
        EXPECT_EQ(std::count(f.begin(), f.end(), fragment), 1) << fragment;
    EXPECT_EQ(std::count(f.begin(), f.end(), "While1"), 0);

    CishOp again = find("X * X");
    again.prec = 51; // an existing pattern only changes its precedence
    Cish_addop(env, again);
    EXPECT_EQ(env.operators().size(), 63u);
    Runner r(0, "", "");
    Cish_addop(r.env, again);
    r.run("x=2*3+4;");
    EXPECT_EQ(r.var("x"), "14"); // now "+" binds tighter than "*"

    CishOp power; // a new operator is appended and its fragment becomes a token
    power.out = "X";
    power.s = "X ** X";
    power.prec = 41;
    Runner p(0, "", "");
    Cish_addop(p.env, power);
    EXPECT_EQ(p.env.operators().size(), 64u);
    EXPECT_EQ(std::count(p.env.fragments().begin(), p.env.fragments().end(), "**"), 1);
    p.run("y=2**3+1;");
    EXPECT_EQ(p.var("y"), "7"); // two numbers: the operator is chosen from the pattern's third character
}

std::string tokens(std::string_view text, int flags, std::string_view start = "#",
                   std::string_view end = "#") {
    Cish env(start, end, flags);
    CishTokenizerSetup setup{start, end, flags, &env.fragments()};
    std::string out;
    for (const auto& t : cishTokenize(&env, text, setup))
        out += (out.empty() ? "" : " ") + t->type() + "'" + std::string(t->src) + "'";
    return out;
}

TEST(CishTokens, NumbersFragmentsIdentifiersAndModes) {
    struct Case {
        const char* in;
        int flags;
        const char* out;
    } cases[] = {
        {"1.5e+3 .5 5. 7E2", 0, "Xn'1.5e+3' Text' ' Xn'.5' Text' ' Xn'5.' Text' ' Xn'7E2'"},
        {"1.2.3", 0, "Text'1' Opfrag'.' Xn'2.3'"},    // a second "." makes the first no number
        {"1e+x", 0, "Text'1' Xl'e' Opfrag'+' Xl'x'"}, // an exponent without digits: no number
        {"a.b", 0, "Xl'a' Opfrag'.' Xl'b'"},
        {"format double iffy", 0,
         "Opfrag'for' Xl'mat' Text' ' Opfrag'do' Xl'uble' Text' ' Opfrag'if' Xl'fy'"},
        {"x<<=y>>z", 0, "Xl'x' Opfrag'<<=' Xl'y' Opfrag'>>' Xl'z'"},
        {"a--b", 0, "Xl'a' Opfrag'--' Xl'b'"},
        {"sizeof(x)", 0, "Opfrag'sizeof(' Xl'x' Opfrag')'"},
        {"_a1 B_2", 0, "Xl'_a1' Text' ' Xl'B_2'"},
        {"x /* c */ y // d\nz", 0,
         "Xl'x' Text' ' Comment'/* c */' Text' ' Xl'y' Text' ' Comment'// d' Text'\n' Xl'z'"},
        {"/* open", 0, "Comment'/* open'"},
        {"@$\"", 0, "Text'@$\"'"},
        {"a #b# c\nd #e\nf", 3, "Text'a ' Xl'b' Text' c\nd ' Xl'e' Text'\nf'"},
        {"a #b\nc", 1, "Text'a ' Xl'b' Text'\n' Xl'c'"}, // without bit 1 the newline keeps code mode
        {"x#\ny", 2, "Xl'x' Text'\n' Xl'y'"},            // code start: a newline returns to code
    };
    for (const auto& c : cases)
        EXPECT_EQ(tokens(c.in, c.flags), c.out) << c.in;
    EXPECT_EQ(tokens("a<?b?>c", 1, "<?", "?>"), "Text'a' Xl'b' Text'c'");
}

TEST(CishDump, FormatOfTreeLines) {
    Cish env("", "", 0);
    CishTree tree = env.parse("x=1;");
    EXPECT_EQ(cishDumpTree(env, tree.root()), "Root:'x=1;' arity 1\n"
                                              "  S:X ; 'x=1;' arity 1\n"
                                              "    X:Xl = X Value=?Unknown? 'x=1' arity 2\n"
                                              "      Xl:Value=x 'x'\n"
                                              "      Xn:Value=1 '1'\n");
    Cish text("#", "#", 3);
    CishTree t2 = text.parse("0123\n56789012345678901234567890123456789012345678901234567890#a+#");
    EXPECT_EQ(cishDumpTree(text, t2.root()), "Root:'0123\xAC"
                                             "56789012345678901234567890123456...567890#a+#' arity 2\n"
                                             "  Text:TextText '0123\xAC"
                                             "56789012345678901234567890123456...34567890#a' arity 2\n"
                                             "    Text:'0123\xAC"
                                             "56789012345678901234567890123456...1234567890'\n"
                                             "    Text:X 'a' arity 1\n"
                                             "      Xl:Value=a 'a'\n"
                                             "  Opfrag:+ '+'\n");
    CishTree t3 = text.parse(std::string(50, 'x'));
    EXPECT_EQ(cishDumpTree(text, t3.root()),
              "Root:'" + std::string(50, 'x') + "' arity 1\n  Text:'" + std::string(50, 'x') + "'\n");
}

TEST(CishDump, DiagnosticLogsAndOddTree) {
    const auto dir = std::filesystem::temp_directory_path() / ("cish_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto read = [&](const char* name) {
        std::ifstream f(dir / name, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    };
    {
        Runner r(3);
        r.env.setDiagnostics(true, dir);
        r.run("L #y=2#");
        EXPECT_EQ(read("cishtokenout.log"), "Root:'L #y=2#' arity 4\n"
                                            "  Text:'L '\n"
                                            "  Xl:Value=y 'y'\n"
                                            "  Opfrag:= '='\n"
                                            "  Xn:Value=2 '2'\n");
        EXPECT_EQ(read("cishtreeout.log"), "Root:'L #y=2#' arity 1\n"
                                           "  Text:TextText 'L #y=2' arity 2\n"
                                           "    Text:'L '\n"
                                           "    Text:X 'y=2' arity 1\n"
                                           "      X:Xl = X Value=?Unknown? 'y=2' arity 2\n"
                                           "        Xl:Value=y 'y'\n"
                                           "        Xn:Value=2 '2'\n");
    }
    {
        // A text node whose evaluation gives no text: an operator with its own handler makes one.
        Runner r(0, "", "");
        r.env.setDiagnostics(true, dir);
        CishOp odd;
        odd.out = "Text";
        odd.s = "Xn";
        odd.prec = -2;
        odd.op = [](CishValue& result, const CishNode&) { result = CishValue::number(1); };
        Cish_addop(r.env, odd);
        r.run("5");
        EXPECT_EQ(r.joined(), "No text found in Text node [see oddtree.log].");
        EXPECT_EQ(read("oddtree.log"), "Text:Xn '5' arity 1\n  Xn:Value=5 '5'\n");
    }
    std::filesystem::remove_all(dir);
}

TEST(CishValue, PrintedForms) {
    EXPECT_EQ(CishValue().printed(), "(tba)");
    EXPECT_EQ(CishValue::number(11).printed(), "11");
    EXPECT_EQ(CishValue::number(1234567).printed(), "1.23457e+06");
    EXPECT_EQ(CishValue::number(0.0001).printed(), "0.0001");
    EXPECT_EQ(CishValue::lvalue("abc").printed(), "abc");
    EXPECT_EQ(CishValue::lvalue("").printed(), "?Unspecified LValue?");
    EXPECT_EQ(CishValue::tagged("XP").printed(), "Pointer");
    EXPECT_EQ(CishValue::text("hi").printed(), "Text 'hi'");
    EXPECT_EQ(CishValue::tagged("S").printed(), "?Unknown?");
    EXPECT_EQ(CishValue::tagged("AVeryLongTagNameIndeed").tag(), "AVeryLongTagNam");
}

// ---------------------------------------------------------------------------------------------
// Limits that keep pathological texts from hanging or crashing the client.

std::string repeat(std::string_view s, size_t n) {
    std::string out;
    out.reserve(s.size() * n);
    for (size_t i = 0; i < n; ++i)
        out += s;
    return out;
}

TEST(CishLimits, EndlessLoopsAreStoppedWithAFatalMessage) {
    for (const char* code :
         {"while(1);", "for(;;);", "do x++; while (1);", "for(i=0;1;i++) a[i]=i;", "while(1) while(1) ;"}) {
        Messages m;
        Runner r(0, "", "");
        CishLimits limits;
        limits.maxSteps = 200'000;
        r.env.setLimits(limits);
        r.run(std::string(code) + " after=1;");
        if (std::string(code) == "for(;;);") continue; // no for statement at all: nothing loops
        EXPECT_TRUE(m.anyContains("[FATAL] Cish code did not finish within 200000 steps")) << code;
        EXPECT_EQ(r.var("after"), "<none>") << code;
    }
}

TEST(CishLimits, DeepNestingIsStoppedWithAFatalMessage) {
    for (const std::string& code : {repeat("(", 3000) + "1" + repeat(")", 3000), "1" + repeat("+1", 3000),
                                    repeat("~", 3000) + "1", repeat("if(1)", 3000) + "x=1;"}) {
        Messages m;
        Runner r(3);
        r.run("#" + code + "# after");
        EXPECT_TRUE(m.anyContains("[FATAL] Cish code nested deeper than 1000 levels"));
        EXPECT_EQ(r.joined(), "");
    }
    Messages m;
    Runner shallow(3);
    shallow.run("#" + repeat("(", 300) + "1" + repeat(")", 300) + "+" + repeat("1+", 300) + "0#");
    EXPECT_EQ(shallow.joined(), "301");
    EXPECT_TRUE(m.texts.empty());
}

TEST(CishLimits, LongTextsFinish) {
    Messages m;
    const std::string line = repeat("abcdefghij", 100'000); // a million characters of lattice text
    Runner text(3);
    text.run(line + "\nL #1+1#\n");
    EXPECT_EQ(text.joined(), line + "\nL |2|\n");

    // Many statements chain into a deep tree; executing it needs no deep recursion.
    Runner statements(0, "", "");
    statements.run(repeat("a+=1; ", 6'000));
    EXPECT_EQ(statements.var("a"), "6000");
    Runner lines(3);
    lines.run(repeat("D #a+=1# x\n", 5'000));
    EXPECT_EQ(lines.pieces.size(), 10'001u);
    EXPECT_EQ(lines.pieces[9'999], "5000");
    Runner commented(3); // comment lines chain into long runs of white space
    commented.run(repeat("#// a comment line\n", 1'000) + "L #1#");
    EXPECT_EQ(commented.joined(""), repeat("\n", 1'000) + "L 1");
    EXPECT_TRUE(m.texts.empty());

    Runner code(0, "", ""); // a million-character line of code exceeds the token limit
    code.run(repeat("a ", 500'000));
    EXPECT_TRUE(m.anyContains("[FATAL] Cish text has more than 500000 tokens"));
    EXPECT_TRUE(code.pieces.empty());
}

TEST(CishLimits, ParseWorkVariablesAndTextSize) {
    Messages m;
    CishLimits limits;
    limits.parseWorkBase = 1000;
    limits.parseWorkPerToken = 10;
    Runner r(0, "", "");
    r.env.setLimits(limits);
    r.run(repeat("/**/ ", 2000));
    EXPECT_TRUE(m.anyContains("[FATAL] Cish code too complex to parse"));

    limits = CishLimits{};
    limits.maxVariables = 100;
    Runner v(0, "", "");
    v.env.setLimits(limits);
    v.run("for (i=0; i<1000; i++) a[i]=i; after=1;");
    EXPECT_TRUE(m.anyContains("[FATAL] Cish code created more than 100 variables"));
    EXPECT_LE(v.env.variables().size(), 100u);
    EXPECT_EQ(v.var("after"), "<none>");

    limits = CishLimits{};
    limits.maxTextLength = 10;
    Runner t(3);
    t.env.setLimits(limits);
    t.run("this text is too long");
    EXPECT_TRUE(m.anyContains("[FATAL] Cish text of 21 characters is longer than the limit of 10"));
    EXPECT_TRUE(t.pieces.empty());
}

} // namespace
} // namespace trakona
