#!/usr/bin/env bash
# End-to-end tests of apertures, absorbers and their output files, and of a run saved mid-way:
# trakona stopped by SIGTERM in background mode saves its run, and the next start continues it to
# the same output lines as the run uninterrupted.
source "$(dirname "$0")/e2e_common.sh"
examples=$(readlink -f "$2")

# lattice_case NAME LATTICE: a fresh program folder holding one lattice and a user name.
lattice_case() {
    fresh "$1"
    mkdir "$dir/lattices"
    cp "$2" "$dir/lattices/"
    echo "tester" >"$dir/user.txt"
}
run() {
    out=$(cd "$dir" && timeout 100 ./trakona "$@" </dev/null 2>&1)
    rc=$?
}

# The example: the three muons inside the plate's opening and away from the absorber reach the
# output aperture; the thread files are merged into it after the run.
lattice_case example "$examples/absorber_window.txt"
run -c -once absorber_window
expect_rc 0
expect_out "(5/5 particles)"
lines=$(cat "$dir/window_out.csv" 2>/dev/null)
expected='x,y(m),t(s),Vx,Vy,Vz(gamma m/s),species,wt
0,0.005,6.63737440988e-09,0,0,963577054.683,mu+,0.2
0,0,6.75407681565e-09,0,0,813804387.747,mu+,0.2
0.005,0,6.95990378744e-09,0,0,660551230.48,mu-,0.2'
[ "$lines" = "$expected" ] || fail "window_out.csv: $lines"
ls "$dir" | grep -q 'thread' && fail "thread files left: $(ls "$dir")"
ok

# The same line with a smaller time step (many steps, so that a run can be stopped mid-way), an
# output file on the first aperture and one on the finish aperture (the muons it accepts).
slow="$top/slow.txt"
sed -e 's/^dt=1e-11/dt=5e-14/' -e "s/^{circular-aperture radius(m)}/{circular-aperture radius(m) outputfile}/" \
    -e "s/^A1 0.1$/A1 0.1 'first.csv'/" \
    -e "s/^{finish-aperture radius(m) minenergy(MeV) maxenergy(MeV)}/&\n/" \
    -e "s/^{finish-aperture radius(m) minenergy(MeV) maxenergy(MeV)}/{finish-aperture radius(m) minenergy(MeV) maxenergy(MeV) outputfile}/" \
    -e "s/^FIN1 0.3 180 220$/FIN1 0.3 180 220 'finished.csv'/" "$examples/absorber_window.txt" >"$slow"
config='Auto-send results ([Y]es, [N]o): N
Sleep on battery power: N
Priority for background running ([N]ormal, [L]ow, [B]ackground): N
Auto-save interval (seconds; 0 for no save): 0.05'

lattice_case whole "$slow"
echo "$config" >"$dir/config.txt"
run -b -once
expect_rc 0
whole=$dir
for f in window_out.csv first.csv finished.csv; do
    [ -s "$whole/$f" ] || fail "the uninterrupted run wrote no $f"
done
ok

lattice_case stopped "$slow"
echo "$config" >"$dir/config.txt"
(cd "$dir" && exec ./trakona -b -once </dev/null >/dev/null 2>&1) &
pid=$!
for _ in $(seq 1000); do
    [ -e "$dir/auto.sav" ] && break
    sleep 0.01
done
kill -TERM $pid
wait $pid
rc=$?
expect_rc 0
[ -e "$dir/auto.sav" ] || fail "no auto-save file after SIGTERM"
[ -e "$dir/finished.csv" ] && fail "the run had finished before it was stopped"
# continued in console mode (its auto-save file is autocli.sav), which shows the restore
mv "$dir/auto.sav" "$dir/autocli.sav"
run -c -once
expect_rc 0
expect_out "Restored simulation at "
[ -e "$dir/autocli.sav" ] && fail "auto-save file left after the restored run finished"
for f in window_out.csv first.csv finished.csv; do
    cmp -s "$whole/$f" "$dir/$f" || fail "$f differs from the uninterrupted run: $(cat "$dir/$f" 2>/dev/null)"
done
ok

finish "aperture e2e: "
