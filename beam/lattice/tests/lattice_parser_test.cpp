// Statement parsing of the lattice description language, fed through the statement splitter.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "common/tests/CapturedMessages.h"
#include "lattice/LatticeParser.h"

namespace trakona {
namespace {

// The parser reads genes from, and adds genes to, the fixture's genome. Every variable it
// publishes through the callback lands in variables.
struct Fixture {
    CapturedMessages messages;
    Genome genome;
    std::map<std::string, double> variables;
    LatticeParser parser{genome, [this](const std::string& n, double v) { variables[n] = v; }};

    // finish parses whatever is left without a terminating newline, so texts in these tests need
    // no trailing newline.
    std::shared_ptr<Cell> run(std::string_view text) {
        parser.feed(text);
        parser.finish();
        return parser.machine();
    }
    bool said(std::string_view part) const {
        for (const auto& t : messages.texts)
            if (t.find(part) != std::string::npos) return true;
        return false;
    }
};

std::vector<std::string> names(const Cell& c) {
    std::vector<std::string> out;
    for (const auto& child : c.children)
        out.push_back(child->name);
    return out;
}

TEST(LatticeParser, BuiltInFormatsByElementName) {
    struct Case {
        const char* name;
        const char* format;
    } cases[] = {
        {"D1", "Drift Length"},
        {"o7", "Drift Length"},
        {"QF1", "Quadrupole Length Field Angle Boundary Fringe"},
        {"XQD", "Quadrupole Length Field Angle Boundary Fringe"},
        {"HBFR", "RectangularBend Length Field Angle Boundary Fringe"},
        {"VBD2", "SectorBend Length Field Angle Boundary Fringe"},
        {"SEXT1", "Sextupole Length Field Angle Boundary Fringe"},
        {"SKO", "Octupole Length Field Angle Boundary Fringe"},
        {"SMP", "Multipole Length Field Angle Boundary Fringe"},
        {"FIT3", "FitPoint"},
        {"SOL2", "Solenoid Radius Field Length"},
        {"S1", "Unknown Length Field Angle Boundary Fringe"},
    };
    // The element name alone picks the format. Names that fit no built-in pattern, such as S1, get
    // type Unknown with the magnet fields.
    for (const auto& c : cases)
        EXPECT_EQ(builtInFormat(c.name).text(), c.format) << c.name;
}

TEST(LatticeParser, GenomeParameterNamesUseShortestUniquePrefix) {
    const ParseFormat q = ParseFormat::parse("Quadrupole Length Field Angle Boundary Fringe");
    // The element name gets the shortest prefix of the field name that no other field name shares.
    // Length becomes L, while Field and Fringe need Fi and Fr.
    EXPECT_EQ(genomeParameterName("QF1", q, 1), "QF1L");
    EXPECT_EQ(genomeParameterName("QF1", q, 2), "QF1Fi");
    EXPECT_EQ(genomeParameterName("QF1", q, 5), "QF1Fr");
    const ParseFormat p = ParseFormat::parse("Parameter Value");
    EXPECT_EQ(genomeParameterName("x", p, 1), "x");
    const ParseFormat same = ParseFormat::parse("T Field Field");
    // When two fields share a name, no prefix is unique and the whole field name is used.
    EXPECT_EQ(genomeParameterName("a", same, 1), "aField");
    // The type name is the first field of the format and counts among the others.
    const struct {
        const char* format;
        std::size_t field;
        const char* name;
    } typed[] = {
        {"RF Radius Frequency", 1, "RF1Ra"},         {"RF Radius Frequency", 2, "RF1F"},
        {"Solenoid Radius Field Length", 1, "RF1R"}, {"Solenoid Radius Field Length", 3, "RF1L"},
        {"Solenoid Radius Field Sigma", 3, "RF1Si"}, {"Drift Length", 1, "RF1L"},
    };
    // "RF" starts with R, so Radius needs "Ra" while Frequency takes "F". "Solenoid" starts with
    // S, so Sigma needs "Si".
    for (const auto& c : typed)
        EXPECT_EQ(genomeParameterName("RF1", ParseFormat::parse(c.format), c.field), c.name) << c.format;
}

TEST(LatticeParser, QuadrupoleWithGenomeParameter) {
    Fixture f;
    // Level 999 of the range [1 2] gives the top value, 2. The value is then published as the
    // variable "QF1.Field".
    f.genome.set("QF1Fi", 999);
    auto m = f.run("QF1 0.3 [1 2]\n");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->type, "Quadrupole");
    EXPECT_DOUBLE_EQ(m->number("Length"), 0.3);
    EXPECT_DOUBLE_EQ(m->number("Field"), 2);
    EXPECT_DOUBLE_EQ(f.variables["QF1.Field"], 2);
    // A missing gene is added with a random level within the range.
    Fixture g;
    auto r = g.run("QD1 0.3 [1,2]");
    ASSERT_TRUE(r && g.genome.find("QD1Fi"));
    EXPECT_LE(r->number("Field"), -1); // QD: the field is negated
    EXPECT_GE(r->number("Field"), -2);
    EXPECT_TRUE(g.said("unfinished"));
}

TEST(LatticeParser, BendsGetTwistAndNegatedField) {
    Fixture f;
    f.run("VBD1 1 2 0.5\n");
    auto c = f.parser.findCell("VBD1");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->type, "SectorBend");
    EXPECT_DOUBLE_EQ(c->number("Field"), -2);
    EXPECT_DOUBLE_EQ(c->number("Angle"), 0.5);
    // The bend's field is negated (2 becomes -2), and a Twist of π/2 is added that the statement
    // never gave.
    EXPECT_DOUBLE_EQ(c->number("Twist"), 1.5707963267948966);
}

