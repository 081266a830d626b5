# Local test peers for trakona's transfers, sourced by the transfer tests. Each peer runs on a
# free loopback port in the folder $peers (below a temporary folder of the caller) and stays in
# the foreground of a background job, so peers_stop (call it from the caller's EXIT trap) ends
# exactly the processes started here.
#
#   web_start    nginx: the project tree $peers/www (plain HTTP on $web_port, HTTPS on $tls_port
#                with a certificate of the test CA $peers/ca.pem, for 127.0.0.1 and localhost) and
#                /trakona/uploadresults.php proxied to upload_handler.py (files land in
#                $peers/upload/incoming, the announced version is $peers/upload/signal_version,
#                a file $peers/upload/upload_fails makes it answer 500)
#   proxy_start  tinyproxy on $proxy_port, for 127.0.0.1 only, logging each request to
#                $peers/proxy/tinyproxy.log
#   ftp_start    vsftpd on $ftp_port for the local user $ftp_user (password $ftp_pass, home
#                $peers/ftp), made for this run; writable, passive mode; needs root (returns 1
#                otherwise)
#   web_stop / proxy_stop / ftp_stop, peers_stop

peers_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
python=$(command -v /usr/bin/python3 python3 | head -1)

# peers_init FOLDER: where the peers keep their files. A test ended by a signal (a time-out)
# still runs its EXIT trap and so stops the peers.
peers_init() {
    peers=$1
    mkdir -p "$peers"
    trap 'exit 143' TERM INT HUP
}

