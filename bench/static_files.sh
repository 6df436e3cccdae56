#!/usr/bin/env bash
# Static files from the web port against nginx (sendfile on) serving the same directory, on
# loopback: wrk with 64 connections for a 4 KiB and a 1 MiB file, the 4 KiB file again under a
# database's web directory with Basic credentials, and a 1 GiB file by curl from the web port, from
# the database's file area over /file/ on the data port (with a session) and from nginx (checksums
# compared with the file's). Each load alternates the sides over several rounds and keeps each
# side's best. Prints rates, ratios and the server's largest RSS seen during the 1 GiB transfers.
# Uses the Release build in build/bench-release.
set -euo pipefail
cd "$(dirname "$0")/.."
for p in wrk nginx-light curl; do
    dpkg -s "$p" >/dev/null 2>&1 || DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$p" >/dev/null
done
bash scripts/setup
[ -f build/bench-release/build.ninja ] ||
    cmake -S . -B build/bench-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DMOLVEX_BENCH=ON >/dev/null
cmake --build build/bench-release --target MolvexServer >/dev/null
server=build/bench-release/src/MolvexServer

rounds=${ROUNDS:-3}
seconds=${SECONDS_PER_RUN:-8}
work=$(mktemp -d /tmp/molvex-static.XXXXXX)
data_port=18710
web_port=18711
nginx_port=18712
cleanup() {
    [ -n "${server_pid:-}" ] && kill "$server_pid" 2>/dev/null || true
    [ -f "$work/nginx.pid" ] && kill "$(cat "$work/nginx.pid")" 2>/dev/null || true
    [ -n "${KEEP:-}" ] || rm -rf "$work"
}
trap cleanup EXIT

www="$work/www"
mkdir -p "$www/sales"
head -c 4096 /dev/urandom > "$www/f4k.bin"
cp "$www/f4k.bin" "$www/sales/f4k.bin"
head -c $((1 << 20)) /dev/urandom > "$www/f1m.bin"
head -c $((1 << 30)) /dev/urandom > "$www/f1g.bin"
big_sum=$(sha256sum < "$www/f1g.bin" | cut -d' ' -f1)
# nginx's workers run as another user.
chmod 755 "$work"
chmod -R a+rX "$www"

MOLVEX_SYS_PASSWORD=bench-sys MOLVEX_SYSTECH_PASSWORD=bench-systech "$server" INIT="$work/server" >/dev/null
control="$work/server/Control.txt"
sed -i -e "s/^DataServicePort=.*/DataServicePort=$data_port/" -e 's/^Log\(System\|Error\|Web\)=.*/Log\1=False/' \
    -e 's/^WebService=.*/WebService=True/' -e "s/^WebServicePort=.*/WebServicePort=$web_port/" \
    -e "s|^WebServiceDirectory=.*|WebServiceDirectory=$www|" "$control"
MOLVEX_ADMIN_PASSWORD=bench-admin "$server" CONTROLFILE="$control" CREATEDATABASE="$work/server/Data/Demo" >/dev/null
sed -i 's|^WebDirectory=.*|WebDirectory=/sales|' "$work/server/Data/Demo/Control.txt"
"$server" CONTROLFILE="$control" PROCESS >"$work/server.log" 2>&1 &
server_pid=$!
web="http://127.0.0.1:$web_port"
for _ in $(seq 1 200); do curl -s -o /dev/null "$web/f4k.bin" && break; sleep 0.1; done
auth="Authorization: Basic $(printf 'Admin:bench-admin' | base64)"
# The same 1 GiB file in the database's file area, for /file/ on the data port with a session.
mkdir -p "$work/server/Data/Demo/Files"
ln "$www/f1g.bin" "$work/server/Data/Demo/Files/f1g.bin"
uid=$(curl -s -X POST -H 'Content-Type: text/plain' --data-binary $'Database=Demo\r\nUser=Admin\r\nPassword=bench-admin' \
    "http://127.0.0.1:$data_port/api/Connect" | python3 -c 'import json, sys; print(json.load(sys.stdin)["result"]["records"][0][1])')
file_url="http://127.0.0.1:$data_port/file/?File=f1g.bin"
file_auth="Authorization: Uid $uid"
[ "$(curl -s -o /dev/null -w '%{http_code}' "$web/sales/f4k.bin")" = 401 ] || { echo "protected file not protected"; exit 1; }

cat > "$work/nginx.conf" <<CONF
worker_processes auto;
pid $work/nginx.pid;
error_log $work/nginx-error.log;
events { worker_connections 4096; }
http {
    access_log off;
    sendfile on;
    tcp_nopush on;
    keepalive_requests 1000000;
    default_type application/octet-stream;
    server { listen 127.0.0.1:$nginx_port; root $www; }
}
CONF
nginx -c "$work/nginx.conf"
ngx="http://127.0.0.1:$nginx_port"
for _ in $(seq 1 50); do curl -s -o /dev/null "$ngx/f4k.bin" && break; sleep 0.1; done

# Both sides answer the same bytes before anything is timed.
for f in f4k.bin f1m.bin; do
    cmp <(curl -s "$web/$f") "$www/$f" && cmp <(curl -s "$ngx/$f") "$www/$f" || { echo "$f differs"; exit 1; }
