#!/usr/bin/env bash
# trakona-data in a fresh temporary folder: its help, every file it writes (names, counts, layouts,
# sizes), the centimetre layout, the same files again for the same seed, and its exit status for
# bad options and an output folder it cannot create.
# Usage: trakona_data_e2e.sh TRAKONA_DATA
set -uo pipefail
tool=$(readlink -f "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
fail() { echo "FAIL: $*" >&2; exit 1; }

"$tool" --help > help.txt || fail "--help failed"
grep -q '^Usage: trakona-data' help.txt || fail "no usage line"
grep -q 'Sanford-Wang' help.txt || fail "help does not name the production model"

# defaults need no arguments: everything goes to ./datafiles
"$tool" --pions 500 --bins 40 --particles 100 > run.txt || { cat run.txt; fail "generation failed"; }
d=datafiles
for f in rod_piplus.csv rod_piminus.csv muons.dat bmagnet_y0cm.txt bmagnet_y5cm.txt bmagnet_y10cm.txt \
         bmagnet_y13cm.txt; do
    [[ -s $d/$f ]] || fail "$f missing"
done
[[ $(wc -l < $d/rod_piplus.csv) == 501 ]] || fail "rod file: a header and 500 pions"
head -c1 $d/rod_piplus.csv | grep -q k || fail "rod file header must start with k (metres layout)"
awk -F, 'NR > 1 && NF != 9 { bad = 1 } END { exit bad }' $d/rod_piminus.csv || fail "rod lines of nine fields"
awk 'NR > 1 && NF != 11 { bad = 1 } END { exit bad }' $d/muons.dat || fail "particle lines of eleven fields"
[[ $(wc -l < $d/muons.dat) == 101 ]] || fail "particle file: a header and 100 muons"
for f in $d/bmagnet_y*cm.txt; do
    [[ $(wc -l < "$f") == $((8 + 46 * 46)) ]] || fail "$f: 8 header lines and 46 x 46 points"
done
for m in LH2 LiH Be Al Cu Ta; do
    for s in mu pi; do
        [[ $(wc -l < $d/scatter/${m}_${s}_0.dat) == 40 ]] || fail "$m $s: 40 bins"
        [[ -e $d/scatter/${m}_${s}_39.dat && ! -e $d/scatter/${m}_${s}_40.dat ]] || fail "$m $s: record files 1..39"
        size=$(stat -c %s $d/scatter/${m}_${s}_39.dat)
        (( size > 0 && size % 13 == 0 )) || fail "$m $s: records of 13 bytes"
    done
done
grep -q 'pions per proton' run.txt || fail "no yield reported"

# the same seed gives the same files; the centimetre layout has a header without k
"$tool" --out again --pions 500 --bins 40 --particles 100 > /dev/null || fail "second run failed"
cmp -s $d/rod_piplus.csv again/rod_piplus.csv || fail "rod file differs for the same seed"
cmp -s $d/scatter/Ta_pi_20.dat again/scatter/Ta_pi_20.dat || fail "records differ"
"$tool" --out cm --only rod --layout cm --pions 10 > /dev/null || fail "cm layout failed"
head -c1 cm/rod_piplus.csv | grep -q k && fail "cm layout header must not start with k"
awk -F, 'NR > 1 && NF != 8 { bad = 1 } END { exit bad }' cm/rod_piplus.csv || fail "cm lines of eight fields"
[[ -e cm/muons.dat ]] && fail "--only rod wrote the particle file"

for bad in "--pions" "--pions x" "--bins 1" "--layout mm" "--only everything" "--nonsense 1" "--dipole-gap 0.1" "--pion-pmin 9 --beam-momentum 8.89"; do
    # shellcheck disable=SC2086
    "$tool" --out bad $bad > /dev/null 2> err.txt
    [[ $? == 2 ]] || fail "'$bad' must exit with 2"
    [[ -s err.txt ]] || fail "'$bad' gives no message"
done
touch file
"$tool" --out file/sub --only particles > /dev/null 2> err.txt
[[ $? == 1 ]] || fail "an output folder that cannot be made must exit with 1"
grep -q 'cannot create' err.txt || fail "no message for the output folder"
echo "trakona-data end to end: OK"
