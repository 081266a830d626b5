#!/usr/bin/env bash
# build.sh release|asan|tsan : configures and builds one of the project builds (tsan: only the
# threaded-tracking tests, with ThreadSanitizer).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:-release}
jobs=$(nproc)
# The sanitizer build's test programs use a precompiled header; ccache (when it is the compiler
# launcher) caches compiles that use one only with these sloppiness settings.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:+$CCACHE_SLOPPINESS,}pch_defines,time_macros"
# The sanitizer builds keep only line tables as debug information: enough for stack traces with
# files and lines, and far cheaper to compile and link than full debug information.
sanitizer_flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
                 "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -gline-tables-only -DNDEBUG"
                 "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -gline-tables-only -DNDEBUG")
case "$kind" in
  release) cmake -S "$top" -B "$top/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null ;;
  asan)    cmake -S "$top" -B "$top/build/asan" -G Ninja "${sanitizer_flags[@]}" -DFUZZ=ON >/dev/null ;;
  tsan)    cmake -S "$top" -B "$top/build/tsan" -G Ninja "${sanitizer_flags[@]}" -DTSAN=ON >/dev/null
           exec cmake --build "$top/build/tsan" -j "$jobs" --target beam_threads_tsan_tests ;;
  *) echo "usage: build.sh release|asan|tsan" >&2; exit 2 ;;
esac
cmake --build "$top/build/$kind" -j "$jobs"
