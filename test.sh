#!/usr/bin/env bash
# Installs what is missing, builds the Release and the sanitizer build, runs every test of both,
# and runs the tests of threaded tracking in a ThreadSanitizer build of just those tests.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh" release
"$top/scripts/build.sh" asan
"$top/scripts/build.sh" tsan
status=0
echo "=== Release build tests"
(cd "$top/build/release" && ctest --output-on-failure -j "$(nproc)") || status=1
echo "=== AddressSanitizer + UBSan build tests"
(cd "$top/build/asan" && ctest --output-on-failure -j "$(nproc)") || status=1
echo "=== ThreadSanitizer build: threaded tracking"
(cd "$top/build/tsan" && TSAN_OPTIONS=halt_on_error=1 beam/beam_threads_tsan_tests) || status=1
exit $status
