#!/usr/bin/env bash
# Makes the results files of the summary tests with model317 and m317key (fixed seeds):
#   machine1.txt  four histories: two of set A, one of set B, one of set C (extinct)
#   machine2.txt  the first history of set A computed again on a machine with another identity,
#                 the same record of machine 1 mailed a second time, a record of set B with one
#                 digit changed, and the intermediate record of a third history of set A whose
#                 process was killed
# Usage: make_fixture.sh MODEL317 M317KEY   (writes into the current folder)
set -euo pipefail
out=$(pwd)
source "$(dirname "$(readlink -f "$0")")/../../../simulator/tests/e2e/keys_common.sh" "$@"

seta() { key 2000 2 0 0 0.1 -0.02 20 100000 "$1"; }
{
    seta 1
    seta 2
    key 2000 2 0 0 0.15 -0.02 20 100000 3
    key 200 2 0 0 1 -0.2 100 5000 4
} > run
write_prefs
run_model317
[[ $(count_records M317_RESULTS.txt) == 4 ]] || fail "machine 1 did not make four records"
cp M317_RESULTS.txt "$out/machine1.txt"

# The same first key on another machine: other identity, same history.
mkdir other && cd other
seta 1 > run
write_prefs
sed -i 's/^e2e group$/other group/; s/^e2e person$/other person/' M317_Preferences.txt
run_model317
cp M317_RESULTS.txt ../other.txt
cd ..

# A third history of set A, killed while it runs: its intermediate result (written every
# 6 ms) is mailed as it is.
mkdir killed && cd killed
seta 5 > run
write_prefs 0.0001
"$MODEL317" < /dev/null > screen.txt 2>&1 &
pid=$!
wait_for '[[ -s " IntermediateResult" ]]' 20 || fail "no intermediate result written"
sleep 0.4
kill -9 $pid
wait $pid 2> /dev/null || true
"$M317KEY" check " IntermediateResult" > /dev/null || fail "no usable intermediate result"
cp " IntermediateResult" ../intermediate.txt
cd ..

{
    cat other.txt
    # Record 1 of machine 1 again (its block: from the blank lines before it to its "#").
    awk '{ print } /^#$/ { exit }' "$out/machine1.txt"
    # Record 3 of machine 1 with its K changed from 2000 to 2001.
    awk '/^Computation of result/ { n++ } n == 3 { print }' "$out/machine1.txt" |
        sed '/^&ProcessResultM317/ { n; s/\t2000\t/\t2001\t/ }'
    cat intermediate.txt
} > "$out/machine2.txt"
"$M317KEY" check "$out/machine2.txt" || true
