#include "progress.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

double leading_decimal(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) {
        ++i;
    }
    // Collect the longest prefix of the shape [sign] digits [. digits] [e [sign] digits].
    std::size_t start = i;
    auto digits = [&](std::size_t& at) {
        std::size_t from = at;
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
            ++at;
        }
        return at - from;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    std::size_t mantissa = digits(i);
    if (i < text.size() && text[i] == '.') {
        std::size_t after = i + 1;
        std::size_t fraction = digits(after);
        // A lone "." has no digits on either side and is not a number.
        if (mantissa + fraction > 0) {
            i = after;
            mantissa += fraction;
        }
    }
    if (mantissa == 0) {
        return 0;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t at = i + 1;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
            ++at;
        }
        if (digits(at) > 0) {
            i = at;
        }
    }
    // Example: "35.5e2" reads 3550, which parse_progress clamps to 100; "1e" drops the bare
    // exponent and reads 1; "0x10" stops at the x and reads 0; "1e999" overflows to infinity and
    // reads 0.
    double value = std::strtod(text.substr(start, i - start).c_str(), nullptr);
    return std::isfinite(value) ? value : 0;
}

double job_fraction(int index, int count, double percent) {
    if (count <= 0) {
        return 0;
    }
    // Example: task 1 of 4 at 50 percent gives (1 + 0.5) / 4 = 0.375.
    return (index + percent / 100.0) / count;
}

std::string first_word(const std::string& line) {
    // With no blank, find gives npos and the whole line is kept.
    return line.substr(0, line.find(' '));
}

ProgressReport parse_progress(std::istream& in, bool want_words) {
    ProgressReport report;
    const int last_line = want_words ? progress_word_lines.back() : 7;
    std::string line;
    for (int number = 1; number <= last_line && std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // Truncation comes before the search, so a "%" beyond 511 characters is not seen.
        if (line.size() > progress_line_max) {
            line.resize(progress_line_max);
        }
        if (number == 7) {
            std::size_t percent_sign = line.find('%');
            if (percent_sign != std::string::npos) {
                // An estimate can overshoot; a task is never more than done or less than begun.
                report.percent = std::clamp(leading_decimal(line.substr(0, percent_sign)), 0.0, 100.0);
            }
        }
        auto slot = std::find(progress_word_lines.begin(), progress_word_lines.end(), number);
        if (slot != progress_word_lines.end()) {
            report.words[slot - progress_word_lines.begin()] = first_word(line);
        }
    }
    return report;
}
