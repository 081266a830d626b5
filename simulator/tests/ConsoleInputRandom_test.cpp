// Seeded random answers to the console prompts: the prompt either returns an acceptable value or
// gives up after eleven wrong answers, and it reads exactly as many lines as it asked for.
#include "M317TestSupport.h"
#include "SConsole.h"
#include "SExceptions.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace m317test;

TEST(ConsoleInputRandom, NumberPromptAlwaysEndsWithAnAcceptableValueOrGivesUp) {
    std::mt19937 random(317);
    const std::string alphabet = "0123456789 .-+eE\tx,d";
    for (int round = 0; round < 400; ++round) {
        std::vector<std::string> lines;
        std::string script;
        const int count = int(random() % 14);
        for (int l = 0; l < count; ++l) {
            std::string line;
            const int length = int(random() % 8);
            for (int c = 0; c < length; ++c)
                line += alphabet[random() % alphabet.size()];
            lines.push_back(line);
            script += line + '\n';
        }
        lines.push_back("TAIL");
        CapturedStdout screen;
        ScriptedStdin in(script + "TAIL\n");
        std::size_t corrections = 0;
        auto countCorrections = [&] {
            for (std::size_t at = screen.str().find("* Please correct *"); at != std::string::npos;
                 at = screen.str().find("* Please correct *", at + 1))
                ++corrections;
        };
        try {
            const double v = eConsole.f64Input("N", -5, 50, 1234);
            EXPECT_TRUE(v == 1234 || (v >= -5 && v <= 50)) << script;
            countCorrections();
            ASSERT_LT(corrections, lines.size()) << script;
            if (v != 1234) {
                // Exactly the wrong answers and the accepted one were read.
                std::string rest;
                std::getline(std::cin, rest);
                EXPECT_EQ(rest, lines[corrections + 1]) << script;
            } else {
                EXPECT_NE(lines[corrections].find('d'), std::string::npos) << script;
            }
        } catch (const EEErrorUserInput&) {
            countCorrections();
            EXPECT_EQ(corrections, 11u) << script;
        }
    }
}
