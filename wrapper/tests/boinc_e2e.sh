#!/usr/bin/env bash
# End-to-end scenarios of wrapper with the real BOINC client as the peer. Each run builds an
# offline, hand-made project in a fresh temporary data folder (anonymous platform, so nothing is
# signed or downloaded), starts the client on a free loopback GUI RPC port, and observes and
# steers the task through boinccmd and the files. Every wait is bounded; the client and any
# left-over shared memory are removed at the end.
#
#   boinc_e2e.sh SCENARIO WRAPPER STANDIN [MODEL317 M317KEY]
# Scenarios: normal, abort, restart, failure, lost_client (with the stand-in simulator), model317.
# WRAPPER_E2E_KEEP=1 keeps the data folder for a look afterwards.
set -uo pipefail

scenario=$1
absolute() { [[ -z $1 ]] || realpath -m -- "$1"; }
wrapper_bin=$(absolute "$2")
standin_bin=$(absolute "$3")
model317_bin=$(absolute "${4:-}")
m317key_bin=$(absolute "${5:-}")

SKIP=77
fail() { echo "FAIL: $*" >&2; dump; exit 1; }
note() { echo "[$(date +%T)] $*"; }

for tool in boinc boinccmd; do
    command -v $tool >/dev/null || { echo "SKIP: $tool is not installed"; exit $SKIP; }
done

tmp=$(mktemp -d /tmp/wrapper_e2e.XXXXXX)
data=$tmp/data
url=http://127.0.0.1/wrapper_e2e/
project_dir=$data/projects/127.0.0.1_wrapper_e2e
password=e2e-$RANDOM$RANDOM
client_pid=
port=

client_pids=()
raiser_pid=

cleanup() {
    [[ -n $raiser_pid ]] && kill "$raiser_pid" 2>/dev/null
    if [[ -n $client_pid ]] && kill -0 "$client_pid" 2>/dev/null; then
        boinccmd --host 127.0.0.1:$port --passwd "$password" --quit >/dev/null 2>&1
        for _ in $(seq 50); do kill -0 "$client_pid" 2>/dev/null || break; sleep 0.1; done
        kill -KILL "$client_pid" 2>/dev/null
    fi
    # Processes started from this data folder (the wrapper and its tasks) must not outlive it.
    for pid in $(pgrep -f "$tmp" 2>/dev/null); do kill -KILL "$pid" 2>/dev/null; done
    # System V segments that a client of this run made and left behind.
    local id cpid known
    while read -r id cpid; do
        for known in "${client_pids[@]}"; do
            [[ $cpid == "$known" ]] && ipcrm -m "$id" 2>/dev/null
        done
    done < <(ipcs -m -p | awk '$1 ~ /^[0-9]+$/ {print $1, $3}')
    if [[ -n ${WRAPPER_E2E_KEEP:-} ]]; then
        echo "data folder kept: $data"
    else
        rm -rf "$tmp"
    fi
}
trap cleanup EXIT

