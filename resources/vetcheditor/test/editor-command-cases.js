// Shared by the editor command tests: a command case runs on a marked fixture, checks the
// displayed lines with the selection drawn in, checks that the lines equal a fresh build of
// the display (so the incremental update put every line where it belongs), and checks that
// one undo gives back the text and the selection from before, and redo the result.

import assert from 'node:assert/strict';
import { editorFromMarked } from './editor-harness.js';

export const find = (host, text) => host.outline.items.find((item) => item.body === text || item.text === text);

// The displayed lines (one tab per level below the top) with "|" at the selection ends.
export function markedDisplay(host) {
  const { location, length } = host.editor.selection;
  const marks = length > 0 ? [location, location + length] : [location];
  const out = [];
  let offset = 0;
  host.editor.lines.forEach(0, host.editor.lines.count, (node) => {
    let body = node.text;
    const start = offset;
    offset += body.length + 1;
    for (const mark of [...marks].reverse()) {
      if (mark >= start && mark < offset) body = body.slice(0, mark - start) + '|' + body.slice(mark - start);
    }
    out.push('\t'.repeat(node.level - 1) + body);
  });
  if (marks.some((mark) => mark >= offset)) out.push('|');
  return out.join('\n');
}

export function assertFreshDisplay(host, label) {
  const describe = (node) => `${node.item.id}:${node.level}:${node.text}`;
  const now = [];
  host.editor.lines.forEach(0, host.editor.lines.count, (node) => {
    now.push(describe(node));
  });
  assert.deepEqual(now, host.editor.display.allLines().map(describe), `${label}: lines equal a fresh build`);
}

// Runs commands (a name, or a list of names and [name, options] pairs) on a host and checks the
// result, and undo and redo when the outline changed. Answers the host.
export function runOn(host, commands, after, label) {
  const before = markedDisplay(host);
  const text = host.outline.serialize();
  const undoable = host.outline.canUndo;
  const list = (typeof commands === 'string' ? [commands] : commands).map((c) => (typeof c === 'string' ? [c] : c));
  for (const [name, options] of list) {
    host.command(name, options ?? {});
    assertFreshDisplay(host, label);
  }
  assert.equal(markedDisplay(host), after, label);
  if (host.outline.serialize() === text) {
    assert.equal(host.outline.canUndo, undoable, `${label}: no undo step without a change`);
    return host;
  }
  const result = host.outline.serialize();
  host.command('outline-editor:undo');
  assertFreshDisplay(host, `${label} (undo)`);
  assert.equal(host.outline.serialize(), text, `${label}: one undo gives back the text`);
  assert.equal(markedDisplay(host), before, `${label}: undo gives back the selection`);
  host.command('outline-editor:redo');
  assert.equal(host.outline.serialize(), result, `${label}: redo`);
  assert.equal(markedDisplay(host), after, `${label}: redo gives back the selection after`);
  return host;
}

// Each case: [before (outline with "|" marks), setup (host) → view changes or null,
// commands, after (displayed lines with marks), outline text after (optional)].
export function runCases(cases) {
  for (const [before, setup, commands, after, serialized] of cases) {
    const label = `${JSON.stringify(before)} ${JSON.stringify(commands)}`;
    const host = editorFromMarked(before);
    setup?.(host);
    host.check();
    runOn(host, commands, after, label);
    if (serialized !== undefined) assert.equal(host.outline.serialize().replace(/\n$/, ''), serialized, label);
  }
}

// The line oracle of the randomized sessions: linesOf(outline) before a step, then
// assertLinesKept after it with the items whose lines the step may delete or rewrite. Every
// other item, shown or hidden, must still be in the outline with its text.
export function linesOf(outline) {
  return new Map(outline.items.map((item) => [item, item.text]));
}

export function assertLinesKept(outline, before, touched, label) {
  for (const [item, text] of before) {
    if (touched.has(item)) continue;
    assert.ok(item.outline === outline && item.isInOutline, `${label}: the line ${JSON.stringify(text)} was lost`);
    assert.equal(item.text, text, `${label}: the line ${JSON.stringify(text)} was changed`);
  }
}

// The items of the displayed lines that hold characters [from, to] (to included: the line
// whose start a deletion reaches loses its line break's join).
export function itemsOfLines(host, from, to) {
  const lines = host.editor.lines;
  const items = new Set();
  if (lines.count === 0) return items;
  const first = lines.lineAtOffset(Math.max(0, from))?.index ?? lines.count;
  const last = lines.lineAtOffset(to)?.index ?? lines.count - 1;
  lines.forEach(first, last + 1, (node) => {
    items.add(node.item);
  });
  return items;
}
