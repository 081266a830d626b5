// Splits a text into Cish tokens: code and text pieces are told apart by two mode delimiters; code is
// read as numbers, comments, the environment's fragments and identifiers, everything else is text.
#pragma once

#include "CishNode.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace trakona {

struct CishTokenizerSetup {
    std::string_view startDelimiter; // switches away from the start mode
    std::string_view endDelimiter;   // switches back to it
    int flags = 0; // bit 0: start in text mode; bit 1: every newline returns to the start mode
    const std::vector<std::string>* fragments = nullptr;
    size_t maxTokens = SIZE_MAX; // tokenizing stops after this many tokens
};

constexpr int CISH_START_IN_TEXT = 1;
constexpr int CISH_NEWLINE_RESETS = 2;

// Tokens of `text` in order; their source views point into `text`, which must outlive them. When
// the text holds more than setup.maxTokens tokens, only the first ones are returned and `overflow` is set.
std::vector<std::unique_ptr<CishNode>>
cishTokenize(Cish* env, std::string_view text, const CishTokenizerSetup& setup, bool* overflow = nullptr);

} // namespace trakona