dump() {
    echo "--- tasks"; cmd --get_tasks 2>&1 | tail -n +1
    echo "--- client log"; tail -n 40 "$tmp/client.log" 2>/dev/null
    echo "--- wrapper stderr"; cat "$data"/slots/*/stderr.txt 2>/dev/null
    grep -A40 "<stderr_txt>" "$data/client_state.xml" 2>/dev/null | head -60
    echo "--- trace"; cat "$tmp/trace" 2>/dev/null
}

cmd() { boinccmd --host 127.0.0.1:$port --passwd "$password" "$@"; }

# wait_for SECONDS DESCRIPTION COMMAND...: polls COMMAND every 0.5 s until it succeeds.
wait_for() {
    local limit=$1 what=$2
    shift 2
    local end=$((SECONDS + limit))
    while ((SECONDS < end)); do
        "$@" >/dev/null && return 0
        sleep 0.5
    done
    fail "timed out after ${limit}s waiting for $what"
}

# task_field NAME: the value of one line of the single task in "boinccmd --get_tasks".
task_field() { cmd --get_tasks 2>/dev/null | sed -n "s/^ *$1: //p" | head -1; }
task_is() { [[ $(task_field "$1") == "$2" ]]; }
# The result has ended: its output waits for an upload (the project is offline), or it failed.
result_done() {
    local state; state=$(task_field state)
    [[ $state == uploading || $state == uploaded || $state == "compute error" || $state == aborted ]] ||
        task_is "ready to report" yes
}

# The wrapper of this run and its child, found through the unique data folder in the wrapper's
# arguments.
wrapper_pid() { pgrep -f "wrapper_e2e_marker=$tmp" | head -1; }
child_pid() { local w; w=$(wrapper_pid) && [[ -n $w ]] && pgrep -P "$w" | head -1; }
child_state() { local c; c=$(child_pid) && [[ -n $c ]] && awk '{print $3}' "/proc/$c/stat"; }
child_in_state() { [[ $(child_state) == "$1" ]]; }

# The client runs the wrapper in the idle scheduling class at nice 19, and the wrapper starts its
# tasks at nice 19. On a busy machine (a parallel test run, other work on the host) that leaves
# them almost no CPU time and the waits run out. Once a scenario has checked what it needs of the
# priorities, start_raiser moves the wrapper and its task, every thread of each, to the normal
# class at nice 0 every half second until the end (that needs root; without it nothing changes).
raise_pid() {
    local thread
    for thread in /proc/"$1"/task/*; do
        chrt -o -p 0 "${thread##*/}" && renice -n 0 -p "${thread##*/}"
    done >/dev/null 2>&1
}
start_raiser() {
    (
        while kill -0 $$ 2>/dev/null; do
            w=$(wrapper_pid)
            if [[ -n $w ]]; then
                raise_pid "$w"
                for c in $(pgrep -P "$w"); do raise_pid "$c"; done
            fi
            sleep 0.5
        done
    ) &
    raiser_pid=$!
}

# ---------------------------------------------------------------------------------------------
# Project set-up.

# file_info NAME [executable]: an app-version file entry of app_info.xml.
file_info() {
    echo "  <file_info><name>$1</name>${2:+<executable/>}</file_info>"
}
# file_ref NAME OPEN_NAME [main|copy]
file_ref() {
    local extra=
    [[ ${3:-} == main ]] && extra="<main_program/>"
    [[ ${3:-} == copy ]] && extra="<copy_file/>"
    echo "    <file_ref><file_name>$1</file_name><open_name>$2</open_name>$extra</file_ref>"
}

# make_project JOB_XML WU_COMMAND_LINE FILES...: FILES are "name:open_name:kind" with kind exe,
# copy or link; the files themselves must be in $project_dir already.
make_project() {
    local job=$1 wu_args=$2
    shift 2
    mkdir -p "$project_dir"
    cp "$wrapper_bin" "$project_dir/wrapper_e2e"
    printf '%s\n' "$job" >"$project_dir/job_e2e.xml"
    {
        echo "<app_info>"
        echo "  <app><name>m317</name><user_friendly_name>model317</user_friendly_name></app>"
        file_info wrapper_e2e exe
        file_info job_e2e.xml
        local spec name open kind
        for spec in "$@"; do
            IFS=: read -r name open kind <<<"$spec"
            [[ $kind == exe ]] && file_info "$name" exe || file_info "$name"
        done
        echo "  <app_version><app_name>m317</app_name><version_num>100</version_num>"
        echo "    <api_version>7.20.5</api_version>"
        file_ref wrapper_e2e wrapper_e2e main
        file_ref job_e2e.xml job.xml
        for spec in "$@"; do
            IFS=: read -r name open kind <<<"$spec"
            case $kind in
                copy) file_ref "$name" "$open" copy ;;
                *) file_ref "$name" "$open" ;;
            esac
        done
        echo "  </app_version>"
        echo "</app_info>"
    } >"$project_dir/app_info.xml"

    local now deadline
    now=$(date +%s)
    deadline=$((now + 7 * 86400))
    cat >"$data/client_state.xml" <<XML
