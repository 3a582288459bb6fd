// Shared by the editor tests: a fake native proxy over a plain string, a host that edits it
// the way the native text storage does, and the marker notation of editing cases.
//
// The fake proxy applies every replacement to its string and checks the bracket rules; the
// harness compares that string with the editor's displayed text after every operation
// (and at the close of every bracket the editor opens). It also keeps the style records the
// native text storage would hold (see NativeRecords): after every operation each record still
// held must equal what the editor answers now.

import assert from 'node:assert/strict';
import { Outline } from '../src/outline/index.js';
import '../src/itempath/itempath.js';
import { OutlineEditor } from '../src/editor/outline-editor.js';
import { StyleRecords } from '../src/editor/styles.js';

// Counts "\n" in text[from, to).
// The texts of a batch as one string: a string, or pieces one after another, each a string or
// a Uint16Array of code units.
function textOfTexts(texts) {
  const pieces = Array.isArray(texts) ? texts : [texts];
  let text = '';
  for (const piece of pieces) {
    if (!(piece instanceof Uint16Array)) text += piece;
    else for (let k = 0; k < piece.length; k += 8192) text += String.fromCharCode.apply(null, piece.subarray(k, k + 8192));
  }
  return text;
}

function breaks(text, from = 0, to = text.length) {
  let count = 0;
  for (let i = text.indexOf('\n', from); i !== -1 && i < to; i = text.indexOf('\n', i + 1)) count++;
  return count;
}

// A sheet whose key path spells out the whole element chain, so that a record goes stale
// whenever anything it was computed from changes (level, folding, filter context, type,
// tags, an ancestor's attributes).
export const DESCRIBING_SHEET = {
  getComputedStyleKeyPathForElement(element) {
    const parts = [];
    for (let e = element; e; e = e.parent) {
      const attributes = [...e.attributes].map(([k, v]) => (v === '' ? k : `${k}=${v}`)).sort();
      parts.push(`${e.name}[${attributes.join(' ')}]`);
    }
    return parts.reverse().join(' > ');
  },
};

// The style records of the native text storage, one per paragraph, as it keeps them: the
// edits of one editing bracket reset the paragraphs of their united range (and the one after
// a line break it ends at), an invalidation resets the paragraphs it overlaps, and a reset
// paragraph is filled again from the editor's answers when it is next read.
export class NativeRecords {
  constructor() {
    this.records = []; // per paragraph: the answer it was filled with, or null
    this.edited = null; // [start, end) of the open bracket's edits
    this.sheet = undefined;
  }

  replace(oldText, range, text) {
    const { location, length } = range;
    const first = breaks(oldText, 0, location);
    const removed = breaks(oldText, location, location + length);
    const added = breaks(text);
    const fresh = new Array(added + 1).fill(null);
    this.records.splice(first, removed + 1, ...fresh);
    this.records.length = breaks(oldText) - removed + added;
    const delta = text.length - length;
    const end = location + text.length;
    if (!this.edited) this.edited = [location, end];
    else {
      let [a, b] = this.edited;
      if (a >= location + length) a += delta;
      else if (a > location) a = location;
      if (b >= location + length) b += delta;
      else if (b > location) b = end;
      this.edited = [Math.min(a, location), Math.max(b, end)];
    }
  }

  // The end of the outermost bracket.
  processEditing(text) {
    if (!this.edited) return;
    let [a, b] = this.edited;
    this.edited = null;
    if (b < text.length) b++;
    this.#reset(text, a, b);
  }

  invalidate(text, { location, length }) {
    if (length > 0) this.#reset(text, location, location + length);
  }

  #reset(text, from, to) {
    const first = breaks(text, 0, from);
    const last = to > from ? breaks(text, 0, to - 1) : first;
    for (let i = first; i <= last && i < this.records.length; i++) this.records[i] = null;
  }

  // Every held record must equal the editor's answer now; then the empty ones are filled.
  check(editor, text) {
    if (editor.styles?.sheet !== this.sheet) {
      this.sheet = editor.styles?.sheet;
      this.records.fill(null);
    }
    // The editor keeps style elements between calls: its answers must equal those made afresh.
    const fresh = new StyleRecords(editor);
    fresh.setSheet(editor.styles?.sheet);
    const answer = (start) => {
      const [id] = editor.getItemIDsInRange(start, 0);
      const record = editor.getComputedStyleMetadataForItemIDs([id]);
      const node = editor.lines.nodeOf(editor.outline.getItemForID(id));
      const answered = node?.answered;
      assert.deepEqual(fresh.recordsFor([id]), record, `the record of line ${id} is what a fresh computation gives`);
      if (node) node.answered = answered;
      return JSON.stringify([record, editor.getTrailingGapType(id)]);
    };
    let start = 0;
    this.records.forEach((held, i) => {
      const now = answer(start);
      if (held !== null) {
        assert.equal(now, held, `the native record of line ${i} (${JSON.stringify(text.slice(start, text.indexOf('\n', start)))}) is stale`);
      }
      this.records[i] = now;
      start = text.indexOf('\n', start) + 1;
    });
  }
}

