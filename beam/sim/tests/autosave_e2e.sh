#!/usr/bin/env bash
# End-to-end test of the auto-save: a run of the real program is asked to close (SIGTERM) while it
# tracks, saves its state, and the next start resumes it from the file and finishes it.
source "$(dirname "$0")/e2e_common.sh"

# A lattice whose run lasts a second or two: three muons along 12 km of wide drifts.
write_lattice() {
    mkdir -p "$dir/lattices"
    cat >"$dir/lattices/long.txt" <<'EOF'
t_max=1.5e-5
dt=1e-11
seed=7
decays_off=1
{particle species x(mm) y(mm) z(m) Vx Vy Vz Energy(MeV) id}
MU1 'mu+' 0 0 0 0 0 1 200 1
MU2 'mu+' 20 0 0 0.05 0 1 200 2
MU3 'mu-' 0 -30 0 0 0.1 1 200 3
{Drift Length(m) Bore(m)}
D1 10 5
{}
line: MU1, MU2, MU3, 1200*D1;
EOF
    printf 'Auto-send results ([Y]es, [N]o): N\nSleep on battery power: N\n' >"$dir/config.txt"
}

# start ARGS...: starts the program in the background in graphics mode (without a terminal its
# texts go to standard output), output in $dir/out.
start() {
    (cd "$dir" && exec ./trakona "$@" >"$dir/out" 2>&1 </dev/null) &
    pid=$!
}
# wait_for TEXT: waits (at most 20 s) until the output holds TEXT; false if it never does.
wait_for() {
    for _ in $(seq 200); do
        grep -qF -- "$1" "$dir/out" 2>/dev/null && return 0
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    grep -qF -- "$1" "$dir/out"
}
# stop: ends the started program with SIGTERM and keeps its exit code and output.
stop() {
    kill -TERM "$pid" 2>/dev/null
    wait "$pid"
    rc=$?
    out=$(cat "$dir/out")
}
# Simulation time (ns) of the last progress or restore text.
restored_ns() { sed -n 's/.*Restored simulation at \([0-9.]*\)ns.*/\1/p' "$dir/out" | tail -1; }

fresh quit_and_resume
write_lattice
start
wait_for "- Starting -" || fail "run did not start: $(cat "$dir/out")"
sleep 0.5
stop
expect_rc 0
expect_out "Auto-saving..."
[ -s "$dir/autogfx.sav" ] || fail "no auto-save file after the quit"
[ "$(head -n 1 "$dir/autogfx.sav")" = v4.44d ] || fail "version line: $(head -c 20 "$dir/autogfx.sav" | od -c)"
cp "$dir/autogfx.sav" "$top/saved"
# The next start resumes the saved run (no new lattice build) and finishes it.
(cd "$dir" && timeout 60 ./trakona -once >"$dir/out" 2>&1 </dev/null)
rc=$?
out=$(cat "$dir/out")
expect_rc 0
expect_out "Found auto-save file: loading..."
ns=$(restored_ns)
[ -n "$ns" ] && awk "BEGIN{exit !($ns > 0)}" || fail "restored at '$ns' ns: $out"
grep -qF "Interpreting lattice file" "$dir/out" && fail "the resumed run built the lattice again"
[ -e "$dir/autogfx.sav" ] && fail "auto-save file left after the run finished"
ok

fresh damaged_save_is_ignored
write_lattice
# The saved file with one byte of its state changed: its integrity block no longer matches.
cp "$top/saved" "$dir/autogfx.sav"
printf 'X' | dd of="$dir/autogfx.sav" bs=1 seek=200 conv=notrunc status=none
start
wait_for "- Starting -" || fail "run did not start: $(cat "$dir/out")"
stop
expect_rc 0
expect_out "No file present"
grep -qF "Restored simulation" "$dir/out" && fail "a damaged file was restored"
expect_out "Interpreting lattice file 'long'"
ok

fresh other_mode_other_file
write_lattice
# Each run mode keeps its own file: background mode ("-b") does not take graphics mode's save.
cp "$top/saved" "$dir/autogfx.sav"
start -b
sleep 1
stop
expect_rc 0
[ -s "$dir/auto.sav" ] || fail "background mode saved no auto.sav"
cmp -s "$top/saved" "$dir/autogfx.sav" || fail "graphics mode's file was changed"
ok

finish "autosave e2e: "
