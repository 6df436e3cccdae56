#!/usr/bin/env bash
# Record queries over HTTP against DuckDB on the Star Schema Benchmark: builds the server and
# bench_query_http (optimised), starts the server on a private port, and lets bench_query_http load
# the fact table through "Set Records" and save it (once: later runs start the server on the saved
# database), then ask the six consolidations of bench/ssb_compare.sh, one with totals and two tree
# consolidations as "Consolidate Records" and "Consolidate Tree" requests, in the binary stream and
# in compact JSON, with PARALLEL=FALSE and with 8 threads, and 16 clients at once. After the server
# stopped, DuckDB (the npm package @duckdb/node-api, installed here into bench/duckdb/) asks the same
# in SQL over the same rows with 1 and 8 threads, the tree questions as GROUP BY ROLLUP over the
# tree's levels. Every answer is compared row by row, numbers within a relative 1e-9 (the tree answers
# as sorted sets of rows); one table of times and ratios is printed. Three variants of the facts, each
# a database of its own and a table of its own: whole numbers, Revenue and SupplyCost in cents (sums
# that round, added in record order by a parallel scan), and records in day order (the table keyed by
# Day first).
#
#   bench/query_http.sh [scale factor, default 1] [runs per query, default 5] [variants, default
#   "whole cents days"]
#
# BUILD=<build directory> (default build/bench-release) takes another optimised build; SERVER=<binary>
# another server (an older build, to compare its answers), BYTES=<directory> keeps each answer's bytes
# before its statistic there (compare two servers' with diff -r). The saved
# run directory, the rows for DuckDB and the answers stay in
# <build>/query-http-sf<scale factor>[-<variant>]/; remove it to load again. Exits with 1 when a check fails or an answer differs.
set -euo pipefail
cd "$(dirname "$0")/.."
sf="${1:-1}"
runs="${2:-5}"
variants="${3:-whole cents days}"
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

cleanup() {
    [ -n "${server_pid:-}" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null || true
}
trap cleanup EXIT
status=0

run_variant() {
    local variant="$1"
    state="$build/query-http-sf$sf"
    [ "$variant" = whole ] || state="$state-$variant"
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

    "$server" CONTROLFILE="$state/server/Control.txt" PROCESS >"$state/server.log" 2>&1 &
    server_pid=$!
    for _ in $(seq 1 600); do
        curl -s -o /dev/null -X POST "http://127.0.0.1:$port/api/ShowVersionInfo" && break
        kill -0 "$server_pid" 2>/dev/null || { echo "FAILED: the server did not start (see $state/server.log)"; exit 1; }
        sleep 0.1
    done

    "$build/bench/bench_query_http" --sf="$sf" --port="$port" --runs="$runs" --threads="$threads" \
        --variant="$variant" --data="$state/data" --answers="$out/ours" --results="$out/ours.csv" \
        ${BYTES:+--bytes="$BYTES/$variant"} || status=$?
    [ -f "$out/ours.csv" ] || exit 1
    load=$(cat /proc/loadavg)
    kill "$server_pid" && wait "$server_pid" 2>/dev/null || true
    server_pid=

    # DuckDB after the server stopped, so that neither shares the cores with the other.
    node bench/duckdb/query_http.mjs "$state/data" "$out/duckdb" --runs="$runs" --threads="$threads" || status=1

    echo
    echo "Record queries over HTTP, SSB scale factor $sf, $variant: median of $runs runs in ms, ratio = ours / DuckDB's (goal at most 0.50)"
    printf '%-7s %-7s %7s %10s %10s %7s  %-7s %s\n' query format threads ours DuckDB ratio goal answers
    mismatches=()
    while IFS=, read -r query format count ours parallel rows; do
        [ "$query" = query ] || [ "$query" = clients ] || [ "$query" = cores ] && continue
        duck=$(awk -F, -v q="$query" -v t="$count" '$1 == q && $2 == t { print $3 }' "$out/duckdb/times.csv")
        answer="equal ($rows rows)"
        if ! first=$(node bench/duckdb/same_answers.mjs "$out/ours/$query-$format-$count.txt" "$out/duckdb/$query-$count.txt"); then
            answer=MISMATCH
            status=1
            mismatches+=("MISMATCH $query $format $count threads, first differing $first")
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
    awk -F, '$1 != "query" && $1 != "clients" && $1 != "cores" { t[$1 "," $2 "," $3] = $4; q[$1 "," $2] = 1 }
        END { for (k in q) for (m in t) { split(m, p, ","); if (p[1] "," p[2] == k && p[3] > 1 && t[m] > t[k ",1"]) s = s " " k }
              print "slower on more threads than on one (goal: none):" (s ? s : " none") }' "$out/ours.csv"
}

for variant in $variants; do run_variant "$variant"; done
exit "$status"
