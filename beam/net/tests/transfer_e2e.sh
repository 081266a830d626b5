#!/usr/bin/env bash
# End-to-end tests of result transfer: the real trakona, each case in a fresh folder, against
# the local peers of peers.sh (nginx over HTTP and HTTPS with the upload page, tinyproxy,
# vsftpd). Results made by short runs of the example lattice solenoid_focus are sent with -s and
# must arrive byte for byte and pass trakona-verify; a failed send keeps every result; lattices
# and sample results are fetched by a short run.
# Arguments: trakona, the example lattices folder, trakona-verify.
source "$(dirname "$0")/../../sim/tests/e2e_common.sh"
source "$(dirname "$0")/peers.sh"
examples=$(readlink -f "$2")
verify=$(readlink -f "$3")
trap 'peers_stop; rm -rf "$top"' EXIT
peers_init "$top/peers"
www="$peers/www/trakona"
incoming="$peers/upload/incoming"

web_start || { fail "nginx or the upload handler did not start: $(cat "$peers"/*.out)"; finish; exit; }
proxy_start || { fail "tinyproxy did not start: $(cat "$peers/proxy.out")"; finish; exit; }
have_ftp=1
ftp_start || have_ftp=0

# config [EXTRA LINES]: settings of a case; by default HTTP uploads to the plain web server,
# no automatic sends or downloads.
config() {
    cat >"$dir/config.txt" <<EOF
Auto-send results ([Y]es, [N]o): N
Sleep on battery power: N
Priority for background running ([N]ormal, [L]ow, [B]ackground): N
Rechecks for best-so-far results (min. 5): 5
Update lattice files from web every N hours (0=don't): 0
Download sample results file after a number of hours (0=don't, min. 6): 0
Results upload method ('FTP' or 'HTTP'): HTTP
Project web server: http://127.0.0.1:$web_port
Extra CA file for HTTPS (or 'none'): none
EOF
    printf '%s\n' "$@" >>"$dir/config.txt"
}

# case_dir NAME: a fresh program folder with the example lattice and a user name.
case_dir() {
    fresh "$1"
    mkdir "$dir/lattices"
    cp "$examples/solenoid_focus.txt" "$dir/lattices/"
    echo "tester" >"$dir/user.txt"
    config
}
# run ARGS...: trakona -c ARGS in the case's folder; $answer (default none) is typed in.
run() {
    out=$(cd "$dir" && printf '%s' "${answer:-}" | timeout 60 ./trakona -c "$@" 2>&1)
    rc=$?
    answer=
}
# uploads: the files on the upload page, oldest first.
uploads() { ls -tr "$incoming" 2>/dev/null; }
clear_uploads() { rm -f "$incoming"/* "$peers/upload/uploads.log"; }
verifies() {
    "$verify" --lattices "$dir/lattices" "$1" >"$top/verify.out" 2>&1 ||
        fail "trakona-verify refused $1: $(tail -3 "$top/verify.out")"
}
# sent_once ORIGINAL: exactly one upload arrived, equal to ORIGINAL and accepted by the verifier,
# and the program's results file was emptied.
sent_once() {
    local name
    name=$(uploads)
    [[ "$name" =~ ^[0-9]{8}-[0-9]{6}-[A-Za-z0-9]{5}-tester\.txt$ ]] || { fail "uploads: '$name'"; return; }
    cmp -s "$1" "$incoming/$name" || fail "the upload differs from the results sent"
    verifies "$incoming/$name"
    [ -s "$dir/results.txt" ] && fail "results.txt not emptied after the send"
    grep -q "^$name .* v4.44d" "$peers/upload/uploads.log" || fail "version part: $(cat "$peers/upload/uploads.log")"
}
# kept ORIGINAL: nothing arrived and the program's results file is as it was.
kept() {
    [ -z "$(uploads)" ] || fail "something arrived: $(uploads)"
    cmp -s "$1" "$dir/results.txt" || fail "results.txt changed by a failed send"
    ls "$dir" | grep -q -- '-tester\.' && fail "upload file left behind: $(ls "$dir")"
}

# Results of three runs of the example lattice, breeding from a prepared database.
case_dir make
for g in $(seq 10 45 900); do
    printf 'S1F=%03d;D2L=%03d;#runs=5;\r\n%d.000000 [v4.44d] <solenoid_focus>\r\n' $g $((999 - g)) $((900 + g / 10))
done >"$dir/results.dat"
for seed in 1 2 3; do
    (cd "$dir" && TRAKONA_TEST_SEED=$seed timeout 60 ./trakona -c -once solenoid_focus </dev/null >/dev/null 2>&1)
done
[ "$(grep -c '<solenoid_focus>' "$dir/results.txt")" = 3 ] || fail "runs made no three results: $(cat "$dir/results.txt")"
# -s sends no fewer than 50 results (or 100000 bytes): the three, 17 times over
results="$top/results51.txt"
for i in $(seq 17); do cat "$dir/results.txt"; done >"$results"
verifies "$results"
ok

# send_case NAME SERVERS_LINE [CONFIG LINES]: a folder holding those results, sending to the one
# server of the list.
send_case() {
    case_dir "$1"
    printf '%s\n' "$2" >"$www/servers.csv"
    shift 2
    config "$@"
    cp "$results" "$dir/results.txt"
    clear_uploads
}

# Plain HTTP: the server list is fetched, the results arrive, the send is logged.
send_case http "127.0.0.1:$web_port,user,secret"
run -s
expect_rc 0
expect_out "Results sent."
sent_once "$results"
cmp -s "$www/servers.csv" "$dir/servers.csv" || fail "servers.csv not downloaded"
grep -q " 51 results sent to 127.0.0.1:$web_port" "$dir/sendlog.log" 2>/dev/null ||
    fail "send log: $(cat "$dir/sendlog.log" 2>/dev/null)"
ok

# HTTPS with the test CA named in the settings, for the server list and the upload.
send_case https "https://localhost:$tls_port,user,secret" \
    "Project web server: https://localhost:$tls_port" "Extra CA file for HTTPS (or 'none'): $peers/ca.pem"
run -s
expect_rc 0
expect_out "Results sent."
sent_once "$results"
ok

# Without the test CA the server's certificate is refused: nothing is sent, nothing lost.
send_case https_unknown_ca "https://localhost:$tls_port,user,secret"
cp "$www/servers.csv" "$dir/servers.csv"
run -s
kept "$results"
ok

# The server list is fetched through the proxy.
send_case proxy "127.0.0.1:$web_port,user,secret" "Use proxy server for HTTP downloads (server,port or 'no'): 127.0.0.1,$proxy_port"
: >"$peers/proxy/tinyproxy.log"
run -s
expect_rc 0
sent_once "$results"
grep -q "GET http://127.0.0.1:$web_port/trakona/servers.csv" "$peers/proxy/tinyproxy.log" ||
    fail "the server list did not come through the proxy: $(cat "$peers/proxy/tinyproxy.log")"
ok

# The upload server is down (the list is at hand): every attempt fails, the results stay.
send_case server_down "127.0.0.1:$web_port,user,secret"
cp "$www/servers.csv" "$dir/servers.csv"
web_stop
run -s
web_start || fail "nginx did not start again"
expect_out "Currently offline."
kept "$results"
ok

# A server list above the largest download is not taken: no send, nothing lost.
send_case huge_list "127.0.0.1:$web_port,user,secret" "Largest download (MB): 1"
yes "127.0.0.1:$web_port,user,secret" | head -70000 >"$www/servers.csv"
run -s
expect_out "Could not get servers.csv file, so cannot send"
[ -e "$dir/servers.csv" ] && fail "an oversized servers.csv was stored"
kept "$results"
ok

# The upload page refuses the file: the results stay, and a later send delivers them.
send_case refused "127.0.0.1:$web_port,user,secret"
touch "$peers/upload/upload_fails"
run -s
rm "$peers/upload/upload_fails"
kept "$results"
run -s
expect_out "Results sent."
sent_once "$results"
ok

# With auto-send on, the run that adds a result to a file of enough results sends them all.
send_case auto_send "127.0.0.1:$web_port,user,secret" "Auto-send results ([Y]es, [N]o): Y"
cp "$top/make/results.dat" "$dir/results.dat"
out=$(cd "$dir" && TRAKONA_TEST_SEED=4 timeout 60 ./trakona -c -once solenoid_focus </dev/null 2>&1)
expect_out "Results sent."
name=$(uploads)
[ "$(grep -c '<solenoid_focus>' "$incoming/$name" 2>/dev/null)" = 52 ] || fail "the upload '$name' lacks the new result"
head -c "$(stat -c %s "$results")" "$incoming/$name" 2>/dev/null | cmp -s - "$results" ||
    fail "the results that were waiting did not arrive as they were"
verifies "$incoming/$name"
[ -s "$dir/results.txt" ] && fail "results.txt not emptied after the send"
ok

# A results file above 400000 bytes goes in two sends: the first ends after the record that
# passes 400000 bytes, the rest waits in results.txt; both parts together are the whole file.
send_case overflow "127.0.0.1:$web_port,user,secret"
for i in $(seq 60); do cat "$results"; done >"$dir/results.txt"
cp "$dir/results.txt" "$top/big.txt"
run -s
expect_out "Some results sent."
first=$(uploads)
size=$(stat -c %s "$incoming/$first" 2>/dev/null || echo 0)
[ "$size" -gt 400000 ] && [ "$size" -lt 400400 ] || fail "first part holds $size bytes"
cat "$incoming/$first" "$dir/results.txt" | cmp -s - "$top/big.txt" || fail "first part and rest are not the whole file"
run -s
expect_out "Results sent."
[ "$(uploads | wc -l)" = 2 ] || fail "uploads after the second send: $(uploads)"
cat $(uploads | sed "s|^|$incoming/|") | cmp -s - "$top/big.txt" || fail "the two parts are not the whole file"
for f in $(uploads); do verifies "$incoming/$f"; done
[ -s "$dir/results.txt" ] && fail "results.txt not emptied"
ok

# The same file while the upload page refuses: the part taken for sending goes back, and no
# record is lost or doubled (the order may change).
send_case overflow_refused "127.0.0.1:$web_port,user,secret"
cp "$top/big.txt" "$dir/results.txt"
touch "$peers/upload/upload_fails"
run -s
rm "$peers/upload/upload_fails"
[ -z "$(uploads)" ] || fail "something arrived: $(uploads)"
cmp -s <(sort "$top/big.txt") <(sort "$dir/results.txt") || fail "records lost or doubled by the failed send"
[ -e "$dir/overflow.txt" ] && fail "overflow.txt left behind"
ok

# The signal page announces a newer version: the notice with the news; "Unknown" shows none.
send_case notice "127.0.0.1:$web_port,user,secret"
printf 'v9.99z\nBeam time doubled.\n' >"$peers/upload/signal_version"
run -s
expect_out "New version v9.99z is available from the website!  (You are using version v4.44d)"
expect_out "Beam time doubled."
send_case no_notice "127.0.0.1:$web_port,user,secret"
printf 'Unknown\nNothing new.\n' >"$peers/upload/signal_version"
run -s
expect_out "Results sent."
[[ "$out" == *"New version"* ]] && fail "notice for an unknown version: $out"
ok

# A run with lattice updates due fetches the lattice the server lists and the folder lacks; a
# listed name that would leave the folder is skipped with a warning and fetches nothing.
case_dir lattices
config "Update lattice files from web every N hours (0=don't): 1"
printf 'solenoid_focus\r\nsingle_drift\r\n../x\r\n' >"$www/lattices/list.php"
cp "$examples/single_drift.txt" "$www/lattices/"
echo "this is no lattice" >"$www/x.txt"
answer=y
run -once solenoid_focus
expect_rc 0
cmp -s "$examples/single_drift.txt" "$dir/lattices/single_drift.txt" || fail "new lattice not fetched: $out"
expect_out "[WARNING] Lattice list names '../x', which is no plain file name: skipped"
[ -e "$dir/x.txt" ] || [ -e "$top/x.txt" ] || [ -e "$dir/lattices/x.txt" ] && fail "the hostile name was fetched"
[ "$(ls "$dir/lattices")" = $'single_drift.txt\nsolenoid_focus.txt' ] || fail "lattice folder: $(ls "$dir/lattices")"
ok

# Sample results, text and binary (made by -txttobin), are fetched by a run and merged into the
# lattice's sample file.
printf 'S1F=%03d;D2L=%03d;#runs=5;\r\n%d.500000 [v4.44d] <solenoid_focus>\r\n' \
    111 222 950 333 444 960 555 666 970 >"$www/samplefiles/solenoid_focus.txt"
case_dir make_bin
cp "$www/samplefiles/solenoid_focus.txt" "$dir/samples.txt"
run -txttobin samples.txt
cp "$dir/samples.bin" "$www/samplefiles/solenoid_focus.bin" 2>/dev/null || fail "-txttobin made no samples.bin: $out"
ok
for kind in txt bin; do
    case_dir "samples_$kind"
    config "Download sample results file after a number of hours (0=don't, min. 6): 6" \
        "Sample file URL (.bin allowed): http://127.0.0.1:$web_port/trakona/samplefiles/{lattice}.$kind"
    run -once solenoid_focus
    expect_rc 0
    [ "$kind" = bin ] && expect_out "Converting newly-downloaded sample results..."
    expect_out "Merging newly-downloaded sample results..."
    for genome in 'S1F=111;D2L=222;' 'S1F=333;D2L=444;' 'S1F=555;D2L=666;'; do
        grep -q "$genome" "$dir/samplefiles/solenoid_focus.txt" 2>/dev/null ||
            fail "sample $genome not merged: $(cat "$dir/samplefiles/solenoid_focus.txt" 2>&1) $out"
    done
    ok
done

# FTP through the command-line client: the file arrives in its folder on the FTP server, the
# signal comes from signal.dat, the password is never shown and its script is gone.
if [ "$have_ftp" = 1 ]; then
    send_case ftp "127.0.0.1:$ftp_port,$ftp_user,$ftp_pass" \
        "Results upload method ('FTP' or 'HTTP'): FTP" "Use passive (PASV) mode for FTP transfers: Y"
    printf 'v9.99z\nFTP news.\n' >"$peers/ftp/signal.dat"
    run -s
    expect_out "Results sent."
    sent=$(cd "$peers/ftp" && ls */*-tester.txt 2>/dev/null)
    [ -n "$sent" ] && cmp -s "$results" "$peers/ftp/$sent" || fail "FTP upload '$sent' differs or missing: $out"
    [ -n "$sent" ] && verifies "$peers/ftp/$sent"
    [ -s "$dir/results.txt" ] && fail "results.txt not emptied after the FTP send"
    expect_out "New version v9.99z"
    [[ "$out" == *"$ftp_pass"* ]] && fail "the FTP password was shown"
    [ -e "$dir/script.ftp" ] && fail "the FTP script with the password was left behind"
    grep -rlF --exclude=servers.csv -- "$ftp_pass" "$dir" && fail "a file keeps the FTP password"
    ok

    # The FTP server refuses the upload (its folder is not writable): nothing counts as sent,
    # the results stay. The command call also notes who may read the script.
    send_case ftp_refused "127.0.0.1:$ftp_port,$ftp_user,$ftp_pass" \
        "Results upload method ('FTP' or 'HTTP'): FTP" \
        "FTP command call: stat -c %a script.ftp >>script_mode.txt; ftp -inv <script.ftp"
    rm -rf "$peers/ftp/results"
    chown root "$peers/ftp"
    run -s
    chown "$ftp_user" "$peers/ftp"
    expect_out "Currently offline."
    kept "$results"
    [ -e "$peers/ftp/results" ] && fail "something arrived: $(ls -R "$peers/ftp/results")"
    [[ "$out" == *"$ftp_pass"* ]] && fail "the FTP password was shown"
    [ "$(sort -u "$dir/script_mode.txt")" = 600 ] || fail "script modes: $(cat "$dir/script_mode.txt")"
    ok
else
    echo "SKIP: ftp: vsftpd needs root to run and a local user to log in (running as $(id -un))"
fi

finish "transfer e2e: "