TEST(LatticeParser, DefinitionsListsAndCopies) {
    Fixture f;
    auto m = f.run("QF1 0.3 1\nD1 0.5\nQD1 0.3 1\nFODO: QF1, D1, QD1, D1;\n");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->name, "FODO");
    ASSERT_EQ(names(*m), (std::vector<std::string>{"QF1", "D1", "QD1", "D1"}));
    // Each position gets its own cell, so the repeated D1 is a separate copy with the same Length.
    EXPECT_NE(m->children[1], m->children[3]); // one of the two D1 is a copy
    EXPECT_DOUBLE_EQ(m->children[1]->number("Length"), 0.5);
    EXPECT_DOUBLE_EQ(m->children[3]->number("Length"), 0.5);

    // "3*FODO" repeats the four-element list into 12 children, and "-FODO" reverses its order.
    auto three = f.parser.parse("3*FODO");
    ASSERT_TRUE(three);
    EXPECT_EQ(three->children.size(), 12u);
    auto reversed = f.parser.parse("-FODO");
    ASSERT_TRUE(reversed);
    EXPECT_EQ(names(*reversed), (std::vector<std::string>{"D1", "QD1", "D1", "QF1"}));
}

TEST(LatticeParser, MirrorNegatesAnglesOnce) {
    Fixture f;
    auto m =
        f.run("D1 0.5\nB1: {SectorBend Length Field Angle}\nB1 1 0.2 0.3\n{}\nARC: D1, B1, D1;\nM: ~ARC;\n");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->name, "M");
    ASSERT_EQ(names(*m), (std::vector<std::string>{"D1", "B1_mirror", "D1"}));
    EXPECT_DOUBLE_EQ(m->children[1]->number("Angle"), -0.3);
    EXPECT_EQ(m->children[1]->type, "SectorBend");
    // The mirrored element is found by name the next time.
    auto again = f.parser.parse("~ARC");
    EXPECT_EQ(again->children[1], m->children[1]);
}

TEST(LatticeParser, MirroredCellMakesEachMirrorImageOnce) {
    Fixture f;
    f.run("QF1 0.3 1\nD1 0.5\nQD1 0.3 1\nFODO: QF1, D1, QD1, D1;\n");
    auto m = f.parser.parse("~FODO");
    ASSERT_TRUE(m);
    EXPECT_EQ(names(*m), (std::vector<std::string>{"QF1_mirror", "D1", "QD1_mirror", "D1"}));
    EXPECT_EQ(m->children[0]->type, "Quadrupole");
    EXPECT_DOUBLE_EQ(m->children[0]->number("Length"), 0.3);
    // Repeating "~FODO" reuses the quadrupole images, so each mirror image exists once per parser.
    auto again = f.parser.parse("~FODO");
    EXPECT_EQ(again->children[0], m->children[0]);
    EXPECT_EQ(again->children[2], m->children[2]);
}

