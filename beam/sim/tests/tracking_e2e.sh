#!/usr/bin/env bash
# End-to-end tests of tracking: trakona -c -once runs a lattice of the examples (or one written
# here) until t_max or until no particle is active.
source "$(dirname "$0")/e2e_common.sh"
examples=$(readlink -f "$2")

# tracking_case NAME: a fresh program folder with the example lattices and a user name.
tracking_case() {
    fresh "$1"
    mkdir "$dir/lattices"
    cp "$examples"/*.txt "$dir/lattices/"
    echo "tester" >"$dir/user.txt"
}
run() {
    out=$(cd "$dir" && timeout 100 ./trakona "$@" </dev/null 2>&1)
    rc=$?
}

tracking_case channel
run -c -once muon_channel
expect_rc 0
expect_out "Using seed 1"
expect_out "- Starting -"
expect_out "(5/5 particles)"
[ -e "$dir/autocli.sav" ] && fail "auto-save file left after a finished run"
ok

# Every particle is lost at once: the run ends although t_max is a whole second (1e11 steps).
tracking_case lost
cat >"$dir/lattices/lost.txt" <<'LAT'
t_max=1
{particle species x(m) y Vx Vy Vz Energy(MeV)}
P1 'mu+' 0.5 0 0 0 1 200
{Drift Length(m) Bore(m)}
D1 1 0.1
{}
line: P1, D1;
LAT
run -c -once lost
expect_rc 0
expect_out "(0/1 particles)"
ok

# A material whose scatter data is missing: the warning names the file.
tracking_case scatter
mkdir "$dir/datafiles"
cat >"$dir/lattices/material.txt" <<'LAT'
{particle species Vz Energy(MeV)}
P1 'mu+' 1 200
{Solenoid Radius(m) Field(T) Length(m) ScatterData}
S1 0.2 2 1 'lih%d.dat'
{}
line: P1, S1;
LAT
run -c -once material
expect_rc 2
expect_out "[WARNING] Could not open scatter data file datafiles/lih0.dat"
ok

# -rfsync: the synchronous particle of the RF linac example crosses every cavity; the log records
# its species and energy, its track and each crossing, and the program stops after setting up.
tracking_case rfsync
run -rfsync rf_linac
expect_rc 0
expect_out "Tracking central particle to synchronise RF phases... Done"
log=$(cat "$dir/rfsync.log" 2>/dev/null)
for line in "---------- Started " "conparticle - SpeciesOrd=1(mu+), Energy=3.20435e-11J(2e+08eV)" \
    "syncrfphases_track" "Initial t:0 z:0 k.e:3.20435e-11J=2e+08eV" "RF1 hit t=" "RF2 hit t=" "RF3 hit t="; do
    [[ "$log" == *"$line"* ]] || fail "rfsync.log lacks '$line': $log"
done
ok

# An RF cavity without a synchronous particle ends the run.
tracking_case nosync
cat >"$dir/lattices/nosync.txt" <<'LAT'
{RF Voltage(MV) Frequency(MHz) Phase}
RF1 1 201.25 0
{Drift Length(m)}
D1 0.5
{}
line: D1, RF1, D1;
LAT
run -c -once nosync
expect_rc 1
expect_out "[FATAL] Could not find synchronous particle!"
ok

finish "tracking e2e: "
