#!/usr/bin/env bash
# m317key summary on results that model317 makes here (a small sweep over Ur, two seeds each)
# and on the committed fixture: the table, the CSV, a well-formed SVG (xmllint) with one marker
# per parameter set, and the exit status when nothing is usable.
# Usage: summary_e2e.sh MODEL317 M317KEY FIXTURE_FOLDER
fixture=$(readlink -f "$3")
source "$(dirname "$0")/../../simulator/tests/e2e/keys_common.sh" "$1" "$2"
command -v xmllint > /dev/null || fail "xmllint (Debian package libxml2-utils) is missing"

write_prefs
{
    for ur in 0.15 0.2 0.3; do
        for seed in 1 2; do key 300 2 0 0 "$ur" -0.03 8 100000 "$seed"; done
    done
} > run
run_model317
[[ $(count_records M317_RESULTS.txt) == 6 ]] || fail "expected six records"
mkdir mailed
cp M317_RESULTS.txt mailed/alice.txt
cp M317_RESULTS.txt "mailed/bob (again).txt"   # the same results mailed twice

"$M317KEY" summary -o out mailed > summary.txt || { cat summary.txt; fail "summary failed"; }
grep -q '^12 result records in 2 files: 6 histories in 3 parameter sets, 6 records set aside$' summary.txt ||
    { cat summary.txt; fail "wrong account"; }
grep -q '^  6  the same record sent again$' summary.txt || fail "copies not recognised"
grep -q 'wrote out/m317_summary.csv and out/m317_summary.svg' summary.txt || fail "output files not named"
[[ $(wc -l < out/m317_summary.csv) == 4 ]] || fail "expected a header and three rows"
head -1 out/m317_summary.csv | grep -q '^K (individuals),Ri ' || fail "CSV header"
# Every row: two histories of the set.
[[ $(cut -d, -f9 out/m317_summary.csv | tail -n +2 | sort -u) == 2 ]] || fail "histories per set"
xmllint --noout out/m317_summary.svg || fail "SVG is not well-formed"
[[ $(grep -o 'class="measured"' out/m317_summary.svg | wc -l) == 3 ]] || fail "expected three measured markers"
grep -q '>Ur (mutations per genome and generation)<' out/m317_summary.svg || fail "abscissa is not Ur"

# The fixture: three sets, one without a measured rate.
"$M317KEY" summary -o fixture_out "$fixture" > fixture.txt || { cat fixture.txt; fail "fixture summary failed"; }
xmllint --noout fixture_out/m317_summary.svg || fail "fixture SVG is not well-formed"
[[ $(grep -o 'class="measured"' fixture_out/m317_summary.svg | wc -l) == 2 ]] || fail "fixture: two measured markers"
[[ $(wc -l < fixture_out/m317_summary.csv) == 4 ]] || fail "fixture: three rows"

# Nothing usable: a changed record only, or an empty folder; a path that does not exist.
sed '0,/\t300\t/s//\t301\t/' M317_RESULTS.txt > all_edited.txt
sed -n '1,/^#$/p' all_edited.txt > edited.txt   # its first record only
if "$M317KEY" summary -o none edited.txt > none.txt 2> none_err.txt; then fail "summary of an edited record succeeded"; fi
grep -q '1  graded BadCRC' none.txt || fail "BadCRC not counted"
grep -q 'no usable result record' none_err.txt || fail "no clear message"
[[ ! -e none ]] || fail "files written without a usable record"
mkdir empty
"$M317KEY" summary empty > /dev/null 2>&1 && fail "summary of an empty folder succeeded"
set +e
"$M317KEY" summary no-such-folder > /dev/null 2> missing.txt
[[ $? == 2 ]] || fail "missing path: exit status 2 expected"
"$M317KEY" summary mailed -o > /dev/null 2>&1
[[ $? == 2 ]] || fail "-o without a folder: exit status 2 expected"
set -e
grep -q '"no-such-folder" does not exist' missing.txt || fail "missing path not named"
echo "PASS"
