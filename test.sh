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
failed_kinds=()
echo "=== Release build tests"
(cd "$top/build/release" && ctest --output-on-failure -j "$(nproc)") || failed_kinds+=(release)
echo "=== AddressSanitizer + UBSan build tests"
(cd "$top/build/asan" && ctest --output-on-failure -j "$(nproc)") || failed_kinds+=(asan)
echo "=== ThreadSanitizer build: threaded tracking"
(cd "$top/build/tsan" && TSAN_OPTIONS=halt_on_error=1 beam/beam_threads_tsan_tests) || status=1
# A failure scrolls far up in a long log: name the failed tests again at the end and run each once
# more, one at a time, with its output (the status stays failed whatever the second run shows).
for kind in "${failed_kinds[@]}"; do
    status=1
    echo "=== Failed in the $kind build:"
    cat "$top/build/$kind/Testing/Temporary/LastTestsFailed.log" 2>/dev/null
    echo "=== The same once more, one at a time:"
    (cd "$top/build/$kind" && ctest --rerun-failed --output-on-failure) || true
done
exit $status
