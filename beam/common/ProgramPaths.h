// File names that lattices and downloaded files name (data files, output files, lattice names)
// are kept inside the program's folders: a name is taken relative to its folder, backslashes
// count as folder separators, and absolute names or names with a ".." part are refused.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace trakona {

// Whether the name stays inside whatever folder it is taken relative to: not empty, not absolute
// (no leading separator, no drive letter), no "..", no NUL byte.
bool isContainedName(std::string_view name);

// folder + "/" + name with backslashes turned into "/", or none after a warning naming `what`
// ("[WARNING] Refused file name ...") when the name would reach outside the folder.
std::optional<std::string> programFilePath(std::string_view folder, std::string_view name,
                                           std::string_view what);

} // namespace trakona
