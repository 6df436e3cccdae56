#!/usr/bin/env bash
# The bulk load of bench/bulk_load.sh with a table visual: bench_bulk_load writes the star schema's
# fact table through "Set Records" over HTTP into tables without calculated fields (as bulk_load.sh
# does), into tables that also carry the fields Total and Note with an empty visual, and into
# tables whose visual computes Total = Add(Field(Revenue), Field(SupplyCost)) and Note = Text(x) on
# every record written. One server, a database per run, the three kinds alternated over ROUNDS
# rounds (2); prints each kind's best one-client and four-client rate, its share of the rate
# without calculated fields, and the groups' share of the empty visual's rate on the same tables
# (goals: at least 1.00 with the empty visual and 0.85 with the groups).
#
#   bench/bulk_visual.sh [scale factor, default 1]
#
# BUILD=<build directory> (default build/bench-release) takes another optimised build. Exits with 1
# when a check of bench_bulk_load fails.
set -euo pipefail
cd "$(dirname "$0")/.."
sf="${1:-1}"
rounds="${ROUNDS:-2}"
build="${BUILD:-build/bench-release}"
bash scripts/setup
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMOLVEX_TESTS=OFF -DMOLVEX_BENCH=ON >/dev/null
cmake --build "$build" --target MolvexServer bench_bulk_load >/dev/null

work=$(mktemp -d /tmp/molvex-bulk-visual.XXXXXX)
server_port=18722
cleanup() {
    [ -n "${server_pid:-}" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

server="$build/src/MolvexServer"
export MOLVEX_ADMIN_PASSWORD="bulk-$RANDOM$RANDOM" MOLVEX_SYS_PASSWORD="sys-$RANDOM$RANDOM"
export MOLVEX_SYSTECH_PASSWORD="systech-$RANDOM$RANDOM"
"$server" INIT="$work/server" >/dev/null
sed -i -e "s/^DataServicePort=.*/DataServicePort=$server_port/" -e 's/^LogSystem=.*/LogSystem=False/' \
    -e 's/^LogError=.*/LogError=False/' "$work/server/Control.txt"
kinds=(none empty groups)
for round in $(seq 1 "$rounds"); do
    for kind in "${kinds[@]}"; do
        "$server" CONTROLFILE="$work/server/Control.txt" CREATEDATABASE="$work/server/Data/B$kind$round" >/dev/null
    done
done
"$server" CONTROLFILE="$work/server/Control.txt" PROCESS >"$work/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 1 100); do
    curl -s -o /dev/null -X POST "http://127.0.0.1:$server_port/api/ShowVersionInfo" && break
    sleep 0.1
done

status=0
for round in $(seq 1 "$rounds"); do
    for kind in "${kinds[@]}"; do
        option=()
        [ "$kind" != none ] && option=(--visual="$kind")
        "$build/bench/bench_bulk_load" --sf="$sf" --port="$server_port" --pid="$server_pid" \
            --database="B$kind$round" --results="$work/$kind$round.txt" "${option[@]}" >"$work/$kind$round.log" ||
            status=$?
        [ -f "$work/$kind$round.txt" ] || { cat "$work/$kind$round.log"; exit 1; }
        grep -q '^failed=false' "$work/$kind$round.txt" || status=1
    done
done

best() {  # the best value of a figure over the rounds of a kind
    for round in $(seq 1 "$rounds"); do awk -F= -v k="$2" '$1 == k { print $2 }' "$work/$1$round.txt"; done |
        sort -g | tail -1
}
echo
echo "SSB lineorder over HTTP, scale factor $sf, best of $rounds rounds (records/s; share of the rate without calculated fields)"
one0=$(best none one_records_per_second)
four0=$(best none four_records_per_second)
for kind in "${kinds[@]}"; do
    one=$(best "$kind" one_records_per_second)
    four=$(best "$kind" four_records_per_second)
    awk -v k="$kind" -v one="$one" -v four="$four" -v one0="$one0" -v four0="$four0" 'BEGIN {
        names["none"] = "no calculated fields"; names["empty"] = "Total and Note, empty visual"
        names["groups"] = "Total and Note, two groups"
        printf "  %-30s 1 client %10.0f (%.2f)   4 clients %10.0f (%.2f)\n", names[k], one, one / one0, four, four / four0
    }'
done
# The groups beside the same tables with an empty visual: what the visual itself costs.
awk -v one="$(best groups one_records_per_second)" -v four="$(best groups four_records_per_second)" \
    -v one0="$(best empty one_records_per_second)" -v four0="$(best empty four_records_per_second)" 'BEGIN {
    printf "  two groups beside the empty visual on the same tables: 1 client %.2f, 4 clients %.2f\n", one / one0, four / four0
}'
echo "goals: empty visual >= 1.00 of the rate without calculated fields (two more fields are written), two groups >= 0.85"
exit "$status"