// Mirror images have plain names, so that a text naming them defines them again; the image of an
// image is the original. Defining a name again with the same values asks nothing.
TEST(LatticeParser, MirrorImagesHavePlainNames) {
    Fixture f;
    // N mirrors M back, and its B1 child is the original B1 cell itself, not a new copy.
    auto m = f.run("{SectorBend Length Field Angle}\nB1 1 0.2 0.3\n{}\nD1 1\nA: D1, B1;\nM: ~A;\nN: ~M;\n");
    ASSERT_TRUE(m);
    EXPECT_EQ(names(*f.parser.findCell("M")), (std::vector<std::string>{"D1", "B1_mirror"}));
    EXPECT_DOUBLE_EQ(f.parser.findCell("B1_mirror")->number("Angle"), -0.3);
    ASSERT_EQ(names(*m), (std::vector<std::string>{"D1", "B1"}));
    EXPECT_EQ(m->children[1], f.parser.findCell("B1"));
    EXPECT_EQ(f.parser.parse("~B1_mirror"), f.parser.findCell("B1"));
    EXPECT_EQ(mirrorName("B1"), "B1_mirror");
    EXPECT_EQ(mirrorName("B1_mirror"), "B1");
    // mirrorName toggles the suffix, but a name that is nothing but the suffix gets it appended
    // rather than stripped to an empty name.
    EXPECT_EQ(mirrorName("_mirror"), "_mirror_mirror");

    // Redefining both names with the values they already hold matches the existing cells and warns
    // nothing. Changing B1's angle warns.
    f.run("{SectorBend Length Field Angle}\nB1_mirror 1 0.2 -0.3\nB1 1 0.2 0.3\n");
    EXPECT_FALSE(f.said("overwritten"));
    f.run("B1 1 0.2 0.4\n");
    EXPECT_TRUE(f.said("[WARNING] Element 'B1' overwritten"));
}

TEST(LatticeParser, ParametersAndInlineValues) {
    Fixture f;
    // A text of parameters alone yields a machine of type Parameter. The values are collected in a
    // separate cell, and quoted text is stored as text.
    auto m = f.run("L=1.5\nwidth='wide'\n");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->type, "Parameter");
    EXPECT_DOUBLE_EQ(f.variables["L"], 1.5);
    auto p = f.parser.parametersCell();
    EXPECT_EQ(p->name, "ParametersCell");
    EXPECT_EQ(p->type, "Parameters");
    EXPECT_DOUBLE_EQ(p->number("L"), 1.5);
    EXPECT_EQ(p->text("width"), "wide");
    // The Cish run hands "D1 #L*2#" over as pieces with the value substituted.
    f.parser.feed("D1 ");
    f.parser.feed("3");
    f.parser.feed("\n");
    auto d = f.parser.findCell("D1");
    ASSERT_TRUE(d);
    EXPECT_DOUBLE_EQ(d->number("Length"), 3);
    EXPECT_DOUBLE_EQ(f.variables["D1.Length"], 3);
}

TEST(LatticeParser, RenamingAndOverwriting) {
    Fixture f;
    // A single-element list renames B to A instead of wrapping it, so B is no longer found. A
    // keeps the Unknown type from B's name.
    f.run("B 0.5\nA: B;\n");
    EXPECT_TRUE(f.parser.findCell("A"));
    EXPECT_FALSE(f.parser.findCell("B"));
    EXPECT_EQ(f.parser.findCell("A")->type, "Unknown");
    f.run("D1 1\nD1 2\n");
    EXPECT_TRUE(f.said("[WARNING] Element 'D1' overwritten"));
    EXPECT_DOUBLE_EQ(f.parser.findCell("D1")->number("Length"), 2);
}

TEST(LatticeParser, ListWarnings) {
    Fixture f;
    // A trailing comma warns but the list still ends at the newline. The undefined D2 still
    // appears by name.
    auto m = f.run("D1 1\nL: D1, D2,\n");
    EXPECT_TRUE(f.said("[WARNING] Comma-separated list ends with empty item"));
    ASSERT_TRUE(m);
    EXPECT_EQ(names(*m), (std::vector<std::string>{"D1", "D2"}));
    Fixture g;
    g.run("L: D1,,D2;\n");
    EXPECT_TRUE(g.said("[WARNING] Missing element in comma separated list"));
}

TEST(LatticeParser, FormatsWithUnitsAndKeywords) {
    Fixture f;
    f.genome.set("S1R", 0);
    f.genome.set("S1F", 999);
    // With S1R at level 0 and S1F at level 999, Radius gives 10 cm = 0.1 m and Field gives 3.
    // "50cm" is converted to 0.5 m.
    auto m = f.run("{Solenoid(S) Radius(cm) Field(T) Length/m}\n{}\nD1 2\nS1 [10 20] [1,3] 50cm\nX1 1 2 3\n");
    auto s = f.parser.findCell("S1");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->type, "Solenoid");
    EXPECT_DOUBLE_EQ(s->number("Radius"), 0.1);
    EXPECT_DOUBLE_EQ(s->number("Field"), 3);
    EXPECT_DOUBLE_EQ(s->number("Length"), 0.5);
    EXPECT_EQ(f.parser.findCell("D1")->type, "Drift");    // "{}" cleared the current format
    EXPECT_EQ(f.parser.findCell("X1")->type, "Solenoid"); // S1's keyword format became current
    ASSERT_TRUE(m);
}

