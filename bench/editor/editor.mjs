// The script editor's costs. Figures vary with the machine's load: compare the sizes of one
// run (the ratio shows how a cost grows), not runs on different days.
//
//   typed character   one native replaceRangeWithString of one character, with the host's
//                     selection move, at 1k and 100k items (median per keystroke)
//   fold / unfold     a project with 10k children
//   filter            setting an item-path filter, changing it by one more character and
//                     clearing it, at 10k and 100k items
//   style records     getItemIDsInRange + getComputedStyleMetadataForItemIDs for 60 lines
//   cliffs            operations that must grow no faster than the work they do, at 10k and
//                     100k: select all then Backspace, Return or a typed character; select
//                     all then toggle done, bold (on lines with tags, and without) or indent;
//                     the restorable state with 40% of the items top-level projects, folded;
//                     a keystroke in a line of that many characters full of unclosed marks;
//                     a chain of items that deep (the records of its deepest lines and a
//                     keystroke in the deepest, then 20 more keystrokes there; the records
//                     and keystroke with the seeded user sheet too; Return in the deepest
//                     line, a tag added to a line near it, that line moved one level out,
//                     and folding and unfolding it, with the records after each)
//
// The native side is a stand-in: the line stand-in keeps the text (typing, folding, and the
// check of the filter's text); the counting one times the rest and counts the replacements
// the editor sent ("repl") and the characters a storage keeping one string would move for
// them ("MB moved": the text after each edit).
//
//   node bench/editor/editor.mjs [--quick] [--only=NAME]
//   --quick: the cliffs at 1k and 10k; --only: the parts whose name has NAME

import { generateOutline } from '../outline/generate.mjs';
import { Outline } from '../../resources/vetcheditor/src/outline/index.js';
import '../../resources/vetcheditor/src/itempath/itempath.js';
import { StyleSheet } from '../../resources/vetcheditor/src/style/style-sheet.js';
import { OutlineEditor } from '../../resources/vetcheditor/src/editor/outline-editor.js';
import fs from 'node:fs';

// The native text as an array of lines (each with its "\n"), so that keeping a 5 MB text
// up to date costs no garbage that would land in the timed calls.

// A batch of replacements (location, length, text-length triples and the texts joined, in one
// string or several pieces, each a string or code units) applied one by one, as the native
// storage does: each text read from the piece that holds it, joined only when it is cut
// between two.
function replaceEach(target, triples, texts) {
  const pieces = (Array.isArray(texts) ? texts : [texts]).map((piece) => (piece instanceof Uint16Array ? unitsText(piece) : piece));
  let p = 0;
  let at = 0;
  for (let k = 0; k < triples.length; k += 3) {
    let size = triples[k + 2];
    let text = '';
    while (size > 0) {
      while (at === pieces[p].length) {
        p++;
        at = 0;
      }
      const part = pieces[p].slice(at, at + size);
      text += part;
      at += part.length;
      size -= part.length;
    }
    target.replaceCharactersInRangeWithString({ location: triples[k], length: triples[k + 1] }, text);
  }
}

function unitsText(units) {
  let text = '';
  for (let k = 0; k < units.length; k += 8192) text += String.fromCharCode.apply(null, units.subarray(k, k + 8192));
  return text;
}

class LineProxy {
  constructor() {
    this.lines = [];
    this.range = { location: 0, length: 0 };
    this.calls = 0;
  }

  get text() {
    return this.lines.join('');
  }

  beginEditing() {}
  endEditing() {}
  invalidateRange() {}
  invalidateRestorableState() {}

  replaceCharactersInRangeWithString(range, text) {
    this.calls++;
    let index = 0;
    let start = 0;
    while (index < this.lines.length && start + this.lines[index].length <= range.location) {
      start += this.lines[index].length;
      index++;
    }
    let end = index;
    let stop = start;
    while (end < this.lines.length && stop < range.location + range.length) stop += this.lines[end++].length;
    if (end === index && end < this.lines.length) stop += this.lines[end++].length;
    const old = this.lines.slice(index, end).join('');
    const joined = old.slice(0, range.location - start) + text + old.slice(range.location + range.length - start);
    const fresh = joined.split(/(?<=\n)/).filter((line) => line !== '');
    // A replacement may hold more lines than a call takes arguments.
    if (fresh.length < 10000) this.lines.splice(index, end - index, ...fresh);
    else this.lines = this.lines.slice(0, index).concat(fresh, this.lines.slice(end));
  }

