// The star schema's six consolidations of bench_ssb, q8 and q10 with a calculated column and q9 with
// a Lookup of the previous year, asked of DuckDB in SQL, over the same records (the storage's, as bench_ssb wrote them) in an in-memory database,
// with 1 and with 8 threads; each
// answer compared row by row with ours, and one table printed of our times, DuckDB's and their
// ratios (ours / DuckDB's: at most 0.5 is the goal), with the load figures of both sides.
//
//   node ssb.mjs <directory of bench_ssb --out> [--runs=5]
//
// Exits with 1 when an answer differs or the tables do not hold what the storage held.
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { compareRows, openSsb, printTable, readCsv, readFigures, timeQuery } from './harness.mjs';
import { queries, visualQueries } from './ssb_queries.mjs';

const args = process.argv.slice(2);
const directory = args.find((arg) => !arg.startsWith('--'));
const runs = Number(args.find((arg) => arg.startsWith('--runs='))?.slice(7) ?? 5);
if (!directory || !(runs > 0)) {
  console.error('usage: node ssb.mjs <directory of bench_ssb --out> [--runs=5]');
  process.exit(2);
}

const load = readFigures(join(directory, 'load.csv'));
const ours = {};
for (const { name, threads, median_ms: median, parallel } of readCsv(join(directory, 'times.csv')).rows.map((row) => ({
  name: row[0], threads: Number(row[1]), median_ms: Number(row[3]), parallel: row[5] === 'true',
}))) {
  ours[name] ??= {};
  ours[name][threads === 1 ? 'one' : 'many'] = { median, parallel };
}
const manyThreads = load.threads;

const { connection, loadSeconds, counts } = await openSsb(join(directory, 'data'));
let failed = false;
if (counts.lineorder !== load.records) {
  console.log(`DuckDB holds ${counts.lineorder} lineorder rows, the storage held ${load.records} records`);
  failed = true;
}

const table = [];
const differences = [];
const rowCounts = {};
const ratio = (a, b) => (a / b).toFixed(2);
const ms = (value) => value.toFixed(1);
for (const query of [...queries, ...visualQueries]) {
  const our = ours[query.name];
  const answerFile = join(directory, 'answers', `${query.name}.csv`);
  if (!our?.one || !our?.many || !existsSync(answerFile)) {
    failed = true;
    differences.push(`bench_ssb gave no answer to ${query.name}`);
    table.push([query.name, '-', '-', '-', '-', '-', '-', 'NO']);
    continue;
  }
  const answer = readCsv(answerFile);
  rowCounts[query.name] = answer.rows.length;
  const one = await timeQuery(connection, query.sql, { threads: 1, runs });
  const many = await timeQuery(connection, query.sql, { threads: manyThreads, runs });
  // A table keyed by Day first gives the records of two result dimensions ordered by year first (the
  // table's level order); the SQL orders them as the other tables do. Those compare as sorted rows:
  // by their keys, which come first.
  const byKeys = load.variant === 'days' && query.kinds.filter((kind) => kind === 'key').length > 1;
  const rowsOf = (rows) => (byKeys ? [...rows].sort((a, b) => String(a).localeCompare(String(b))) : rows);
  const { equal, difference } = compareRows(rowsOf(answer.rows), rowsOf(one.rows), query.kinds);
  const again = compareRows(rowsOf(answer.rows), rowsOf(many.rows), query.kinds);
  if (!equal || !again.equal) {
    failed = true;
    differences.push(`Answers differ, ${query.name}: ${difference || again.difference}`);
  }
  table.push([
    query.name,
    ms(our.one.median), ms(one.median), ratio(our.one.median, one.median),
    ms(our.many.median) + (our.many.parallel ? ' ' : '*'), ms(many.median), ratio(our.many.median, many.median),
    (our.one.median * 1e6 / load.records).toFixed(2), (our.one.median / our.many.median).toFixed(1),
    equal && again.equal ? `yes (${answer.rows.length} rows)` : 'NO',
  ]);
}

const variants = {
  whole: 'whole numbers', cents: 'Revenue and SupplyCost in cents', days: 'records in day order',
};
console.log(`\nStar schema benchmark, scale factor ${load.scale_factor}, ${variants[load.variant] ?? 'whole numbers'}: ` +
  `${load.records} records; ` +
  `median of ${runs} runs in ms, ratio = ours / DuckDB's (goal at most 0.50)\n`);
