/*
 * Checks how the wrapper's arguments are joined to a task's command line and then split into an
 * argument vector.
 */
#include "command_line.h"

#include <gtest/gtest.h>

namespace {

TEST(WrapperCommandLine, WrapperArgumentsFollowDirectlyAndAreBlankSeparated) {
    const char* argv[] = {"wrapper", "x", "y"};
    EXPECT_EQ(join_command_line("-a", 3, argv), "-ax y");
    EXPECT_EQ(join_command_line("", 3, argv), "x y");
    EXPECT_EQ(join_command_line("-a", 1, argv), "-a");
    // A blank already ending the base is kept, and none is added.
    EXPECT_EQ(join_command_line("-a ", 2, argv), "-a x");
}

TEST(WrapperCommandLine, SplitsLikeTheBoincLibrary) {
    using Args = std::vector<std::string>;
    EXPECT_EQ(split_command_line("/p", ""), Args{"/p"});
    EXPECT_EQ(split_command_line("/p", "  -a  b "), (Args{"/p", "-a", "b"}));
    EXPECT_EQ(split_command_line("/p", "\"two words\" x"), (Args{"/p", "two words", "x"}));
}

TEST(WrapperCommandLine, ManyShortArgumentsFit) {
    std::string line;
    for (int i = 0; i < 5000; ++i) {
        line += "a ";
    }
    // 5000 "a " pairs make a 10000-character line, so the split array has 10000 / 2 + 2 = 5002
    // slots; the 5000 arguments plus the program give 5001.
    EXPECT_EQ(split_command_line("/p", line).size(), 5001u);
    EXPECT_EQ(split_command_line("/p", "a b c").size(), 4u);
}

} // namespace