<client_state>
<core_client_major_version>7</core_client_major_version>
<core_client_minor_version>20</core_client_minor_version>
<core_client_release>5</core_client_release>
<user_network_request>3</user_network_request>
<project>
  <master_url>$url</master_url>
  <project_name>wrapper_e2e</project_name>
  <anonymous_platform/>
  <dont_request_more_work/>
</project>
<app><name>m317</name><user_friendly_name>model317</user_friendly_name></app>
<file_info>
  <name>results_e2e</name>
  <nbytes>0</nbytes>
  <max_nbytes>100000000</max_nbytes>
  <status>0</status>
  <upload_url>${url}upload</upload_url>
</file_info>
<workunit>
  <name>wu_e2e</name>
  <app_name>m317</app_name>
  <version_num>100</version_num>
  <command_line>$wu_args wrapper_e2e_marker=$tmp</command_line>
  <rsc_fpops_est>1e9</rsc_fpops_est>
  <rsc_fpops_bound>1e16</rsc_fpops_bound>
  <rsc_memory_bound>1e8</rsc_memory_bound>
  <rsc_disk_bound>1e9</rsc_disk_bound>
</workunit>
<result>
  <name>result_e2e</name>
  <wu_name>wu_e2e</wu_name>
  <version_num>100</version_num>
  <platform>x86_64-pc-linux-gnu</platform>
  <state>2</state>
  <received_time>$now</received_time>
  <report_deadline>$deadline</report_deadline>
  <file_ref>
    <file_name>results_e2e</file_name>
    <open_name>M317_RESULTS.txt</open_name>
    <copy_file/>
  </file_ref>
</result>
</client_state>
XML
    cat >"$data/account_127.0.0.1_wrapper_e2e.xml" <<XML
<account>
  <master_url>$url</master_url>
  <authenticator>e2e_authenticator</authenticator>
  <project_name>wrapper_e2e</project_name>
</account>
XML
    cat >"$data/cc_config.xml" <<XML
<cc_config>
  <log_flags>
    <task_debug>1</task_debug>
    <app_msg_receive>1</app_msg_receive>
    <app_msg_send>0</app_msg_send>
  </log_flags>
  <options>
    <skip_cpu_benchmarks>1</skip_cpu_benchmarks>
    <dont_contact_ref_site>1</dont_contact_ref_site>
    <no_gpus>1</no_gpus>
  </options>
</cc_config>
XML
    # Run whatever the machine is doing (the test must not wait for an idle computer), and keep a
    # suspended task in memory so that a suspension reaches the wrapper instead of a quit.
    cat >"$data/global_prefs_override.xml" <<XML
<global_preferences>
  <run_if_user_active>1</run_if_user_active>
  <run_on_batteries>1</run_on_batteries>
  <cpu_usage_limit>100</cpu_usage_limit>
  <max_ncpus_pct>100</max_ncpus_pct>
  <suspend_cpu_usage>0</suspend_cpu_usage>
  <cpu_scheduling_period_minutes>60</cpu_scheduling_period_minutes>
  <leave_apps_in_memory>1</leave_apps_in_memory>
</global_preferences>
XML
    printf '%s\n' "$password" >"$data/gui_rpc_auth.cfg"
}

