// The DuckDB side of bench/links.sh and its one table: reads the fact table's lines from the CSV that
// bench_links wrote, computes the sums that the links, the derivation and "Copy Records" made on
// the server, compares them (and PostgreSQL's trigger-fed summary tables) record by record, times
// CREATE TABLE … AS SELECT … GROUP BY and INSERT INTO … SELECT … GROUP BY with the server's threads
// per query and with 1 thread, and prints the figures of all three systems with their ratios.
//
//   node links.mjs <directory of bench_links --out> [--runs=3]
//
// The directory holds lineorder.csv, ours.txt (name=value), ours_*.csv (the server's records),
// pg.txt and pg_a.csv, pg_b.csv (PostgreSQL's figures and summary tables). Exits with 1 when a
// check fails or a figure is missing.
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { DuckDBInstance } from '@duckdb/node-api';
import { printTable, readCsv } from './harness.mjs';

const args = process.argv.slice(2);
const directory = args.find((arg) => !arg.startsWith('--'));
const runs = Number(args.find((arg) => arg.startsWith('--runs='))?.slice(7) ?? 3);
if (!directory || !(runs > 0)) {
  console.error('usage: node links.mjs <directory of bench_links --out> [--runs=3]');
  process.exit(2);
}

// name=value lines; numbers where the value reads as one.
function readValues(path) {
  const values = {};
  if (!existsSync(path)) return values;
  for (const line of readFileSync(path, 'utf8').split('\n')) {
    const at = line.indexOf('=');
    if (at < 0) continue;
    const value = line.slice(at + 1);
    values[line.slice(0, at)] = value !== '' && !isNaN(Number(value)) ? Number(value) : value;
  }
  return values;
}

const ours = readValues(join(directory, 'ours.txt'));
const pg = readValues(join(directory, 'pg.txt'));
const failures = [];
const fail = (message) => failures.push(message);
if (ours.failed !== 'false') fail('bench_links did not end with all of its checks passed (see its output)');
const threads = Number(ours.threads) || 8;
for (const name of ['linked_seconds', 'single_seconds', 'derive_seconds', 'copy_sequential_seconds', 'copy_parallel_seconds'])
  if (!Number.isFinite(ours[name])) fail(`bench_links gave no ${name}`);
for (const name of ['trigger_seconds', 'plain_seconds'])
  if (!Number.isFinite(pg[name])) fail(`PostgreSQL gave no ${name}`);

const instance = await DuckDBInstance.create(':memory:');
const connection = await instance.connect();
await connection.run(`SET threads = ${threads}`);
await connection.run(
  `CREATE TABLE lineorder AS SELECT * FROM read_csv('${join(directory, 'lineorder.csv').replaceAll("'", "''")}', ` +
    `header = false, delim = ',', columns = {'customer': 'INTEGER', 'part': 'INTEGER', 'supplier': 'INTEGER', ` +
    `'day': 'DATE', 'revenue': 'DOUBLE', 'supplycost': 'DOUBLE', 'quantity': 'DOUBLE', 'discount': 'DOUBLE'})`);
const rows = async (sql) => (await connection.runAndReadAll(sql)).getRowsJS();
const lineCount = Number((await rows('SELECT count(*) FROM lineorder'))[0][0]);
if (lineCount !== ours.lines) fail(`DuckDB read ${lineCount} lines, bench_links wrote ${ours.lines}`);

// The records of a sum as a map from "key1|key2" to its values.
const toMap = (list) => new Map(list.map((row) => [`${row[0]}|${row[1]}`, row.slice(2).map(Number)]));
const same = (a, b) => a === b || Math.abs(a - b) <= 1e-9 * Math.max(Math.abs(a), Math.abs(b));
// Compares the records of a CSV file (header, two keys, values) with the expected map.
function compare(label, path, expected) {
  if (!existsSync(path)) {
    fail(`${label}: no records (${path})`);
    return `NO (missing)`;
  }
  const list = readCsv(path).rows;
  const got = toMap(list);
  let difference = '';
  if (got.size !== list.length) difference = `${list.length - got.size} keys answered twice`;
  else if (got.size !== expected.size) difference = `${got.size} records, expected ${expected.size}`;
  for (const [key, values] of expected) {
    if (difference) break;
    const have = got.get(key);
    if (!have) difference = `no record ${key}`;
    else if (have.length !== values.length || !values.every((value, at) => same(value, have[at])))
      difference = `record ${key}: ${have.join(', ')}, expected ${values.join(', ')}`;
  }
  if (difference) {
    fail(`${label}: ${difference}`);
    return 'NO';
  }
  return `yes (${expected.size})`;
}

const monthSql = "strftime(day, '%Y-%m')";
const bySupplierMonth = toMap(await rows(
  `SELECT supplier, ${monthSql}, sum(revenue), sum(quantity) FROM lineorder GROUP BY ALL`));
