#!/usr/bin/env bash
# End-to-end tests of the graphical display: trakona runs under a virtual X server (Xvfb) on a
# free display number; keys and pointer moves come from xdotool. Arguments: the program and the
# screenshot probe (display_probe.cpp).
source "$(dirname "$0")/../../sim/tests/e2e_common.sh"
probe=$(readlink -f "$2")
# In the sanitizer build leaks are not checked here: the D-Bus and input-method libraries that
# SDL's video start-up loads (and unloads on quitting) leak at exit, and the unloaded ones leave no
# name to suppress them by. The other tests check trakona's own memory.
export LSAN_OPTIONS="detect_leaks=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
for tool in Xvfb xdotool; do
    command -v $tool >/dev/null || { echo "FAIL: $tool is not installed (scripts/packages.txt)"; exit 1; }
done

xvfb=
program=
cleanup() {
    [ -n "$program" ] && kill "$program" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    rm -rf "$top"
}
trap cleanup EXIT

# A virtual X server on a display number it picks itself (-displayfd takes the number's lock
# atomically): probing numbers from here could meet another test's server starting on the same
# number, and share it until that test ends and takes it away.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$top/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do
    [ -s "$top/display" ] && break
    kill -0 $xvfb 2>/dev/null || break
    sleep 0.1
done
[ -s "$top/display" ] || { echo "FAIL: no virtual X server could be started"; exit 1; }
export DISPLAY=:$(head -1 "$top/display")
for _ in $(seq 50); do
    xdotool getdisplaygeometry >/dev/null 2>&1 && break
    sleep 0.1
done
unset WAYLAND_DISPLAY

