#!/usr/bin/env bash
# Bulk load of the Star Schema Benchmark's fact table over the API against PostgreSQL's COPY: builds
# the server and bench_bulk_load (optimised), starts the server on a private port in a temporary run
# directory, and lets bench_bulk_load write the table through "Set Records" with one client and
# with four clients into four tables (a quarter each), then save and reload the database. The same
# rows go into PostgreSQL 15 (Debian's package, installed when missing; a private cluster in the
# temporary directory) with COPY FROM STDIN into an UNLOGGED table without index, by one psql and
# by four at once into four tables. Prints one table of times, rates and ratios with the server's
# resident memory (VmRSS) before and after, then each goal with the rate it needs: one client at
# 1 M records/s and faster than one COPY, four clients faster than one and than four COPYs, save
# and reload at 5 M records/s.
#
#   bench/bulk_load.sh [scale factor, default 1]
#
# BUILD=<build directory> (default build/bench-release) takes another optimised build. Exits with 1
# when a check of either side fails.
set -euo pipefail
cd "$(dirname "$0")/.."
sf="${1:-1}"
build="${BUILD:-build/bench-release}"
pg_bin=/usr/lib/postgresql/15/bin

if ! dpkg -s postgresql-15 >/dev/null 2>&1; then
    apt-get update -q >/dev/null
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends postgresql-15 >/dev/null
fi
bash scripts/setup
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMOLVEX_TESTS=OFF -DMOLVEX_BENCH=ON >/dev/null
cmake --build "$build" --target MolvexServer bench_bulk_load >/dev/null

