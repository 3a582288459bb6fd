// Shared by the editor tests: a fake native proxy over a plain string, a host that edits it
// the way the native text storage does, and the marker notation of editing cases.
//
// The fake proxy applies every replacement to its string and checks the bracket rules; the
// harness compares that string with the editor's displayed text after every operation
// (and at the close of every bracket the editor opens).

import assert from 'node:assert/strict';
import { Outline } from '../src/outline/index.js';
import '../src/itempath/itempath.js';
import { OutlineEditor } from '../src/editor/outline-editor.js';

export class FakeProxy {
  constructor() {
    this.text = '';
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
    this.text = this.text.slice(0, range.location) + text + this.text.slice(range.location + range.length);
    this.calls++;
    if (this.forwarding) this.corrections.push({ ...range, text });
  }

  invalidateRange(range) {
    assert.ok(this.depth > 0, 'invalidation outside a bracket');
    if (!this.forwarding && range.length > 0) this.invalidated.push({ ...range });
  }

  endEditing() {
    assert.ok(this.depth > 0, 'unbalanced endEditing');
    this.depth--;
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
  const editor = new OutlineEditor(outline, undefined, proxy);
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
  }

  // A native text edit, as the text storage makes it: store, forward, then select.
  edit(location, length, text) {
    const proxy = this.proxy;
    const stored = location + length === proxy.text.length ? `${text}\n` : text;
    proxy.text = proxy.text.slice(0, location) + stored + proxy.text.slice(location + length);
    proxy.forwarding = true;
    proxy.corrections = [];
    try {
      this.editor.replaceRangeWithString(location, length, text, true);
    } finally {
      proxy.forwarding = false;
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
