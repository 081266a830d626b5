#!/usr/bin/env bash
# A process killed (SIGKILL) during a long key leaves its intermediate result; the next start
# grades it, appends it to the results file, deletes " IntermediateResult" and continues with the
# next command. A damaged intermediate result becomes "Corrupt IntermediateResult".
source "$(dirname "$0")/keys_common.sh" "$@"
write_prefs 0.02 10 100000   # an intermediate result every 1.2 seconds
{
    echo "A long run, then a short one."
    key 2000 2 0 0 0 -0.01 1000 1000000000 7
    key 60 2 0 0 0.1 -0.05 3 150 11
} > run
"$MODEL317" < /dev/null > screen1.txt 2>&1 &
pid=$!
wait_for '[[ -s " IntermediateResult" ]] && "$M317KEY" check " IntermediateResult" > /dev/null' 30 ||
    { kill -9 $pid; fail "no intermediate result was written"; }
# The progress files of the running key: line 7 begins with the percentage done.
wait_for '[[ -s eProgress.txt && -s eLastParametersList.txt ]]' 10 || { kill -9 $pid; fail "no progress files"; }
kill -9 $pid
wait $pid 2> /dev/null || true
sed -n 7p eProgress.txt | grep -Eq '^[0-9.e+-]+ % of $' || fail "line 7 of eProgress.txt: $(sed -n 7p eProgress.txt)"
grep -q '^K  ' eLastParametersList.txt || fail "parameters list file without K"
cp " IntermediateResult" saved_intermediate.txt
[[ ! -e M317_RESULTS.txt ]] || fail "results file written before the long run ended"

run_model317 screen2.txt
[[ ! -e " IntermediateResult" ]] || fail "intermediate result not deleted"
grep -q 'IntermediateResult"-file (Quality=OK' screen2.txt || fail "recovery message missing"
# The whole intermediate file comes first, then the block of the next key.
head -c "$(stat -c %s saved_intermediate.txt)" M317_RESULTS.txt | cmp -s - saved_intermediate.txt ||
    fail "intermediate result not appended in full"
[[ $(count_records M317_RESULTS.txt) == 2 ]] || fail "expected the recovered and the next record"
grep -q 'Computation of result from unencodedkey  60 2 ' M317_RESULTS.txt || fail "next key did not run"
"$M317KEY" check M317_RESULTS.txt > check.txt || { cat check.txt; fail "records not OK"; }
intm=$(table_value "$(table_line M317_RESULTS.txt 1)" 15)
[[ $intm == 1 ]] || fail "recovered record should be intermediate (intm=$intm)"

# A damaged intermediate result is set aside, not used.
sed 's/\t2000\t/\t2001\t/' saved_intermediate.txt > " IntermediateResult"
echo "Older corrupt file" > "Corrupt IntermediateResult"
cp M317_RESULTS.txt before.txt
echo "&remark third start#" > run
run_model317 screen3.txt
[[ ! -e " IntermediateResult" ]] || fail "damaged intermediate result not moved"
cmp -s "Corrupt IntermediateResult" <(sed 's/\t2000\t/\t2001\t/' saved_intermediate.txt) ||
    fail "damaged intermediate result not renamed to Corrupt IntermediateResult"
grep -q 'Quality=BadCRC' screen3.txt || fail "damaged intermediate result not graded BadCRC"
cmp -s M317_RESULTS.txt before.txt || fail "damaged intermediate result reached the results file"
echo "PASS"
