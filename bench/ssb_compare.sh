#!/usr/bin/env bash
# The storage engine against DuckDB on the Star Schema Benchmark: builds bench_ssb (optimised), which
# fills one storage with the fact table and asks its six consolidations as a client would, sequentially
# and with 8 threads, and writes its records, answers and times; then asks DuckDB (the npm package
# @duckdb/node-api, installed here into bench/duckdb/) the same in SQL over the same records with 1 and
# 8 threads, compares the answers row by row and prints one table of times and ratios. Three variants
# of the facts, one table each: whole numbers, Revenue and SupplyCost in cents (sums that round, added
# in record order by a parallel scan), and records in day order (Day the table's first level).
#
#   bench/ssb_compare.sh [scale factor, default 1] [runs per query, default 5] [variants, default
#   "whole cents days"]
#
# The data and answers stay in build/bench-release/ssb-sf<scale factor>[-<variant>]/. Exits with 1
# when a check of either side fails or an answer differs.
set -euo pipefail
cd "$(dirname "$0")/.."
sf="${1:-1}"
runs="${2:-5}"
variants="${3:-whole cents days}"

if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
    bash scripts/setup nodejs npm
fi
bash scripts/setup
(cd bench/duckdb && npm install --no-package-lock --no-audit --no-fund --loglevel=error >/dev/null)
cmake -S . -B build/bench-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DMOLVEX_TESTS=OFF -DMOLVEX_BENCH=ON >/dev/null
cmake --build build/bench-release --target bench_ssb >/dev/null

status=0
for variant in $variants; do
    out="build/bench-release/ssb-sf$sf"
    [ "$variant" = whole ] || out="$out-$variant"
    rm -rf "$out"
    build/bench-release/bench/bench_ssb --sf="$sf" --out="$out" --runs="$runs" --variant="$variant" || status=$?
    [ -f "$out/load.csv" ] || exit 1
    node bench/duckdb/ssb.mjs "$out" --runs="$runs" || status=$?
done
exit "$status"
