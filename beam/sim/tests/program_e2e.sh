#!/usr/bin/env bash
# End-to-end tests of trakona's start-up, switches, settings, user name and run loop: every case
# runs the real program, linked into a fresh temporary folder, as a user would.
source "$(dirname "$0")/e2e_common.sh"

# run ARGS...: runs the program (standard input from $input, default empty), keeping its output,
# error output and exit code in $out, $err and $rc.
run() {
    out=$(printf '%s' "${input:-}" | "$dir/trakona" "$@" 2>"$top/err")
    rc=$?
    err=$(cat "$top/err")
    input=
}
expect_line() { grep -qxF -- "$2" "$dir/$1" || fail "$1 lacks the line '$2'"; }

fresh version
run -version
expect_rc 0
[ "$out" = $'Trakona version identifier [v4.44d]\nPress any key to continue...' ] || fail "text: $out"
[ -f "$dir/config.txt" ] || fail "settings not written"
ok

fresh help
run -c "lattice?name"
expect_rc 0
expected=$'Trakona Commandline Switches: (usually override configuration)\n-b\tBackground mode\n-c\tConsole output mode\n-g\tGraphics mode, show every timestep\n-l\tSave component list from last results.dat result, -L also shows coords\n-q\tComplete what is in queue and quit\n-r\tRecheck last result in results.dat once, -R forever, -r123 times\n-s\tSend results and quit\n-scr\tScreensaver mode\n-/123\tDivide number of particles by 123\n-cfg:net -cfg:nonet\tApply pre-defined configuration sets\n-bintotxt file\tConvert a file from .bin to .txt format\n-txttobin file\tConvert a file from .txt to .bin format\n-init\tHalt after initialisation phases (at commandline, for debugging)\n-loadbalancing\tMultithread timing debugging output\n-once\tDo one run and quit\n-outerloop\tOuter-loop debugging\n-param:name=value\tSet simulation parameter\n-param:cell.attrib=value\tSet lattice cell attribute\n-parse\tLattice file parse debug output\n-rfsync\tPrint RF cavity synchronisation times to rfsync.log\n-singlethread\tRun in single threaded mode\n-version\tPrint version identifier\n-view\tLattice viewing mode (paused, no simulation)'
[ "$out" = "$expected" ] || fail "help text differs: $out"
ok

fresh cfg
printf 'Threads: 4\nCPU throttle (%%): 250\nMy note: stays\n' >"$dir/config.txt"
run -cfg:net
expect_rc 0
expect_out "Applying predefined configuration settings..."
expect_out "Configuration set for always-online computer"
expect_line config.txt "Auto-send results ([Y]es, [N]o): Y"
expect_line config.txt "Download sample results file after a number of days (0=don't): 3"
expect_line config.txt "Threads (number or 'auto'): 4"
expect_line config.txt "CPU throttle (%): 100"
expect_line config.txt "My note: stays"
run -version
expect_line config.txt "Download sample results file after a number of hours (0=don't, min. 6): 24"
grep -q "number of days" "$dir/config.txt" && fail "days entry kept"
run -cfg:nonet
expect_out "Configuration set for seldom-online computer - use manualsend.bat"
expect_line config.txt "Auto-send results ([Y]es, [N]o): N"
ok

fresh nolattice
echo "bob" >"$dir/user.txt"
run -c
expect_rc 1
expect_out "Hello, bob"
expect_out "[FATAL] No lattice files, or lattice directory doesn't exist."
ok

fresh graphics_without_terminal
echo "bob" >"$dir/user.txt"
run
expect_rc 1
expect_out "Trakona initialising..."
expect_out "[FATAL] No lattice files, or lattice directory doesn't exist."
ok

fresh background
echo "bob" >"$dir/user.txt"
run -b
expect_rc 1
[ -z "$out" ] || fail "background mode printed: $out"
[ "$err" = "Trakona Error: [FATAL] No lattice files, or lattice directory doesn't exist." ] || fail "box: $err"
ok

fresh background_without_user
run -b
expect_rc 0
[[ "$err" == *"Please create a file called 'user.txt'"* ]] || fail "box: $err"
[ -e "$dir/user.txt" ] && fail "user.txt created"
ok

fresh prompt
input=$'dave\n'
run -c
expect_rc 1
expect_out "Username: "
expect_out "Hello, dave"
[ "$(cat "$dir/user.txt")" = "dave" ] || fail "user.txt: $(cat "$dir/user.txt")"
ok

fresh prompt_cancelled
input=$'\n'
run -c
expect_rc 0
[ -e "$dir/user.txt" ] && fail "user.txt created"
ok

fresh bad_user
printf 'a:b\n' >"$dir/user.txt"
run -c
expect_rc 1
expect_out "[FATAL] Bad character ':' found in username 'a:b'"
ok

fresh no_auto_send
printf 'Auto-send results ([Y]es, [N]o): N\n' >"$dir/config.txt"
run -c
expect_rc 1
[[ "$out" == *"Username"* ]] && fail "asked for a name without auto-send"
ok

fresh incompatible
echo "bob" >"$dir/user.txt"
mkdir "$dir/lattices"
echo "!MINVER 99" >"$dir/lattices/muon.txt" # a lattice for a newer version never builds
run -c
expect_rc 1
expect_out "[FATAL] No lattices found compatible with current Trakona version - please upgrade."
ok

fresh damaged_autosave
echo "bob" >"$dir/user.txt"
printf 'v4.44d\nnot a saved run at all, and no integrity block either.....' >"$dir/autocli.sav"
run -c
expect_rc 1
expect_out $'Searching for auto-saved file...\nNo file present'
[ -f "$dir/autocli.sav" ] || fail "damaged file deleted"
ok

fresh autosave_off
echo "bob" >"$dir/user.txt"
printf 'Auto-save interval (seconds; 0 for no save): 0\n' >"$dir/config.txt"
echo junk >"$dir/autocli.sav"
run -c
expect_rc 1
[ -e "$dir/autocli.sav" ] && fail "auto-save file kept with interval 0"
ok

fresh conversion_usage
run -bintotxt
expect_rc 0
expect_out "Usage: trakona -bintotxt binary_results_file [text_results_file]"
run -txttobin
expect_out "Usage: trakona -txttobin text_results_file [binary_results_file]"
ok

fresh other_folder
mkdir "$top/elsewhere"
(cd "$top/elsewhere" && "$dir/trakona" -version </dev/null >/dev/null)
[ -f "$dir/config.txt" ] || fail "settings not in the program folder"
[ -e "$top/elsewhere/config.txt" ] && fail "settings written to the working folder"
ok

finish
