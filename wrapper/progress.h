// The simulator's progress file "eProgress.txt": line 7 begins with the percentage done of the
// current task followed by "%"; some later lines begin with words a screensaver shows.
#pragma once

#include <array>
#include <istream>
#include <optional>
#include <string>

// Longest line kept; the rest of a longer line is ignored.
inline constexpr std::size_t progress_line_max = 511;

// The lines whose first words are shown, in the order of the shared-memory text fields.
inline constexpr std::array<int, 17> progress_word_lines{13, 15, 17, 18, 19, 21, 22, 23, 24,
                                                         26, 27, 28, 29, 31, 32, 33, 34};

struct ProgressReport {
    // Percentage done of the current task, present when line 7 holds a "%"; always in [0, 100].
    std::optional<double> percent;
    // First word of each line of progress_word_lines (empty when the file is shorter).
    std::array<std::string, progress_word_lines.size()> words;
};

// Reads a progress file. When `want_words` is false the reading stops after line 7.
ProgressReport parse_progress(std::istream& in, bool want_words);

// The text before the first "%", read as a decimal number: leading blanks skipped, the longest
// leading number taken, 0 when there is none. Not-a-number, infinities and hexadecimal forms are
// not decimal numbers and read as 0.
double leading_decimal(const std::string& text);

// Fraction done of the whole job while task `index` (from 0) of `count` is at `percent`.
double job_fraction(int index, int count, double percent);

// First word of a line: the text up to the first blank.
std::string first_word(const std::string& line);