  replaceCharactersInRangesWithStrings(triples, text) {
    replaceEach(this, triples, text);
  }

  get selectedRange() {
    return this.range;
  }

  set selectedRange(range) {
    this.range = range;
  }
}

// Keeps only the native text's length, and counts what a one-string storage would do.
class CountingProxy {
  constructor() {
    this.length = 0;
    this.range = { location: 0, length: 0 };
    this.reset();
  }

  reset() {
    this.calls = 0;
    this.moved = 0;
    this.invalidations = 0;
  }

  beginEditing() {}
  endEditing() {}
  invalidateRange() {
    this.invalidations++;
  }

  invalidateRestorableState() {}

  replaceCharactersInRangeWithString(range, text) {
    this.#replaced(range.location, range.length, text.length);
  }

  #replaced(location, length, size) {
    if (location + length > this.length) throw new Error('replacement past the end');
    this.length += size - length;
    this.calls++;
    this.moved += this.length - location;
  }

  // The host's side of a native edit: the storage holds it before the editor hears of it.
  nativeEdit(location, length, text) {
    this.length += text.length - length + (location + length === this.length ? 1 : 0);
  }

  // Only the lengths count here: the texts are not read.
  replaceCharactersInRangesWithStrings(triples) {
    for (let k = 0; k < triples.length; k += 3) this.#replaced(triples[k], triples[k + 1], triples[k + 2]);
  }

  get selectedRange() {
    return this.range;
  }

  set selectedRange(range) {
    this.range = range;
  }
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

function ms(fn) {
  const start = process.hrtime.bigint();
  fn();
  return Number(process.hrtime.bigint() - start) / 1e6;
}

// text: the outline's text, or a function that fills the outline.
function editorFor(text, sheet, proxy = new LineProxy()) {
  const outline = new Outline();
  if (typeof text === 'function') text(outline);
  else outline.replaceContentsWithSerialization(text);
  const editor = new OutlineEditor(outline, sheet, proxy);
  return { outline, proxy, editor };
}

// Types words into lines all over the outline, as the text storage forwards them: the
// native string is edited first (the host's work, not timed), then the editor is told and
// the host moves the selection (timed, with any proxy call the editor makes).
function typing(count, keystrokes = 3000) {
  const { proxy, editor } = editorFor(generateOutline(count, 7));
  let caret = 0;
  const times = [];
  for (let i = 0; i < keystrokes; i++) {
    if (i % 30 === 0) {
      const line = editor.lines.nodeAt((i * 7919) % editor.lines.count);
      caret = editor.lines.offsetOf(line) + line.text.length;
      editor.moveSelectionToRange(caret, undefined);
    }
    const ch = i % 6 === 5 ? ' ' : 'x';
    proxy.replaceCharactersInRangeWithString({ location: caret, length: 0 }, ch);
    times.push(ms(() => {
      editor.replaceRangeWithString(caret, 0, ch, true);
      editor.moveSelectionToRange(caret + 1, undefined);
    }));
    caret++;
  }
  if (proxy.text !== editor.lines.toText()) throw new Error('native text drifted');
  return median(times.slice(300));
}

function folding() {
  const lines = ['Big:'];
  for (let i = 0; i < 10000; i++) lines.push(`\t- task number ${i} @tag(${i % 7})`);
  lines.push('After:');
  const { outline, proxy, editor } = editorFor(lines.join('\n'));
  const big = outline.items[0];
  const fold = [];
  const unfold = [];
  for (let i = 0; i < 21; i++) {
    fold.push(ms(() => editor.performCommand('outline-editor:fold', { item: big })));
    unfold.push(ms(() => editor.performCommand('outline-editor:fold', { item: big })));
  }
  if (proxy.text !== editor.lines.toText()) throw new Error('native text drifted');
  return { fold: median(fold), unfold: median(unfold) };
}

