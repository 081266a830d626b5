// Whole lattice texts through the Cish language and the statement parser; the example lattices;
// the text dump read back; listing and choosing lattices.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/tests/CapturedMessages.h"
#include "lattice/LatticeInterpreter.h"
#include "lattice/Lattices.h"
#include "physics/CellTree.h"

namespace trakona {
namespace {

namespace fs = std::filesystem;

// The example lattices are found relative to this source file, so these tests need the source tree
// present when they run.
const fs::path kExamples = fs::path(__FILE__).parent_path() / "../../../examples/trakona/lattices";

// A fresh folder for one test, removed afterwards.
struct ScratchFolder {
    // The process id and the test name go into the folder name, so concurrent runs and different
    // tests never share a scratch folder.
    fs::path path =
        fs::temp_directory_path() / ("lattice_interpreter_test_" + std::to_string(::getpid()) + "_" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    ScratchFolder() { fs::create_directories(path); }
    ~ScratchFolder() { fs::remove_all(path); }
    std::string read(const char* name) const {
        std::ifstream in(path / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

bool said(const CapturedMessages& m, std::string_view part) {
    for (const auto& t : m.texts)
        if (t.find(part) != std::string::npos) return true;
    return false;
}

// Only direct children are compared, attribute by attribute in order. Numbers may differ by a
// relative 1e-5, allowing for values that pass through text.
void expectSameMachine(const Cell& a, const Cell& b) {
    ASSERT_EQ(a.children.size(), b.children.size());
    for (std::size_t i = 0; i < a.children.size(); ++i) {
        const Cell& x = *a.children[i];
        const Cell& y = *b.children[i];
        EXPECT_EQ(x.name, y.name);
        EXPECT_EQ(x.type, y.type);
        ASSERT_EQ(x.attributes.size(), y.attributes.size()) << x.name;
        for (std::size_t k = 0; k < x.attributes.size(); ++k) {
            EXPECT_EQ(x.attributes[k].name, y.attributes[k].name);
            EXPECT_EQ(x.attributes[k].kind, y.attributes[k].kind);
            EXPECT_NEAR(x.attributes[k].number, y.attributes[k].number,
                        1e-5 * std::fabs(x.attributes[k].number));
            EXPECT_EQ(x.attributes[k].text, y.attributes[k].text);
        }
    }
}

TEST(LatticeInterpreter, InlineExpressionsAndPublishedAttributes) {
    CapturedMessages m;
    Genome g;
    // Text between '#' signs is evaluated as Cish. D2 reads D1.Length (3) back and gets 4, so a
    // defined element's attributes are visible to later expressions.
    auto r = interpretText("L=1.5\nD1 #L*2#\nD2 #D1.Length+1#\nline: D1, D2;\n", g, "test");
    ASSERT_TRUE(r.machine);
    EXPECT_EQ(r.machine->name, "test");
    ASSERT_EQ(r.machine->children.size(), 2u);
    EXPECT_DOUBLE_EQ(r.machine->children[0]->number("Length"), 3);
    EXPECT_DOUBLE_EQ(r.machine->children[1]->number("Length"), 4); // D1.Length read back from Cish
    EXPECT_DOUBLE_EQ(r.parameters->number("L"), 1.5);
}

TEST(LatticeInterpreter, SingleElementIsWrappedAndUnfinishedStatementParsed) {
    CapturedMessages m;
    Genome g;
    // A lone element without a line definition still becomes the machine, named after the lattice.
    // The missing newline raises the unfinished warning, and the range [1 2] adds one gene, D1L.
    auto r = interpretText("D1 [1 2]", g, "lone");
    ASSERT_TRUE(r.machine);
    EXPECT_TRUE(
        said(m, "[WARNING] The following parsing element was unfinished and could be ignored.\nD1 [1 2]"));
    EXPECT_EQ(r.machine->name, "lone");
    ASSERT_EQ(r.machine->children.size(), 1u);
    EXPECT_EQ(g.size(), 1u);
    ASSERT_EQ(r.parameterValues.size(), 1u);
    EXPECT_EQ(r.parameterValues[0].first, "D1L");
}

TEST(LatticeInterpreter, MinimumVersionAbortsWithoutFatal) {
    CapturedMessages m;
    Genome g;
    // A minimum version above the running one yields no machine and no fatal text. A text that
    // defines nothing, by contrast, ends with a fatal text.
    auto r = interpretText("!MINVER 9\nD1 1\n", g, "new");
    EXPECT_FALSE(r.machine);
    EXPECT_FALSE(said(m, "[FATAL]"));
    auto e = interpretText("#// only a comment\n", g, "empty");
    EXPECT_FALSE(e.machine);
    EXPECT_TRUE(said(m, "[FATAL] parser.machine is still NULL"));
}

TEST(LatticeInterpreter, ExamplesInterpretAndRoundTripThroughTheDump) {
    CapturedMessages m;
    int count = 0;
    // Each file is interpreted by its stem, then its mirrorTree dump is interpreted again into a
    // fresh genome. The second pass must raise no warning and must give the same machine.
    for (const auto& entry : fs::directory_iterator(kExamples)) {
        const std::string name = entry.path().stem().string();
        Genome g;
        auto r = interpretLattice(name, g, {}, kExamples.string());
        ASSERT_TRUE(r.machine) << name;
        EXPECT_FALSE(r.machine->children.empty()) << name;
        for (const auto& t : m.texts)
            EXPECT_EQ(t.find("[FATAL]"), std::string::npos) << name << ": " << t;
        // The dump is lattice text that gives the same machine again, without a question.
        m.texts.clear();
        Genome again;
        auto back = interpretText(dumpCellTree(*mirrorTree(r.machine)), again, name);
        ASSERT_TRUE(back.machine) << name;
        expectSameMachine(*r.machine, *back.machine);
        for (const auto& t : m.texts)
            EXPECT_EQ(t.find("[WARNING]"), std::string::npos) << name << ": " << t;
        ++count;
    }
    // At least four example lattices must be present, so an empty or misplaced folder fails here.
    EXPECT_GE(count, 4);
}

TEST(LatticeInterpreter, ExampleMachinesHaveTheirShapes) {
    CapturedMessages m;
    Genome g;
    auto ring = interpretLattice("fodo_ring", g, {}, kExamples.string());
    ASSERT_TRUE(ring.machine);
    // 3*FODO (12), ARC (3), -FODO (4), ~ARC (3).
    ASSERT_EQ(ring.machine->children.size(), 22u);
    EXPECT_EQ(ring.machine->children[13]->name, "B1");
    EXPECT_EQ(ring.machine->children[20]->name, "B1_mirror");
    EXPECT_DOUBLE_EQ(ring.machine->children[20]->number("Angle"),
                     -ring.machine->children[13]->number("Angle"));
    EXPECT_EQ(ring.machine->children[15]->name, "D1"); // -FODO starts with D1
    EXPECT_DOUBLE_EQ(ring.machine->children[2]->number("Field"), -2.5);
    // Every position is its own cell.
    for (std::size_t i = 0; i < 22; ++i)
        for (std::size_t j = i + 1; j < 22; ++j)
            EXPECT_NE(ring.machine->children[i], ring.machine->children[j]);

    Genome lg;
    auto linac = interpretLattice("rf_linac", lg, {}, kExamples.string());
    ASSERT_TRUE(linac.machine);
    EXPECT_EQ(linac.machine->children[0]->type, "Synchronous-particle");
    EXPECT_EQ(linac.machine->children[0]->text("species"), "mu+");
    // 200e6 times the elementary charge is 200 MeV in joules, so the example's energy is stored in
    // joules.
    EXPECT_NEAR(linac.machine->children[0]->number("Energy"), 200e6 * 1.602176462e-19, 1e-20);
    EXPECT_TRUE(lg.find("S2F") && lg.find("RF3V") && lg.find("RF1P"));
    EXPECT_DOUBLE_EQ(linac.machine->children[3]->number("Frequency"), 201.25e6);
    EXPECT_DOUBLE_EQ(linac.parameters->number("allow_nu_mu"), 0);
    EXPECT_TRUE(linac.parameters->has("allow_nu_mu"));
}

TEST(LatticeInterpreter, LatticeNamesStayInTheFolder) {
    CapturedMessages m;
    Genome g;
    // A name that climbs out of the folder is refused with its own message. A name with no file
    // behind it ends in a fatal text instead.
    EXPECT_FALSE(interpretLattice("../secret", g, {}, kExamples.string()).machine);
    EXPECT_TRUE(said(m, "Refused file name"));
    EXPECT_FALSE(interpretLattice("missing", g, {}, kExamples.string()).machine);
    EXPECT_TRUE(said(m, "[FATAL] Machine lattice file"));
}

// The parse report and the text-stream log as they stand on disk when a fatal text is shown: a
// fatal text may end the program there and then.
TEST(LatticeInterpreter, ParseReportIsOnDiskWhenAFatalTextIsShown) {
    // Each case pairs a lattice, the start of its first fatal text, and a piece the parse report
    // must already contain when that text is shown.
    const struct {
        const char* lattice;
        const char* fatal;
        const char* reported;
    } cases[] = {
        {"D1 1\n%%%\nline: D1;\n", "[FATAL]", "Cannot parse '%%%'"},
        {"D1 1\n!BOGUS\n", "[FATAL] Unknown control command !BOGUS", "'!BOGUS"},
        {"#// only a format\n{Drift Length}\n", "[FATAL] parser.machine is still NULL",
         "Parse format {Drift Length}"},
    };
    ScratchFolder dir;
    const fs::path cwd = fs::current_path();
    // Both logs are written under fixed names in the current directory, so the test works inside
    // its scratch folder and restores the old directory at the end.
    fs::current_path(dir.path);
    for (const auto& c : cases) {
        fs::remove("PARSEreport.log");
        fs::remove("parser.parsetextstream.log");
        std::string report, stream;
        bool fatal = false;
        // The sink snapshots both files at the first matching fatal text only and ignores later
        // texts. The previous sink is restored after each case.
        const MessageSink previous = setMessageSink([&](const std::string& text, bool) {
            if (text.rfind(c.fatal, 0) != 0 || fatal) return;
            fatal = true;
            report = dir.read("PARSEreport.log");
            stream = dir.read("parser.parsetextstream.log");
        });
        Genome g;
        InterpretOptions o;
        o.parseReport = true;
        interpretText(c.lattice, g, "bad", o);
        setMessageSink(previous);
        EXPECT_TRUE(fatal) << c.lattice;
        EXPECT_NE(report.find(c.reported), std::string::npos) << c.lattice << report;
        EXPECT_NE(stream.find("\x95"), std::string::npos) << c.lattice;
    }
    fs::current_path(cwd);
}

TEST(LatticeInterpreter, UpperCaseExtensionIsListedAndOpened) {
    CapturedMessages m;
    ScratchFolder dir;
    // The listing must find the file despite the ".TXT" extension in upper case, and opening it by
    // stem must work too.
    std::ofstream(dir.path / "Loud.TXT") << "D1 1\nloud: D1;\n";
    const std::string folder = dir.path.string();
    EXPECT_EQ(preferredLattices("none", folder), std::vector<std::string>{"Loud"});
    Genome g;
    const auto r = interpretLattice("Loud", g, {}, folder);
    ASSERT_TRUE(r.machine);
    EXPECT_EQ(r.machine->children.size(), 1u);
    EXPECT_FALSE(said(m, "[FATAL]"));
}

TEST(Lattices, ListingPreferredChoiceAndCache) {
    const fs::path dir = fs::temp_directory_path() / ("lattices_test_" + std::to_string(::getpid()));
    // A directory named sub.txt, a name starting with '_', and a .dat file are all left out. The
    // rest are listed in byte order, upper case first.
    fs::create_directories(dir / "sub.txt");
    for (const char* n : {"alpha.txt", "Beta.txt", "_hidden.txt", "notes.dat"})
        std::ofstream(dir / n) << "D1 1\n";
    const std::string folder = dir.string();
    auto all = preferredLattices("none", folder);
    EXPECT_EQ(all, (std::vector<std::string>{"Beta", "alpha"}));
    // The preferred list is split on commas with spaces trimmed and matched ignoring case. Names
    // absent from the folder, such as gamma, are dropped.
    EXPECT_EQ(preferredLattices(" beta , gamma", folder), (std::vector<std::string>{"Beta"}));
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(chooseLattice("BETA", folder), "Beta");
    // latticePresent returns 2 for "forget", 1 for a listed name and 0 otherwise. The listing is
    // cached per folder, so gamma is seen only after "forget" clears the cache.
    EXPECT_EQ(latticePresent("forget", folder), 2);
    EXPECT_EQ(latticePresent("ALPHA", folder), 1);
    std::ofstream(dir / "gamma.txt") << "D1 1\n";
    EXPECT_EQ(latticePresent("gamma", folder), 0); // the cached list
    EXPECT_EQ(latticePresent("forget", folder), 2);
    EXPECT_EQ(latticePresent("gamma", folder), 1);
    EXPECT_EQ(latticePresent(nullptr, folder), 0);
    // Clearing the cache before removing the folder stops the stale listing from reaching later
    // tests.
    latticePresent("forget");
    fs::remove_all(dir);
}

} // namespace
} // namespace trakona
