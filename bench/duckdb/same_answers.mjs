// Whether two answers in the canonical text of bench_query_http agree: the same lines, each the same
// TAB-separated values, texts equal and numbers equal within a relative 1e-9 (sums of amounts with
// cents round, and DuckDB adds them in another order than the table's records stand in).
//
//   node same_answers.mjs <ours> <DuckDB's>
//
// Exits with 0 when they agree, 1 with the first differing row on stdout when they do not.
import { existsSync, readFileSync } from 'node:fs';

const [oursPath, theirsPath] = process.argv.slice(2);
if (!oursPath || !theirsPath) {
  console.error('usage: node same_answers.mjs <ours> <DuckDB\'s>');
  process.exit(2);
}
const lines = (path) => (existsSync(path) ? readFileSync(path, 'utf8').split('\n').filter((line) => line !== '') : null);
const ours = lines(oursPath);
const theirs = lines(theirsPath);
if (!ours || !theirs) {
  console.log(`missing: ${!ours ? oursPath : theirsPath}`);
  process.exit(1);
}
const same = (a, b) => {
  if (a === b) return true;
  const x = Number(a);
  const y = Number(b);
  if (a === '' || b === '' || Number.isNaN(x) || Number.isNaN(y)) return false;
  return Math.abs(x - y) <= 1e-9 * Math.max(Math.abs(x), Math.abs(y));
};
for (let at = 0; at < Math.max(ours.length, theirs.length); ++at) {
  const a = (ours[at] ?? '').split('\t');
  const b = (theirs[at] ?? '').split('\t');
  if (a.length !== b.length || !a.every((value, column) => same(value, b[column]))) {
    console.log(`row ${at + 1}: ${ours[at] ?? '(none)'} against ${theirs[at] ?? '(none)'} (< ours, > DuckDB)`.replaceAll('\t', ' '));
    process.exit(1);
  }
}
