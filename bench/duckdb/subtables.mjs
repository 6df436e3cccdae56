// The subtable request of bench_subtables asked of DuckDB: the revenue by year and supplier of the
// records whose part and supplier are among the subtable's items (WHERE lo_partkey IN (...) AND
// lo_suppkey IN (...)), over the same records (the storage's, as bench_subtables wrote them) in an
// in-memory database, with 1 and with N threads. The answer is compared row by row with ours, and one
// table printed: our SUBTABLE request, the same request with FILTERTREE and FILTER lines, DuckDB, the
// ratios (goals: SUBTABLE at most 1.05 of FILTER, at most 1.00 of DuckDB's faster form: the items as
// literal lists or as tables of their own), then the subtable item
// rates of bench_subtables against 1 M items per second.
//
//   node subtables.mjs <directory of bench_subtables --out> [--runs=7]
//
// Exits with 1 when the answers differ, DuckDB does not hold what the storage held, or bench_subtables
// reported a failed check.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { compareRows, openSsb, printTable, readCsv, readFigures, timeQuery } from './harness.mjs';

const args = process.argv.slice(2);
const directory = args.find((arg) => !arg.startsWith('--'));
const runs = Number(args.find((arg) => arg.startsWith('--runs='))?.slice(7) ?? 7);
if (!directory || !(runs > 0)) {
  console.error('usage: node subtables.mjs <directory of bench_subtables --out> [--runs=7]');
  process.exit(2);
}

const figures = readFigures(join(directory, 'figures.csv'));
const threads = Number(figures.threads);
const ours = {};
for (const [request, count, best, median, parallel] of readCsv(join(directory, 'times.csv')).rows)
  ours[`${request}/${Number(count) === 1 ? 'one' : 'many'}`] = { best: Number(best), median: Number(median), parallel };
const numbers = (file) => readFileSync(join(directory, file), 'utf8').trim().split('\n').slice(1).map(Number);
const parts = numbers('parts.csv');
const suppliers = numbers('suppliers.csv');

const tables = {
  lineorder: { lo_partkey: 'INTEGER', lo_suppkey: 'INTEGER', lo_orderdate: 'DATE', lo_revenue: 'DOUBLE' },
};
const { connection, loadSeconds, counts } = await openSsb(join(directory, 'data'), { tables, loadThreads: threads });
let failed = figures.failed === 'true';
if (counts.lineorder !== Number(figures.records)) {
  console.log(`DuckDB holds ${counts.lineorder} rows, the storage held ${figures.records} records`);
  failed = true;
}

// The items as literal lists, as a client that holds the selection sends them; and as tables of
// their own, which a database keeping the selection would hold (the better of the two is the goal's).
await connection.run('CREATE TABLE subtable_parts (partkey INTEGER)');
await connection.run('CREATE TABLE subtable_suppliers (suppkey INTEGER)');
await connection.run(`INSERT INTO subtable_parts VALUES ${parts.map((part) => `(${part})`).join(',')}`);
await connection.run(`INSERT INTO subtable_suppliers VALUES ${suppliers.map((supplier) => `(${supplier})`).join(',')}`);
const query = (partList, supplierList) => `SELECT year(lo_orderdate) AS y, lo_suppkey, sum(lo_revenue)
  FROM lineorder
  WHERE lo_partkey IN (${partList}) AND lo_suppkey IN (${supplierList})
  GROUP BY y, lo_suppkey ORDER BY y, lo_suppkey`;
const variants = {
  list: query(parts.join(','), suppliers.join(',')),
  table: query('SELECT partkey FROM subtable_parts', 'SELECT suppkey FROM subtable_suppliers'),
};
const answer = readCsv(join(directory, 'answer.csv')).rows;
const kinds = ['key', 'key', 'sum'];
const duck = {};
// Alternating the variants and thread counts, the best of the rounds.
for (let round = 0; round < 2; ++round)
  for (const [variant, sql] of Object.entries(variants))
    for (const [name, count] of [['one', 1], ['many', threads]]) {
      const timed = await timeQuery(connection, sql, { threads: count, runs });
      const { equal, difference } = compareRows(answer, timed.rows, kinds, { relTol: 0 });
      if (!equal) {
        console.log(`DuckDB (${variant}) answers otherwise with ${count} threads: ${difference}`);
        failed = true;
      }
      const key = `${variant}/${name}`;
      duck[key] = !duck[key] || timed.best < duck[key].best ? timed : duck[key];
    }

const ms = (value) => value.toFixed(2);
const met = (ok) => (ok ? 'met' : 'MISSED');
const rows = [];
for (const [name, label] of [['one', '1 thread'], ['many', `${threads} threads`]]) {
  const subtable = ours[`subtable/${name}`];
  const filter = ours[`filter/${name}`];
  const list = duck[`list/${name}`];
  const table = duck[`table/${name}`];
  const theirs = list.best <= table.best ? list : table;
  const toFilter = subtable.best / filter.best;
  const toDuck = subtable.best / theirs.best;
  rows.push([`FILTERTREE + FILTER, ${label}`, ms(filter.best), ms(filter.median), '', '', '']);
  rows.push([`DuckDB IN (literal lists), ${label}`, ms(list.best), ms(list.median), '', '', '']);
  rows.push([`DuckDB IN (SELECT of item tables), ${label}`, ms(table.best), ms(table.median), '', '', '']);
  rows.push([`SUBTABLE=S1, ${label}`, ms(subtable.best), ms(subtable.median), toFilter.toFixed(3), toDuck.toFixed(3),
    `${met(toFilter <= 1.05)} / ${met(toDuck <= 1.0)}`]);
}
const rate = (items, ms) => items / (ms / 1e3);
const rates = [
  [`Set Subtable Items, ${figures.parts} ITEM lines`, figures.set_ms, figures.parts, true],
  [`Edit Tree Sum, S1 and S3 rebuilt (${figures.edit_items} items)`, figures.edit_ms, figures.edit_items, false],
  ['Edit Tree Sum, no subtable on the tree', figures.bare_edit_ms, 0, false],
  [`rebuild of S1 (${figures.rebuild_s1_items} items)`, figures.rebuild_s1_ms, figures.rebuild_s1_items, true],
  [`rebuild of S3 (${figures.rebuild_s3_items} items)`, figures.rebuild_s3_ms, figures.rebuild_s3_items, true],
];
for (const [what, time, items, goal] of rates) {
  const perSecond = rate(Number(items), Number(time));
  rows.push([what, ms(Number(time)), '', items ? `${(perSecond / 1e6).toFixed(2)} M/s` : '', '',
    goal ? `${met(perSecond >= 1e6)} (1 M items/s)` : '']);
}
console.log(`\nSubtable S1 over ${counts.lineorder} records: ${parts.length} parts (tree sums of Catalog), ` +
  `${suppliers.length} suppliers; best of ${runs} runs, our two requests alternating`);
printTable(['request', 'best ms', 'median ms', 'of FILTER / rate', 'of DuckDB (faster)', 'goal (1.05 FILTER / 1.00 DuckDB)'], rows);
console.log(`answers: ours (SUBTABLE and FILTER, checked in bench_subtables against a walk of the storage) and ` +
  `DuckDB's ${failed ? 'DIFFER or a check failed' : 'agree row by row'} (${answer.length} rows); DuckDB load ` +
  `${loadSeconds.toFixed(2)} s`);
connection.closeSync();
process.exit(failed ? 1 : 0);
