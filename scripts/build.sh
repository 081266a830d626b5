#!/usr/bin/env bash
# build.sh release|asan|tsan : configures and builds one of the project builds (tsan: only the
# threaded-tracking tests, with ThreadSanitizer).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:-release}
jobs=$(nproc)
case "$kind" in
  release) cmake -S "$top" -B "$top/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null ;;
  asan)    cmake -S "$top" -B "$top/build/asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
                 -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DFUZZ=ON >/dev/null ;;
  tsan)    cmake -S "$top" -B "$top/build/tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
                 -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTSAN=ON >/dev/null
           exec cmake --build "$top/build/tsan" -j "$jobs" --target beam_threads_tsan_tests ;;
  *) echo "usage: build.sh release|asan|tsan" >&2; exit 2 ;;
esac
cmake --build "$top/build/$kind" -j "$jobs"
