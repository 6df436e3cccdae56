#!/usr/bin/env bash
# Table links, derivation and "Copy Records" against PostgreSQL and DuckDB: builds the server and
# bench_links (optimised), starts the server on a private port in a temporary run directory and
# lets bench_links write the Star Schema Benchmark's fact table through "Set Records" into a table
# that a derivation link (Supplier x Month) and a plain link (Customer x Year, every record made
# before) feed, and into an identical table without links, alternating; then time "Create Link" of a
# derivation over the filled table and "Copy Records" of the same sums, sequential and parallel.
# After the server has stopped, the same rows go into PostgreSQL 15 (Debian's package, installed
# when missing; a private cluster in the temporary directory) with COPY into an unlogged table whose
# AFTER INSERT trigger upserts two summary tables, and into one without trigger. Last, DuckDB
# (bench/duckdb/links.mjs, @duckdb/node-api installed there) reads the same CSV, checks every sum of
# both systems record by record, times its GROUP BY as CREATE TABLE AS and INSERT INTO SELECT with
# the server's threads per query and with 1 thread, and prints one table.
#
#   bench/links.sh [scale factor, default 1] [runs, default 3]
#
# BUILD=<build directory> (default build/bench-release) takes another optimised build; PG_RUNS
# (default 1) repeats PostgreSQL's loads; PG_SHARED_BUFFERS (default 1GB) sets its cache. Exits
# with 1 when a check fails.
set -euo pipefail
cd "$(dirname "$0")/.."
sf="${1:-1}"
runs="${2:-3}"
pg_runs="${PG_RUNS:-1}"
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
cmake --build "$build" --target MolvexServer bench_links >/dev/null

