#!/usr/bin/env bash
# End-to-end tests of the component listing: trakona -l / -L / -l42 interpret a lattice of the
# "lattices" folder and write "listcomponents.txt"; -parse writes the parse report. -l lists the
# newest result's design; for a lattice without results it warns that the design will be random
# and asks whether to go on, so the runs below answer that question with yes.
source "$(dirname "$0")/e2e_common.sh"
examples=$(readlink -f "$2")

# lattice_case NAME: a fresh program folder with the example lattices and a user name.
lattice_case() {
    fresh "$1"
    mkdir "$dir/lattices"
    cp "$examples"/*.txt "$dir/lattices/"
    echo "tester" >"$dir/user.txt"
}
# run ARGS...: runs the program with the answer "y" to its first question, keeping its output and
# error output in $out, its exit code in $rc.
run() { answer y "$@"; }
# answer KEYS ARGS...: the same with the keys KEYS typed in answer to its questions.
answer() {
    local keys=$1
    shift
    out=$(printf '%s' "$keys" | "$dir/trakona" "$@" 2>&1)
    rc=$?
}
expect_in() { grep -qF -- "$2" "$dir/$1" || fail "$1 lacks '$2'"; }

lattice_case list
run -l SOLENOID_CHANNEL
expect_rc 0
expect_out "[WARNING] Could not find genome for lattice solenoid_channel, trying random/empty one..."
expect_out "Outputting listcomponents.txt... Done"
expect_in listcomponents.txt "solenoid_channel: D1,S1,D2,S2,D2,S3,D2,S4,D1;"
expect_in listcomponents.txt "{Solenoid Radius Field Length}"
grep -q "Coords" "$dir/listcomponents.txt" && fail "coordinates without -L"
ok

lattice_case coords
run -L rf_linac
expect_rc 0
expect_in listcomponents.txt "#// Coords (0,0,0.25) to (0,0,1.25)"
expect_in listcomponents.txt "linac"
ok

lattice_case old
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

lattice_case report
run -parse single_drift
expect_rc 0
[ -s "$dir/PARSEreport.log" ] || fail "no parse report"
expect_in PARSEreport.log "Beamline: D1"
ok

lattice_case report_fatal
printf 'D1 1\n%%%%%%\nline: D1;\n' >"$dir/lattices/bad.txt"
run -parse bad
expect_rc 1
expect_in PARSEreport.log "Cannot parse '%%%'"
expect_in parser.parsetextstream.log "D1 1"
ok

lattice_case upper_case_extension
mv "$dir/lattices/single_drift.txt" "$dir/lattices/Loud.TXT"
run -l loud
expect_rc 0
expect_in listcomponents.txt "Loud: "
ok

lattice_case newer_version
printf '!MINVER 99\nD1 1\n' >"$dir/lattices/newer.txt"
echo "an earlier listing" >"$dir/listcomponents.txt"
run -l newer
expect_rc 1
expect_out "[FATAL] Lattice newer gave no machine: listcomponents.txt not written"
[[ "$out" == *"listcomponents.txt... Done"* ]] && fail "listing reported done"
[ -e "$dir/listcomponents.txt" ] && fail "an earlier listing left in place"
ok

lattice_case background_output
bytes=$("$dir/trakona" -b -once single_drift </dev/null 2>/dev/null | wc -c)
[ "$bytes" = 0 ] || fail "background mode wrote $bytes bytes to standard output"
ok

lattice_case view_outside_graphics
out=$(timeout 60 "$dir/trakona" -view -c single_drift </dev/null 2>&1)
rc=$?
expect_rc 0
expect_out "Lattice viewing mode needs graphics mode"
ok

lattice_case outside
echo "D1 1" >"$top/secret.txt"
run -l ../../secret
[ "$rc" = 0 ] && [ -f "$dir/listcomponents.txt" ] && fail "a lattice outside the folder was read"
[[ "$out" == *"Loading 'samplefiles/../"* ]] && fail "read as sample results: $out"
expect_out "Refused file name"
ok

# Without a lattice name -l lists the design of the newest result in results.dat, without asking.
lattice_case newest
printf 'S1L=999;S2L=999;S3L=999;S4L=999;D1L=000;#runs=5;\r\n1.000000 [v4.44d] <solenoid_channel>\r\n' >"$dir/results.dat"
printf 'L=500;\r\n2.000000 [v4.44d] <rf_linac>\r\n' >>"$dir/results.dat"
printf 'S1R=000;S2R=000;S3R=000;S4R=000;D1L=999;D2L=999;#runs=5;\r\n3.000000 [v4.44d] <solenoid_channel>\r\n' >>"$dir/results.dat"
answer "" -L
expect_rc 0
[[ "$out" == *"Continue"* ]] && fail "asked a question: $out"
expect_in listcomponents.txt "solenoid_channel: D1,S1,D2,S2,D2,S3,D2,S4,D1;"
expect_in listcomponents.txt "#// Coords (0,0,0) to (0,0,0.5)"
expect_in listcomponents.txt "S1 0.2 "
ok

# A lattice without results asks before it lists a random design; no lists nothing.
lattice_case no_result
answer n -l single_drift
expect_rc 2
expect_out "[WARNING] Could not find genome for lattice single_drift, trying random/empty one..."
[ -e "$dir/listcomponents.txt" ] && fail "listed after the answer no"
ok

# A warning answered with no ends the program with code 2 before anything is written; yes goes on.
lattice_case warning
printf '{Drift(D) Length(m)}\nD1 1\nD1 2\n{}\nline: D1;\n' >"$dir/lattices/twice.txt"
answer yn -c -l twice
expect_rc 2
expect_out "[WARNING] Element 'D1' overwritten"
expect_out "Continue (Y/N/These/All)? N"
[ -f "$dir/listcomponents.txt" ] && fail "listed after the answer no"
answer yy -c -l twice
expect_rc 0
expect_in listcomponents.txt "{Drift Length}"
ok

lattice_case nolattice
run -l
expect_rc 1
expect_out "[FATAL] No result to list the components of"
ok

finish "lattice e2e: "
