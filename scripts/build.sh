#!/usr/bin/env bash
# build.sh release|asan : configures and builds one of the two project builds.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:-release}
jobs=$(nproc)
case "$kind" in
  release) cmake -S "$top" -B "$top/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null ;;
  asan)    cmake -S "$top" -B "$top/build/asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
                 -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DFUZZ=ON >/dev/null ;;
  *) echo "usage: build.sh release|asan" >&2; exit 2 ;;
esac
cmake --build "$top/build/$kind" -j "$jobs"