// Set "re", change to "rep", clear. Timed with the counting stand-in; the query's own time
// (outline.evaluateItemPath, the item-path engine's share) is measured apart. The native
// text is checked once with the line stand-in.
function filtering(count, rounds) {
  const text = generateOutline(count, 3);
  {
    const { proxy, editor } = editorFor(text);
    for (const filter of ['re', 'rep', '']) {
      editor.itemPathFilter = filter;
      if (proxy.text !== editor.lines.toText()) throw new Error('native text drifted');
    }
  }
  const proxy = new CountingProxy();
  const { editor, outline } = editorFor(text, undefined, proxy);
  proxy.length = editor.lines.chars;
  const times = { set: [], change: [], clear: [], query: [] };
  const calls = {};
  const moved = {};
  const shown = {};
  const step = (name, filter) => {
    proxy.reset();
    times[name].push(ms(() => { editor.itemPathFilter = filter; }));
    calls[name] = proxy.calls;
    moved[name] = proxy.moved / 1e6;
    shown[name] = editor.lines.count;
  };
  for (let i = 0; i < rounds; i++) {
    step('set', 're');
    step('change', 'rep');
    step('clear', '');
    times.query.push(ms(() => outline.evaluateItemPath('rep')));
  }
  if (proxy.length !== editor.lines.chars) throw new Error('native length drifted');
  const m = Object.fromEntries(Object.entries(times).map(([k, v]) => [k, median(v)]));
  return { ...m, shown, calls, moved };
}

function records(sheet) {
  const { editor } = editorFor(generateOutline(100000, 5), sheet);
  const total = editor.lines.chars;
  const times = [];
  const cold = [];
  for (let i = 0; i < 50; i++) {
    const start = editor.lines.offsetOfIndex(1000 + i * 997);
    const end = editor.lines.offsetOfIndex(1000 + i * 997 + 60);
    const run = () => editor.getComputedStyleMetadataForItemIDs(editor.getItemIDsInRange(start, Math.min(end, total) - start));
    cold.push(ms(run));
    times.push(ms(run));
  }
  return { cold: median(cold), warm: median(times) };
}

// ---- Cliffs

// One timed operation on a fresh editor over `text`; answers its time and the native work.
function once(text, prepare, operate, sheet) {
  const proxy = new CountingProxy();
  const { editor, outline } = editorFor(text, sheet, proxy);
  proxy.length = editor.lines.chars;
  const context = prepare ? prepare(editor, outline, proxy) : {};
  proxy.reset();
  // A failure the editor reports (and survives) is counted, not printed.
  let reported = 0;
  const report = console.error;
  console.error = () => { reported++; };
  let time;
  try {
    time = ms(() => operate(editor, proxy, context));
  } catch (error) {
    return { error: String(error?.message ?? error).slice(0, 40) };
  } finally {
    console.error = report;
  }
  if (reported > 0) return { error: `${reported} errors reported` };
  if (proxy.length !== editor.lines.chars) throw new Error('native length drifted');
  return { time, calls: proxy.calls, moved: proxy.moved };
}

function selectAll(editor, outline, proxy) {
  editor.moveSelectionToRange(0, editor.lines.chars);
  proxy.reset();
}

function nativeReplaceAll(text) {
  return (editor, proxy) => {
    proxy.nativeEdit(0, editor.lines.chars, text);
    editor.replaceRangeWithString(0, editor.lines.chars, text, true);
  };
}

function command(name) {
  return (editor) => editor.performCommand(name, {});
}

function projects(count) {
  const lines = [];
  for (let i = 0; lines.length < count; i++) {
    lines.push(`Project ${i}:`);
    if (i % 2 === 0) lines.push('\t- a task @today', '\t- another');
    else lines.push('\t- one task');
  }
  return `${lines.slice(0, count).join('\n')}\n`;
}

// Tasks and projects without tags or marks.
function untagged(count) {
  const lines = [];
  for (let i = 0; i < count; i++) lines.push(i % 10 === 0 ? `Project ${i}:` : `\t- task number ${i} with some words`);
  return `${lines.join('\n')}\n`;
}

function foldAll(editor, outline) {
  editor.mirror.batch(() => {
    for (let item = outline.root._first; item; item = item._next) if (item._first) editor.display.collapse(item);
  });
}

function longLine(length, unit) {
  return `- ${unit.repeat(Math.ceil(length / unit.length)).slice(0, length)}\n- next line\n`;
}

