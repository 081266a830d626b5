// The optimised reducer against the slow, literal one, and the cost of comment and white-space
// runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "CishLiteralReducer.h"
#include "lattice/Cish.h"
#include "lattice/CishReducer.h"
#include "lattice/CishTokenizer.h"
#include "common/tests/CapturedMessages.h"

namespace trakona {
namespace {

namespace fs = std::filesystem;
const fs::path kCorpus = fs::path(__FILE__).parent_path() / "corpus";

// The dump of every top-level node after reducing the text's tokens with one of the reducers.
std::string reduced(Cish& env, std::string_view text, int flags, const char* const delimiters[2],
                    bool literal) {
    CishTokenizerSetup setup{delimiters[0], delimiters[1], flags, &env.fragments()};
    auto nodes = cishTokenize(&env, text, setup);
    if (literal)
        test::LiteralReducer(&env, nodes, env.operators()).run();
    else
        EXPECT_TRUE(cishReduce(&env, nodes, env.operators(), UINT64_MAX));
    std::string dump;
    for (const auto& n : nodes)
        dump += cishDumpTree(env, *n);
    return dump;
}

void expectSameTrees(std::string_view text, int flags, const char* const delimiters[2],
                     const std::string& what) {
    Cish env(delimiters[0], delimiters[1], flags);
    EXPECT_EQ(reduced(env, text, flags, delimiters, false), reduced(env, text, flags, delimiters, true))
        << what;
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The fuzz corpora of the Cish language (first byte: flags and delimiters, as the fuzz target
// reads them) and of lattices, each cut to its first kilobyte so that the literal reducer stays
// quick, and texts of long comment and white-space runs.
TEST(CishReducer, SameTreesAsTheLiteralReducer) {
    static const char* const delimiters[4][2] = {{"#", "#"}, {"", ""}, {"<%", "%>"}, {"@", "@"}};
    int files = 0;
    for (const auto& e : fs::directory_iterator(kCorpus / "cish")) {
        const std::string data = readFile(e.path());
        if (data.empty()) continue;
        const auto mode = static_cast<unsigned char>(data[0]);
        expectSameTrees(std::string_view(data).substr(1, 1000), mode & 3, delimiters[(mode >> 2) & 3],
                        e.path().filename().string());
        ++files;
    }
    for (const auto& e : fs::directory_iterator(kCorpus / "lattice")) {
        const std::string data = readFile(e.path());
        expectSameTrees(std::string_view(data).substr(0, 1000), 3, delimiters[0],
                        e.path().filename().string());
        ++files;
    }
    EXPECT_GE(files, 10);
    std::string comments, blanks, toggles;
    for (int i = 0; i < 60; ++i) {
        comments += "#// comment " + std::to_string(i) + "\n";
        blanks += i % 7 ? "#   \n" : "#x = x + 1; /* c */ // d\n\n";
        toggles += "# # #a=1;# #\t#";
    }
    expectSameTrees(comments + "D1 #x#\n" + comments, 3, delimiters[0], "comment lines");
    expectSameTrees(blanks + "S1 #x*2# [1 2]\n", 3, delimiters[0], "blank code lines");
    expectSameTrees(toggles, 3, delimiters[0], "delimiter runs");
    expectSameTrees("x = 1; /* a */ /* b */ // c\n  y = x , 2 ;" + blanks, 0, delimiters[0], "code");
}

// Comment and white-space runs cost work in proportion to their length: lattices of many
// thousand such lines parse within the allowance for their tokens alone.
TEST(CishReducer, CommentAndWhiteSpaceRunsCostLinearWork) {
    const struct {
        const char* line;
        const char* what;
    } kinds[] = {
        {"#// a comment line of a well documented lattice\n", "comment lines"},
        {"#   \n", "blank code lines"},
        {"# # # # \n", "delimiter runs"},
        {"#/* a */ /* b */\n", "block comments"},
    };
    for (const auto& k : kinds) {
        std::string text;
        for (int i = 0; i < 20000; ++i)
            text += k.line;
        text += "D1 1\n";
        for (int i = 0; i < 2000; ++i)
            text += k.line;
        CapturedMessages m;
        Cish env("#", "#", 3);
        CishLimits limits;
        limits.parseWorkBase = 0;
        limits.parseWorkPerToken = 200;
        env.setLimits(limits);
        std::string received;
        env.setTextHandler([&](const std::string& piece) {
            received += piece;
            return 0;
        });
        env.run(text);
        EXPECT_TRUE(m.texts.empty()) << k.what << ": " << (m.texts.empty() ? "" : m.texts.front());
        EXPECT_NE(received.find("D1 1"), std::string::npos) << k.what;
    }
}

} // namespace
} // namespace trakona