port_is_free() { ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

start_client() {
    local try
    for try in 1 2 3 4 5 6 7 8; do
        port=$((20000 + RANDOM % 40000))
        port_is_free $port || continue
        boinc --dir "$data" --gui_rpc_port $port --skip_cpu_benchmarks --no_gpus --no_info_fetch \
            --allow_multiple_clients >>"$tmp/client.log" 2>&1 </dev/null &
        client_pid=$!
        client_pids+=("$client_pid")
        local end=$((SECONDS + 15))
        while ((SECONDS < end)) && kill -0 $client_pid 2>/dev/null; do
            cmd --get_cc_status >/dev/null 2>&1 && { note "client $client_pid on port $port"; return 0; }
            sleep 0.3
        done
        kill -KILL $client_pid 2>/dev/null
        wait $client_pid 2>/dev/null
    done
    fail "the BOINC client did not start"
}

# Asks the client to quit and waits for it to end.
stop_client() {
    cmd --quit >/dev/null 2>&1
    local end=$((SECONDS + 30))
    while ((SECONDS < end)) && kill -0 $client_pid 2>/dev/null; do sleep 0.3; done
    kill -0 $client_pid 2>/dev/null && fail "the client did not quit"
    wait $client_pid 2>/dev/null
    client_pid=
}

# The wrapper's standard error as the client keeps it once the task has ended.
wrapper_stderr() { sed -n '/<stderr_txt>/,/<\/stderr_txt>/p' "$data/client_state.xml"; }

# A job of stand-in tasks: each argument is "NAME SECONDS EXIT".
standin_job() {
    echo "<job_desc>"
    local t name secs code
    for t in "$@"; do
        read -r name secs code <<<"$t"
        echo "  <task>"
        echo "    <application>standin</application>"
        echo "    <stdout_filename>out_$name.txt</stdout_filename>"
        echo "    <command_line>--seconds=$secs --name=$name --exit=$code --trace=</command_line>"
        echo "  </task>"
    done
    echo "</job_desc>"
}

# make_standin_project TASK...: the stand-in project; the wrapper's first argument completes the
# "--trace=" of each task's command line.
make_standin_project() {
    mkdir -p "$project_dir"
    cp "$standin_bin" "$project_dir/standin_e2e"
    make_project "$(standin_job "$@")" "$tmp/trace" standin_e2e:standin:exe
}

# ---------------------------------------------------------------------------------------------
# Scenarios.

# The screensaver segment (the file behind the mapping, in the slot) after a progress reading:
# the first words of the stand-in's progress lines, and an update time that the library's timer
# keeps current.
segment_text() { dd if="$1" bs=1 skip="$2" count=32 status=none | tr -d '\0'; }
check_screensaver_segment() {
    local segment
    segment=$(ls "$data"/slots/*/boinc_tazu_* 2>/dev/null | head -1)
    [[ -n $segment ]] || fail "no screensaver segment in the slot"
    [[ $(segment_text "$segment" 25) == word13 ]] || fail "segment text at 25: $(segment_text "$segment" 25)"
    [[ $(segment_text "$segment" 153) == word17 ]] || fail "segment text at 153"
    [[ $(segment_text "$segment" 633) == word34 ]] || fail "segment text at 633"
    [[ -z $(segment_text "$segment" 249) ]] || fail "segment field at 249 written"
    local updated
    updated=$(od -A n -t f8 -N 8 "$segment" | tr -d ' ')
    awk -v u="$updated" -v now="$(date +%s)" 'BEGIN { exit !(u > now - 5 && u < now + 5) }' ||
        fail "segment update time $updated is not current"
}

scenario_normal() {
    make_standin_project "one 80 0" "two 6 0"
    start_client
    start_raiser
    wait_for 20 "the task to run" task_is "active_task_state" EXECUTING
    wait_for 10 "the first task" child_pid
    # The fraction rises from the progress file while the first task still runs (read every 31 s).
    fraction_in_first_task() {
        local f; f=$(task_field "fraction done")
        awk -v f="$f" 'BEGIN { exit !(f > 0.05 && f < 0.5) }'
    }
    wait_for 90 "a fraction done between 0 and 0.5 in the first task" fraction_in_first_task
    grep -qsx "start two" "$tmp/trace" 2>/dev/null && fail "the second task began before the fraction rose"
    note "fraction done $(task_field "fraction done") during the first task"
    awk -v c="$(task_field "current CPU time")" 'BEGIN { exit !(c > 0) }' || fail "no CPU time reported"
    check_screensaver_segment
    wait_for 90 "the second task" grep -qsx "start two" "$tmp/trace"
    cmd --task "$url" result_e2e suspend
    wait_for 10 "the stopped task (state T)" child_in_state T
    wait_for 10 "the client to show the suspension" task_is "active_task_state" SUSPENDED
    sleep 2
    child_in_state T || fail "the task did not stay stopped"
    cmd --task "$url" result_e2e resume
    wait_for 10 "the task to continue" child_in_state S
    wait_for 60 "the result" result_done
    [[ $(task_field "exit_status") == 0 ]] || fail "exit status $(task_field exit_status)"
    grep -c "^&ProcessResultM317" "$project_dir/results_e2e" | grep -qx 2 || fail "results file"
    [[ $(grep -c "^start" "$tmp/trace") == 2 ]] || fail "a task ran twice"
    note "OK"
}

scenario_abort() {
    make_standin_project "one 60 0"
    start_client
    start_raiser
    wait_for 20 "the task" child_pid
    local child; child=$(child_pid)
    cmd --task "$url" result_e2e abort
    wait_for 30 "the task to end" bash -c "! kill -0 $child 2>/dev/null"
    wait_for 30 "the aborted result" result_done
    [[ $(task_field "exit_status") == 203 ]] || fail "exit status $(task_field exit_status)"
    note "OK"
}

scenario_failure() {
    make_standin_project "one 1 3"
    start_client
    start_raiser
    wait_for 40 "the result" result_done
    [[ $(task_field "exit_status") == 195 ]] || fail "exit status $(task_field exit_status)"
    wrapper_stderr | grep -q "app exit status: 0x300" || fail "no app exit status in the wrapper's stderr"
    note "OK"
}

scenario_restart() {
    make_standin_project "one 2 0" "two 30 0"
    start_client
    start_raiser
    wait_for 30 "the second task" grep -qsx "start two" "$tmp/trace"
    local slot_checkpoint; slot_checkpoint=$(cat "$data"/slots/*/checkpoint.txt)
    [[ $slot_checkpoint == 1\ * ]] || fail "checkpoint '$slot_checkpoint'"
    local old; old=$(wrapper_pid)
    kill -KILL "$old"
    note "killed wrapper $old"
    wait_for 60 "a new wrapper" bash -c "p=\$(pgrep -f 'wrapper_e2e_marker=$tmp' | head -1); [[ -n \$p && \$p != $old ]]"
    wait_for 90 "the result" result_done
    [[ $(task_field "exit_status") == 0 ]] || fail "exit status $(task_field exit_status)"
    [[ $(grep -c "^start one" "$tmp/trace") == 1 ]] || fail "the first task ran again"
    [[ $(grep -c "^start two" "$tmp/trace") == 2 ]] || fail "the second task did not start again"
    # The task of the killed wrapper must not have worked on beside its restarted copy.
    [[ $(grep -c "^done two" "$tmp/trace") == 1 ]] || fail "the second task finished twice"
    [[ $(grep -c "^&ProcessResultM317" "$project_dir/results_e2e") == 2 ]] || fail "results file"
    local log; log=$(wrapper_stderr)
    grep -q "wrapper: delete file ' IntermediateResult'" <<<"$log" || fail "left-over file not deleted"
    [[ $(grep -c "^running standin" <<<"$log") == 3 ]] || fail "tasks started: $(grep -c "^running" <<<"$log")"
    note "OK"
}

scenario_lost_client() {
    make_standin_project "one 120 0"
    start_client
    start_raiser
    wait_for 20 "the task" child_pid
    local wrapper child
    wrapper=$(wrapper_pid)
    child=$(child_pid)
    kill -KILL "$client_pid"
    wait "$client_pid" 2>/dev/null
    client_pid=
    note "killed the client"
    # The library notices the missing heartbeat; the wrapper then kills its task and ends.
    wait_for 45 "the wrapper and its task to end" \
        bash -c "! kill -0 $wrapper 2>/dev/null && ! kill -0 $child 2>/dev/null"
    grep -qsx "done one" "$tmp/trace" && fail "the task ran to its end"
    note "OK"
}

# Keys of the two real model317 tasks: populations of 1000 without ratchet mutations (the first)
# or with them (the second), fixed seeds; a few seconds of an idle CPU each.
model317_key_first="1000 2 0 0 0 0 -0.01 0 500 100000 0 12345"
model317_key_second="1000 2 0 0 0 0.1 -0.01 0 500 20000 0 54321"

# model317's own preferences file with progress files every second: made by a first start of
# model317 in a scratch folder (no run file; every question answered with the default), then
# edited.
make_model317_preferences() {
    local scratch=$tmp/prefs_scratch
    mkdir -p "$scratch"
    (cd "$scratch" && yes d | head -n 200 | timeout 120 "$model317_bin" >/dev/null 2>&1)
    [[ -s $scratch/M317_Preferences.txt ]] || fail "model317 wrote no preferences file"
    awk '{ print (set ? "1" : $0); set = index($0, "WriteProgressFileIntervallSec") > 0 }' \
        "$scratch/M317_Preferences.txt" >"$1"
    grep -A1 "WriteProgressFileIntervallSec" "$1" | tail -1 | grep -qx 1 ||
        fail "could not set the progress interval in the preferences"
}

model317_job() {
    echo "<job_desc>"
    local n
    for n in 1 2; do
        echo "  <task>"
        echo "    <application>model317</application>"
        echo "    <stdin_filename>model317_stdin.txt</stdin_filename>"
        echo "    <stdout_filename>model317_$n.txt</stdout_filename>"
        echo "  </task>"
    done
    echo "</job_desc>"
}

scenario_model317() {
    if [[ ! -x $model317_bin || ! -x $m317key_bin ]]; then
        echo "SKIP: model317 or m317key has not been built ('$model317_bin', '$m317key_bin')"
        exit $SKIP
    fi
    mkdir -p "$project_dir"
    cp "$model317_bin" "$project_dir/model317_e2e"
    "$m317key_bin" make $model317_key_first >"$project_dir/run_first_e2e" || fail "m317key make"
    "$m317key_bin" make $model317_key_second >"$project_dir/run_second_e2e" || fail "m317key make"
    printf '\n\n\n' >"$project_dir/stdin_e2e"
    make_model317_preferences "$project_dir/prefs_e2e"
    # model317 executes "run" first and retires it; the second task then finds "run.txt".
    make_project "$(model317_job)" "" model317_e2e:model317:exe run_first_e2e:run:copy \
        run_second_e2e:run.txt:copy prefs_e2e:M317_Preferences.txt:copy \
        stdin_e2e:model317_stdin.txt:copy
    start_client
    wait_for 30 "model317 to run" child_pid
    # The wrapper starts its tasks at nice 19; after that check the raiser may lift them.
    child_at_nice_19() {
        local c; c=$(child_pid) && [[ -n $c && $(awk '{print $19}' "/proc/$c/stat") == 19 ]]
    }
    wait_for 10 "model317 at nice 19" child_at_nice_19
    start_raiser
    # Once model317 has reported some progress, suspend it. The wrapper goes on polling the
    # client every second and reads the progress file at its 31st poll, so the fraction done it
    # reports must then come from the stopped simulator's "eProgress.txt": a fraction other than
    # the task boundaries 0 and 0.5. Waiting while stopped costs no CPU time.
    progress_written() { awk 'NR == 7 { exit !($1 + 0 > 0) }' "$data"/slots/*/eProgress.txt 2>/dev/null; }
    wait_for 90 "a progress file from model317" progress_written
    cmd --task "$url" result_e2e suspend
    wait_for 10 "model317 stopped (state T)" child_in_state T
    fraction_from_progress() {
        local f; f=$(task_field "fraction done")
        awk -v f="$f" 'BEGIN { exit !(f > 0 && f < 0.499) }'
    }
    wait_for 90 "a fraction done from model317's progress file" fraction_from_progress
    note "fraction done $(task_field "fraction done") while suspended"
    child_in_state T || fail "model317 did not stay stopped"
    cmd --task "$url" result_e2e resume
    child_running() { [[ $(child_state) == [RS] ]]; }
    wait_for 10 "model317 to continue" child_running
    wait_for 180 "the result" result_done
    [[ $(task_field "exit_status") == 0 ]] || fail "exit status $(task_field exit_status)"
    local grades
    grades=$("$m317key_bin" check "$project_dir/results_e2e") || fail "m317key check: $grades"
    echo "$grades"
    [[ $(grep -c "OK" <<<"$grades") == 2 ]] || fail "expected two records graded OK"
    note "OK"
}

scenario_$scenario
