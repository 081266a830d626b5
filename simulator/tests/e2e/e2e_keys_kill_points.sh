#!/usr/bin/env bash
# The process killed exactly inside each sequence of file operations that a kill used to break
# (M317_TEST_KILL_AT): the next start neither repeats a command nor duplicates a record, and
# nothing written before the kill is lost.
source "$(dirname "$0")/keys_common.sh" "$@"

# Each case starts in an empty folder with two keys (seeds 11 and 12).
fresh_case() {
    cd "$WORK" && rm -rf case && mkdir case && cd case
    write_prefs
    { key 60 2 0 0 0.1 -0.05 3 150 11; key 80 2 0 0 0.2 -0.02 2 120 12; } > run
}

# The results file holds one record of each key, in order, all OK; no left-overs.
expect_each_key_once() {
    [[ "$(record_seeds M317_RESULTS.txt | tr '\n' ' ')" == "11 12 " ]] ||
        fail "$1: records of seeds '$(record_seeds M317_RESULTS.txt | tr '\n' ' ')', expected '11 12 '"
    "$M317KEY" check M317_RESULTS.txt > check.txt || { cat check.txt; fail "$1: a record is not OK"; }
    [[ ! -e " IntermediateResult" && ! -e run && ! -e position_in_run_file.txt ]] || fail "$1: files left behind"
    [[ -e completed_run_file.txt ]] || fail "$1: run file not retired"
}

# Saving the position of the second key: the first key is not run again.
fresh_case
run_killed_at "replace:position_in_run_file.txt@2" screen1.txt
grep -q '^The current position is: .*&[0-9]*#$' position_in_run_file.txt || fail "position file damaged"
run_model317 screen2.txt
first=$(grep -a -m1 $'Trying to \tsimulate' screen2.txt) || fail "second start ran no key"
[[ $first == *" 80 2 "* ]] || fail "second start did not begin with the second key: $first"
expect_each_key_once "position file"

# The end of a key, between the append of its block and the deletion of " IntermediateResult".
fresh_case
run_killed_at "appended: IntermediateResult" screen1.txt
cmp -s " IntermediateResult" <(tail -c "$(stat -c %s " IntermediateResult")" M317_RESULTS.txt) ||
    fail "the waiting file should hold the block just appended"
run_model317 screen2.txt
grep -q 'The corresponding result was already in the results-file' screen2.txt || fail "no 'already' message"
expect_each_key_once "end of a key"

# The end of a key, its block waiting in " IntermediateResult" before the append; then the next
# start is killed during recovery, between its append and the deletion.
fresh_case
run_killed_at "append: IntermediateResult" screen1.txt
[[ ! -e M317_RESULTS.txt ]] || fail "the block was appended before the kill"
grep -q '^Computation of result from unencodedkey  60 2 ' " IntermediateResult" || fail "block not waiting"
run_killed_at "appended: IntermediateResult" screen2.txt
[[ $(count_records M317_RESULTS.txt) == 1 && -e " IntermediateResult" ]] || fail "recovery not cut after its append"
run_model317 screen3.txt
grep -q 'The corresponding result was already in the results-file' screen3.txt || fail "no 'already' message"
expect_each_key_once "recovery"
grep -q '^Computation of result from unencodedkey  60 2 ' M317_RESULTS.txt || fail "finished block not kept"

# Saving the preferences at the end: the next start reads them, asks nothing, keeps the identity.
fresh_case
cp M317_Preferences.txt preferences_before.txt
echo "&remark only a remark#" > run
run_killed_at "replace:M317_Preferences.txt" screen1.txt
cmp -s M317_Preferences.txt preferences_before.txt || fail "preferences changed by a cut save"
{ key 60 2 0 0 0.1 -0.05 3 150 11; key 80 2 0 0 0.2 -0.02 2 120 12; } > run
run_model317 screen2.txt
! grep -q 'started this simulator for the first time' screen2.txt || fail "first-start questions asked"
[[ ! -e Corrupt_Preferences.txt ]] || fail "preferences set aside as corrupt"
[[ $(grep -c '^e2e group$' M317_RESULTS.txt) == 2 ]] || fail "identity lost"
expect_each_key_once "preferences"

# Retiring the completed run file, after its second name and after the position file went: the
# next start finishes the retirement, and a new run file starts at its top.
for point in "retired:run" "retired:position_in_run_file.txt"; do
    fresh_case
    echo "&remark end of this run file#" >> run
    run_killed_at "$point" screen1.txt
    [[ -e run && -e completed_run_file.txt ]] || fail "$point: not cut inside the retirement"
    run_model317 screen2.txt
    ! grep -q 'Trying to' screen2.txt || fail "$point: a command ran again"
    grep -q 'Current run-file has been completed' screen2.txt || fail "$point: retirement not finished"
    [[ ! -e run && ! -e position_in_run_file.txt ]] || fail "$point: retirement left files"
    [[ ! -e completed_run_file1.txt ]] || fail "$point: run file retired twice"
    { echo "&remark a new run file that is longer than the old position#"; key 60 2 0 0 0.1 -0.05 3 150 13; } > run
    run_model317 screen3.txt
    grep -q 'Trying to .remark a new run file' screen3.txt || fail "$point: new run file not started at its top"
    [[ "$(record_seeds M317_RESULTS.txt | tr '\n' ' ')" == "11 12 13 " ]] || fail "$point: records $(record_seeds M317_RESULTS.txt)"
done
echo "PASS"