export class FakeProxy {
  constructor() {
    this.text = '';
    this.native = new NativeRecords();
    this.depth = 0;
    this.forwarding = false; // a native edit is being handed to the editor
    this.corrections = []; // replacements made while forwarding
    this.range = { location: 0, length: 0 };
    this.invalidated = [];
    this.selectionWrites = 0;
    this.calls = 0;
    this.editor = null;
    this.scrollPoint = { x: 0, y: 0 };
  }

  get isEditing() {
    return this.depth > 0;
  }

  beginEditing() {
    assert.equal(this.editor?.isUpdatingNativeBuffer ?? true, true, 'brackets open with isUpdatingNativeBuffer');
    this.depth++;
  }

  replaceCharactersInRangeWithString(range, text) {
    assert.ok(this.depth > 0, 'replacement outside a bracket');
    assert.equal(this.editor?.isUpdatingNativeBuffer ?? true, true, 'replacement without isUpdatingNativeBuffer');
    assert.ok(range.location >= 0 && range.length >= 0 && range.location + range.length <= this.text.length,
      `range ${JSON.stringify(range)} outside a text of ${this.text.length}`);
    this.native.replace(this.text, range, text);
    this.text = this.text.slice(0, range.location) + text + this.text.slice(range.location + range.length);
    this.calls++;
    if (this.forwarding) this.corrections.push({ ...range, text });
  }

  // The batch member: (location, length, text length) triples and their texts joined (one
  // string, or pieces to be read one after another, each a string or a Uint16Array of code
  // units), each replacement applied as the single member applies it; and, optionally, the
  // characters to make room for.
  replaceCharactersInRangesWithStrings(triples, texts, room) {
    assert.ok(triples instanceof Float64Array && triples.length % 3 === 0, 'replacements not as triples');
    assert.ok(room === undefined || (Number.isInteger(room) && room >= 0), `room ${room}`);
    if (Array.isArray(texts)) assert.ok(texts.every((piece) => typeof piece === 'string' || piece instanceof Uint16Array), 'texts not strings');
    const text = textOfTexts(texts);
    let total = 0;
    for (let k = 2; k < triples.length; k += 3) total += triples[k];
    assert.equal(total, text.length, 'text lengths do not add up to the text');
    let taken = 0;
    for (let k = 0; k < triples.length; k += 3) {
      this.replaceCharactersInRangeWithString({ location: triples[k], length: triples[k + 1] }, text.slice(taken, taken + triples[k + 2]));
      taken += triples[k + 2];
    }
  }

  invalidateRange(range) {
    assert.ok(this.depth > 0, 'invalidation outside a bracket');
    if (!this.forwarding && range.length > 0) {
      this.invalidated.push({ ...range });
      this.native.invalidate(this.text, range);
    }
  }

  endEditing() {
    assert.ok(this.depth > 0, 'unbalanced endEditing');
    this.depth--;
    if (this.depth === 0 && !this.forwarding) this.native.processEditing(this.text);
    if (this.depth === 0 && this.editor && !this.forwarding) {
      assert.equal(this.text, this.editor.lines.toText(), 'native text after a bracket');
    }
  }

  get selectedRange() {
    return { ...this.range };
  }

  // Like the text view: a write reaches moveSelectionToRange.
  set selectedRange(range) {
    this.range = { location: range.location, length: range.length };
    this.selectionWrites++;
    this.editor?.moveSelectionToRange(range.location, range.location + range.length);
  }

  focus() {}
  invalidateRestorableState() {}
}

