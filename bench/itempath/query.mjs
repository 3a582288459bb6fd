// Item-path query speed on a generated outline.
//
//   node bench/itempath/query.mjs [items=100000] [runs=20]
//
// Reads the deterministic outline of bench/outline/generate.mjs, then times queries (three
// steps, regular expressions tested on every item, and words), each after an edit of the outline
// (as when a filter stays on while the user types) and on the unchanged outline: a few
// warm-up runs, then the medians (wall-clock and CPU) and the slowest of `runs`. Then
// positional steps from every item of a flat list of as many tasks (three runs).

import { Vetch } from '../../resources/vetcheditor/src/app/vetch.js';
import { evaluateItemPath } from '../../resources/vetcheditor/src/itempath/itempath.js';
import { generateOutline } from '../outline/generate.mjs';

const QUERIES = [
  '/project//task not @done/*',
  '//project//task @due <[d] 2024-06-01//note',
  'project review//task[0]/ancestor::project',
  // Regular expressions tested on every item's text; the second takes a backtracking engine
  // minutes on a single line that does not match.
  'matches "(review|report) \\w+ (plan|draft)"',
  'matches "(\\w+\\s?)+$"',
  // Words, as typed into the search field: each text is read for the word, and for one with an
  // "i" or a "k" also for the two capitals beyond ASCII that fold to those letters.
  'rep',
  'review',
];

// Positional steps on the sibling, following, preceding and ancestor axes from every item of a
// flat list of tasks: each item's axis holds no note, so a walk of the axis from each item
// costs the square of the list.
const FLAT_QUERIES = ['following-sibling::note[0]', 'preceding-sibling::note[-1]', 'following::note[0]',
  'preceding::note[0]', 'ancestor::note[-1]'];

// Wall-clock and CPU milliseconds: on a busy machine the CPU time is the steadier.
function time(fn) {
  const cpu = process.cpuUsage();
  const start = performance.now();
  const result = fn();
  const ms = performance.now() - start;
  const used = process.cpuUsage(cpu);
  return { ms, cpu: (used.user + used.system) / 1000, result };
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// Median wall-clock and CPU times of `runs` evaluations, each after `prepare()`.
function measure(outline, query, now, runs, prepare, warmups = 3) {
  for (let k = 0; k < warmups; k++) evaluateItemPath(outline, query, undefined, { now });
  const walls = [];
  const cpus = [];
  let selected = 0;
  for (let k = 0; k < runs; k++) {
    prepare(k);
    const { ms, cpu, result } = time(() => evaluateItemPath(outline, query, undefined, { now }));
    if (result.error) throw new Error(`${query}: ${result.error.message}`);
    selected = result.length;
    walls.push(ms);
    cpus.push(cpu);
  }
  return { wall: median(walls), cpu: median(cpus), max: Math.max(...walls), selected };
}

function main() {
  const count = Number(process.argv[2] ?? 100000);
  const runs = Number(process.argv[3] ?? 20);
  const text = generateOutline(count);
  const load = time(() => Vetch.makeOutline(undefined, text));
  const outline = load.result;
  console.log(`outline: ${count} items, ${(text.length / 1e6).toFixed(1)} MB, loaded in ${load.ms.toFixed(0)} ms`);
  if (typeof outline.version !== 'number') console.log('(the outline has no version count: every query takes a new snapshot)');
  const now = new Date(2026, 11, 16, 10, 30);
  // An edit before each query, as when a filter stays on while the user types.
  const edited = outline.root.lastChild;
  const edit = (k) => edited.setAttribute('data-bench', String(k));
  const report = (label, { wall, cpu, max, selected }) => console.log(
    `  ${label.padEnd(28)} ${wall.toFixed(1)} ms/query (cpu ${cpu.toFixed(1)} ms, max ${max.toFixed(1)} ms), ${selected} items`);
  for (const query of QUERIES) {
    console.log(query);
    report('after an edit', measure(outline, query, now, runs, edit));
    report('unchanged outline', measure(outline, query, now, runs, () => {}));
  }
  const flat = Vetch.makeOutline(undefined, `${Array.from({ length: count }, (_, k) => `- task ${k}`).join('\n')}\n`);
  console.log(`${count} tasks in one list`);
  for (const query of FLAT_QUERIES) report(query, measure(flat, query, now, 3, () => {}, 1));
}

if (import.meta.url === `file://${process.argv[1]}`) main();
