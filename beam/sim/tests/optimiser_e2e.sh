#!/usr/bin/env bash
# End-to-end tests of the optimiser: repeated trakona -c runs of the example lattice
# solenoid_focus (60 muons, a second or less per run) fill results.txt and results.dat through
# quarantine, breed new designs from them, recheck (-r, -q) and list (-l) the newest result, and
# the same seed with the same database and settings makes the same design.
source "$(dirname "$0")/e2e_common.sh"
examples=$(readlink -f "$2")
verify=$(readlink -f "$3")
config='Auto-send results ([Y]es, [N]o): N
Sleep on battery power: N
Priority for background running ([N]ormal, [L]ow, [B]ackground): N
Rechecks for best-so-far results (min. 5): 5
Result signing key: a key of this project'
# check FILE [options]: trakona-verify on a file of the program folder, as in run.
check() {
    local file=$1
    shift
    out=$(cd "$dir" && env -u TRAKONA_SIGNING_KEY "$verify" "$@" "$file" 2>&1)
    rc=$?
}

# optimiser_case NAME: a fresh program folder with the lattice, settings and a user name.
optimiser_case() {
    fresh "$1"
    mkdir "$dir/lattices"
    cp "$examples/solenoid_focus.txt" "$dir/lattices/"
    echo "$config" >"$dir/config.txt"
    echo "tester" >"$dir/user.txt"
}
run() {
    out=$(cd "$dir" && timeout 100 ./trakona "$@" </dev/null 2>&1)
    rc=$?
}
records() { grep -c '<solenoid_focus>' "$dir/$1" 2>/dev/null || echo 0; }

# The first result starts a quarantine (nothing is rechecked yet): it waits at the front of the
# queue and is run four more times with the same genome before it reaches the results files.
optimiser_case quarantine
run -c -once solenoid_focus
expect_rc 0
expect_out "Making new genome, TrialType=Random... Done"
expect_out "Initiating quarantine of score "
expect_out "  (no rechecked scores for solenoid_focus found)"
[ -e "$dir/results.dat" ] && fail "a quarantined result went to results.dat"
grep -q '#queued=1;' "$dir/queuecli.txt" || fail "queue lacks the quarantined record: $(cat "$dir/queuecli.txt")"
queued=$(head -1 "$dir/queuecli.txt" | tr -d '\r')
for i in 2 3 4 5; do
    run -c -once
    expect_rc 0
    expect_out "Rechecking quarantined result"
    expect_out "Quarantined result has now been run $i of 5 times"
done
expect_out "Result passed quarantine with score "
[ -e "$dir/queuecli.txt" ] && fail "queue left after the release: $(cat "$dir/queuecli.txt")"
line=$(head -1 "$dir/results.dat" | tr -d '\r')
[ "$line" = "${queued/\#runs=1;\#queued=1;/#runs=5;}" ] || fail "released genome '$line', queued '$queued'"
cmp -s "$dir/results.dat" "$dir/results.txt" || fail "results.txt differs from results.dat"
grep -Eq '^-?[0-9.]+ \([0-9.]+ Mpts\) \[v4\.44d\] <solenoid_focus> \{[0-9A-F]{64}\}' "$dir/results.dat" ||
    fail "released record not signed: $(cat "$dir/results.dat")"
ok

# The released record is signed with the key of the settings: trakona-verify accepts it with that
# key, in text and in binary form, and rejects it with the built-in key or once edited.
check results.dat --config config.txt
expect_rc 0
expect_out "1 OK  <solenoid_focus> valid"
expect_out "1 records: 1 valid, 0 not valid"
check results.dat
expect_rc 1
run -txttobin results.dat
expect_rc 0
check results.bin --config config.txt
expect_rc 0
run -bintotxt results.bin back.txt
expect_rc 0
cmp -s "$dir/results.dat" "$dir/back.txt" || fail "text -> binary -> text differs: $(cat "$dir/back.txt")"
sed -i -E '2s/^-?[0-9]+/1&/' "$dir/back.txt"
check back.txt --config config.txt
expect_rc 1
expect_out "1 BAD <solenoid_focus> bad code"
ok

# -r rechecks the newest result: its genome is run again.
newest=$(tail -2 "$dir/results.dat" | head -1 | tr -d '\r' | sed -E 's/#[a-z]+=[0-9]+;//g')
rm -f "$dir/queuecli.txt"
run -c -r
expect_rc 0
expect_out "Making new genome, TrialType=SetFromFile... Done"
grep -q "^${newest}" "$dir/results.dat" "$dir/queuecli.txt" 2>/dev/null || fail "recheck of $newest not stored"
ok

# -l lists the newest result's design; the field of S1 is the one its genome gives.
run -l
expect_rc 0
level=$(tail -2 "$dir/results.dat" | head -1 | grep -o 'S1F=[0-9]*' | cut -d= -f2)
field=$(awk -v l="$level" 'BEGIN { printf "%g", 12 * l / 999 }')
grep -q "^S1 .*${field}" "$dir/listcomponents.txt" 2>/dev/null ||
    fail "listcomponents.txt lacks S1 with field $field: $(grep '^S1' "$dir/listcomponents.txt" 2>/dev/null)"