work=$(mktemp -d /tmp/molvex-links.XXXXXX)
# PostgreSQL runs as its own user when this script runs as root: it refuses root.
chmod 755 "$work"
as_pg=()
[ "$(id -u)" = 0 ] && as_pg=(runuser -u postgres --)
server_port=18730
pg_port=18731
cleanup() {
    [ -n "${server_pid:-}" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null || true
    [ -f "$work/pg/postmaster.pid" ] && "${as_pg[@]}" "$pg_bin/pg_ctl" -D "$work/pg" -m immediate stop >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT

# The server: its own run directory and database, logging off.
server="$build/src/MolvexServer"
export MOLVEX_ADMIN_PASSWORD="links-$RANDOM$RANDOM" MOLVEX_SYS_PASSWORD="sys-$RANDOM$RANDOM"
export MOLVEX_SYSTECH_PASSWORD="systech-$RANDOM$RANDOM"
"$server" INIT="$work/server" >/dev/null
sed -i -e "s/^DataServicePort=.*/DataServicePort=$server_port/" -e 's/^LogSystem=.*/LogSystem=False/' \
    -e 's/^LogError=.*/LogError=False/' "$work/server/Control.txt"
"$server" CONTROLFILE="$work/server/Control.txt" CREATEDATABASE="$work/server/Data/Links" >/dev/null
"$server" CONTROLFILE="$work/server/Control.txt" PROCESS >"$work/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 1 100); do
    curl -s -o /dev/null -X POST "http://127.0.0.1:$server_port/api/ShowVersionInfo" && break
    sleep 0.1
done

out="$work/out"
status=0
"$build/bench/bench_links" --sf="$sf" --runs="$runs" --port="$server_port" --pid="$server_pid" --out="$out" ||
    status=$?
[ -f "$out/ours.txt" ] || exit 1
kill "$server_pid" && wait "$server_pid" 2>/dev/null || true
server_pid=

# PostgreSQL: a private cluster, started after the server stopped so that neither shares the cores.
# The trigger's updates leave a row version per line in the summary tables until the COPY commits:
# shared buffers of 1 GB (the default is 128 MB) keep them in PostgreSQL's own cache, as the server
# holds its tables in memory.
PG_SHARED_BUFFERS="${PG_SHARED_BUFFERS:-1GB}"
mkdir -p "$work/pg" "$work/pgsock"
[ "$(id -u)" = 0 ] && chown postgres: "$work/pg" "$work/pgsock"
"${as_pg[@]}" "$pg_bin/initdb" -D "$work/pg" -A trust -U postgres -N >/dev/null
"${as_pg[@]}" "$pg_bin/pg_ctl" -D "$work/pg" -l "$work/pg/server.log" -w \
    -o "-p $pg_port -k $work/pgsock -c listen_addresses= -c shared_buffers=$PG_SHARED_BUFFERS" start >/dev/null
psql() { "${as_pg[@]}" /usr/bin/psql -X -q -h "$work/pgsock" -p "$pg_port" -U postgres -d postgres -v ON_ERROR_STOP=1 "$@"; }
value() { awk -F= -v k="$1" '$1 == k { print $2 }' "$out/ours.txt"; }
customers=$(value customers)
columns="customer integer, part integer, supplier integer, day date, revenue double precision,"
columns="$columns supplycost double precision, quantity double precision, discount double precision"
psql <<SQL
CREATE UNLOGGED TABLE lineorder ($columns);
CREATE UNLOGGED TABLE lineorder_plain ($columns);
CREATE UNLOGGED TABLE supplier_month (supplier integer, month text, revenue double precision NOT NULL,
    quantity double precision NOT NULL, PRIMARY KEY (supplier, month));
CREATE UNLOGGED TABLE customer_year (customer integer, year integer, revenue double precision NOT NULL,
    quantity double precision NOT NULL, PRIMARY KEY (customer, year));
CREATE FUNCTION lineorder_sums() RETURNS trigger LANGUAGE plpgsql AS \$\$
BEGIN
    INSERT INTO supplier_month VALUES (NEW.supplier, to_char(NEW.day, 'YYYY-MM'), NEW.revenue, NEW.quantity)
        ON CONFLICT (supplier, month) DO UPDATE SET revenue = supplier_month.revenue + EXCLUDED.revenue,
            quantity = supplier_month.quantity + EXCLUDED.quantity;
    INSERT INTO customer_year VALUES (NEW.customer, extract(year FROM NEW.day)::integer, NEW.revenue, NEW.quantity)
        ON CONFLICT (customer, year) DO UPDATE SET revenue = customer_year.revenue + EXCLUDED.revenue,
            quantity = customer_year.quantity + EXCLUDED.quantity;
    RETURN NULL;
END
\$\$;
CREATE TRIGGER lineorder_sums AFTER INSERT ON lineorder FOR EACH ROW EXECUTE FUNCTION lineorder_sums();
SQL
now() { date +%s.%N; }
trigger_all=()
plain_all=()
for run in $(seq 1 "$pg_runs"); do
    # As on the server, every customer's years exist before the load.
    psql <<SQL
TRUNCATE lineorder, lineorder_plain, supplier_month, customer_year;
INSERT INTO customer_year SELECT c, y, 0, 0 FROM generate_series(1, $customers) c, generate_series(1992, 1998) y;
VACUUM ANALYZE customer_year;
SQL
    start=$(now)
    psql -c "COPY lineorder FROM STDIN (FORMAT csv)" <"$out/lineorder.csv"
    trigger_all+=("$(awk -v s="$start" -v e="$(now)" 'BEGIN { print e - s }')")
    start=$(now)
    psql -c "COPY lineorder_plain FROM STDIN (FORMAT csv)" <"$out/lineorder.csv"
    plain_all+=("$(awk -v s="$start" -v e="$(now)" 'BEGIN { print e - s }')")
    echo "  PostgreSQL run $run: COPY with trigger ${trigger_all[-1]} s, without ${plain_all[-1]} s"
done
psql -c "COPY (SELECT supplier, month, revenue, quantity FROM supplier_month) TO STDOUT (FORMAT csv, HEADER)" \
    >"$out/pg_a.csv"
psql -c "COPY (SELECT customer, year, revenue, quantity FROM customer_year) TO STDOUT (FORMAT csv, HEADER)" \
    >"$out/pg_b.csv"
pg_rows=$(psql -t -A -c "SELECT count(*) FROM lineorder")
best() { printf '%s\n' "$@" | sort -g | head -1; }
{
    echo "runs=$pg_runs"
    echo "rows=$pg_rows"
    echo "trigger_seconds=$(best "${trigger_all[@]}")"
    echo "trigger_all=${trigger_all[*]}"
    echo "plain_seconds=$(best "${plain_all[@]}")"
} >"$out/pg.txt"
if [ "$pg_rows" != "$(value lines)" ]; then
    echo "FAILED: PostgreSQL holds $pg_rows rows, expected $(value lines)"
    status=1
fi
"${as_pg[@]}" "$pg_bin/pg_ctl" -D "$work/pg" -m fast stop >/dev/null

node bench/duckdb/links.mjs "$out" --runs="$runs" || status=$?
exit "$status"