// Every customer in every year of the data, as the table holds them before the load: 0 where
// nothing was sold.
const byCustomerYear = new Map();
const yearRows = await rows('SELECT DISTINCT year(day) FROM lineorder ORDER BY 1');
for (let customer = 1; customer <= ours.customers; ++customer)
  for (const [year] of yearRows) byCustomerYear.set(`${customer}|${year}`, [0, 0]);
for (const [customer, year, revenue, quantity] of await rows(
  'SELECT customer, year(day), sum(revenue), sum(quantity) FROM lineorder GROUP BY ALL'))
  byCustomerYear.set(`${customer}|${year}`, [Number(revenue), Number(quantity)]);
const revenueOnly = new Map([...bySupplierMonth].map(([key, values]) => [key, [values[0]]]));

// Copy Records counts what it writes before the first write.
for (const name of ['copy_sequential', 'copy_parallel'])
  if (ours[`${name}_answered`] !== revenueOnly.size)
    fail(`Copy Records (${name}) answered Records=${ours[`${name}_answered`]}, expected ${revenueOnly.size}`);
const checks = [
  ['BySupplierMonth (derivation link) = DuckDB GROUP BY', compare('BySupplierMonth against DuckDB', join(directory, 'ours_a.csv'), bySupplierMonth)],
  ['ByCustomerYear (plain link) = DuckDB GROUP BY', compare('ByCustomerYear against DuckDB', join(directory, 'ours_b.csv'), byCustomerYear)],
  ['PostgreSQL supplier_month = DuckDB GROUP BY', compare('PostgreSQL supplier_month against DuckDB', join(directory, 'pg_a.csv'), bySupplierMonth)],
  ['PostgreSQL customer_year = DuckDB GROUP BY', compare('PostgreSQL customer_year against DuckDB', join(directory, 'pg_b.csv'), byCustomerYear)],
  ['Derived (Create Link) = DuckDB GROUP BY', compare('Derived against DuckDB', join(directory, 'ours_derived.csv'), revenueOnly)],
  ['Copied, Parallel=False = DuckDB GROUP BY', compare('Copied (sequential) against DuckDB', join(directory, 'ours_copy_sequential.csv'), revenueOnly)],
  ['Copied, Parallel=True = DuckDB GROUP BY', compare('Copied (parallel) against DuckDB', join(directory, 'ours_copy_parallel.csv'), revenueOnly)],
];

// Times one statement, with a statement run untimed before each run to reset its target; the
// two thread counts alternate. Answers the best seconds of each and the target's rows after the
// last run of each.
async function timeBoth(sql, reset, target) {
  const best = {};
  const answers = {};
  for (let run = 0; run < runs; ++run) {
    for (const count of run % 2 ? [1, threads] : [threads, 1]) {
      await connection.run(reset);
      await connection.run(`SET threads = ${count}`);
      const start = process.hrtime.bigint();
      await connection.run(sql);
      const seconds = Number(process.hrtime.bigint() - start) / 1e9;
      best[count] = Math.min(best[count] ?? Infinity, seconds);
      answers[count] = toMap(await rows(`SELECT * FROM ${target}`));
    }
  }
  for (const count of [1, threads]) {
    const got = answers[count];
    const equal = got.size === revenueOnly.size &&
      [...revenueOnly].every(([key, [value]]) => got.has(key) && same(value, got.get(key)[0]));
    if (!equal) fail(`DuckDB's ${target} with ${count} threads differs from its GROUP BY`);
  }
  return best;
}

// Grouped by the month's first day, the month's name made once per result row: strftime on every
// line would cost DuckDB more than the grouping.
const groupSql = `SELECT supplier, strftime(first_day, '%Y-%m') AS month, revenue FROM (SELECT supplier, ` +
  `date_trunc('month', day) AS first_day, sum(revenue) AS revenue FROM lineorder GROUP BY ALL)`;
const ctas = await timeBoth(`CREATE TABLE derived AS ${groupSql}`, 'DROP TABLE IF EXISTS derived', 'derived');
await connection.run('CREATE TABLE copied (supplier INTEGER, month VARCHAR, revenue DOUBLE)');
const insert = await timeBoth(`INSERT INTO copied ${groupSql}`, 'TRUNCATE copied', 'copied');
connection.closeSync();

// ---- The table ----------------------------------------------------------------------------------

const records = ours.records;
const lines = ours.lines;
const number = (value, digits = 0) => (Number.isFinite(value) ? value.toFixed(digits) : '-');
const rate = (count, seconds) => number(count / seconds);
// A goal against a ratio: met, MISSED, or '-' when a figure is missing.
const goal = (ratio, bound, atMost) =>
  `${atMost ? '<=' : '>='} ${bound.toFixed(2)}: ` +
  (Number.isFinite(ratio) ? ((atMost ? ratio <= bound : ratio >= bound) ? 'met' : 'MISSED') : '-');