TEST(LatticeParser, TextValues) {
    Fixture f;
    // Double quotes keep inner spaces, a bare word is taken as text, and single quotes are
    // stripped.
    f.run("{Thing Mode File Other}\nT1 \"a b\" data.dat 'x'\n");
    auto t = f.parser.findCell("T1");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->text("Mode"), "a b");
    EXPECT_EQ(t->text("File"), "data.dat");
    EXPECT_EQ(t->text("Other"), "x");
}

TEST(LatticeParser, ControlCommands) {
    Fixture f;
    f.run("!MINVER 4.3\nD1 1\n");
    EXPECT_FALSE(f.parser.aborted());
    EXPECT_TRUE(f.parser.findCell("D1"));
    Fixture g;
    // feed returns 1 on the version abort, and nothing after the command is parsed, so D1 is never
    // defined.
    EXPECT_EQ(g.parser.feed("!MINVER 5.1\nD1 1\n"), 1);
    EXPECT_TRUE(g.parser.aborted());
    EXPECT_FALSE(g.parser.findCell("D1"));
    EXPECT_TRUE(g.said("Lattice needs Trakona version 5.1 or higher (you are using 4.44)"));
    Fixture h;
    h.run("!FOO\n");
    EXPECT_TRUE(h.said("[FATAL] Unknown control command !FOO"));
}

TEST(LatticeParser, UnparsableStatementIsFatal) {
    Fixture f;
    // A statement starting with a parenthesis cannot be parsed, and the parser reports the
    // statement and then a fatal text.
    f.run("D1 1\n(D1)x\n");
    EXPECT_TRUE(f.said("Cannot parse the following expression..."));
    EXPECT_TRUE(f.said("[FATAL]"));
}

TEST(LatticeParser, DefinitionsSpanLinesUpToTheirSemicolon) {
    Fixture f;
    // A definition continues across newlines until its semicolon, so the indented lines add to
    // LINE.
    auto m = f.run("D1 1\nD2 2\nLINE: D1,\n  D2,\n  D1;\n");
    ASSERT_TRUE(m);
    EXPECT_EQ(names(*m), (std::vector<std::string>{"D1", "D2", "D1"}));
}

// Short texts whose repetitions and lists would make hundreds of thousands of cells (copies of
// repeated cells included) stop at a fatal text with a bounded number of cells.
TEST(LatticeParser, ShortTextsCannotMakeMillionsOfCells) {
    // None of these texts is large on its own. The counts grow as later lines copy the repeated
    // cell A into each position or chain mirror images, and the parser must stop with at most
    // 100000 cells.
    const char* texts[] = {
        "D1 1\nA: 40000*D1;\nB: A,D1;\nC: A,D1;\nD: A,D1;\nE: A,D1;\n",
        "D1 1\nA: 199000*D1;\nB: A,D1;\nC: A,D1;\nD: A,D1;\nE: A,D1;\n",
        "HBF1 1 1 0.1\nA: 40000*HBF1;\nB: ~A;\nC: ~B;\nD: ~C;\nE: ~D;\n",
    };
    for (const char* text : texts) {
        Fixture f;
        f.run(text);
        EXPECT_TRUE(f.said("[FATAL] The lattice makes more cells")) << text;
        EXPECT_LE(f.parser.cells().size(), 100'000u) << text;
    }
}

TEST(LatticeParser, HugeRepetitionsAreRefused) {
    Fixture f;
    auto m = f.run("D1 1\nL: 2000000000*D1;\n");
    EXPECT_TRUE(f.said("[FATAL] The lattice makes more cells"));
    Fixture g;
    // 5000 leading '-' signs nest that many reversals, which must also end in a fatal text.
    std::string deep(5000, '-');
    g.run("D1 1\n" + deep + "D1\n");
    EXPECT_TRUE(g.said("[FATAL]"));
    // Few cells, but each position copies a quarter megabyte of text: bounded by bytes.
    const std::string big = "{Drift Length Note}\nD1 1 '" + std::string(1 << 18, 'x') + "'\n";
    Fixture h;
    h.run(big + "L: 1100*D1;\n");
    EXPECT_TRUE(h.said("[FATAL] The lattice's cells need more memory than the program allows (256 MB)"));
    EXPECT_FALSE(h.said("[FATAL] The lattice makes more cells"));
    Fixture k;
    k.run(big + "L: 100*D1;\n");
    EXPECT_FALSE(k.said("[FATAL]"));
}

} // namespace
} // namespace trakona
