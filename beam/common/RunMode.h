// The three run modes of trakona, with the values the command line and the files use.
#pragma once

namespace trakona {

enum class RunMode { Graphics = 0, Console = 1, Background = 2 };

} // namespace trakona
