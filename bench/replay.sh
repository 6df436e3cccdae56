#!/usr/bin/env bash
# Replayed calls of a stored command against a PL/pgSQL procedure: builds the server (optimised),
# starts it on a private port in a temporary run directory with logging off, and lets
# bench/replay.py store one command of 100,000 "Set Record" calls (a table of two dimensions and
# one Double) and run it by "Run Command"; the same call is also sent 2,000 times as a request of
# its own. The same rows are upserted by a PL/pgSQL procedure of PostgreSQL 15 (Debian's package,
# installed when missing; a private cluster in the temporary directory) into an UNLOGGED table.
# Counts and sums of both sides are compared. Then "Save Database" and "Reload Database" of 10,000
# stored commands, with the server setting Parallel off and on, net of the same database without
# them: the first save writes every file, the saves after a reload find every file unchanged and
# keep it. Best of three runs each (the first save once); prints one table.
#
#   bench/replay.sh [calls, default 100000 (a multiple of 1000)] [stored commands, default 10000]
#
# BUILD=<build directory> (default build/bench-release) takes another optimised build. Exits with 1
# when a check of either side fails.
set -euo pipefail
cd "$(dirname "$0")/.."
calls="${1:-100000}"
stored="${2:-10000}"
build="${BUILD:-build/bench-release}"
pg_bin=/usr/lib/postgresql/15/bin

if ! dpkg -s postgresql-15 >/dev/null 2>&1; then
    apt-get update -q >/dev/null
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends postgresql-15 >/dev/null
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMOLVEX_BENCH=ON >/dev/null
cmake --build "$build" --target MolvexServer >/dev/null

work=$(mktemp -d /tmp/molvex-replay.XXXXXX)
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

server="$build/src/MolvexServer"
export MOLVEX_ADMIN_PASSWORD="replay-$RANDOM$RANDOM" MOLVEX_SYS_PASSWORD="sys-$RANDOM$RANDOM"
export MOLVEX_SYSTECH_PASSWORD="systech-$RANDOM$RANDOM"
"$server" INIT="$work/server" >/dev/null
sed -i -e "s/^DataServicePort=.*/DataServicePort=$server_port/" -e 's/^Log\(System\|Error\|Read\|Write\|Connect\)=.*/Log\1=False/' \
    "$work/server/Control.txt"
"$server" CONTROLFILE="$work/server/Control.txt" CREATEDATABASE="$work/server/Data/Replay" >/dev/null
"$server" CONTROLFILE="$work/server/Control.txt" CREATEDATABASE="$work/server/Data/Stored" >/dev/null
# parallel: True or False
start_server() {
    # The settings are read by name whatever section holds them.
    sed -i -e '/^Parallel=/d' "$work/server/Control.txt"
    echo "Parallel=$1" >>"$work/server/Control.txt"
    "$server" CONTROLFILE="$work/server/Control.txt" PROCESS >"$work/server.log" 2>&1 &
    server_pid=$!
    for _ in $(seq 1 100); do
        curl -s -o /dev/null -X POST "http://127.0.0.1:$server_port/api/ShowVersionInfo" && return
        sleep 0.1
    done
    echo "server did not start"; exit 1
}
stop_server() { kill "$server_pid" && wait "$server_pid" 2>/dev/null || true; server_pid=; }

status=0
start_server True
python3 bench/replay.py rows "$server_port" Replay "$MOLVEX_ADMIN_PASSWORD" "$calls" "$work/rows.txt" || status=1
python3 bench/replay.py files "$server_port" Stored "$MOLVEX_ADMIN_PASSWORD" "$stored" "$work/parallel.txt" || status=1
stop_server
rm -rf "$work/server/Data/Stored"
"$server" CONTROLFILE="$work/server/Control.txt" CREATEDATABASE="$work/server/Data/Stored" >/dev/null
start_server False
python3 bench/replay.py files "$server_port" Stored "$MOLVEX_ADMIN_PASSWORD" "$stored" "$work/serial.txt" || status=1
stop_server
[ "$status" = 0 ] || exit 1

# PostgreSQL: a private cluster, started after the server stopped so that neither shares the cores.
mkdir -p "$work/pg" "$work/pgsock"
[ "$(id -u)" = 0 ] && chown postgres: "$work/pg" "$work/pgsock"
"${as_pg[@]}" "$pg_bin/initdb" -D "$work/pg" -A trust -U postgres -N >/dev/null
"${as_pg[@]}" "$pg_bin/pg_ctl" -D "$work/pg" -l "$work/pg/server.log" -w \
    -o "-p $pg_port -k $work/pgsock -c listen_addresses=" start >/dev/null
