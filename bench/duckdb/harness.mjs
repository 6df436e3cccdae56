// What every comparison with DuckDB needs, whatever its SQL: the star schema's tables loaded from the
// CSV files that bench_ssb writes (data/), our answers and times read back, a query timed as a
// client waits for it, two answers compared row by row, and one table printed.
//
//   import { openSsb, timeQuery, readCsv, compareRows, printTable } from './harness.mjs';
//   const { connection, loadSeconds } = await openSsb('build/bench-release/ssb-sf1/data');
//   const { median, rows } = await timeQuery(connection, 'SELECT ...', { threads: 8, runs: 5 });
import { DuckDBInstance } from '@duckdb/node-api';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';

// The tables and their columns as bench_ssb writes them: keys are the model's item numbers, days
// ISO dates, the measures Doubles.
export const ssbTables = {
  lineorder: {
    lo_custkey: 'INTEGER', lo_partkey: 'INTEGER', lo_suppkey: 'INTEGER', lo_orderdate: 'DATE',
    lo_revenue: 'DOUBLE', lo_supplycost: 'DOUBLE', lo_quantity: 'DOUBLE', lo_discount: 'DOUBLE',
  },
  customer: { c_custkey: 'INTEGER', c_name: 'VARCHAR' },
  part: { p_partkey: 'INTEGER', p_name: 'VARCHAR', p_mfgr: 'VARCHAR', p_category: 'VARCHAR', p_brand: 'VARCHAR' },
  supplier: { s_suppkey: 'INTEGER', s_name: 'VARCHAR', s_nation: 'VARCHAR', s_region: 'VARCHAR' },
};

const sqlText = (text) => `'${String(text).replaceAll("'", "''")}'`;

// An in-memory database holding the tables of dataDir, loaded with every core; the load's time
// apart from the queries'.
export async function openSsb(dataDir, { tables = ssbTables, loadThreads = 8 } = {}) {
  const instance = await DuckDBInstance.create(':memory:');
  const connection = await instance.connect();
  await connection.run(`SET threads = ${loadThreads}`);
  const start = process.hrtime.bigint();
  for (const [name, columns] of Object.entries(tables)) {
    const types = Object.entries(columns).map(([column, type]) => `${sqlText(column)}: ${sqlText(type)}`).join(', ');
    await connection.run(
      `CREATE TABLE ${name} AS SELECT * FROM read_csv(${sqlText(join(dataDir, `${name}.csv`))}, ` +
        `header = true, delim = ',', quote = '"', columns = {${types}})`);
  }
  const loadSeconds = Number(process.hrtime.bigint() - start) / 1e9;
  const counts = {};
  for (const name of Object.keys(tables)) {
    const reader = await connection.runAndReadAll(`SELECT count(*) FROM ${name}`);
    counts[name] = Number(reader.getRowsJS()[0][0]);
  }
  return { instance, connection, loadSeconds, counts };
}

// Runs sql once to warm up, then runs more times with that many threads; each time is the query
// with its rows read into JS values, as a client holds them. Times in milliseconds; the rows of
// the first run.
export async function timeQuery(connection, sql, { threads = 1, runs = 5 } = {}) {
  await connection.run(`SET threads = ${threads}`);
  const first = await connection.runAndReadAll(sql);
  const rows = first.getRowsJS();
  const columns = first.columnNames();
  const times = [];
  for (let run = 0; run < runs; ++run) {
    const start = process.hrtime.bigint();
    const reader = await connection.runAndReadAll(sql);
    reader.getRowsJS();
    times.push(Number(process.hrtime.bigint() - start) / 1e6);
  }
  times.sort((a, b) => a - b);
  return { best: times[0], median: times[Math.floor(times.length / 2)], times, rows, columns };
}

// A CSV file as written by bench_ssb (fields quoted when they hold a comma, quote or line break):
// its header and its rows of texts.
export function readCsv(path) {
  const text = readFileSync(path, 'utf8');
  const rows = [];
  let row = [];
  let field = '';
  let quoted = false;
  for (let at = 0; at < text.length; ++at) {
    const c = text[at];
    if (quoted) {
      if (c === '"' && text[at + 1] === '"') {
        field += '"';
        ++at;
      } else if (c === '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c === '"') {
      quoted = true;
    } else if (c === ',') {
      row.push(field);
      field = '';
    } else if (c === '\n') {
      row.push(field);
      rows.push(row);
      row = [];
      field = '';
    } else {
      field += c;
    }
  }
  if (field !== '' || row.length > 0) rows.push([...row, field]);
  return { header: rows[0] ?? [], rows: rows.slice(1) };
}

// A CSV of name,value lines as an object; numbers where the value reads as one.
export function readFigures(path) {
  const figures = {};
  for (const [name, value] of readCsv(path).rows) figures[name] = value !== '' && !isNaN(Number(value)) ? Number(value) : value;
  return figures;
}

// Compares two answers row by row, in their order. kinds holds per column how it compares: 'key'
// as text (a year as its digits), 'sum' as a number within relTol of the larger one, 'exact' as an
// equal number. Answers whether they are equal, and where they first differ.
export function compareRows(ours, theirs, kinds, { relTol = 1e-9 } = {}) {
  const show = (row) => (row ? `[${row.map(String).join(', ')}]` : '(none)');
  const same = (kind, a, b) => {
    if (kind === 'key') return String(a) === String(b);
    const x = Number(a);
    const y = Number(b);
    if (kind === 'exact') return x === y;
    return x === y || Math.abs(x - y) <= relTol * Math.max(Math.abs(x), Math.abs(y));
  };
  for (let index = 0; index < Math.max(ours.length, theirs.length); ++index) {
    const a = ours[index];
    const b = theirs[index];
    const equal = a && b && a.length === kinds.length && b.length === kinds.length &&
      kinds.every((kind, column) => same(kind, a[column], b[column]));
    if (!equal) return { equal: false, difference: `row ${index + 1}: ours ${show(a)}, DuckDB ${show(b)}` };
  }
  return { equal: true, difference: '' };
}

// One table: a header row, then rows of texts, each column as wide as its widest text; numbers
// (and texts that start with one) aligned right.
export function printTable(header, rows) {
  const widths = header.map((title, column) => Math.max(title.length, ...rows.map((row) => String(row[column]).length)));
  const line = (row) =>
    row.map((text, column) => (/^[\d.]/.test(String(text)) ? String(text).padStart(widths[column]) : String(text).padEnd(widths[column])))
      .join('  ')
      .trimEnd();
  console.log(line(header));
  console.log(widths.map((width) => '-'.repeat(width)).join('  '));
  for (const row of rows) console.log(line(row));
}
