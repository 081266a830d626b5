#!/usr/bin/env bash
# End-to-end tests of the particle sources: trakona-data writes small data files, and trakona
# -c -once runs the example lattices that read them (the muon front end with its tantalum rod, a
# beam from a particle file), as well as rod files with damaged lines or none at all.
source "$(dirname "$0")/e2e_common.sh"
examples=$(readlink -f "$2")
tool=$(readlink -f "$3")

data="$top/datafiles"
"$tool" --out "$data" --pions 2000 --particles 500 --only rod --only scatter --only particles >/dev/null ||
    { echo "FAIL: trakona-data could not write the data files"; exit 1; }

# source_case NAME: a fresh program folder with the data files, a user name and a lattice folder.
source_case() {
    fresh "$1"
    mkdir "$dir/lattices"
    ln -s "$data" "$dir/datafiles"
    echo "tester" >"$dir/user.txt"
}
run() {
    out=$(cd "$dir" && timeout 300 ./trakona "$@" </dev/null 2>&1)
    rc=$?
}
# The score of the finished run, from "Run finished: score S after W Mpts".
score_of() { sed -n 's/.*Run finished: score \([^ ]*\) after.*/\1/p' <<<"$out" | tail -1; }
above_floor() { awk -v s="$1" 'BEGIN { exit !(s != "" && s > -2) }'; }

# design F: the front end with every free parameter fixed at the fraction F of its range (the design
# of a genome whose levels all lie at F), so that a run is repeatable.
design() {
    awk -v f="$1" '{
        while (match($0, /\[[-+0-9.eE]+[ ,][-+0-9.eE]+\]/)) {
            split(substr($0, RSTART + 1, RLENGTH - 2), b, /[ ,]/)
            $0 = substr($0, 1, RSTART - 1) (b[1] + f * (b[2] - b[1])) substr($0, RSTART + RLENGTH)
        }
        print
    }' "$examples/muon_frontend.txt"
}

# Two designs of the front end: pions from the rod (a quarter of the file), decays in the channel,
# muons in the window at the end. Each scores a real number above the floor, and they differ.
scores=()
for f in 0.25 0.75; do
    source_case "frontend_$f"
    design "$f" >"$dir/lattices/frontend.txt"
    run -c -once -/4 -param:seed=7 frontend
    expect_rc 0
    expect_out "Tantalum rod source data loaded."
    expect_out "Reading CSV file... 0 / 500"
    expect_out "Tracking central particle to synchronise RF phases... Done"
    s=$(score_of)
    above_floor "$s" || fail "design $f scores '$s': $out"
    scores+=("$s")
    ok
done
case=designs
echo "front end designs score ${scores[*]}"
[ "${scores[0]}" != "${scores[1]}" ] || fail "both designs score ${scores[0]}"
ok

# The same design and seed give the same score.
source_case repeat
design 0.25 >"$dir/lattices/frontend.txt"
run -c -once -/4 -param:seed=7 frontend
[ "$(score_of)" = "${scores[0]}" ] || fail "score $(score_of), before ${scores[0]}"
ok

# The example lattice itself runs (a random design) and scores.
source_case example
cp "$examples/muon_frontend.txt" "$dir/lattices/"
run -c -once -/8 muon_frontend
expect_rc 0
above_floor "$(score_of)" || fail "score '$(score_of)': $out"
ok

# A beam from the particle file, every muon taken twice.
source_case particle_file
cp "$examples/muon_file_beam.txt" "$dir/lattices/"
run -c -once muon_file_beam
expect_rc 0
expect_out "'datafiles/muons.dat' particle data loaded."
expect_out "Reading particle file 'datafiles/muons.dat'... 0 / 1002"
above_floor "$(score_of)" || fail "score '$(score_of)': $out"
ok

# A rod file with damaged lines: they are skipped and counted, the run goes on.
source_case damaged
rm "$dir/datafiles"
mkdir -p "$dir/datafiles"
{
    echo "k.e.(MeV),wt,x(m),y(m),z(m),dx,dy,dz,t(s)"
    echo "200,1,0,0,0.1,0,0,1,0"
    echo "200,1,0,0"
    echo "nan,1,0,0,0.1,0,0,1,0"
    echo "200,-3,0,0,0.1,0,0,1,0"
    echo "1e99,1,0,0,0.1,0,0,1,0"
    echo "250,1,0,0,0.1,0,0,1,0"
    printf "250,1,0,0,0.1,0,0"
} >"$dir/datafiles/pions.csv"
cat >"$dir/lattices/rod.txt" <<'LAT'
t_max=2e-8
{rodsource file species}
ROD 'pions.dat' 'pi+'
{Drift Length(m) Bore(m)}
D1 2 0.3
{finish-aperture radius(m)}
FIN 0.3
{}
line: ROD, D1, FIN, D1;
LAT
run -c -once rod
expect_rc 0
expect_out "Tantalum rod source data loaded. Skipped 5 damaged lines."
expect_out "(2/2 particles)"
ok

# No rod file: the run cannot start.
source_case missing
cp "$top/damaged/lattices/rod.txt" "$dir/lattices/rod.txt"
sed -i "s/'pions.dat'/'nothing.dat'/" "$dir/lattices/rod.txt"
run -c -once rod
expect_rc 1
expect_out "CSV read of datafiles/nothing.dat failed, generating error box"
expect_out "[FATAL] ERROR: Failed to load pion data from file 'nothing.dat'"
ok

finish "sources e2e: "
