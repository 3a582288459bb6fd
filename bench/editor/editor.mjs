// The script editor's costs, with a native proxy that applies every call to a string:
//
//   typed character   one native replaceRangeWithString of one character, with the host's
//                     selection move, at 1k and 100k items (median per keystroke)
//                     (figures vary with the machine's load: compare the two sizes of one run)
//   fold / unfold     a project with 10k children
//   filter            setting an item-path filter on 100k items, and clearing it
//   style records     getItemIDsInRange + getComputedStyleMetadataForItemIDs for 60 lines
//
//   node bench/editor/editor.mjs

import { generateOutline } from '../outline/generate.mjs';
import { Outline } from '../../resources/vetcheditor/src/outline/index.js';
import '../../resources/vetcheditor/src/itempath/itempath.js';
import { StyleSheet } from '../../resources/vetcheditor/src/style/style-sheet.js';
import { OutlineEditor } from '../../resources/vetcheditor/src/editor/outline-editor.js';
import fs from 'node:fs';

// The native text as an array of lines (each with its "\n"), so that keeping a 5 MB text
// up to date costs no garbage that would land in the timed calls.
class LineProxy {
  constructor() {
    this.lines = [];
    this.range = { location: 0, length: 0 };
  }

  get text() {
    return this.lines.join('');
  }

  beginEditing() {}
  endEditing() {}
  invalidateRange() {}
  invalidateRestorableState() {}

  replaceCharactersInRangeWithString(range, text) {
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
    this.lines.splice(index, end - index, ...fresh);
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

function editorFor(text, sheet) {
  const outline = new Outline();
  outline.replaceContentsWithSerialization(text);
  const proxy = new LineProxy();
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

function filtering() {
  const { proxy, editor } = editorFor(generateOutline(100000, 3));
  const set = [];
  const clear = [];
  let shown = 0;
  for (let i = 0; i < 7; i++) {
    set.push(ms(() => { editor.itemPathFilter = '@today'; }));
    shown = editor.lines.count;
    clear.push(ms(() => { editor.itemPathFilter = ''; }));
  }
  if (proxy.text !== editor.lines.toText()) throw new Error('native text drifted');
  return { set: median(set), clear: median(clear), lines: shown };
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

const sheetText = fs.readFileSync(new URL('../../resources/base-stylesheet.less', import.meta.url), 'utf8').replaceAll('$USER_FONT_SIZE', '13');
const sheet = new StyleSheet(sheetText);

const small = typing(1000);
const large = typing(100000);
console.log(`typed character   1k items: ${small.toFixed(4)} ms   100k items: ${large.toFixed(4)} ms   ratio ${(large / small).toFixed(2)}`);
const fold = folding();
console.log(`fold 10k children: ${fold.fold.toFixed(2)} ms   unfold: ${fold.unfold.toFixed(2)} ms`);
const filter = filtering();
console.log(`filter 100k items: set ${filter.set.toFixed(1)} ms (${filter.lines} lines shown)   clear to 100k lines ${filter.clear.toFixed(1)} ms`);
const style = records(sheet);
console.log(`style records, 60 lines: first ${style.cold.toFixed(3)} ms   again ${style.warm.toFixed(3)} ms`);