// A chain of items, each the only child of the one before (too deep to write as text).
function chain(depth) {
  return (outline) => {
    const items = [];
    for (let i = 0; i < depth; i++) items.push(outline.createItem(`- level ${i} @tag(${i % 5})`));
    for (let i = depth - 1; i > 0; i--) items[i - 1].appendChildren([items[i]]);
    outline.root.appendChildren([items[0]]);
  };
}

// A keystroke at the end of the first line, then the records of that line.
function keystrokeInFirstLine(editor, proxy) {
  const node = editor.lines.nodeAt(0);
  const at = node.text.length;
  proxy.nativeEdit(at, 0, 'x');
  editor.replaceRangeWithString(at, 0, 'x', true);
  editor.moveSelectionToRange(at + 1, undefined);
  editor.getComputedStyleMetadataForItemIDs([node.item.id]);
}

// The records of the deepest 60 lines, then a keystroke in the deepest line.
function deepest(editor, proxy) {
  recordsOfDeepest(editor);
  keystrokeInDeepest(editor, proxy);
}

function recordsOfDeepest(editor) {
  const total = editor.lines.chars;
  const start = editor.lines.offsetOfIndex(Math.max(0, editor.lines.count - 60));
  editor.getComputedStyleMetadataForItemIDs(editor.getItemIDsInRange(start, total - start));
}

function keystrokeInDeepest(editor, proxy) {
  const at = editor.lines.chars - 1;
  proxy.nativeEdit(at, 0, 'x');
  editor.replaceRangeWithString(at, 0, 'x', true);
  editor.moveSelectionToRange(at + 1, undefined);
}

function cliffs(sheet, sizes) {
  const rows = [
    ['select all, Backspace', (n) => once(generateOutline(n, 11), selectAll, nativeReplaceAll(''))],
    ['select all, Return', (n) => once(generateOutline(n, 11), selectAll, nativeReplaceAll('\n'))],
    ['select all, typed character', (n) => once(generateOutline(n, 11), selectAll, nativeReplaceAll('x'))],
    ['select all, toggle done', (n) => once(generateOutline(n, 11), selectAll, command('outline-editor:toggle-done'))],
    ['select all, toggle bold', (n) => once(generateOutline(n, 11), selectAll, command('outline-editor:toggle-bold'))],
    ['select all, toggle bold, no tags', (n) => once(untagged(n), selectAll, command('outline-editor:toggle-bold'))],
    ['select all, indent', (n) => once(generateOutline(n, 11), selectAll, command('outline-editor:move-lines-right'))],
    ['restorable state, read', (n) => once(projects(n), foldAll, (editor) => editor.serializedRestorableState)],
    ['restorable state, write', (n) => once(projects(n), (editor, outline) => {
      foldAll(editor, outline);
      const state = editor.serializedRestorableState;
      editor.restorableState = { version: 1 };
      return { state };
    }, (editor, proxy, { state }) => { editor.serializedRestorableState = state; })],
    ['long line of "@t("', (n) => once(longLine(n, '@t( '), null, keystrokeInFirstLine, sheet)],
    ['long line of "**"', (n) => once(longLine(n, '**a '), null, keystrokeInFirstLine, sheet)],
    ['long line of "_"', (n) => once(longLine(n, ' _a'), null, keystrokeInFirstLine, sheet)],
    ['chain that deep', (n) => once(chain(n), null, deepest, sheet)],
    ['chain that deep, 20 keystrokes', (n) => once(chain(n), (editor, outline, proxy) => {
      recordsOfDeepest(editor);
      keystrokeInDeepest(editor, proxy);
    }, (editor, proxy) => {
      for (let k = 0; k < 20; k++) keystrokeInDeepest(editor, proxy);
    }, sheet)],
    ['chain that deep, seeded sheet', (n) => once(chain(n), null, deepest, seededSheet)],
    ['chain that deep, Return', (n) => once(chain(n), (editor) => recordsOfDeepest(editor), (editor, proxy) => {
      const at = editor.lines.chars - 1;
      proxy.nativeEdit(at, 0, '\n');
      editor.replaceRangeWithString(at, 0, '\n', true);
      editor.moveSelectionToRange(at + 1, undefined);
      recordsOfDeepest(editor);
    }, seededSheet)],
    ['chain that deep, tag near bottom', (n) => once(chain(n), (editor) => recordsOfDeepest(editor), (editor) => {
      editor.lines.nodeAt(editor.lines.count - 30).item.setAttribute('data-flag', '');
      recordsOfDeepest(editor);
    }, seededSheet)],
    ['chain that deep, move near bottom', (n) => once(chain(n), (editor) => recordsOfDeepest(editor), (editor) => {
      const item = editor.lines.nodeAt(editor.lines.count - 30).item;
      item._parent._parent.appendChildren([item]);
      recordsOfDeepest(editor);
    }, seededSheet)],
    ['chain that deep, fold, unfold', (n) => once(chain(n), (editor) => recordsOfDeepest(editor), (editor) => {
      const item = editor.lines.nodeAt(editor.lines.count - 30).item;
      editor.mirror.batch(() => editor.display.collapse(item));
      recordsOfDeepest(editor);
      editor.mirror.batch(() => editor.display.expand(item));
      recordsOfDeepest(editor);
    }, seededSheet)],
  ];
  const show = (r) => (r.error ? `failed: ${r.error}`.padEnd(34)
    : `${r.time.toFixed(1).padStart(9)} ms ${String(r.calls).padStart(6)} repl ${(r.moved / 1e6).toFixed(1).padStart(7)} MB moved`);
  const picked = rows.filter(([name]) => wanted(name));
  if (picked.length === 0) return;
  console.log(`${'cliff'.padEnd(30)}${sizes.map((n) => `${n / 1000}k`.padStart(36)).join('')}   ratio`);
  for (const [name, run] of picked) {
    run(sizes[0]); // warms the code up: the first run of a row would pay its compilation
    const results = sizes.map((n) => run(n));
    const [a, b] = results;
    const ratio = a.time && b.time ? (b.time / a.time).toFixed(1) : '-';
    console.log(`${name.padEnd(30)}${results.map((r) => `  ${show(r)}`).join('')}   ${ratio}`);
  }
}

