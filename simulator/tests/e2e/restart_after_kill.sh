#!/usr/bin/env bash
# SIGKILL after a command, then a new start: the next command runs and none is repeated.
source "$(dirname "$0")/lib.sh"
make_preferences
# measureMINDS takes 0.3 s, so the process is killed while the batch is under way.
: >run
for i in $(seq 1 6); do printf '&measureMINDS %d#\n' "$i" >>run; done
"$MODEL317" </dev/null >out1.txt 2>&1 &
pid=$!
for _ in $(seq 1 300); do # wait until the second command has started, at most 30 s
    grep -q "measureMINDS 2" out1.txt 2>/dev/null && break
    sleep 0.1
done
# The simulator runs at the lowest priority an ordinary user gets.
nice=$(awk '{print $19}' "/proc/$pid/stat") # ps shows "-" under SCHED_IDLE
kill -KILL "$pid"
wait "$pid" 2>/dev/null || true
[[ "$nice" == 19 ]] || fail "running at nice $nice, not 19"
[[ -f position_in_run_file.txt ]] || fail "no position file after the kill"
run out2.txt
[[ $STATUS == 0 ]] || fail "the restart ended with $STATUS"
started() { grep -ao -e $'----- Trying to \tmeasureMINDS [0-9]*$' "$1" | awk '{print $NF}'; }
first=$(started out1.txt)
second=$(started out2.txt)
[[ -n "$first" ]] || fail "nothing ran before the kill"
[[ -n "$second" ]] || fail "nothing ran after the restart"
last_before=$(echo "$first" | tail -1)
first_after=$(echo "$second" | head -1)
[[ $first_after == $((last_before + 1)) ]] || fail "restart began with $first_after after $last_before"
[[ "$(printf '%s\n%s\n' "$first" "$second")" == "$(seq 1 6)" ]] || fail "commands lost or repeated"
[[ -f completed_run_file.txt && ! -f run && ! -f position_in_run_file.txt ]] || fail "run file not retired"
echo PASS
