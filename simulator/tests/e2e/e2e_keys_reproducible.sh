#!/usr/bin/env bash
# The same key with a fixed seed, run twice, gives the same record apart from the time stamps,
# the timing and performance figures (timev, timwh, minds) and the machine's work counters.
source "$(dirname "$0")/keys_common.sh" "$@"
write_prefs
k=$(key 100 2 0.05 -0.02 0.1 -0.02 4 300 4242)
printf '%s\n%s\n' "$k" "$k" > run
run_model317
[[ $(count_records M317_RESULTS.txt) == 2 ]] || fail "expected two records"
"$M317KEY" check M317_RESULTS.txt > /dev/null || fail "records not OK"

# Record lines without the ones that may differ: the table line without timev, timwh and minds
# (positions 16, 18, 20), the identity lines, and the work counters of the machine.
record_without_timing() {
    awk -v n="$1" '
        /^&ProcessResultM317/ { r++; line = 0; next }
        r == n && line < 16 {
            line++
            if (line == 1) { FS = "\t"; $0 = $0; $20 = $22 = $24 = "-"; print; next }
            if (line >= 11 && line <= 13) next   # computing days, work, local run count
            print
        }' M317_RESULTS.txt
}
record_without_timing 1 > first.txt
record_without_timing 2 > second.txt
[[ -s first.txt ]] || fail "record not found"
diff first.txt second.txt || fail "records of the same seeded key differ"
seed=$(table_value "$(table_line M317_RESULTS.txt 1)" 12)
[[ $seed == 4242 ]] || fail "seed not recorded (got $seed)"
echo "PASS"