printTable(
  ['query', 'ours 1T', 'DuckDB 1T', 'ratio', `ours ${manyThreads}T`, `DuckDB ${manyThreads}T`, 'ratio', 'ns/record 1T',
    `1->${manyThreads}T`, 'answers equal'],
  table);
const slower = Object.entries(ours).filter(([, our]) => our.one && our.many && our.many.median > our.one.median);
console.log(`Slower on ${manyThreads} threads than on 1 (goal: none): ` +
  (slower.length ? slower.map(([name]) => name).join(', ') : 'none'));
if (table.some((row) => row[4].endsWith('*')))
  console.log(`* ran sequentially: the engine divides a walk only above the table's last level`);
if (ours.q8?.one && ours.q8p?.one) {
  const share = (threads) => (100 * (ours.q8[threads].median - ours.q8p[threads].median) / ours.q8[threads].median);
  console.log(`q8 adds the calculated column Total = Add(Field(Revenue), Field(SupplyCost)) by the request's ` +
    `visual script (goal at most 1.00 of DuckDB's sum(revenue) + sum(supplycost)); the visual's share of the ` +
    `request against the same request without it (q8p): ${share('one').toFixed(1)} % on 1 thread, ` +
    `${share('many').toFixed(1)} % on ${manyThreads}`);
}
// Each row of q9 is one (Customer, Year) pair, so each asks the Lookup a filter no other row asks:
// the lookups of a run are its answer's rows.
if (ours.q9?.one && rowCounts.q9) {
  const duck = table.find((row) => row[0] === 'q9');
  const perSecond = (threads) => rowCounts.q9 / (ours.q9[threads].median / 1e3);
  console.log(`q9 adds the calculated column Previous, the customer's revenue of the year before, by a Lookup of the ` +
    `same table (transfers [Customer],[Year], date offset -1) beside DuckDB's join of the yearly sums on year - 1: ` +
    `ratio ${duck[3]} on 1 thread (goal at most 2.00); ${rowCounts.q9} lookups, one per row, ` +
    `${(perSecond('one') / 1e6).toFixed(2)} M lookups/s on 1 thread, ${(perSecond('many') / 1e6).toFixed(2)} M on ` +
    `${manyThreads} (the whole request's time)`);
}
if (ours.q10?.one) {
  const duck = table.find((row) => row[0] === 'q10');
  console.log(`q10 adds the calculated column Share = Percent(Field(Revenue), FieldSum(Revenue), 0), each part's ` +
    `share of the answer's total, beside DuckDB's sum(revenue) * 100 / sum(sum(revenue)) over (): ratio ` +
    `${duck[3]} on 1 thread, ${duck[6]} on ${manyThreads} (goal at most 1.00 on both)`);
}
console.log(`\nDuckDB load of the CSV files (${counts.lineorder} rows, 8 threads): ${loadSeconds.toFixed(2)} s`);
console.log(`Our write path: ${(load.write_records_per_second / 1e6).toFixed(2)} M records/s on one core (goal 5), ` +
  `ordering ${(load.order_seconds * 1e3).toFixed(0)} ms`);
console.log(`Our storage: ${load.resident_bytes_per_record.toFixed(1)} resident bytes per record, ` +
  `${load.heap_bytes_per_record.toFixed(1)} heap; with the code columns ` +
  `${Number(load.resident_bytes_per_record_with_columns).toFixed(1)} resident, ` +
  `${Number(load.heap_bytes_per_record_with_columns).toFixed(1)} heap (goal at most 80)`);
console.log(`Code columns built in ${(load.column_build_seconds * 1e3).toFixed(1)} ms after the load ` +
  `(${manyThreads} threads); streaming read of 1 GiB: ${Number(load.stream_gb_per_second_1).toFixed(1)} GB/s ` +
  `on 1 thread, ${Number(load.stream_gb_per_second_many).toFixed(1)} on ${manyThreads}`);
for (const difference of differences) console.log(difference);
if (load.failed === 'true') {
  console.log('bench_ssb reported a failed check: see its output');
  failed = true;
}
connection.closeSync();
process.exit(failed ? 1 : 0);
