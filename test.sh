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
# A failure scrolls far up in a long log: name the failed tests again at the end, run each once
# more, one at a time, and then show the end of what each printed when it failed (ctest's log of
# the first run, which the rerun overwrites). The status stays failed whatever the rerun shows.
first_run_output() {
    awk -v failed="$(cut -d: -f2 "$1/LastTestsFailed.log")" '
        BEGIN { n = split(failed, names, "\n"); for (i = 1; i <= n; i++) wanted[names[i]] = 1 }
        /^[0-9]+\/[0-9]+ Testing: |^End testing: / { show = 0 }
        /^[0-9]+\/[0-9]+ Test: / { name = $0; sub(/^[^:]*: /, "", name); show = name in wanted }
        show { print }' "$1/LastTest.log" | tail -n 80
}
for kind in "${failed_kinds[@]}"; do
    status=1
    log_dir=$top/build/$kind/Testing/Temporary
    echo "=== Failed in the $kind build:"
    cat "$log_dir/LastTestsFailed.log" 2>/dev/null
    first=$(first_run_output "$log_dir" 2>/dev/null || true)
    echo "=== The same once more, one at a time:"
    (cd "$top/build/$kind" && ctest --rerun-failed --output-on-failure) || true
    echo "=== The end of what they printed when they failed:"
    echo "$first"
done
exit $status
