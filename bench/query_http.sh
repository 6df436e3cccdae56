#!/usr/bin/env bash
# Record queries over HTTP against DuckDB on the Star Schema Benchmark: builds the server and
# bench_query_http (optimised), starts the server on a private port, and lets bench_query_http load
# the fact table through "Set Records" and save it (once: later runs start the server on the saved
# database), then ask the six consolidations of bench/ssb_compare.sh, one with totals and two tree
# consolidations as "Consolidate Records" and "Consolidate Tree" requests, in the binary stream and
# in compact JSON, with PARALLEL=FALSE and with 8 threads, and 16 clients at once. After the server
# stopped, DuckDB (the npm package @duckdb/node-api, installed here into bench/duckdb/) asks the same
# in SQL over the same rows with 1 and 8 threads, the tree questions as GROUP BY ROLLUP over the
# tree's levels. Every answer is compared with diff (the tree answers as sorted sets of rows); one
# table of times and ratios is printed.
#
#   bench/query_http.sh [scale factor, default 1] [runs per query, default 5]
#
# BUILD=<build directory> (default build/bench-release) takes another optimised build; SERVER=<binary>
# another server (an older build, to compare its answers), BYTES=<directory> keeps each answer's bytes
# before its statistic there (compare two servers' with diff -r). The saved
# run directory, the rows for DuckDB and the answers stay in <build>/query-http-sf<scale factor>/;
# remove it to load again. Exits with 1 when a check fails or an answer differs.
set -euo pipefail
cd "$(dirname "$0")/.."
sf="${1:-1}"
runs="${2:-5}"
build="${BUILD:-build/bench-release}"
threads=8
port=18722

if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
    bash scripts/setup nodejs npm
fi
bash scripts/setup
(cd bench/duckdb && npm install --no-package-lock --no-audit --no-fund --loglevel=error >/dev/null)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMOLVEX_TESTS=OFF -DMOLVEX_BENCH=ON >/dev/null
if ! built=$(cmake --build "$build" --target MolvexServer bench_query_http 2>&1); then
    echo "$built" | tail -30
    echo "FAILED: the build"
    exit 1
fi

state="$build/query-http-sf$sf"
server="${SERVER:-$build/src/MolvexServer}"
out="$state/answers"
rm -rf "$out"
mkdir -p "$out"
if [ ! -f "$state/server/Control.txt" ] || [ ! -f "$state/password" ]; then
    rm -rf "$state/server" "$state/data"
    mkdir -p "$state"
    (umask 077 && echo "ssb-$RANDOM$RANDOM$RANDOM" >"$state/password")
    export MOLVEX_ADMIN_PASSWORD="$(cat "$state/password")" MOLVEX_SYS_PASSWORD="sys-$RANDOM$RANDOM"
    export MOLVEX_SYSTECH_PASSWORD="systech-$RANDOM$RANDOM"
    "$server" INIT="$state/server" >/dev/null
    # On the private port before the database is made: a server on the default port must not get it.
    sed -i "s/^DataServicePort=.*/DataServicePort=$port/" "$state/server/Control.txt"
    "$server" CONTROLFILE="$state/server/Control.txt" CREATEDATABASE="$state/server/Data/Ssb" >/dev/null
fi
export MOLVEX_ADMIN_PASSWORD="$(cat "$state/password")"
sed -i -e "s/^DataServicePort=.*/DataServicePort=$port/" -e 's/^LogSystem=.*/LogSystem=False/' \
    -e 's/^LogError=.*/LogError=False/' "$state/server/Control.txt"
if grep -q '^DataServiceMaxThreadsPerQuery=' "$state/server/Control.txt"; then
    sed -i "s/^DataServiceMaxThreadsPerQuery=.*/DataServiceMaxThreadsPerQuery=$threads/" "$state/server/Control.txt"
else
    echo "DataServiceMaxThreadsPerQuery=$threads" >>"$state/server/Control.txt"
fi

