#include "M317CheckSum.h"

#include <gtest/gtest.h>

// Values as zlib.crc32 gives them, read as signed 32-bit numbers: the project's server computes the
// check values the same way.
TEST(M317CheckSum, MatchesTheStandardCrc32) {
    const struct {
        std::string text;
        int32_t expected;
    } cases[] = {
        {"", 0},
        {"123456789", -873187034}, // 0xCBF43926, the CRC-32 check value
        {" 1000 2 0 0 0 0.1 -0.01 0 500 100000 0 12345", -1388175216},
        {std::string("a\0b", 3), 0x15E87871 /* bytes, NUL included */},
    };
    for (const auto& c : cases)
        EXPECT_EQ(i32CalculateCheckSum(c.text), c.expected) << '"' << c.text << '"';
}

TEST(M317CheckSum, EveryChangedCharacterChangesTheValue) {
    const std::string text = " 1000 2 0 0 0 0.1 -0.01 0 500 100000 0 12345";
    const int32_t original = i32CalculateCheckSum(text);
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::string changed = text;
        changed[i] = static_cast<char>(changed[i] ^ 0x01);
        EXPECT_NE(i32CalculateCheckSum(changed), original) << "position " << i;
    }
}
