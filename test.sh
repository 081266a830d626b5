#!/usr/bin/env bash
# Installs what is missing, builds the Release and the sanitizer build, runs every test of both.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh" release
"$top/scripts/build.sh" asan
status=0
echo "=== Release build tests"
(cd "$top/build/release" && ctest --output-on-failure -j "$(nproc)") || status=1
echo "=== AddressSanitizer + UBSan build tests"
(cd "$top/build/asan" && ctest --output-on-failure -j "$(nproc)") || status=1
exit $status