const quick = process.argv.includes('--quick');
const only = process.argv.find((a) => a.startsWith('--only='))?.slice(7);
const wanted = (name) => !only || name.includes(only);
const sheetText = fs.readFileSync(new URL('../../resources/base-stylesheet.less', import.meta.url), 'utf8').replaceAll('$USER_FONT_SIZE', '13');
const sheet = new StyleSheet(sheetText);
// The base sheet and the user sheet a first start seeds (descendant selectors among its rules).
const seededSheet = new StyleSheet(sheetText + fs.readFileSync(new URL('../../resources/Light.less', import.meta.url), 'utf8'));
if (seededSheet.error) throw new Error(`the seeded sheet: ${seededSheet.error.message}`);

if (wanted('typed character')) {
  const small = typing(1000);
  const large = typing(100000);
  console.log(`typed character   1k items: ${small.toFixed(4)} ms   100k items: ${large.toFixed(4)} ms   ratio ${(large / small).toFixed(2)}`);
}
if (wanted('fold')) {
  const fold = folding();
  console.log(`fold 10k children: ${fold.fold.toFixed(2)} ms   unfold: ${fold.unfold.toFixed(2)} ms`);
}
if (wanted('filter')) {
  for (const count of [10000, 100000]) {
    const f = filtering(count, quick ? 3 : 7);
    const native = (name) => `${f.calls[name]} repl, ${f.moved[name].toFixed(0)} MB moved`;
    console.log(`filter ${count / 1000}k items: set ${f.set.toFixed(1)} ms (${f.shown.set} lines; ${native('set')})   ` +
      `one more character ${f.change.toFixed(1)} ms (${f.shown.change} lines; ${native('change')})   ` +
      `clear ${f.clear.toFixed(1)} ms (${native('clear')})   of each, the query ${f.query.toFixed(1)} ms`);
  }
}
if (wanted('style records')) {
  const style = records(sheet);
  console.log(`style records, 60 lines: first ${style.cold.toFixed(3)} ms   again ${style.warm.toFixed(3)} ms`);
}
cliffs(sheet, quick ? [1000, 10000] : [10000, 100000]);