const linkedRate = lines / ours.linked_seconds;
const singleRate = lines / ours.single_seconds;
const pgRate = lines / pg.trigger_seconds;
// The first run of a kind, apart from the best: later runs read a source unchanged since.
const first = (name) => number(Number(String(ours[`${name}_all`] ?? '').split(' ')[0]), 3);
const table = [
  ['Set Records into Linked (2 links), Add=True', number(ours.linked_seconds, 2), first('linked'), rate(lines, ours.linked_seconds),
    number(linkedRate / singleRate, 2) + ' of Single', goal(linkedRate / singleRate, 0.5, false)],
  ['Set Records into Single (no link), Add=True', number(ours.single_seconds, 2), first('single'), rate(lines, ours.single_seconds), '', ''],
  ['PostgreSQL COPY, AFTER INSERT trigger, 2 upserts', number(pg.trigger_seconds, 2), '', rate(lines, pg.trigger_seconds),
    'ours linked ' + number(linkedRate / pgRate, 2) + 'x', goal(linkedRate / pgRate, 5, false)],
  ['PostgreSQL COPY, no trigger (reference)', number(pg.plain_seconds, 2), '', rate(lines, pg.plain_seconds), '', ''],
  ['Create Link, derivation (Supplier x Month)', number(ours.derive_seconds, 3), first('derive'), rate(records, ours.derive_seconds),
    number(ours.derive_seconds / ctas[threads], 2) + ` of DuckDB ${threads}T`, goal(ours.derive_seconds / ctas[threads], 2, true)],
  [`DuckDB CREATE TABLE AS GROUP BY, ${threads} threads`, number(ctas[threads], 3), '', rate(lines, ctas[threads]), '', ''],
  ['DuckDB CREATE TABLE AS GROUP BY, 1 thread', number(ctas[1], 3), '', rate(lines, ctas[1]),
    number(ours.derive_seconds / ctas[1], 2) + ' ours / this', ''],
  ['Copy Records SUM, Parallel=False', number(ours.copy_sequential_seconds, 3), first('copy_sequential'), rate(records, ours.copy_sequential_seconds),
    number(ours.copy_sequential_seconds / insert[1], 2) + ' of DuckDB 1T', goal(ours.copy_sequential_seconds / insert[1], 1.5, true)],
  [`Copy Records SUM, Parallel=True (${threads} threads)`, number(ours.copy_parallel_seconds, 3), first('copy_parallel'), rate(records, ours.copy_parallel_seconds),
    number(ours.copy_parallel_seconds / insert[threads], 2) + ` of DuckDB ${threads}T`, goal(ours.copy_parallel_seconds / insert[threads], 1.5, true)],
  ['DuckDB INSERT INTO SELECT GROUP BY, 1 thread', number(insert[1], 3), '', rate(lines, insert[1]), '', ''],
  [`DuckDB INSERT INTO SELECT GROUP BY, ${threads} threads`, number(insert[threads], 3), '', rate(lines, insert[threads]), '', ''],
];

console.log(`\nTable links, SSB lineorder at scale factor ${ours.scale_factor}: ${lines} lines, ${records} distinct keys ` +
  `(the server's records/s count lines written, or source records read); best of ${ours.runs} runs ` +
  `(PostgreSQL: ${pg.runs ?? '-'}), DuckDB best of ${runs}\n`);
printTable(['measure', 'best s', 'first s', 'records/s', 'ratio', 'goal'], table);
console.log('records/s and ratios from the best run; first s: the first run (the storage orders the records written ' +
  'and builds its code columns on the first read after writes; later runs read the unchanged source)');
console.log(`\nserver resident memory (VmRSS): ${number(ours.resident_before / 1e6)} MB before the loads, ` +
  `${number(ours.resident_after / 1e6)} MB after them (Linked and Single filled, ${ours.a_records} records in ` +
  `BySupplierMonth, ${ours.b_records} in ByCustomerYear)`);
console.log(`server's threads per query (DataServiceMaxThreadsPerQuery): ${threads}; all runs, seconds: ` +
  `Linked ${ours.linked_all}; Single ${ours.single_all}; Create Link ${ours.derive_all}; Copy sequential ` +
  `${ours.copy_sequential_all}; Copy parallel ${ours.copy_parallel_all}; PostgreSQL trigger ${pg.trigger_all ?? '-'}`);
console.log('');
printTable(['check', 'equal'], checks);
for (const failure of failures) console.log(`FAILED: ${failure}`);
process.exit(failures.length ? 1 : 0);
