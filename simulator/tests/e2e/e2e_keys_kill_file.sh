#!/usr/bin/env bash
# "kill.txt" during a key: the history stops after its generation, the record carries the
# intermediate flag, the program ends; the next start continues after that key.
source "$(dirname "$0")/keys_common.sh" "$@"
write_prefs 60 10 100000 2000   # the marker files are looked at every 2000 individuals
{
    key 2000 2 0 0 0 -0.01 1000 1000000000 7
    key 60 2 0 0 0.1 -0.05 3 150 11
} > run
"$MODEL317" < /dev/null > screen1.txt 2>&1 &
pid=$!
wait_for 'grep -q "Evolution has started" screen1.txt' 30 || { kill -9 $pid; fail "the long key did not start"; }
touch kill.txt
wait_for '! kill -0 $pid 2> /dev/null' 30 || { kill -9 $pid; fail "kill.txt did not stop the program"; }
wait $pid || fail "program ended with status $?"
[[ ! -e kill.txt && -e "kill filetemplate.txt" ]] || fail "kill.txt not renamed"
[[ ! -e " IntermediateResult" ]] || fail "intermediate result left behind"
[[ $(count_records M317_RESULTS.txt) == 1 ]] || fail "expected one record"
intm=$(table_value "$(table_line M317_RESULTS.txt 1)" 15)
[[ $intm == 1 ]] || fail "record of the stopped key should be intermediate (intm=$intm)"
"$M317KEY" check M317_RESULTS.txt > check.txt || { cat check.txt; fail "record not OK"; }

run_model317 screen2.txt
[[ $(count_records M317_RESULTS.txt) == 2 ]] || fail "next start did not run the next key"
grep -q 'Computation of result from unencodedkey  60 2 ' M317_RESULTS.txt || fail "wrong key ran"
[[ $(grep -c 'unencodedkey  2000 ' M317_RESULTS.txt) == 1 ]] || fail "stopped key was repeated"
intm=$(table_value "$(table_line M317_RESULTS.txt 2)" 15)
[[ $intm == 0 ]] || fail "second record should be complete (intm=$intm)"
echo "PASS"
