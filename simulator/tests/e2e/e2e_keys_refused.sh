#!/usr/bin/env bash
# Keys that need more RAM or more computing time than the preferences allow are refused before
# they start; the example of a population that goes extinct still gives a record.
source "$(dirname "$0")/keys_common.sh" "$@"
write_prefs 60 10 0.01   # at most 10 MB and 14.4 minutes, the least the preferences accept
{
    key 200000 2 0 0 0.1 -0.01 5 1000 1          # about 17.2 MB
    key 100000 2 0 0 0.1 -0.0001 100000 100000 1 # about 32 minutes at 5 MINDS
    key 50 1 0 0 1 -0.5 1000 1000 3              # dies out within a few generations
} > run
run_model317
grep -q 'Key may be too complex for this machine: requires more RAM than preferences allow' screen.txt ||
    fail "RAM refusal missing"
grep -q 'Key runs longer than you allowed in preferences' screen.txt || fail "time refusal missing"
[[ $(grep -c 'Key did not meet the RAM or computing time constraints' screen.txt) == 2 ]] ||
    fail "two refusals expected"
[[ $(count_records M317_RESULTS.txt) == 1 ]] || fail "only the extinct population should have a record"
grep -q 'unencodedkey  50 1 ' M317_RESULTS.txt || fail "wrong record"
grep -q 'Population is extinct' screen.txt || fail "extinction not reported"
tex=$(table_value "$(table_line M317_RESULTS.txt 1)" 28)
[[ $tex != 0 ]] || fail "extinction time not recorded"
"$M317KEY" check M317_RESULTS.txt > /dev/null || fail "record not OK"
echo "PASS"
