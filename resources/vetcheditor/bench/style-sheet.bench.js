// Style sheet timings: compiling base + Light, and the key paths and computed styles of a
// 10,000-item outline (each line with three runs). Run: node bench/style-sheet.bench.js
import { readFileSync } from 'node:fs';
import { StyleSheet, itemStyleElement, runStyleElement } from '../src/style/index.js';

const resource = (name) => readFileSync(new URL(`../../${name}`, import.meta.url), 'utf8');
const text = `${resource('base-stylesheet.less')}\n\n${resource('Light.less')}`.replaceAll('$USER_FONT_SIZE', '14');

const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];
function time(fn) {
  const t0 = performance.now();
  const result = fn();
  return [performance.now() - t0, result];
}

const compiles = [];
for (let i = 0; i < 30; i++) compiles.push(time(() => new StyleSheet(text))[0]);
console.log(`compile base + Light: first ${compiles[0].toFixed(1)} ms, median ${median(compiles).toFixed(1)} ms`);

// An outline of projects with tasks and notes, some done, some due, some tagged, three levels deep.
const now = new Date(2024, 4, 10, 12);
const TYPES = ['task', 'task', 'note'];
function outline(count) {
  const lines = [];
  let project = null;
  let task = null;
  for (let i = 0; i < count; i++) {
    if (i % 50 === 0) {
      project = itemStyleElement({ 'data-type': 'project' }, { depth: 1, now });
      lines.push(project);
      continue;
    }
    const attributes = { 'data-type': TYPES[i % 3] };
    if (i % 7 === 0) attributes['data-done'] = '2024-05-01';
    if (i % 5 === 0) attributes['data-due'] = `2024-05-${String(1 + (i % 28)).padStart(2, '0')}`;
    if (i % 11 === 0) attributes['data-priority'] = String(1 + (i % 3));
    const nested = i % 4 !== 1 && task;
    const element = itemStyleElement(attributes, { parent: nested ? task : project, depth: nested ? 3 : 2, now });
    if (!nested) task = element;
    lines.push(element);
  }
  return lines.map((line) => [line, runStyleElement(line), runStyleElement(line, 'tag', { 'data-tag': 'due' }),
    runStyleElement(line, 'tag-value', { 'data-tag': 'due' })]);
}

// Three rounds, each with new elements and a new sheet: the first pays for warming up.
for (const round of [1, 2, 3]) {
  console.log(`round ${round}`);
  const [buildMs, lines] = time(() => outline(10000));
  const elements = lines.flat();
  const sheet = new StyleSheet(text);
  const [coldMs, paths] = time(() => elements.map((e) => sheet.getComputedStyleKeyPathForElement(e)));
  const [warmMs] = time(() => elements.map((e) => sheet.getComputedStyleKeyPathForElement(e)));
  const distinct = [...new Set(paths)];
  const [styleMs] = time(() => distinct.map((p) => sheet.getComputedStyleForKeyPath(p)));
  const [cachedMs] = time(() => distinct.map((p) => sheet.getComputedStyleForKeyPath(p)));
  const us = (ms, n) => ((ms * 1000) / n).toFixed(2);
  console.log(`  10k items: building ${elements.length} elements ${buildMs.toFixed(1)} ms`);
  console.log(`  key paths: first ${coldMs.toFixed(1)} ms (${us(coldMs, elements.length)} µs each), ` +
    `again ${warmMs.toFixed(1)} ms (${us(warmMs, elements.length)} µs each)`);
  console.log(`  ${distinct.length} distinct key paths; computed styles ${styleMs.toFixed(2)} ms ` +
    `(${us(styleMs, distinct.length)} µs each), cached ${us(cachedMs, distinct.length)} µs each`);
}