done
cmp <(curl -s -H "$auth" "$web/sales/f4k.bin") "$www/f4k.bin" || { echo "protected file differs"; exit 1; }

rate() {  # url, extra wrk args: requests per second
    wrk -t4 -c64 -d"${seconds}s" "$@" | awk '/Requests\/sec/ {print $2}'
}
best() { awk -v a="$1" -v b="$2" 'BEGIN { print (a > b ? a : b) }'; }

n4=0 s4=0 n1=0 s1=0 p4=0
for round in $(seq 1 "$rounds"); do
    if [ $((round % 2)) = 1 ]; then
        n4=$(best "$n4" "$(rate "$ngx/f4k.bin")"); s4=$(best "$s4" "$(rate "$web/f4k.bin")")
        p4=$(best "$p4" "$(rate -H "$auth" "$web/sales/f4k.bin")")
        n1=$(best "$n1" "$(rate "$ngx/f1m.bin")"); s1=$(best "$s1" "$(rate "$web/f1m.bin")")
    else
        s4=$(best "$s4" "$(rate "$web/f4k.bin")"); n4=$(best "$n4" "$(rate "$ngx/f4k.bin")")
        p4=$(best "$p4" "$(rate -H "$auth" "$web/sales/f4k.bin")")
        s1=$(best "$s1" "$(rate "$web/f1m.bin")"); n1=$(best "$n1" "$(rate "$ngx/f1m.bin")")
    fi
done

# The 1 GiB file: seconds of the best of the rounds.
sample_rss() {
    while kill -0 "$1" 2>/dev/null; do
        awk '/^VmRSS/ {print $2}' "/proc/$server_pid/status"
        sleep 0.05
    done
}
fetch() {  # url, extra curl args: seconds
    curl -s -o /dev/null -w '%{time_total}\n' "$@"
}
rss_before=$(awk '/^VmRSS/ {print $2}' "/proc/$server_pid/status")
gn=999 gs=999 gf=999
for round in $(seq 1 "$rounds"); do
    for side in $([ $((round % 2)) = 1 ] && echo "n s f" || echo "f s n"); do
        if [ "$side" = n ]; then
            gn=$(awk -v a="$gn" -v b="$(fetch "$ngx/f1g.bin")" 'BEGIN { print (b < a ? b : a) }')
        elif [ "$side" = s ]; then
            gs=$(awk -v a="$gs" -v b="$(fetch "$web/f1g.bin")" 'BEGIN { print (b < a ? b : a) }')
        else
            gf=$(awk -v a="$gf" -v b="$(fetch -H "$file_auth" "$file_url")" 'BEGIN { print (b < a ? b : a) }')
        fi
    done
done
# The RSS is sampled during the untimed transfer of the checksum, so the sampling costs no side time.
curl -s "$web/f1g.bin" | sha256sum | cut -d' ' -f1 > "$work/web_sum" & sum_pid=$!
sample_rss "$sum_pid" > "$work/rss"
wait "$sum_pid"
web_sum=$(cat "$work/web_sum")
rss_max=$(sort -n "$work/rss" | tail -1)
ngx_sum=$(curl -s "$ngx/f1g.bin" | sha256sum | cut -d' ' -f1)
file_sum=$(curl -s -H "$file_auth" "$file_url" | sha256sum | cut -d' ' -f1)

printf '%-44s %14s %14s %8s\n' "load" "server" "nginx" "ratio"
row() { awk -v l="$1" -v s="$2" -v n="$3" -v u="$4" 'BEGIN { printf "%-44s %14.1f %14.1f %8.2f  %s\n", l, s, n, s / n, u }'; }
row "4 KiB file, 64 connections" "$s4" "$n4" "requests/s"
row "1 MiB file, 64 connections" "$s1" "$n1" "requests/s (x 1 MiB)"
awk -v s="$s1" -v n="$n1" 'BEGIN { printf "%-44s %14.1f %14.1f %8s  MiB/s\n", "1 MiB file, throughput", s, n, "" }'
row "4 KiB file, protected (Basic) vs unprotected" "$p4" "$s4" "requests/s (ratio to the server's unprotected)"
awk -v s="$gs" -v n="$gn" 'BEGIN { printf "%-44s %14.1f %14.1f %8.2f  MiB/s by curl\n", "1 GiB file", 1024 / s, 1024 / n, n / s }'
awk -v s="$gf" -v n="$gn" 'BEGIN { printf "%-44s %14.1f %14.1f %8.2f  MiB/s by curl\n", "1 GiB file over /file/ (data port)", 1024 / s, 1024 / n, n / s }'
echo "1 GiB checksums: file $big_sum"
echo "                 web port ${web_sum} $([ "$web_sum" = "$big_sum" ] && echo same || echo DIFFERENT)"
echo "                 nginx    ${ngx_sum} $([ "$ngx_sum" = "$big_sum" ] && echo same || echo DIFFERENT)"
echo "                 /file/   ${file_sum} $([ "$file_sum" = "$big_sum" ] && echo same || echo DIFFERENT)"
echo "server RSS: ${rss_before} KiB before the 1 GiB transfers, at most ${rss_max} KiB during one"
[ "$web_sum" = "$big_sum" ] && [ "$ngx_sum" = "$big_sum" ] && [ "$file_sum" = "$big_sum" ]
