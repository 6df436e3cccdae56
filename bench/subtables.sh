#!/usr/bin/env bash
# Subtables against FILTER lines and DuckDB: builds bench_subtables (optimised), which fills the star
# schema's fact table, asks "Consolidate Records" by Year and Supplier of a subtable of Catalog sums
# and suppliers beside the same request with FILTERTREE and FILTER lines (1 and 8 threads), times
# "Set Subtable Items" and the rebuild after a tree edit, and writes its records and answer; then
# asks DuckDB (the npm package @duckdb/node-api, installed into bench/duckdb/) the same with WHERE ...
# IN over the same items, compares the answers row by row and prints one table.
#
#   bench/subtables.sh [scale factor, default 1] [runs, default 7]
#
# The data and answer stay in build/bench-release/subtables-sf<scale factor>/. Exits with 1 when a
# check of either side fails or the answers differ.
set -euo pipefail
cd "$(dirname "$0")/.."
sf="${1:-1}"
runs="${2:-7}"

if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
    bash scripts/setup nodejs npm
fi
bash scripts/setup
(cd bench/duckdb && npm install --no-package-lock --no-audit --no-fund --loglevel=error >/dev/null)
export CCACHE_BASEDIR="$PWD"
cmake -S . -B build/bench-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DMOLVEX_TESTS=OFF -DMOLVEX_BENCH=ON >/dev/null
cmake --build build/bench-release --target bench_subtables >/dev/null

out="build/bench-release/subtables-sf$sf"
rm -rf "$out"
status=0
build/bench-release/bench/bench_subtables --sf="$sf" --out="$out" --runs="$runs" || status=$?
[ -f "$out/figures.csv" ] || exit 1
node bench/duckdb/subtables.mjs "$out" --runs="$runs" || status=$?
exit "$status"