cleanup() {
    [ -n "${server_pid:-}" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null || true
}
trap cleanup EXIT
"$server" CONTROLFILE="$state/server/Control.txt" PROCESS >"$state/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 1 600); do
    curl -s -o /dev/null -X POST "http://127.0.0.1:$port/api/ShowVersionInfo" && break
    kill -0 "$server_pid" 2>/dev/null || { echo "FAILED: the server did not start (see $state/server.log)"; exit 1; }
    sleep 0.1
done

status=0
"$build/bench/bench_query_http" --sf="$sf" --port="$port" --runs="$runs" --threads="$threads" \
    --data="$state/data" --answers="$out/ours" --results="$out/ours.csv" ${BYTES:+--bytes="$BYTES"} || status=$?
[ -f "$out/ours.csv" ] || exit 1
load=$(cat /proc/loadavg)
kill "$server_pid" && wait "$server_pid" 2>/dev/null || true
server_pid=

# DuckDB after the server stopped, so that neither shares the cores with the other.
node bench/duckdb/query_http.mjs "$state/data" "$out/duckdb" --runs="$runs" --threads="$threads" || status=1

echo
echo "Record queries over HTTP, SSB scale factor $sf: median of $runs runs in ms, ratio = ours / DuckDB's (goal at most 0.50)"
printf '%-7s %-7s %7s %10s %10s %7s  %-7s %s\n' query format threads ours DuckDB ratio goal answers
mismatches=()
while IFS=, read -r query format count ours parallel rows; do
    [ "$query" = query ] || [ "$query" = clients ] || [ "$query" = cores ] && continue
    duck=$(awk -F, -v q="$query" -v t="$count" '$1 == q && $2 == t { print $3 }' "$out/duckdb/times.csv")
    answer="equal ($rows rows)"
    if ! diff -q "$out/ours/$query-$format-$count.txt" "$out/duckdb/$query-$count.txt" >/dev/null 2>&1; then
        answer=MISMATCH
        status=1
        first=$(diff "$out/ours/$query-$format-$count.txt" "$out/duckdb/$query-$count.txt" | grep -m2 '^[<>]' |
            tr '\t' ' ' | paste -sd ';' || true)
        mismatches+=("MISMATCH $query $format $count threads, first differing row: $first (< ours, > DuckDB)")
    fi
    [ "$count" -gt 1 ] && [ "$parallel" != true ] && count="$count*"
    awk -v q="$query" -v f="$format" -v t="$count" -v o="$ours" -v d="$duck" -v a="$answer" 'BEGIN {
        r = d > 0 ? o / d : 0
        printf "%-7s %-7s %7s %10.2f %10.2f %7.2f  %-7s %s\n", q, f, t, o, d, r, (q ~ /tree$/ ? "-" : (d > 0 && r <= 0.5 ? "met" : "MISSED")), a
    }'
done <"$out/ours.csv"
for line in "${mismatches[@]}"; do echo "$line"; done
awk -F, -v n="${threads}" '$1 == "clients" { rate[$2] = $3 } $1 == "cores" { cores = $2 } END {
    for (c in rate) if (c != 1) many = c
    if (!(1 in rate) || !many) exit
    goal = cores / 2 * rate[1]
    printf "%s clients, q1 PARALLEL=FALSE: %.1f queries/s against %.1f for one client (%.2f times); goal %.1f (%d cores / 2 x one client): %s\n",
        many, rate[many], rate[1], rate[many] / rate[1], goal, cores, (rate[many] >= goal ? "met" : "MISSED")
}' "$out/ours.csv"
echo "* the server answered without Parallel=True: it ran the question sequentially"
echo "The tree questions have no goal of their own: they keep or beat an earlier run's ratio."
echo "ptree: Revenue over the Part tree (manufacturer, category, brand, part), a column per year; ctree: Revenue"
echo "over the Customer tree (region, nation, city, customer) filtered on the region AMERICA"
echo "load average while the server ran: $load"
exit "$status"
