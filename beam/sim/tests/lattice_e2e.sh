#!/usr/bin/env bash
# End-to-end tests of the component listing: trakona -l / -L / -l42 interpret a lattice of the
# "lattices" folder and write "listcomponents.txt"; -parse writes the parse report.
set -u
bin=$(readlink -f "$1")
examples=$(readlink -f "$2")
top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT
passed=0
failed=0

fail() { echo "FAIL: $case: $*"; failed=$((failed + 1)); }
ok() { passed=$((passed + 1)); }
fresh() {
    case=$1
    dir="$top/$1"
    mkdir -p "$dir/lattices"
    ln -s "$bin" "$dir/trakona"
    cp "$examples"/*.txt "$dir/lattices/"
    echo "tester" >"$dir/user.txt"
}
run() {
    out=$("$dir/trakona" "$@" </dev/null 2>&1)
    rc=$?
}
expect_rc() { [ "$rc" = "$1" ] || fail "exit code $rc, expected $1 (output: $out)"; }
expect_out() { [[ "$out" == *"$1"* ]] || fail "output lacks '$1': $out"; }
expect_in() { grep -qF -- "$2" "$dir/$1" || fail "$1 lacks '$2'"; }

fresh list
run -l SOLENOID_CHANNEL
expect_rc 0
expect_out "Outputting listcomponents.txt... Done"
expect_in listcomponents.txt "solenoid_channel: D1,S1,D2,S2,D2,S3,D2,S4,D1;"
expect_in listcomponents.txt "{Solenoid Radius Field Length}"
grep -q "Coords" "$dir/listcomponents.txt" && fail "coordinates without -L"
ok

fresh coords
run -L rf_linac
expect_rc 0
expect_in listcomponents.txt "#// Coords (0,0,0.25) to (0,0,1.25)"
expect_in listcomponents.txt "linac"
ok

fresh old
cat >"$dir/lattices/v4.2.txt" <<'LAT'
zsrc=[-0.1 0.1]
rotsrc=[0 0.2]
{Solenoid f r l}
S1 [1 3] [0.1 0.3] [0.5 1]
S2 [1 3] [0.1 0.3] [0.5 1]
{Drift l}
D1 [0.1 1]
{}
v42: D1, S1, D1, S2;
LAT
run -l42
expect_rc 0
expect_in listcomponents.txt "Z position of rod relative to centre of S1: "
expect_in listcomponents.txt "S2: Field="
expect_in listcomponents.txt "D1: Length="
ok

fresh report
run -parse single_drift
expect_rc 0
[ -s "$dir/PARSEreport.log" ] || fail "no parse report"
expect_in PARSEreport.log "Beamline: D1"
ok

fresh outside
echo "D1 1" >"$top/secret.txt"
run -l ../../secret
[ "$rc" = 0 ] && [ -f "$dir/listcomponents.txt" ] && fail "a lattice outside the folder was read"
expect_out "Refused file name"
ok

fresh nolattice
run -l
expect_rc 1
expect_out "[FATAL] No result to list the components of"
ok

echo "lattice e2e: $passed passed, $failed failed"
[ "$failed" = 0 ]
