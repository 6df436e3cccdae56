#!/usr/bin/env bash
# "Import Table", "Export Table" and a calculation step against PostgreSQL and DuckDB: builds the
# server and bench_table_text (optimised), starts the server on a private port in a temporary run
# directory and lets bench_table_text write the Star Schema Benchmark's fact table as one
# comma-separated file into the database's file area, import it into a table whose dimensions hold
# every item (Clear=True between runs) and with CreateItems into a table over new, empty dimensions,
# alternating; export the filled table and import the export back (checked), then time "Run
# Calculation" of one step that computes Net over 1997 beside the same "Update Records" sent
# directly. After the server has stopped, PostgreSQL 15 (Debian's package, installed when missing;
# a private cluster in the temporary directory) runs COPY FROM the same file into an unlogged table
# and COPY TO a file. Last, DuckDB (bench/duckdb/table_text.mjs, @duckdb/node-api installed there)
# times COPY FROM, COPY TO and the UPDATE with 1 thread and with the server's threads per query,
# checks the server's counts and sums and prints one table.
#
#   bench/table_text.sh [scale factor, default 1] [runs, default 3]
#
# BUILD=<build directory> (default build/bench-release) takes another optimised build; PG_RUNS
# (default runs) repeats PostgreSQL's COPY; PERF=<phases> (comma-separated of import, create, export,
# step, direct) records the server with "perf record -g" during the last run of each phase (that
# run is slowed by it) into perf-<phase>.data in the current directory and prints the top of each
# report at the end. Exits with 1 when a check fails.
set -euo pipefail
cd "$(dirname "$0")/.."
sf="${1:-1}"
runs="${2:-3}"
pg_runs="${PG_RUNS:-$runs}"
build="${BUILD:-build/bench-release}"
pg_bin=/usr/lib/postgresql/15/bin

if ! dpkg -s postgresql-15 >/dev/null 2>&1; then
    apt-get update -q >/dev/null
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends postgresql-15 >/dev/null
fi
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
    bash scripts/setup nodejs npm
fi
bash scripts/setup
(cd bench/duckdb && npm install --no-package-lock --no-audit --no-fund --loglevel=error >/dev/null)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMOLVEX_TESTS=OFF -DMOLVEX_BENCH=ON >/dev/null
cmake --build "$build" --target MolvexServer bench_table_text >/dev/null

work=$(mktemp -d /tmp/molvex-table-text.XXXXXX)
# PostgreSQL runs as its own user when this script runs as root: it refuses root.
chmod 755 "$work"
as_pg=()
[ "$(id -u)" = 0 ] && as_pg=(runuser -u postgres --)
server_port=18740
pg_port=18741
cleanup() {
    [ -n "${server_pid:-}" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null || true
    [ -f "$work/pg/postmaster.pid" ] && "${as_pg[@]}" "$pg_bin/pg_ctl" -D "$work/pg" -m immediate stop >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT

# The server: its own run directory and database, logging off.
server="$build/src/MolvexServer"
export MOLVEX_ADMIN_PASSWORD="text-$RANDOM$RANDOM" MOLVEX_SYS_PASSWORD="sys-$RANDOM$RANDOM"
export MOLVEX_SYSTECH_PASSWORD="systech-$RANDOM$RANDOM"
"$server" INIT="$work/server" >/dev/null
sed -i -e "s/^DataServicePort=.*/DataServicePort=$server_port/" -e 's/^LogSystem=.*/LogSystem=False/' \
    -e 's/^LogError=.*/LogError=False/' "$work/server/Control.txt"
"$server" CONTROLFILE="$work/server/Control.txt" CREATEDATABASE="$work/server/Data/TableText" >/dev/null
"$server" CONTROLFILE="$work/server/Control.txt" PROCESS >"$work/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 1 100); do
    curl -s -o /dev/null -X POST "http://127.0.0.1:$server_port/api/ShowVersionInfo" && break
    sleep 0.1
done

out="$work/out"
status=0
perf=()
[ -n "${PERF:-}" ] && perf=(--perf="$PERF" --perf-out="$PWD/perf")
"$build/bench/bench_table_text" --sf="$sf" --runs="$runs" --port="$server_port" --pid="$server_pid" --out="$out" \
    --files="$work/server/Data/TableText/Files" "${perf[@]}" || status=$?
[ -f "$out/ours.txt" ] || exit 1
kill "$server_pid" && wait "$server_pid" 2>/dev/null || true
server_pid=

# PostgreSQL: a private cluster, started after the server stopped so that neither shares the cores;
# COPY FROM and TO files on the server's side, as the server's import and export read and write
# files of its own.
mkdir -p "$work/pg" "$work/pgsock" "$work/pgout"
[ "$(id -u)" = 0 ] && chown postgres: "$work/pg" "$work/pgsock" "$work/pgout"
"${as_pg[@]}" "$pg_bin/initdb" -D "$work/pg" -A trust -U postgres -N >/dev/null
"${as_pg[@]}" "$pg_bin/pg_ctl" -D "$work/pg" -l "$work/pg/server.log" -w \
    -o "-p $pg_port -k $work/pgsock -c listen_addresses= -c shared_buffers=1GB" start >/dev/null
psql() { "${as_pg[@]}" /usr/bin/psql -X -q -h "$work/pgsock" -p "$pg_port" -U postgres -d postgres -v ON_ERROR_STOP=1 "$@"; }
psql -c "CREATE UNLOGGED TABLE lineorder (customer text, part text, supplier text, day text, revenue double precision,
    supplycost double precision, quantity double precision, discount double precision)"
now() { date +%s.%N; }
from_all=()
to_all=()
for run in $(seq 1 "$pg_runs"); do
    psql -c "TRUNCATE lineorder"
    start=$(now)
    psql -c "COPY lineorder FROM '$out/lineorder.csv' (FORMAT csv)"
    from_all+=("$(awk -v s="$start" -v e="$(now)" 'BEGIN { print e - s }')")
    start=$(now)
    psql -c "COPY lineorder TO '$work/pgout/lineorder.csv' (FORMAT csv, HEADER)"
    to_all+=("$(awk -v s="$start" -v e="$(now)" 'BEGIN { print e - s }')")
    echo "  PostgreSQL run $run: COPY FROM ${from_all[-1]} s, COPY TO ${to_all[-1]} s"
done
pg_rows=$(psql -t -A -c "SELECT count(*) FROM lineorder")
best() { printf '%s\n' "$@" | sort -g | head -1; }
{
    echo "runs=$pg_runs"
    echo "rows=$pg_rows"
    echo "from_seconds=$(best "${from_all[@]}")"
    echo "from_all=${from_all[*]}"
    echo "to_seconds=$(best "${to_all[@]}")"
    echo "to_all=${to_all[*]}"
} >"$out/pg.txt"
"${as_pg[@]}" "$pg_bin/pg_ctl" -D "$work/pg" -m fast stop >/dev/null

node bench/duckdb/table_text.mjs "$out" --runs="$runs" || status=$?
for phase in ${PERF:+${PERF//,/ }}; do
    [ -f "perf-$phase.data" ] || continue
    echo
    echo "perf report of the server during the last run of $phase (perf-$phase.data):"
    # Without call graphs: the server is built without frame pointers, so its stacks say little.
    perf report -i "perf-$phase.data" --no-children --stdio -g none 2>/dev/null | grep -v -e '^#' -e '^$' | head -40
done
exit "$status"
