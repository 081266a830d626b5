#!/usr/bin/env bash
# The wrapper's job handling without a client: the BOINC library runs an application that finds
# no client in standalone mode (status never suspends, boinc_finish exits with its status, the
# standard error goes to stderr.txt). Each case runs the real wrapper in a fresh folder on a job
# of /bin/sh tasks.
#   standalone.sh WRAPPER
set -uo pipefail
wrapper_bin=$(realpath "$1")
failures=0
top=$(mktemp -d /tmp/wrapper_standalone.XXXXXX)
trap 'rm -rf "$top"' EXIT

# A job of shell tasks; each argument is one task's script.
job() {
    echo "<job_desc>"
    local script
    for script in "$@"; do
        echo "  <task><application>/bin/sh</application><command_line>-c '$script'</command_line></task>"
    done
    echo "</job_desc>"
}

# run_case NAME: makes the folder $top/NAME current; the caller then writes its files and calls
# run_wrapper, which sets $status and $log.
run_case() {
    name=$1
    mkdir -p "$top/$name"
    cd "$top/$name" || exit 1
}
run_wrapper() {
    timeout 60 "$wrapper_bin" "$@" >/dev/null 2>&1
    status=$?
    log=$(cat stderr.txt 2>/dev/null)
}
check() {
    local what=$1
    shift
    if ! "$@"; then
        echo "FAIL [$name] $what"
        echo "  exit status $status; stderr.txt:"
        sed 's/^/    /' <<<"$log"
        failures=$((failures + 1))
    fi
}
has() { grep -qF -- "$1" <<<"$log"; }

run_case all_tasks
job 'echo 1 >> ran.txt' 'echo 2 >> ran.txt' 'echo 3 >> ran.txt' >job.xml
echo stale >" IntermediateResult"
echo stale >position_in_run_file.txt
run_wrapper
check "exit 0" test "$status" = 0
check "tasks in order" test "$(cat ran.txt 2>/dev/null | tr '\n' ' ')" = "1 2 3 "
check "checkpoint counts three tasks" grep -q "^3 " checkpoint.txt
check "left-overs deleted" test ! -e " IntermediateResult" -a ! -e position_in_run_file.txt
check "deletions reported" has "wrapper: delete file ' IntermediateResult'"
check "second deletion reported" has "wrapper: delete file 'position_in_run_file.txt'"
check "start reported" has "wrapper: starting ZAMB"
# The screensaver segment: 704 bytes with the byte 3 at offset 24.
check "segment size" test "$(stat -c %s boinc_tazu_0 2>/dev/null)" = 704
check "segment marker" test "$(od -A n -t u1 -j 24 -N 1 boinc_tazu_0 2>/dev/null | tr -d ' ')" = 3

run_case resume_from_checkpoint
job 'echo 1 >> ran.txt' 'echo 2 >> ran.txt' 'echo 3 >> ran.txt' >job.xml
echo "2 150.5" >checkpoint.txt
run_wrapper
check "exit 0" test "$status" = 0
check "only the third task ran" test "$(cat ran.txt 2>/dev/null)" = 3
check "CPU total continues" grep -q "^3 150\.5" checkpoint.txt

run_case checkpoint_too_large
job 'echo 1 >> ran.txt' 'echo 2 >> ran.txt' 'echo 3 >> ran.txt' >job.xml
echo "5 0" >checkpoint.txt
run_wrapper
check "exit 1" test "$status" = 1
check "message" has "Checkpoint file: ntasks 5 too large"
check "no task ran" test ! -e ran.txt

run_case task_fails
job 'echo 1 >> ran.txt' 'exit 3' 'echo 3 >> ran.txt' >job.xml
run_wrapper
check "exit 195" test "$status" = 195
check "status reported" has "app exit status: 0x300"
check "stopped at the failing task" test "$(cat ran.txt 2>/dev/null)" = 1
check "checkpoint keeps the completed task" grep -q "^1 " checkpoint.txt

run_case task_killed_by_signal
job 'kill -9 $$' >job.xml
run_wrapper
check "exit 195" test "$status" = 195
check "status reported" has "app exit status: 0x9"

run_case program_missing
printf '<job_desc><task><application>no_such_program</application></task></job_desc>\n' >job.xml
run_wrapper
check "exit 195" test "$status" = 195
check "exec failure status" has "app exit status: 0x6c00"

run_case no_job_file
run_wrapper
check "exit -108" test "$status" = $((-108 & 255))
check "message" has "can't open job file job.xml"
check "parse failure reported" has "can't parse job file: -108"

run_case wrong_root
printf '<jobs><task><application>/bin/true</application></task></jobs>\n' >job.xml
run_wrapper
check "exit -112" test "$status" = $((-112 & 255))
check "message" has "can't parse job file: -112"

run_case arguments_and_streams
printf 'input line\n' >in.txt
cat >job.xml <<'XML'
<job_desc>
  <task>
    <application>/bin/sh</application>
    <stdin_filename>in.txt</stdin_filename>
    <stdout_filename>out.txt</stdout_filename>
    <command_line>-c 'cat; echo "[$0][$1]"' first</command_line>
  </task>
</job_desc>
XML
run_wrapper second third
check "exit 0" test "$status" = 0
check "stdin, stdout and the joined arguments" test "$(cat out.txt 2>/dev/null)" = "input line
[firstsecond][third]"

# Started with its standard input and output closed, the wrapper still gives the task the
# files it names as its streams.
run_case closed_streams
printf 'hello\n' >in.txt
printf '<job_desc><task><application>/bin/cat</application><stdin_filename>in.txt</stdin_filename><stdout_filename>out.txt</stdout_filename></task></job_desc>\n' >job.xml
timeout 60 "$wrapper_bin" <&- >&- 2>/dev/null
status=$?
log=$(cat stderr.txt 2>/dev/null)
check "exit 0" test "$status" = 0
check "the task read and wrote its files" test "$(cat out.txt 2>/dev/null)" = hello

if ((failures)); then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all standalone cases passed"
