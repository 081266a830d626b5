#!/usr/bin/env bash
# A run file with two keys gives two result blocks that m317key grades OK; one changed digit in a
# record makes the check fail. Keys with a bad check value or a bad parameter change nothing.
source "$(dirname "$0")/keys_common.sh" "$@"
write_prefs
{
    echo "Two short ratchet runs."
    key 60 2 0 0 0.1 -0.05 3 150 11
    key 80 2 0 0 0.2 -0.02 2 120 12
} > run
run_model317
[[ -f M317_RESULTS.txt ]] || fail "no results file"
[[ $(count_records M317_RESULTS.txt) == 2 ]] || fail "expected two records"
[[ $(grep -c '^Computation of result from unencodedkey ' M317_RESULTS.txt) == 2 ]] || fail "blocks do not name the keys"
"$M317KEY" check M317_RESULTS.txt > check.txt || { cat check.txt; fail "m317key check rejected the records"; }
[[ $(grep -c ': OK' check.txt) == 2 ]] || fail "not two OK lines"
[[ ! -e " IntermediateResult" ]] || fail "intermediate result left behind"

# One digit changed in the second record's table line.
line=$(grep -n '^&ProcessResultM317' M317_RESULTS.txt | sed -n 2p | cut -d: -f1)
cp M317_RESULTS.txt edited.txt
sed -i "$((line + 1))s/\t60\t/\t61\t/; $((line + 1))s/\t80\t/\t81\t/" edited.txt
cmp -s M317_RESULTS.txt edited.txt && fail "edit did not change the file"
if "$M317KEY" check edited.txt > edited_check.txt; then fail "edited record accepted"; fi
grep -q '^record 1 (line [0-9]*): OK' edited_check.txt || fail "first record should stay OK"
grep -q '^record 2 (line [0-9]*): BadCRC' edited_check.txt || { cat edited_check.txt; fail "edit not found"; }

# Keys with a bad check value leave every file as it was.
cp M317_RESULTS.txt before.txt
good=$(key 60 2 0 0 0.1 -0.05 3 150 11)
{
    echo "${good/ 60 / 61 }"             # one changed character: BadCRC
    echo "${good/simulate /simulate x}"  # malformed check field: FormatError
} > run
rm -f eProgress.txt eLastParametersList.txt
run_model317 screen2.txt
cmp -s M317_RESULTS.txt before.txt || fail "a refused key changed the results file"
[[ ! -e eProgress.txt && ! -e eLastParametersList.txt && ! -e " IntermediateResult" ]] || fail "a refused key wrote files"
grep -q 'failed! BadCRC' screen2.txt || fail "BadCRC not reported"
grep -q 'failed! FormatError' screen2.txt || fail "FormatError not reported"
echo "PASS"