ok

# -r3 rechecks the newest result three times and ends; its score is out of reach, so each run's
# result goes straight into the database with the same design.
optimiser_case recheck_times
printf 'S1F=321;D2L=654;#runs=5;\r\n999.000000 [v4.44d] <solenoid_focus>\r\n' >"$dir/results.dat"
run -c -r3
expect_rc 0
[ "$(grep -c 'TrialType=SetFromFile... Done' <<<"$out")" = 3 ] || fail "not three rechecks: $out"
[ "$(grep -c '^S1F=321;D2L=654;#runs=1;' "$dir/results.dat")" = 3 ] || fail "results.dat: $(cat "$dir/results.dat")"
ok

# -q runs what the queue holds, here a design sent for testing (which, as nothing is rechecked
# yet, goes into quarantine and is rechecked), then ends.
optimiser_case queue_only
printf 'S1F=700;D2L=400;\r\nTEST <solenoid_focus>\r\n' >"$dir/queuecli.txt"
run -c -q
expect_rc 0
expect_out "Testing result from queue file"
expect_out "No more results from queue to check."
expect_out "Quarantined result has now been run 5 of 5 times"
grep -q '^S1F=700;D2L=400;#runs=5;' "$dir/results.dat" || fail "test result not rechecked: $(cat "$dir/results.dat")"
ok

# Parameters of elements named with '_' are stored in records that read back: the quarantined
# record is found and rechecked by the next run.
optimiser_case underscore
printf "t_max=1e-9\n{particle species x(mm) y(mm) Vx Vy Vz Energy(MeV) id}\nMU0 'mu+' 0 0 0 0 1 200 0\n" >"$dir/lattices/under.txt"
printf '{Drift(D) Length(m) Bore(m)}\nD_1 [0.1 1] 0.5\n{}\nline: MU0, D_1;\n' >>"$dir/lattices/under.txt"
run -c -once under
expect_rc 0
grep -q '^#gen=0;D_1L=[0-9]*;#runs=1;#queued=1;' "$dir/queuecli.txt" || fail "queued: $(cat "$dir/queuecli.txt")"
run -c -once
expect_rc 0
expect_out "Quarantined result has now been run 2 of 5 times"
[ "$(grep -c '#queued' "$dir/queuecli.txt")" = 1 ] || fail "queue: $(cat "$dir/queuecli.txt")"
ok

# -/N stores results without a code.
optimiser_case unsigned
printf 'S1F=000;D2L=000;#runs=5;\r\n999.000000 [v4.44d] <solenoid_focus>\r\n' >"$dir/results.dat"
run -c -once -/2 solenoid_focus
expect_rc 0
tail -1 "$dir/results.dat" | grep -q '{' && fail "a -/2 result was signed: $(tail -1 "$dir/results.dat")"
[ "$(records results.dat)" = 2 ] || fail "the -/2 result was not stored"
ok

# Designs are bred from the database: with twenty rechecked results of scores out of reach, five
# runs (their generator seeded) store five new signed designs, most of them not random.
optimiser_case breed
for g in $(seq 10 45 900); do
    printf 'S1F=%03d;D2L=%03d;#runs=5;\r\n%d.000000 [v4.44d] <solenoid_focus>\r\n' $g $((999 - g)) $((900 + g / 10))
done >"$dir/results.dat"
for seed in 1 2 3 4 5; do
    (cd "$dir" && TRAKONA_TEST_SEED=$seed timeout 100 ./trakona -c -once solenoid_focus </dev/null >/dev/null 2>&1)
done
[ "$(records results.dat)" = 25 ] || fail "$(records results.dat) records instead of 25"
[ "$(records results.txt)" = 5 ] || fail "results.txt holds $(records results.txt) records instead of 5"
[ "$(grep -Ec '\{[0-9A-F]{64}\}' "$dir/results.txt")" = 5 ] || fail "unsigned records: $(cat "$dir/results.txt")"
[ "$(grep -c '#gen=[1-9]' "$dir/results.txt")" -ge 3 ] || fail "few bred designs: $(cat "$dir/results.txt")"
ok

# The same seed, results database and settings give the same design (the database's scores are
# out of reach, so the new design goes straight into it).
for k in 1 2; do
    optimiser_case same$k
    for g in 100 200 300 400 500 600 700 800; do
        printf 'S1F=%03d;D2L=%03d;#runs=5;\r\n%d.000000 [v4.44d] <solenoid_focus>\r\n' $g $((900 - g)) $((900 + g / 100))
    done >"$dir/results.dat"
    (cd "$dir" && TRAKONA_TEST_SEED=42 timeout 100 ./trakona -c -once solenoid_focus </dev/null >/dev/null 2>&1)
done
a=$(tail -2 "$top/same1/results.dat" | head -1)
b=$(tail -2 "$top/same2/results.dat" | head -1)
case=same
[ "$a" = "$b" ] || fail "designs differ: '$a' and '$b'"
[[ "$a" == *'#gen='* ]] || fail "no new design stored: $a"
ok

finish "optimiser e2e: "