psql() { "${as_pg[@]}" /usr/bin/psql -X -q -h "$work/pgsock" -p "$pg_port" -U postgres -d postgres -v ON_ERROR_STOP=1 "$@"; }
psql <<SQL
CREATE UNLOGGED TABLE t (d1 text, d2 text, amount double precision, PRIMARY KEY (d1, d2));
CREATE PROCEDURE fill() LANGUAGE plpgsql AS \$\$
BEGIN
    FOR i IN 0..999 LOOP
        FOR j IN 0..$((calls / 1000 - 1)) LOOP
            INSERT INTO t VALUES ('a' || i, 'b' || j, ((i * 7 + j) % 1000) / 4.0)
            ON CONFLICT (d1, d2) DO UPDATE SET amount = excluded.amount;
        END LOOP;
    END LOOP;
END \$\$;
SQL
now() { date +%s.%N; }
pg_best=
for _ in 1 2 3; do
    start=$(now)
    psql -c "CALL fill()"
    took=$(awk -v s="$start" -v e="$(now)" 'BEGIN { print e - s }')
    pg_best=$(awk -v a="${pg_best:-$took}" -v b="$took" 'BEGIN { print (b < a ? b : a) }')
done
pg_rows=$(psql -t -A -c "SELECT count(*) FROM t")
pg_sum=$(psql -t -A -c "SELECT sum(amount) FROM t")

value() { awk -F= -v k="$2" '$1 == k { print $2 }' "$work/$1.txt"; }
if [ "$pg_rows" != "$(value rows records)" ] || [ "$(value rows records)" != "$calls" ] ||
    ! awk -v a="$pg_sum" -v b="$(value rows sum)" 'BEGIN { exit !(a == b) }'; then
    echo "FAILED: PostgreSQL holds $pg_rows rows summing to $pg_sum, the server $(value rows records) summing to $(value rows sum)"
    status=1
fi
for mode in serial parallel; do
    if [ "$(value $mode objects)" != "$stored" ] || [ "$(value $mode lines)" != "$((stored * 3))" ]; then
        echo "FAILED: $mode reload holds $(value $mode objects) commands of $(value $mode lines) lines"
        status=1
    fi
done

echo
awk -v calls="$calls" -v replay="$(value rows replay_seconds)" -v single="$(value rows single_seconds)" -v pg="$pg_best" \
    -v stored="$stored" -v ss="$(value serial save_seconds)" -v sl="$(value serial load_seconds)" \
    -v sf="$(value serial first_save_seconds)" -v sef="$(value serial empty_first_save_seconds)" \
    -v pf="$(value parallel first_save_seconds)" -v pef="$(value parallel empty_first_save_seconds)" \
    -v ses="$(value serial empty_save_seconds)" -v sel="$(value serial empty_load_seconds)" \
    -v ps="$(value parallel save_seconds)" -v pl="$(value parallel load_seconds)" \
    -v pes="$(value parallel empty_save_seconds)" -v pel="$(value parallel empty_load_seconds)" '
function rate(seconds, empty) { return seconds - empty > 0 ? stored / (seconds - empty) : 0 }
BEGIN {
    printf "%d Set Record calls, same rows both sides (counts and sums agree)\n", calls
    printf "%-52s %9s %14s\n", "", "seconds", "calls/s"
    printf "%-52s %9.3f %14.0f\n", "MolvexServer Run Command (replayed calls)", replay, calls / replay
    printf "%-52s %9.3f %14.0f\n", "PostgreSQL 15 PL/pgSQL procedure, unlogged upserts", pg, calls / pg
    printf "ratio replay rate / procedure rate: %.2f\n", pg / replay
    printf "one call replayed: %.2f us; sent as a request of its own (keep-alive HTTP): %.2f us (%.1fx)\n",
        replay / calls * 1e6, single * 1e6, single / (replay / calls)
    printf "%d stored commands, Save Database / Reload Database, net of the database without them\n", stored
    printf "  Parallel off: first save %.3f s (%.0f objects/s), save unchanged %.3f s (%.0f objects/s), load %.3f s (%.0f objects/s)\n",
        sf - sef, rate(sf, sef), ss - ses, rate(ss, ses), sl - sel, rate(sl, sel)
    printf "  Parallel on:  first save %.3f s (%.0f objects/s), save unchanged %.3f s (%.0f objects/s), load %.3f s (%.0f objects/s)\n",
        pf - pef, rate(pf, pef), ps - pes, rate(ps, pes), pl - pel, rate(pl, pel)
    printf "  without them: first save %.3f s, save %.3f s, load %.3f s (off); %.3f s, %.3f s, %.3f s (on)\n",
        sef, ses, sel, pef, pes, pel
    printf "goals: >= 200,000 replayed calls/s: %s; not slower than the procedure: %s; parallel first save, save unchanged and load >= 20,000 objects/s: %s, %s, %s\n",
        (calls / replay >= 2e5 ? "met" : "MISSED"), (replay <= pg ? "met" : "MISSED"),
        (rate(pf, pef) >= 2e4 ? "met" : "MISSED"), (rate(ps, pes) >= 2e4 ? "met" : "MISSED"),
        (rate(pl, pel) >= 2e4 ? "met" : "MISSED")
}'
exit "$status"