// An editor over a fresh outline (or the given one) with a fake proxy, plus the host's moves.
export function makeEditor(text = '', { outline } = {}) {
  if (!outline) {
    outline = new Outline();
    outline.replaceContentsWithSerialization(text);
  }
  const proxy = new FakeProxy();
  const editor = new OutlineEditor(outline, DESCRIBING_SHEET, proxy);
  proxy.editor = editor;
  OutlineEditor.addOutlineEditor(editor);
  const host = new Host(editor, proxy);
  host.check();
  return host;
}

export class Host {
  constructor(editor, proxy) {
    this.editor = editor;
    this.proxy = proxy;
    this.outline = editor.outline;
  }

  check(message = 'native text equals the displayed text') {
    assert.equal(this.proxy.text, this.editor.lines.toText(), message);
    if (!this.editor.isDestroyed) this.proxy.native.check(this.editor, this.proxy.text);
  }

  // A native text edit, as the text storage makes it: store, forward, then select.
  edit(location, length, text) {
    const proxy = this.proxy;
    const stored = location + length === proxy.text.length ? `${text}\n` : text;
    proxy.native.replace(proxy.text, { location, length }, stored);
    proxy.text = proxy.text.slice(0, location) + stored + proxy.text.slice(location + length);
    proxy.forwarding = true;
    proxy.corrections = [];
    try {
      this.editor.replaceRangeWithString(location, length, text, true);
    } finally {
      proxy.forwarding = false;
      // The native bracket closes after the editor has answered (corrections included).
      proxy.native.processEditing(proxy.text);
    }
    // The text view moves its caret over the corrections made before it.
    let caret = location + text.length;
    for (const c of proxy.corrections) {
      if (caret >= c.location + c.length) caret += c.text.length - c.length;
      else if (caret > c.location) caret = c.location + c.text.length;
    }
    caret = Math.min(caret, proxy.text.length);
    proxy.range = { location: caret, length: 0 };
    this.editor.moveSelectionToRange(caret, undefined);
    this.check();
  }

  // Typing at the selection (replacing it).
  type(text) {
    const { location, length } = this.editor.selection;
    this.edit(location, length, text);
  }

  select(location, length = 0) {
    this.proxy.range = { location, length };
    this.editor.moveSelectionToRange(location, location + length);
    this.check();
  }

  command(name, options = {}) {
    this.editor.performCommand(name, options);
    this.check();
  }

  displayed() {
    return this.editor.lines.toText();
  }

  // The displayed lines with one tab per indent level below the first, e.g. "A:\n\t- b".
  displayedOutline() {
    const lines = [];
    this.editor.lines.forEach(0, this.editor.lines.count, (node) => {
      lines.push('\t'.repeat(node.level - 1) + node.text);
    });
    return lines.join('\n');
  }
}

// Marker notation: outline text (tabs for levels) with "|" at the caret, or two "|" around
// a selection (anchor first). Answers the text and the displayed offsets of the markers.
export function parseMarked(marked) {
  const lines = marked.split('\n');
  const marks = [];
  let offset = 0;
  const clean = lines.map((line) => {
    let tabs = 0;
    while (line[tabs] === '\t') tabs++;
    let body = line.slice(tabs);
    let i;
    while ((i = body.indexOf('|')) !== -1) {
      marks.push(offset + i);
      body = body.slice(0, i) + body.slice(i + 1);
    }
    offset += body.length + 1;
    return '\t'.repeat(tabs) + body;
  });
  return { text: clean.join('\n'), marks };
}

// The outline's serialization with the selection drawn in, for a fully shown outline.
export function markedState(host) {
  const text = host.outline.serialize().replace(/\n$/, '');
  const { location, length, } = host.editor.selection;
  const marks = length > 0 ? [location, location + length] : [location];
  const lines = text.split('\n');
  let offset = 0;
  const out = lines.map((line) => {
    let tabs = 0;
    while (line[tabs] === '\t') tabs++;
    let body = line.slice(tabs);
    const start = offset;
    offset += body.length + 1;
    for (const mark of [...marks].reverse()) {
      if (mark >= start && mark < offset) body = body.slice(0, mark - start) + '|' + body.slice(mark - start);
    }
    return '\t'.repeat(tabs) + body;
  });
  if (marks.some((mark) => mark >= offset)) out.push('|');
  return out.join('\n');
}

export function editorFromMarked(marked) {
  const { text, marks } = parseMarked(marked);
  const host = makeEditor(text);
  if (marks.length === 1) host.select(marks[0]);
  else if (marks.length === 2) host.select(Math.min(...marks), Math.abs(marks[1] - marks[0]));
  return host;
}
