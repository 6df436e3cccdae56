// The questions of bench_query_http asked of DuckDB in SQL: the six consolidations of ssb.mjs, one
// with totals by Year and Supplier and the two tree consolidations of tree_queries.mjs, over the rows
// the server's table holds (the CSV files that bench_query_http writes with --data), with 1 thread
// and with --threads. Each answer is written in the canonical text of bench_query_http (one line per
// row, values separated by a TAB, numbers with 15 significant digits, rows sorted unless the question
// orders them), so that the two sides compare with diff; the medians go to times.csv.
//
//   node query_http.mjs <data directory> <answer directory> [--runs=5] [--threads=8]
//
// Writes <answer directory>/<query>-<threads>.txt and <answer directory>/times.csv.
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { openSsb, ssbTables, timeQuery } from './harness.mjs';
import { queries } from './ssb_queries.mjs';
import { customerColumns, treeQueries } from './tree_queries.mjs';

// The totals as "Consolidate Records With Totals" arranges them: the grand total first, then per
// year its total and its suppliers' rows; a total's keys below its level are empty.
const totals = {
  name: 'totals',
  sql: `SELECT CASE WHEN gy = 1 THEN 1 WHEN gk = 1 THEN 2 ELSE 3 END, CASE WHEN gk = 1 THEN 'Total' ELSE 'Record' END,
               coalesce(CAST(y AS VARCHAR), ''), coalesce(s_name, ''), revenue
        FROM (SELECT y, k, sum(lo_revenue) AS revenue, grouping(y) AS gy, grouping(k) AS gk
              FROM (SELECT year(lo_orderdate) AS y, lo_suppkey AS k, lo_revenue FROM lineorder)
              GROUP BY ROLLUP (y, k))
        LEFT JOIN supplier ON s_suppkey = k
        ORDER BY gy DESC, y, gk DESC, k`,
};
// The questions whose rows come in an order they ask for.
const ordered = new Set(['q4', 'totals']);

const args = process.argv.slice(2);
const [dataDir, answerDir] = args.filter((arg) => !arg.startsWith('--'));
const option = (name, fallback) => Number(args.find((arg) => arg.startsWith(`--${name}=`))?.split('=')[1] ?? fallback);
const runs = option('runs', 5);
const threads = option('threads', 8);
if (!dataDir || !answerDir || !(runs > 0) || !(threads > 0)) {
  console.error('usage: node query_http.mjs <data directory> <answer directory> [--runs=5] [--threads=8]');
  process.exit(2);
}

// As C's "%.15g" prints a number.
function g15(x) {
  if (x === 0) return '0';
  if (!Number.isFinite(x)) return String(x);
  const [mantissa, exponentText] = x.toExponential(14).split('e');
  const exponent = Number(exponentText);
  const trim = (text) => (text.includes('.') ? text.replace(/0+$/, '').replace(/\.$/, '') : text);
  if (exponent < -4 || exponent >= 15) {
    const digits = String(Math.abs(exponent)).padStart(2, '0');
    return `${trim(mantissa)}e${exponent < 0 ? '-' : '+'}${digits}`;
  }
  return trim(x.toFixed(Math.max(0, 14 - exponent)));
}
const text = (value) => {
  if (value === null || value === undefined) return '';
  if (typeof value === 'bigint' || typeof value === 'number') return g15(Number(value));
  return String(value);
};

const { connection } = await openSsb(dataDir, { tables: { ...ssbTables, customer: customerColumns } });
mkdirSync(answerDir, { recursive: true });
const times = ['query,threads,median_ms'];
for (const query of [...queries, totals, ...treeQueries]) {
  for (const count of [1, threads]) {
    const { median, rows } = await timeQuery(connection, query.sql, { threads: count, runs });
    const lines = rows.map((row) => row.map(text).join('\t'));
    if (!ordered.has(query.name)) lines.sort();
    writeFileSync(join(answerDir, `${query.name}-${count}.txt`), lines.map((line) => `${line}\n`).join(''));
    times.push(`${query.name},${count},${median}`);
  }
}
writeFileSync(join(answerDir, 'times.csv'), `${times.join('\n')}\n`);
connection.closeSync();
