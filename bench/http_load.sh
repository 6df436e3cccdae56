#!/usr/bin/env bash
# Request throughput of the data port on loopback, measured with wrk side by side with nginx
# answering a static JSON body of the same size: "Show Version Info" (no session needed) over
# keep-alive with 64 connections, logging off; then the same while 1,000 idle keep-alive
# connections are held open. Prints each rate and its ratio to nginx's.
set -euo pipefail
cd "$(dirname "$0")/.."
for p in wrk nginx-light; do
    dpkg -s "$p" >/dev/null 2>&1 || DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$p" >/dev/null
done
bash scripts/setup
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DMOLVEX_TESTS=OFF >/dev/null
cmake --build build/release --target MolvexServer >/dev/null

work=$(mktemp -d /tmp/molvex-load.XXXXXX)
server_port=18700
nginx_port=18701
cleanup() {
    [ -n "${server_pid:-}" ] && kill "$server_pid" 2>/dev/null || true
    [ -f "$work/nginx.pid" ] && kill "$(cat "$work/nginx.pid")" 2>/dev/null || true
    [ -n "${idle_pid:-}" ] && kill "$idle_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

build/release/src/MolvexServer INIT="$work/server" >/dev/null
sed -i -e "s/^DataServicePort=.*/DataServicePort=$server_port/" -e 's/^LogSystem=.*/LogSystem=False/' \
    -e 's/^LogError=.*/LogError=False/' "$work/server/Control.txt"
build/release/src/MolvexServer CONTROLFILE="$work/server/Control.txt" PROCESS >/dev/null 2>&1 &
server_pid=$!
url="http://127.0.0.1:$server_port/api/ShowVersionInfo"
for _ in $(seq 1 100); do curl -s -o /dev/null -X POST "$url" && break; sleep 0.1; done

# nginx answers the same bytes the server answers.
curl -s -X POST "$url" > "$work/body.json"
cat > "$work/nginx.conf" <<CONF
worker_processes auto;
pid $work/nginx.pid;
error_log $work/nginx-error.log;
events { worker_connections 4096; }
http {
    access_log off;
    keepalive_requests 1000000;
    server {
        listen 127.0.0.1:$nginx_port;
        location / { root $work; default_type application/json; try_files /body.json =404; }
    }
}
CONF
nginx -c "$work/nginx.conf"
for _ in $(seq 1 50); do curl -s -o /dev/null "http://127.0.0.1:$nginx_port/" && break; sleep 0.1; done

cat > "$work/post.lua" <<'LUA'
wrk.method = "POST"
LUA

rate() {  # url, extra wrk args
    wrk -t4 -c64 -d10s --latency "$@" | tee -a "$work/wrk.log" | awk '/Requests\/sec/ {print $2}'
}
p99() { awk '/ 99%/ {v=$2} END {print v}' "$work/wrk.log"; }

: > "$work/wrk.log"
nginx_rate=$(rate "http://127.0.0.1:$nginx_port/"); nginx_p99=$(p99)
: > "$work/wrk.log"
server_rate=$(rate -s "$work/post.lua" "$url"); server_p99=$(p99)

# 1,000 idle keep-alive connections held open while the rate is measured again.
python3 - "$server_port" <<'PY' &
import socket, sys, time
conns = []
for _ in range(1000):
    s = socket.create_connection(("127.0.0.1", int(sys.argv[1])))
    conns.append(s)
time.sleep(40)
PY
idle_pid=$!
sleep 2
: > "$work/wrk.log"
idle_rate=$(rate -s "$work/post.lua" "$url"); idle_p99=$(p99)

printf '%-40s %12s %10s\n' "load" "requests/s" "p99"
printf '%-40s %12s %10s\n' "nginx, static body, 64 connections" "$nginx_rate" "$nginx_p99"
printf '%-40s %12s %10s\n' "server, Show Version Info, 64 conn." "$server_rate" "$server_p99"
printf '%-40s %12s %10s\n' "server, same, 1000 idle connections" "$idle_rate" "$idle_p99"
awk -v s="$server_rate" -v n="$nginx_rate" -v i="$idle_rate" \
    'BEGIN { printf "ratio to nginx: %.2f; with idle connections: %.2f\n", s / n, i / n }'