# free_port: a TCP port on loopback that nobody listens on right now.
free_port() {
    "$python" -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# wait_port PORT: waits up to 10 s until something accepts connections on the port.
wait_port() {
    local i
    for ((i = 0; i < 100; i++)); do
        (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null && return 0
        sleep 0.1
    done
    echo "peers: nothing listens on port $1" >&2
    return 1
}

# spawn NAME COMMAND...: runs a peer in the background, its pid kept in $peers/NAME.pid.
spawn() {
    local name=$1
    shift
    "$@" >"$peers/$name.out" 2>&1 &
    echo $! >"$peers/$name.pid"
}

# halt NAME: ends the peer started under NAME and waits for it.
halt() {
    local pidfile="$peers/$1.pid" pid
    [ -f "$pidfile" ] || return 0
    pid=$(cat "$pidfile")
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    rm -f "$pidfile"
}

# make_ca: a test CA and a server certificate it signs, for 127.0.0.1 and localhost.
make_ca() {
    local d="$peers/tls"
    [ -f "$peers/ca.pem" ] && return 0
    mkdir -p "$d"
    openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj "/CN=trakona test CA" \
        -keyout "$d/ca.key" -out "$peers/ca.pem" 2>/dev/null || return 1
    openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj "/CN=localhost" \
        -keyout "$d/server.key" -out "$d/server.csr" 2>/dev/null || return 1
    printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n' >"$d/ext.cnf"
    openssl x509 -req -in "$d/server.csr" -CA "$peers/ca.pem" -CAkey "$d/ca.key" -CAcreateserial \
        -days 2 -extfile "$d/ext.cnf" -out "$d/server.pem" 2>/dev/null
}

web_start() {
    local n="$peers/nginx"
    mkdir -p "$n/tmp" "$peers/www/trakona/lattices" "$peers/www/trakona/samplefiles" \
        "$peers/upload/incoming"
    make_ca || { echo "peers: openssl could not make the test CA" >&2; return 1; }
    web_port=${web_port:-$(free_port)}
    tls_port=${tls_port:-$(free_port)}
    upload_port=${upload_port:-$(free_port)}
    # as root the workers would otherwise run as nobody, who cannot enter the temporary folder
    local user=""
    [ "$(id -u)" = 0 ] && user="user root;"
    cat >"$n/nginx.conf" <<EOF
$user
daemon off;
worker_processes 1;
pid $n/nginx.pid;
error_log $n/error.log info;
events { worker_connections 64; }
http {
    access_log $n/access.log;
    client_body_temp_path $n/tmp/body;
    proxy_temp_path $n/tmp/proxy;
    fastcgi_temp_path $n/tmp/fastcgi;
    uwsgi_temp_path $n/tmp/uwsgi;
    scgi_temp_path $n/tmp/scgi;
    client_max_body_size 20m;
    default_type application/octet-stream;
    types { text/plain txt csv php; }
    server {
        listen 127.0.0.1:$web_port;
        listen 127.0.0.1:$tls_port ssl;
        server_name localhost;
        ssl_certificate $peers/tls/server.pem;
        ssl_certificate_key $peers/tls/server.key;
        root $peers/www;
        location = /trakona/lattices/list.php { default_type text/plain; }
        location = /trakona/uploadresults.php {
            proxy_pass http://127.0.0.1:$upload_port;
            proxy_read_timeout 30s;
        }
    }
}
EOF
    spawn upload "$python" "$peers_here/upload_handler.py" "$upload_port" "$peers/upload"
    spawn nginx nginx -p "$n" -e "$n/error.log" -c "$n/nginx.conf"
    wait_port "$upload_port" && wait_port "$web_port" && wait_port "$tls_port"
}
web_stop() { halt nginx; halt upload; }

proxy_start() {
    local d="$peers/proxy"
    mkdir -p "$d"
    proxy_port=${proxy_port:-$(free_port)}
    local user=""
    if [ "$(id -u)" = 0 ]; then
        # tinyproxy drops root; the log must stay writable for the user it becomes
        user=$'User nobody\nGroup nogroup'
        chmod 755 "$peers" "$d"
        touch "$d/tinyproxy.log"
        chown nobody:nogroup "$d" "$d/tinyproxy.log"
        chmod o+x "$(dirname "$peers")"
    fi
    cat >"$d/tinyproxy.conf" <<EOF
$user
Port $proxy_port
Listen 127.0.0.1
Timeout 30
LogFile "$d/tinyproxy.log"
LogLevel Info
MaxClients 20
Allow 127.0.0.1
DisableViaHeader Yes
EOF
    spawn proxy tinyproxy -d -c "$d/tinyproxy.conf"
    wait_port "$proxy_port"
}
proxy_stop() { halt proxy; }

# a user of this run only (removed by ftp_stop), so that test scripts may run side by side
ftp_user=tkftp$$
ftp_pass=$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')

# ftp_start: needs root to run vsftpd and to create the local user; 1 when it cannot.
ftp_start() {
    [ "$(id -u)" = 0 ] || return 1
    local d="$peers/vsftpd"
    mkdir -p "$d/empty" "$peers/ftp"
    useradd -M -d "$peers/ftp" -s /bin/bash "$ftp_user" 2>/dev/null || return 1
    ftp_made_user=1
    echo "$ftp_user:$ftp_pass" | chpasswd || return 1
    # the user logs in to its own folder below the temporary folder
    chmod 755 "$peers"
    chmod o+x "$(dirname "$peers")"
    chown "$ftp_user" "$peers/ftp"
    ftp_port=${ftp_port:-$(free_port)}
    cat >"$d/vsftpd.conf" <<EOF
listen=YES
listen_address=127.0.0.1
listen_port=$ftp_port
background=NO
anonymous_enable=NO
local_enable=YES
write_enable=YES
local_umask=022
local_root=$peers/ftp
userlist_enable=NO
pasv_enable=YES
pasv_address=127.0.0.1
pasv_min_port=0
pasv_max_port=0
port_enable=YES
connect_from_port_20=NO
secure_chroot_dir=$d/empty
pam_service_name=vsftpd
seccomp_sandbox=NO
isolate=NO
isolate_network=NO
xferlog_enable=YES
vsftpd_log_file=$d/vsftpd.log
dual_log_enable=YES
delay_failed_login=0
EOF
    spawn ftp vsftpd "$d/vsftpd.conf"
    wait_port "$ftp_port"
}
ftp_stop() {
    halt ftp
    [ -n "${ftp_made_user:-}" ] && userdel "$ftp_user" 2>/dev/null
    ftp_made_user=
}

peers_stop() {
    [ -n "${peers:-}" ] || return 0
    ftp_stop
    proxy_stop
    web_stop
}
