// The DuckDB side of bench/table_text.sh and its one table: COPY of the fact table's CSV (the file
// the server imported) into a table of 4 VARCHAR and 4 DOUBLE, COPY of that table to a CSV file,
// and the UPDATE that matches the server's calculation step, each with 1 thread and with the
// server's threads per query; checks the server's record count and sums against DuckDB's sums per
// key (the import adds the values of a key that comes twice) and Net over 1997, and prints the
// figures of the server, DuckDB and PostgreSQL with their ratios and goals.
//
//   node table_text.mjs <directory of bench_table_text --out> [--runs=3]
//
// The directory holds lineorder.csv, ours.txt and pg.txt (name=value). Exits with 1 when a check
// fails or a figure is missing.
import { existsSync, readFileSync, rmSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { DuckDBInstance } from '@duckdb/node-api';
import { printTable } from './harness.mjs';

const args = process.argv.slice(2);
const directory = args.find((arg) => !arg.startsWith('--'));
const runs = Number(args.find((arg) => arg.startsWith('--runs='))?.slice(7) ?? 3);
if (!directory || !(runs > 0)) {
  console.error('usage: node table_text.mjs <directory of bench_table_text --out> [--runs=3]');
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
if (ours.failed !== 'false') fail('bench_table_text did not end with all of its checks passed (see its output)');
const threads = Number(ours.threads) || 8;
for (const name of ['import_existing_seconds', 'import_create_seconds', 'export_seconds', 'step_seconds', 'direct_seconds'])
  if (!Number.isFinite(ours[name])) fail(`bench_table_text gave no ${name}`);
for (const name of ['from_seconds', 'to_seconds'])
  if (!Number.isFinite(pg[name])) fail(`PostgreSQL gave no ${name}`);
if (pg.rows !== ours.lines) fail(`PostgreSQL copied ${pg.rows} rows, the file holds ${ours.lines} lines`);

const sqlText = (text) => `'${String(text).replaceAll("'", "''")}'`;
const csv = join(directory, 'lineorder.csv');
const exported = join(directory, 'duckdb_export.csv');
const instance = await DuckDBInstance.create(':memory:');
const connection = await instance.connect();
const rows = async (sql) => (await connection.runAndReadAll(sql)).getRowsJS();
const columns = 'customer VARCHAR, part VARCHAR, supplier VARCHAR, day VARCHAR, revenue DOUBLE, supplycost DOUBLE, ' +
  'quantity DOUBLE, discount DOUBLE';
await connection.run(`CREATE TABLE t (${columns})`);

// Times one statement with 1 thread and with the server's threads, alternating which goes first,
// with reset run untimed before each run, times runs each. Answers the best seconds of each.
async function timeBoth(sql, reset, times = runs) {
  const best = {};
  for (let run = 0; run < times; ++run) {
    for (const count of run % 2 ? [1, threads] : [threads, 1]) {
      await connection.run(`SET threads = ${count}`);
      if (reset) await connection.run(reset);
      const start = process.hrtime.bigint();
      await connection.run(sql);
      const seconds = Number(process.hrtime.bigint() - start) / 1e9;
      best[count] = Math.min(best[count] ?? Infinity, seconds);
    }
  }
  return best;
}

const copyFrom = await timeBoth(`COPY t FROM ${sqlText(csv)} (FORMAT csv, HEADER false)`, 'DELETE FROM t');
const lineCount = Number((await rows('SELECT count(*) FROM t'))[0][0]);
if (lineCount !== ours.lines) fail(`DuckDB copied ${lineCount} lines, bench_table_text wrote ${ours.lines}`);
const copyTo = await timeBoth(`COPY t TO ${sqlText(exported)} (FORMAT csv, HEADER true)`, null);
const exportBytes = statSync(exported).size;
rmSync(exported);

// The records as the server holds them: one per key, the values of a repeated key summed; a year
// column for the UPDATE's filter, Net empty.
await connection.run(`SET threads = ${threads}`);
await connection.run(
  'CREATE TABLE g AS SELECT customer, part, supplier, day, CAST(substr(day, 1, 4) AS INTEGER) AS year, ' +
    'sum(revenue) AS revenue, sum(supplycost) AS supplycost, sum(quantity) AS quantity, sum(discount) AS discount, ' +
    'CAST(NULL AS DOUBLE) AS net FROM t GROUP BY customer, part, supplier, day');
const [[keyCount, ...sums]] = await rows(
  'SELECT count(*), sum(revenue), sum(supplycost), sum(quantity), sum(discount) FROM g');
const same = (a, b) => a === b || Math.abs(a - b) <= 1e-9 * Math.max(Math.abs(a), Math.abs(b));
const checks = [];
const check = (label, got, expected, equal = same(Number(got), Number(expected))) => {
  checks.push([label, String(got), String(expected), equal ? 'yes' : 'NO']);
  if (!equal) fail(`${label}: server ${got}, DuckDB ${expected}`);
};
check('records after Import Table (distinct keys)', ours.fact_records, Number(keyCount));
['Revenue', 'SupplyCost', 'Quantity', 'Discount'].forEach((name, at) =>
  check(`sum of ${name} after Import Table`, ours[`sum_${at}`], sums[at]));
check('exported file imported back: count and sums', ours.round_trip, 'equal', ours.round_trip === 'equal');

const update = 'UPDATE g SET net = revenue * (100 - discount) / 100 WHERE year = 1997';
// Three times the runs, as the server's step and update are run.
const step = await timeBoth(update, 'UPDATE g SET net = NULL WHERE year = 1997', 3 * runs);
const [[netCount, netSum]] = await rows('SELECT count(*), sum(net) FROM g WHERE year = 1997');
check('records of 1997 updated (Update Records answer)', ours.update_answered, Number(netCount));
check('records of 1997 (count after the step)', ours.net_records, Number(netCount));
check('sum of Net over 1997 after Run Calculation', ours.net_sum_step, netSum);
check('sum of Net over 1997 after Update Records', ours.net_sum_direct, netSum);
connection.closeSync();

// ---- The table ----------------------------------------------------------------------------------

const lines = ours.lines;
const records = ours.records;
const number = (value, digits = 0) => (Number.isFinite(value) ? value.toFixed(digits) : '-');
const rate = (count, seconds) => number(count / seconds);
const ratio = (a, b) => number(a / b, 2);
// A goal: met, MISSED, or '-' when a figure is missing.
const goal = (text, value, met) => `${text}: ${Number.isFinite(value) ? (met ? 'met' : 'MISSED') : '-'}`;
const first = (name) => number(Number(String(ours[`${name}_all`] ?? '').split(' ')[0]), 3);
const importRate = lines / ours.import_existing_seconds;
const table = [
  ['Import Table, items exist (cleared untimed)', number(ours.import_existing_seconds, 3), first('import_existing'),
    rate(lines, ours.import_existing_seconds) + ' lines/s',
    `${ratio(ours.import_existing_seconds, copyFrom[1])} / ${ratio(ours.import_existing_seconds, copyFrom[threads])} / ` +
    ratio(ours.import_existing_seconds, pg.from_seconds),
    [goal('>= 2,000,000 lines/s', importRate, importRate >= 2e6),
      goal('< PG', pg.from_seconds, ours.import_existing_seconds < pg.from_seconds),
      goal('<= 1.5x DuckDB 1T', copyFrom[1], ours.import_existing_seconds <= 1.5 * copyFrom[1])].join('; ')],
  ['Import Table, CreateItems (new dimensions)', number(ours.import_create_seconds, 3), first('import_create'),
    rate(lines, ours.import_create_seconds) + ' lines/s',
    `${ratio(ours.import_create_seconds, copyFrom[1])} / ${ratio(ours.import_create_seconds, copyFrom[threads])} / ` +
    ratio(ours.import_create_seconds, pg.from_seconds), ''],
  ['DuckDB COPY FROM csv, 1 thread', number(copyFrom[1], 3), '', rate(lines, copyFrom[1]) + ' lines/s', '', ''],
  [`DuckDB COPY FROM csv, ${threads} threads`, number(copyFrom[threads], 3), '', rate(lines, copyFrom[threads]) + ' lines/s', '', ''],
  ['PostgreSQL COPY FROM file, unlogged', number(pg.from_seconds, 3), '', rate(lines, pg.from_seconds) + ' lines/s', '', ''],
  ['Export Table (comma, header)', number(ours.export_seconds, 3), first('export'), rate(records, ours.export_seconds) + ' records/s',
    `${ratio(ours.export_seconds, copyTo[1])} / ${ratio(ours.export_seconds, copyTo[threads])} / ` +
    ratio(ours.export_seconds, pg.to_seconds),
    goal('<= 1.0x DuckDB 1T', copyTo[1], ours.export_seconds <= copyTo[1])],
  ['DuckDB COPY TO csv, 1 thread', number(copyTo[1], 3), '', rate(lines, copyTo[1]) + ' rows/s', '', ''],
  [`DuckDB COPY TO csv, ${threads} threads`, number(copyTo[threads], 3), '', rate(lines, copyTo[threads]) + ' rows/s', '', ''],
  ['PostgreSQL COPY TO file', number(pg.to_seconds, 3), '', rate(lines, pg.to_seconds) + ' rows/s', '', ''],
  ['Run Calculation (1 step, Year 1997)', number(ours.step_seconds, 3), first('step'), rate(ours.net_records, ours.step_seconds) + ' records/s',
    `${ratio(ours.step_seconds, step[1])} / ${ratio(ours.step_seconds, step[threads])} / -`,
    [goal('<= 1.05x direct', ours.direct_seconds, ours.step_seconds <= 1.05 * ours.direct_seconds),
      goal('<= 1.0x DuckDB 1T', step[1], ours.step_seconds <= step[1])].join('; ')],
  ['Update Records, same filter and visual', number(ours.direct_seconds, 3), first('direct'), rate(ours.net_records, ours.direct_seconds) + ' records/s',
    `${ratio(ours.direct_seconds, step[1])} / ${ratio(ours.direct_seconds, step[threads])} / -`,
    `step / direct: ${ratio(ours.step_seconds, ours.direct_seconds)}`],
  ['DuckDB UPDATE … WHERE year = 1997, 1 thread', number(step[1], 3), '', rate(ours.net_records, step[1]) + ' records/s', '', ''],
  [`DuckDB UPDATE … WHERE year = 1997, ${threads} threads`, number(step[threads], 3), '', rate(ours.net_records, step[threads]) + ' records/s', '', ''],
];

console.log(`\nTable text files, SSB lineorder at scale factor ${ours.scale_factor}: ${lines} lines ` +
  `(${number(ours.file_bytes / 1e6)} MB), ${records} distinct keys, ${ours.net_records} records in 1997; ` +
  `the server's best of ${ours.runs} runs, DuckDB best of ${runs}, PostgreSQL best of ${pg.runs ?? '-'}; the step, ` +
  `the update and DuckDB's UPDATE best of ${3 * ours.runs}\n`);
printTable(['measure', 'best s', 'first s', 'rate', 'ratio to DuckDB 1T / DuckDB ' + threads + 'T / PG', 'goals'], table);
console.log(`server resident memory (VmRSS): ${number(ours.resident_before / 1e6)} MB before the imports, ` +
  `${number(ours.resident_after / 1e6)} MB after the import into existing items (Fact filled)`);
console.log(`exported files: server ${number(ours.export_bytes / 1e6)} MB, DuckDB ${number(exportBytes / 1e6)} MB; ` +
  `server's threads per query (DataServiceMaxThreadsPerQuery): ${threads}`);
console.log(`all runs, seconds: import (items exist) ${ours.import_existing_all}; import (CreateItems) ` +
  `${ours.import_create_all}; export ${ours.export_all}; step ${ours.step_all}; direct ${ours.direct_all}; ` +
  `PostgreSQL FROM ${pg.from_all ?? '-'}; TO ${pg.to_all ?? '-'}`);
console.log('');
printTable(['check', 'server', 'DuckDB', 'equal'], checks);
for (const failure of failures) console.log(`FAILED: ${failure}`);
process.exit(failures.length ? 1 : 0);
