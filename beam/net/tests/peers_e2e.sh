#!/usr/bin/env bash
# The local test peers themselves, driven by curl and the command-line FTP client: if these
# fail, the transfer tests of trakona would blame the program for a broken server.
source "$(dirname "$0")/../../sim/tests/e2e_common.sh"
source "$(dirname "$0")/peers.sh"
trap 'peers_stop; rm -rf "$top"' EXIT
peers_init "$top/peers"

case=web
web_start || { fail "nginx or the upload handler did not start: $(cat "$peers"/*.out)"; finish; exit; }
printf 'host.example,u,p\n' >"$peers/www/trakona/servers.csv"
printf 'alpha\nbeta\n' >"$peers/www/trakona/lattices/list.php"
head -c 3000 /dev/urandom >"$peers/www/trakona/samplefiles/alpha.bin"
out=$(curl -sS "http://127.0.0.1:$web_port/trakona/servers.csv")
[ "$out" = "host.example,u,p" ] || fail "servers.csv over HTTP: $out"
out=$(curl -sS "http://127.0.0.1:$web_port/trakona/lattices/list.php")
[ "$out" = $'alpha\nbeta' ] || fail "list.php is not served as it is: $out"
curl -sS -o "$top/alpha.bin" "http://127.0.0.1:$web_port/trakona/samplefiles/alpha.bin"
cmp -s "$top/alpha.bin" "$peers/www/trakona/samplefiles/alpha.bin" || fail "binary sample file differs"
out=$(curl -sS -o /dev/null -w '%{http_code}' "http://127.0.0.1:$web_port/trakona/nothing.txt")
[ "$out" = 404 ] || fail "missing file gave $out"
ok

case=https
out=$(curl -sS --cacert "$peers/ca.pem" "https://127.0.0.1:$tls_port/trakona/servers.csv")
[ "$out" = "host.example,u,p" ] || fail "servers.csv over HTTPS: $out"
out=$(curl -sS --cacert "$peers/ca.pem" "https://localhost:$tls_port/trakona/servers.csv")
[ "$out" = "host.example,u,p" ] || fail "servers.csv over HTTPS by name: $out"
curl -s -o /dev/null "https://127.0.0.1:$tls_port/trakona/servers.csv" &&
    fail "the test certificate was accepted without the test CA"
ok

# The upload page stores the file part byte for byte and answers the signal page.
case=upload
head -c 5000 /dev/urandom >"$top/20260101-120000-AbCd9-tester.txt"
echo v9.99z >"$peers/upload/signal_version"
out=$(curl -sS -X PUT -F "file=@$top/20260101-120000-AbCd9-tester.txt" -F version=v4.44d \
    "http://127.0.0.1:$web_port/trakona/uploadresults.php")
[[ "$out" == *"<pre id='signal'>v9.99z</pre>"* ]] || fail "signal page: $out"
cmp -s "$top/20260101-120000-AbCd9-tester.txt" "$peers/upload/incoming/20260101-120000-AbCd9-tester.txt" ||
    fail "uploaded file differs"
grep -qx '20260101-120000-AbCd9-tester.txt 5000 v4.44d' "$peers/upload/uploads.log" ||
    fail "upload log: $(cat "$peers/upload/uploads.log")"
printf 'x' >"$top/evil"
out=$(curl -sS -o /dev/null -w '%{http_code}' -X PUT -F "file=@$top/evil;filename=../evil" \
    "http://127.0.0.1:$web_port/trakona/uploadresults.php")
[ "$out" = 400 ] || fail "a file name leaving the folder gave $out"
[ -e "$peers/upload/evil" ] && fail "the upload escaped the incoming folder"
touch "$peers/upload/upload_fails"
out=$(curl -sS -o /dev/null -w '%{http_code}' -X PUT -F "file=@$top/evil;filename=x.txt" \
    "https://localhost:$tls_port/trakona/uploadresults.php" --cacert "$peers/ca.pem")
[ "$out" = 500 ] || fail "a refused upload gave $out"
rm "$peers/upload/upload_fails"
ok

case=proxy
proxy_start || fail "tinyproxy did not start: $(cat "$peers/proxy.out")"
out=$(curl -sS -x "127.0.0.1:$proxy_port" "http://127.0.0.1:$web_port/trakona/servers.csv")
[ "$out" = "host.example,u,p" ] || fail "servers.csv through the proxy: $out"
grep -q "GET http://127.0.0.1:$web_port/trakona/servers.csv" "$peers/proxy/tinyproxy.log" ||
    fail "proxy log lacks the request: $(cat "$peers/proxy/tinyproxy.log")"
ok

case=stopped
web_stop
curl -s -o /dev/null "http://127.0.0.1:$web_port/trakona/servers.csv" && fail "nginx still answers"
web_start || fail "nginx did not start again"
out=$(curl -sS "http://127.0.0.1:$web_port/trakona/servers.csv")
[ "$out" = "host.example,u,p" ] || fail "servers.csv after a restart: $out"
ok

case=ftp
if ftp_start; then
    printf 'results\r\nline two\r\n' >"$top/up.txt"
    echo "v9.99z" >"$peers/ftp/signal.dat"
    mkdir "$top/local"
    cat >"$top/script.ftp" <<EOF
open 127.0.0.1 $ftp_port
user $ftp_user $ftp_pass
passive on
lcd $top
mkdir folder
cd folder
binary
put up.txt
cd ..
lcd $top/local
get signal.dat
quit
EOF
    out=$(timeout 20 ftp -n -v <"$top/script.ftp" 2>&1)
    cmp -s "$top/up.txt" "$peers/ftp/folder/up.txt" || fail "FTP upload differs: $out"
    cmp -s "$peers/ftp/signal.dat" "$top/local/signal.dat" || fail "FTP download differs: $out"
    [[ "$out" == *"$ftp_pass"* ]] && fail "the FTP client echoed the password"
    ok
else
    echo "SKIP: ftp: vsftpd needs root and a local user (running as $(id -un))"
fi

finish "test peers: "