# A straight machine of one element of each kind that can be built without data files, and its
# geometry (m): drift D1 0..0.5 (bore 0.3), solenoid S1 0.5..1.5 (coil 0.2..0.4), drift, RF gap at
# 2.0 (bore 0.2, walls to 0.3), drift, output aperture at 2.5 (opening 0.1, plate to 0.3), drift,
# annular absorber 3.0..3.4 (0.05..0.2), a long drift to 6.9 (the muons, 200 MeV kinetic at 0.94 c,
# reach 6.5 m by t_max and so stay inside it however fast frames go).
lattice() {
    mkdir "$dir/lattices"
    cat >"$dir/lattices/e2e.txt" <<'LAT'
t_max=2.3e-8
{Synchronous-particle species Energy(MeV) t_start}
SYNC 'mu+' 200 0
{particle species x(m) y(m) z(m) Vx Vy Vz Energy(MeV) id}
P1 'mu+' 0 0 0 0 0 1 200 1
P2 'mu+' 0.03 0 0 0 0 1 200 2
P3 'mu+' 0 -0.03 0 0 0.02 1 200 3
P4 'mu+' 0.02 0.02 0 0.01 0 1 200 4
P5 'mu-' 0.29 0 0 1 0 1 200 5
{Drift Length(m) Bore(m)}
D1 0.5 0.3
D2 3.5 0.3
{Solenoid Radius(m) OuterRadius(m) Field(T) Length(m)}
S1 0.2 0.4 1 1
{RF(RF) Voltage(MV) Frequency(MHz) Phase Bore(m)}
RF1 1 201.25 0 0.2
{output-aperture radius(m) outputfile}
OUT1 0.1 'e2e_out.csv'
{Annulus-blockage InnerRadius(m) OuterRadius(m) Length(m) AbsorptionLength(m)}
AB1 0.05 0.2 0.4 0.05
{}
line: SYNC, P1, P2, P3, P4, P5, D1, S1, D1, RF1, D1, OUT1, D1, AB1, D2;
LAT
    echo "tester" >"$dir/user.txt"
    cat >"$dir/config.txt" <<'CFG'
Resolution (XxY or 'auto'): 800x600
Threads (number or 'auto'): 1
Auto-send results ([Y]es, [N]o): N
Update lattice files from web every N hours (0=don't): 0
Download sample results file after a number of hours (0=don't, min. 6): 0
CFG
    printf 'Auto view: N\nColours: Y\nHelp at start: N\n' >"$dir/display.dat"
}
box="0 6.9 -0.4 0.4 -0.4 0.4" # z, x, y ranges of what the machine draws

# start ARGS...: trakona in $dir, waiting for its window.
start() {
    (cd "$dir" && exec ./trakona "$@" >"$dir/out.txt" 2>&1 </dev/null) &
    program=$!
    window=
    for _ in $(seq 300); do # a window closing meanwhile makes a search fail: search again
        window=$(xdotool search --onlyvisible --name "Trakona Simulation" 2>/dev/null | head -1)
        [ -n "$window" ] && break
        sleep 0.1
    done
    # What a rare failure here needs for a diagnosis: whether the window exists unmapped, and
    # what the program is doing.
    [ -n "$window" ] || fail "no window appeared: $(cat "$dir/out.txt"); windows of that name, mapped" \
        "or not: $(xdotool search --name "Trakona Simulation" 2>/dev/null | tr '\n' ' ');" \
        "program state and wait: $(awk '{print $3}' "/proc/$program/stat" 2>/dev/null)" \
        "$(cat "/proc/$program/wchan" 2>/dev/null)"
}
key() { xdotool windowfocus --sync "$window" key "$@" 2>/dev/null; }
# ends: waits up to 20 s for the program to end and sets rc.
ends() {
    rc=
    for _ in $(seq 200); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$program" 2>/dev/null; then
        rc=running
        kill "$program"
    fi
    wait "$program" 2>/dev/null
    local code=$?
    [ "$rc" = running ] || rc=$code
    program=
    out=$(cat "$dir/out.txt")
}
# shot: presses S and waits for the new screenshot; $shot is its path.
shot() {
    local before
    before=$(ls "$dir"/trakona-*.png 2>/dev/null)
    key s
    shot=
    for _ in $(seq 50); do
        shot=$(ls "$dir"/trakona-*.png 2>/dev/null | grep -vxF "$before" | head -1)
        [ -n "$shot" ] && break
        sleep 0.1
    done
    sleep 0.3 # written in one go, but let the file close
    [ -n "$shot" ] || fail "the S key wrote no screenshot"
}
# check NAME: runs the probe lines of standard input on $shot; a failed picture is kept.
check() {
    [ -n "$shot" ] || return
    local result
    if ! result=$("$probe" "$shot" $box); then
        cp "$shot" "${TMPDIR:-/tmp}/trakona_display_$1.png"
        fail "$1 probes (picture kept as ${TMPDIR:-/tmp}/trakona_display_$1.png): $result"
    fi
}

# A running simulation: the screenshot has the window's size, every element where its frames put
# it in both views, the positive muons (species 1) inside the beamline, the negative one (3),
# sent out at 45 degrees next to the bore, as a cross where the bore stopped it, and no message
# over the views.
running_probes='size 800 600
part top 1.0 0.3 solenoid
part top 1.0 -0.3 solenoid
nopart top 1.0 0.1 solenoid
part side 0.8 0.35 solenoid
part side 1.2 -0.25 solenoid
part top 2.0 0.25 RF
part side 2.0 -0.25 RF
nopart top 2.0 0.5 RF
part top 2.5 0.2 aperture
part side 2.5 -0.25 aperture
nopart top 2.5 0.0 aperture
part top 3.2 0.12 absorber
part side 3.2 -0.15 absorber
nopart top 3.2 0.0 absorber
part top 0.25 0.3 drift
part side 5.0 -0.3 drift
nopart top 0.25 0.35 drift
particles top 1 0 6.9 -0.3 0.3
particles side 1 0 6.9 -0.3 0.3
lost top 3 -0.05 0.2 0.25 0.45
lost side 3 -0.05 0.2 -0.05 0.05
notext top
notext side'
fresh running
lattice
mkdir "$dir/bin"
cat >"$dir/bin/ffmpeg" <<'FFMPEG'
#!/bin/sh
printf '%s\n' "$@" >ffmpeg-args.txt
for last; do :; done
: >"$last"
FFMPEG
chmod +x "$dir/bin/ffmpeg"
echo "Recording frame limit: 30" >>"$dir/display.dat"
PATH="$dir/bin:$PATH" start -g e2e
sleep 5
shot
check running <<<"$running_probes"
[ -n "$shot" ] && [ "$(stat -c %s "$shot")" -ge 200000 ] && fail "screenshot of $(stat -c %s "$shot") bytes"
[ -n "$shot" ] && [ -n "${TRAKONA_DISPLAY_SHOT:-}" ] && cp "$shot" "$TRAKONA_DISPLAY_SHOT"
# The next picture shows "Screenshot saved as ..." in the strip under the views, still covering
# none of the machine.
shot
check messages <<<"$running_probes
text messages"
# V records numbered frames until V again; when ffmpeg is there (a stand-in noting its arguments)
# it offers to join them, and N keeps the frames alone.
key v
key v
sleep 0.5
frames=$(ls "$dir"/trakona-recording-*/frame*.png 2>/dev/null | wc -l)
[ "$frames" -ge 1 ] && [ "$frames" -lt 30 ] || fail "V then V recorded $frames frames"
first=$(ls "$dir"/trakona-recording-*/frame00001.png 2>/dev/null)
[ -n "$first" ] && ! "$probe" "$first" $box <<<"size 800 600" && fail "recorded frame of the wrong size"
key n
sleep 0.3
[ -e "$dir/ffmpeg-args.txt" ] && fail "N ran ffmpeg"
# A recording left running stops at the frame limit of display.dat (30 here); Y joins it.
rm -rf "$dir"/trakona-recording-*
key v
for _ in $(seq 300); do
    [ "$(ls "$dir"/trakona-recording-*/frame*.png 2>/dev/null | wc -l)" -ge 30 ] && break
    sleep 0.1
done
sleep 0.5
frames=$(ls "$dir"/trakona-recording-*/frame*.png 2>/dev/null | wc -l)
[ "$frames" = 30 ] || fail "a recording with a limit of 30 frames has $frames"
key y
for _ in $(seq 100); do [ -e "$dir/ffmpeg-args.txt" ] && break; sleep 0.1; done
recording=$(cd "$dir" && ls -d trakona-recording-* 2>/dev/null | grep -v '\.mp4$' | head -1)
grep -qxF "$recording/frame%05d.png" "$dir/ffmpeg-args.txt" 2>/dev/null ||
    fail "ffmpeg not run on the frames: $(cat "$dir/ffmpeg-args.txt" 2>/dev/null)"
[ -e "$dir/$recording.mp4" ] || fail "no video $recording.mp4"
# + zooms about the middle of the top view; Home shows the whole machine again.
key plus plus
sleep 0.3
shot
check "zoom-in" <<'PROBES'
zoom 1.5625
part top 1.0 0.3 solenoid
nopart top 1.0 0.1 solenoid
part top 2.0 0.25 RF
part top 3.2 0.12 absorber
nopart top 3.2 0.0 absorber
part side 2.0 -0.25 RF
nopart top 2.0 0.5 RF
PROBES
key Home
sleep 0.3
shot
check home <<<"$running_probes"
key q
ends
[ "$rc" = 0 ] || fail "Q ended with $rc: $out"
[ -e "$dir/autogfx.sav" ] || fail "no auto-save after Q"
grep -q "Auto view: N" "$dir/display.dat" && grep -q "Recording frame limit: 30" "$dir/display.dat" ||
    fail "display.dat not kept: $(cat "$dir/display.dat")"
ok

# Viewing mode shows the lattice and never tracks: the muons stay where they start.
# With "Help at start" the help screen covers the views; H shows the legend, then neither.
fresh view
lattice
sed -i 's/Help at start: N/Help at start: Y/' "$dir/display.dat"
start -view e2e
sleep 2
shot
check help <<<"text top"
key h
sleep 0.3
shot
check legend <<<"text top"
key h
sleep 0.3
shot
check view <<'PROBES'
part top 1.0 0.3 solenoid
particles top 1 0 0.02 -0.05 0.05
notext top
PROBES
sleep 1
key q
ends
[ "$rc" = 0 ] || fail "-view ended with $rc: $out"
[ -e "$dir/autogfx.sav" ] && fail "-view saved a run"
[ "$(cat "$dir/e2e_out.csv" 2>/dev/null | wc -l)" -le 1 ] || fail "-view tracked muons through the output aperture"
ok

# Screensaver mode ends on a key, and on a pointer move.
# Some virtual X servers ignore synthetic pointer moves (the pointer stays where it is); the
# pointer case is then skipped, saying so.
pointer_moves() {
    local before after
    before=$(xdotool getmouselocation)
    xdotool mousemove_relative -- -300 -300
    sleep 0.2
    after=$(xdotool getmouselocation)
    [ "$before" != "$after" ]
}
for input in "key x" "mousemove_relative -- -300 -300"; do
    fresh "scr-${input%% *}"
    if [ "$input" != "key x" ] && ! pointer_moves; then
        echo "SKIP: $case: this X server ignores synthetic pointer moves"
        continue
    fi
    lattice
    start -scr e2e
    sleep 2
    kill -0 "$program" 2>/dev/null || fail "-scr ended by itself: $(cat "$dir/out.txt")"
    xdotool $input
    ends
    [ "$rc" = 0 ] || fail "-scr after $input: exit $rc: $out"
    ok
done

# Without a display server graphics mode says so in one line and shows the run as text.
fresh text
lattice
out=$(cd "$dir" && env -u DISPLAY -u WAYLAND_DISPLAY timeout 100 ./trakona -g -once e2e </dev/null 2>&1)
rc=$?
expect_rc 0
expect_out "No display server (DISPLAY and WAYLAND_DISPLAY are not set): showing the run as text"
[ "$(grep -c "No display server" <<<"$out")" = 1 ] || fail "the fallback is said more than once"
ok

finish
