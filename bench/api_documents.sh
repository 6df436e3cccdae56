#!/usr/bin/env bash
# The API documents: bench_api_documents builds the four texts from every registered command
# (goal 50 ms) and times one served copy; then the request rate of GET /.well-known/OpenApi.Json on
# loopback, measured with wrk over 64 keep-alive connections side by side with nginx serving the
# same bytes as a static file (goal: at least half of nginx's rate). Both answers are compared byte
# for byte first; the two sides alternate, ROUNDS times (default 3), and the best rate of each
# counts. BUILD=<directory> picks another optimised build.
set -euo pipefail
cd "$(dirname "$0")/.."
for p in wrk nginx-light curl; do
    dpkg -s "$p" >/dev/null 2>&1 || DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$p" >/dev/null
done
build=${BUILD:-build/bench-release}
rounds=${ROUNDS:-3}
if [ ! -x "$build/bench/bench_api_documents" ] || [ ! -x "$build/src/MolvexServer" ]; then
    bash scripts/setup
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMOLVEX_BENCH=ON >/dev/null
    cmake --build "$build" --target bench_api_documents MolvexServer >/dev/null
fi

"$build/bench/bench_api_documents"

work=$(mktemp -d /tmp/molvex-apidocs.XXXXXX)
# nginx's workers run as another user: they must reach the file.
chmod 755 "$work"
server_port=18720
nginx_port=18721
cleanup() {
    [ -n "${server_pid:-}" ] && kill "$server_pid" 2>/dev/null || true
    [ -f "$work/nginx.pid" ] && kill "$(cat "$work/nginx.pid")" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

"$build/src/MolvexServer" INIT="$work/server" >/dev/null
sed -i -e "s/^DataServicePort=.*/DataServicePort=$server_port/" -e 's/^LogSystem=.*/LogSystem=False/' \
    -e 's/^LogError=.*/LogError=False/' "$work/server/Control.txt"
"$build/src/MolvexServer" CONTROLFILE="$work/server/Control.txt" PROCESS >/dev/null 2>&1 &
server_pid=$!
server_url="http://127.0.0.1:$server_port/.well-known/OpenApi.Json"
for _ in $(seq 1 100); do curl -sf -o /dev/null "$server_url" && break; sleep 0.1; done

# nginx serves the bytes the server answers, under the same path.
mkdir -p "$work/root/.well-known"
curl -sf "$server_url" > "$work/root/.well-known/OpenApi.Json"
cat > "$work/nginx.conf" <<CONF
worker_processes auto;
pid $work/nginx.pid;
error_log $work/nginx-error.log;
events { worker_connections 4096; }
http {
    access_log off;
    sendfile on;
    keepalive_requests 1000000;
    server {
        listen 127.0.0.1:$nginx_port;
        location / { root $work/root; default_type "application/json; charset=utf-8"; }
    }
}
CONF
nginx -c "$work/nginx.conf"
nginx_url="http://127.0.0.1:$nginx_port/.well-known/OpenApi.Json"
for _ in $(seq 1 50); do curl -sf -o /dev/null "$nginx_url" && break; sleep 0.1; done
curl -sf "$nginx_url" > "$work/nginx.json"
curl -sf "$server_url" > "$work/server.json"
if ! cmp -s "$work/nginx.json" "$work/server.json"; then
    echo "the two answers differ: no rate is valid" >&2
    exit 1
fi
bytes=$(stat -c %s "$work/server.json")

rate() {  # url
    wrk -t4 -c64 -d5s "$1" | awk '/Requests\/sec/ {print $2}'
}
best() { printf '%s\n' "$@" | sort -g | tail -1; }
nginx_rates=()
server_rates=()
for _ in $(seq 1 "$rounds"); do
    nginx_rates+=("$(rate "$nginx_url")")
    server_rates+=("$(rate "$server_url")")
done
nginx_rate=$(best "${nginx_rates[@]}")
server_rate=$(best "${server_rates[@]}")

printf '\ndocument: %s bytes, the same from both\n' "$bytes"
printf '%-44s %12s   %s\n' "GET of the OpenAPI document, 64 conn." "best req/s" "all rounds"
printf '%-44s %12s   %s\n' "nginx, static file" "$nginx_rate" "${nginx_rates[*]}"
printf '%-44s %12s   %s\n' "server, /.well-known/OpenApi.Json" "$server_rate" "${server_rates[*]}"
awk -v s="$server_rate" -v n="$nginx_rate" 'BEGIN { printf "ratio to nginx: %.2f (goal at least 0.5)\n", s / n }'
