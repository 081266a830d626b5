#!/usr/bin/env bash
# End-to-end test of tracking on several threads: the same lattice and seed run with 1, 2 and 4
# configured threads (one extra thread per active particle) give the same score and the same lines
# in the output file once the thread files are merged; decaying pions make new particles on every
# thread. The load-balancing log shows how many threads each step used; -singlethread uses one.
source "$(dirname "$0")/e2e_common.sh"

# 40 pions of 153 to 270 MeV spread around the axis, four 2 T solenoids, an output aperture and a
# finish aperture.
lattice() {
    echo 't_max=3e-8'
    echo 'dt=1e-11'
    echo 'seed=5'
    echo '{particle species x(mm) y(mm) z(m) Vx Vy Vz Energy(MeV) id}'
    for i in $(seq 1 40); do
        printf "P%d 'pi+' %d %d 0 0.%02d 0 1 %d %d\n" "$i" $((i % 7 - 3)) $((i % 5 - 2)) $((i % 11)) $((150 + 3 * i)) "$i"
    done
    echo '{Solenoid Radius(m) Field(T) Length(m)}'
    echo 'S1 0.3 2 1'
    echo '{Drift Length(m) Bore(m)}'
    echo 'D1 0.2 0.45'
    echo '{output-aperture radius(m) outputfile}'
    echo "OUT 0.5 'crossings.csv'"
    echo '{finish-aperture radius(m) minenergy(MeV) maxenergy(MeV)}'
    echo 'FIN 0.4 50 250'
    echo '{}'
    printf 'line: '
    for i in $(seq 1 40); do printf 'P%d, ' "$i"; done
    echo 'D1, S1, D1, S1, D1, S1, D1, S1, OUT, D1, FIN, D1;'
}

# threads_case NAME THREADS SWITCHES...: runs the lattice with that thread count; sets $score,
# $lines (the output file, sorted) and $widest (most threads a step used, from the log).
threads_case() {
    fresh "$1"
    local threads=$2
    shift 2
    mkdir "$dir/lattices"
    lattice >"$dir/lattices/pions.txt"
    echo "tester" >"$dir/user.txt"
    printf 'Threads: %s\nParticles per extra thread (limits threading overhead): 1\n' "$threads" >"$dir/config.txt"
    out=$(cd "$dir" && timeout 100 ./trakona -c -once -loadbalancing "$@" pions </dev/null 2>&1)
    rc=$?
    expect_rc 0
    score=$(grep -o 'Run finished: score [^ ]*' <<<"$out")
    [ -n "$score" ] || fail "no score: $out"
    lines=$(sort "$dir/crossings.csv" 2>/dev/null)
    ls "$dir" | grep -q 'thread' && fail "thread files left: $(ls "$dir")"
    # each step's line of shares: "i:start end particles" per thread
    widest=$(grep -o '[0-9]*:[0-9]* [0-9]* [0-9]*' "$dir/load_balance.log" | cut -d: -f1 | sort -n | tail -1)
}

threads_case one 1
one_score=$score
one_lines=$lines
[ "$widest" = 0 ] || fail "one configured thread, yet thread $widest ran"
[ "$(grep -c . <<<"$one_lines")" -gt 20 ] || fail "too few crossings to compare: $one_lines"
grep -q "mu+" <<<"$one_lines" || fail "no decay product reached the output aperture: $one_lines"
ok

for threads in 2 4; do
    threads_case "threads$threads" "$threads"
    [ "$widest" = $((threads - 1)) ] || fail "steps used up to $((widest + 1)) threads, expected $threads"
    [ "$score" = "$one_score" ] || fail "$score, with one thread $one_score"
    [ "$lines" = "$one_lines" ] || fail "output lines differ from those of one thread: $(diff <(echo "$one_lines") <(echo "$lines"))"
    ok
done

threads_case single 4 -singlethread
[ "$widest" = 0 ] || fail "-singlethread, yet thread $widest ran"
[ "$score" = "$one_score" ] || fail "$score, with one thread $one_score"
ok

finish