work=$(mktemp -d /tmp/molvex-bulk.XXXXXX)
# PostgreSQL runs as its own user when this script runs as root: it refuses root.
chmod 755 "$work"
as_pg=()
[ "$(id -u)" = 0 ] && as_pg=(runuser -u postgres --)
server_port=18720
pg_port=18721
cleanup() {
    [ -n "${server_pid:-}" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null || true
    [ -f "$work/pg/postmaster.pid" ] && "${as_pg[@]}" "$pg_bin/pg_ctl" -D "$work/pg" -m immediate stop >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT

# The server: its own run directory and database, logging off.
server="$build/src/MolvexServer"
export MOLVEX_ADMIN_PASSWORD="bulk-$RANDOM$RANDOM" MOLVEX_SYS_PASSWORD="sys-$RANDOM$RANDOM"
export MOLVEX_SYSTECH_PASSWORD="systech-$RANDOM$RANDOM"
"$server" INIT="$work/server" >/dev/null
sed -i -e "s/^DataServicePort=.*/DataServicePort=$server_port/" -e 's/^LogSystem=.*/LogSystem=False/' \
    -e 's/^LogError=.*/LogError=False/' "$work/server/Control.txt"
"$server" CONTROLFILE="$work/server/Control.txt" CREATEDATABASE="$work/server/Data/Bulk" >/dev/null
"$server" CONTROLFILE="$work/server/Control.txt" PROCESS >"$work/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 1 100); do
    curl -s -o /dev/null -X POST "http://127.0.0.1:$server_port/api/ShowVersionInfo" && break
    sleep 0.1
done

status=0
"$build/bench/bench_bulk_load" --sf="$sf" --port="$server_port" --pid="$server_pid" --csv="$work/csv" \
    --results="$work/ours.txt" || status=$?
[ -f "$work/ours.txt" ] || exit 1
kill "$server_pid" && wait "$server_pid" 2>/dev/null || true
server_pid=

# PostgreSQL: a private cluster, started after the server stopped so that neither shares the cores.
mkdir -p "$work/pg" "$work/pgsock"
[ "$(id -u)" = 0 ] && chown postgres: "$work/pg" "$work/pgsock"
"${as_pg[@]}" "$pg_bin/initdb" -D "$work/pg" -A trust -U postgres -N >/dev/null
"${as_pg[@]}" "$pg_bin/pg_ctl" -D "$work/pg" -l "$work/pg/server.log" -w \
    -o "-p $pg_port -k $work/pgsock -c listen_addresses=" start >/dev/null
psql() { "${as_pg[@]}" /usr/bin/psql -X -q -h "$work/pgsock" -p "$pg_port" -U postgres -d postgres -v ON_ERROR_STOP=1 "$@"; }
columns="customer integer, part integer, supplier integer, day date, revenue double precision,"
columns="$columns supplycost double precision, quantity double precision, discount double precision"
for table in lineorder lineorder1 lineorder2 lineorder3 lineorder4; do
    psql -c "CREATE UNLOGGED TABLE $table ($columns)"
done
now() { date +%s.%N; }
start=$(now)
cat "$work"/csv/lineorder{1,2,3,4}.csv | psql -c "COPY lineorder FROM STDIN (FORMAT csv)"
pg_one=$(awk -v s="$start" -v e="$(now)" 'BEGIN { print e - s }')
start=$(now)
pids=()
for n in 1 2 3 4; do
    psql -c "COPY lineorder$n FROM STDIN (FORMAT csv)" <"$work/csv/lineorder$n.csv" &
    pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
pg_four=$(awk -v s="$start" -v e="$(now)" 'BEGIN { print e - s }')
pg_rows=$(psql -t -A -c "SELECT count(*) FROM lineorder")
pg_rows4=$(psql -t -A -c "SELECT (SELECT count(*) FROM lineorder1) + (SELECT count(*) FROM lineorder2) +
    (SELECT count(*) FROM lineorder3) + (SELECT count(*) FROM lineorder4)")

value() { awk -F= -v k="$1" '$1 == k { print $2 }' "$work/ours.txt"; }
lines=$(value lines)
if [ "$pg_rows" != "$lines" ] || [ "$pg_rows4" != "$lines" ]; then
    echo "FAILED: PostgreSQL holds $pg_rows and $pg_rows4 rows, expected $lines"
    status=1
fi
[ "$(value failed)" = false ] || status=1

echo
awk -v sf="$sf" -v lines="$lines" -v records="$(value records)" -v saved="$(value saved_records)" \
    -v one="$(value one_seconds)" -v four="$(value four_seconds)" -v pg1="$pg_one" -v pg4="$pg_four" \
    -v save="$(value save_seconds)" -v load="$(value load_seconds)" -v build="$(value build_lines_per_second)" \
    -v rss0="$(value resident_before)" -v rss1="$(value resident_after)" -v rss2="$(value resident_loaded)" '
function row(name, seconds, count, ratio) {
    printf "%-48s %9.2f %14.0f %s\n", name, seconds, count / seconds, ratio
}
# One goal a line: the rate measured, the rate it must reach (or, faster, pass) and whether it does.
function goal(name, rate, target, faster) {
    printf "goal %-42s %14.0f %14.0f %s\n", name, rate, target,
        ((faster ? rate > target : rate >= target) ? "met" : "MISSED")
}
BEGIN {
    printf "SSB lineorder, scale factor %s: %d lines, %d distinct keys; requests of 10,000 records\n", sf, lines, records
    printf "%-48s %9s %14s %s\n", "load", "seconds", "records/s", "rate ours / PostgreSQL COPY"
    row("MolvexServer Set Records, 1 client", one, lines, sprintf("%.2f", pg1 / one))
    row("MolvexServer Set Records, 4 clients/tables", four, lines, sprintf("%.2f", pg4 / four))
    row("PostgreSQL 15 COPY, unlogged, 1 client", pg1, lines, "")
    row("PostgreSQL 15 COPY, unlogged, 4 clients/tables", pg4, lines, "")
    row(sprintf("MolvexServer Save Database (%d records)", saved), save, saved, "")
    row(sprintf("MolvexServer Reload Database (%d records)", saved), load, saved, "")
    printf "server resident memory: %.0f MB before the writes, %.0f MB after, %.0f MB after the reload\n",
        rss0 / 1e6, rss1 / 1e6, rss2 / 1e6
    printf "%-47s %14s %14s\n", "goals", "records/s", "to beat"
    goal("1 client >= 1,000,000 records/s", lines / one, 1e6)
    goal("1 client faster than COPY (1 client)", lines / one, lines / pg1, 1)
    goal("4 clients faster than 1 client", lines / four, lines / one, 1)
    goal("4 clients faster than COPY (4 clients)", lines / four, lines / pg4, 1)
    goal("save >= 5,000,000 records/s", saved / save, 5e6)
    goal("reload >= 5,000,000 records/s", saved / load, 5e6)
    printf "client: request bodies built before timing at %.1f M lines/s\n", build / 1e6
}'
exit "$status"
