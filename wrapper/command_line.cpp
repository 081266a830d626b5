#include "command_line.h"

#include <boinc/str_util.h>

std::string join_command_line(const std::string& base, int argc, const char* const* argv) {
    std::string line = base;
    for (int i = 1; i < argc; ++i) {
        line += argv[i];
        if (i < argc - 1) {
            line += ' ';
        }
    }
    return line;
}

std::vector<std::string> split_command_line(const std::string& program, const std::string& line) {
    // The library splits in place into a caller-given array; size both for the worst case (every
    // other character an argument) so that no command line can overflow them.
    std::vector<char> text(line.begin(), line.end());
    text.push_back('\0');
    std::vector<char*> pieces(line.size() / 2 + 2, nullptr);
    int count = parse_command_line(text.data(), pieces.data());
    std::vector<std::string> args{program};
    for (int i = 0; i < count; ++i) {
        args.emplace_back(pieces[i]);
    }
    return args;
}
