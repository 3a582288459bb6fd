import { test } from 'node:test';
import assert from 'node:assert/strict';
import { makeEditor } from './editor-harness.js';
import { random } from './seeded-random.js';
import { linesOf, assertLinesKept, itemsOfLines } from './editor-command-cases.js';

// Randomized sessions: native edits, pastes, commands, folds, filters, undo and redo on two editors
// of one outline. After every step both native strings equal their displayed texts (the
// harness checks), the fully shown editor's lines equal the outline's items, the folded and
// filtered editor's lines equal a fresh build, and undo and redo walk back and forth through
// the serializations the session went through. An edit, paste or command loses no line but those
// whose displayed text it touched: lines hidden by a fold or the filter are never lost.

const START = 'Inbox:\n\t- milk\n\t- bread @today\n\t\tnote\nWork:\n\t- report\n\t\t- draft\n\t- email @due(2024-05-01)\nend';
const PIECES = ['a', 'b', 'c', ' ', '\n', '\n', '\t', '- ', '@x ', ':', 'xyz', '\na\n\tb'];
const PASTES = ['x', '- y\n\tz', 'p:\nq'];
const FILTERS = ['', 'a', '@x', 'b or c', '@today', 'not milk'];
const COMMANDS = [
  'outline-editor:newline', 'outline-editor:newline-without-indent', 'outline-editor:backspace',
  'outline-editor:move-lines-right', 'outline-editor:move-lines-left',
];

function freshText(editor) {
  return editor.display.allLines().map((node) => `${'\t'.repeat(node.level - 1)}${node.text}`).join('\n');
}

function session(seed, steps) {
  const next = random(seed);
  const pick = (list) => list[Math.floor(next() * list.length)];
  const full = makeEditor(START);
  const folded = makeEditor('', { outline: full.outline });
  const outline = full.outline;
  const undoDepth = () => outline._history.undoStack.length;
  let history = [outline.serialize()];
  let at = 0;
  for (let step = 0; step < steps; step++) {
    const roll = next();
    const host = next() < 0.5 ? full : folded;
    const depth = undoDepth();
    const before = outline.serialize();
    let kind = 'edit';
    const label = `step ${step}`;
    const length = host.proxy.text.length;
    const kept = linesOf(outline);
    let touched = null;
    if (roll < 0.45) {
      const location = Math.floor(next() * (length + 1));
      const span = Math.min(next() < 0.6 ? 0 : Math.floor(next() * Math.min(12, length - location + 1)), length - location);
      touched = itemsOfLines(host, location, location + span);
      if (roll < 0.4) host.edit(location, span, next() < 0.3 ? '' : pick(PIECES));
      else {
        const items = host.editor.deserializeItems(pick(PASTES), { type: 'public.utf8-plain-text' });
        host.editor.replaceRangeWithItems(location, span, items);
        host.check();
      }
    } else if (roll < 0.6) {
      const location = Math.floor(next() * (length + 1));
      const span = next() < 0.3 ? Math.floor(next() * (length - location + 1)) : 0;
      host.select(location, span);
      // Backspace at a line's start joins it to the line before.
      touched = itemsOfLines(host, location - 1, location + span);
      host.command(pick(COMMANDS));
    } else if (roll < 0.66) {
      const node = folded.editor.lines.nodeAt(Math.floor(next() * folded.editor.lines.count));
      if (node) folded.command('outline-editor:fold', { item: node.item, allowFoldAncestor: false });
    } else if (roll < 0.7) {
      folded.editor.itemPathFilter = pick(FILTERS);
    } else if (roll < 0.85) {
      kind = 'undo';
      host.command('outline-editor:undo');
    } else {
      kind = 'redo';
      host.command('outline-editor:redo');
    }
    if (touched) assertLinesKept(outline, kept, touched, label);
    const now = outline.serialize();
    if (kind === 'undo') {
      if (undoDepth() < depth) at--;
      assert.equal(now, history[at], 'undo gives the state before');
    } else if (kind === 'redo') {
      if (undoDepth() > depth) at++;
      assert.equal(now, history[at], 'redo gives the state after');
    } else if (undoDepth() > depth) {
      history = history.slice(0, at + 1);
      history.push(now);
      at++;
    } else if (now !== before) {
      history = history.slice(0, at + 1);
      history[at] = now;
    }
    full.check();
    folded.check();
    const lines = outline.items.map((item) => '\t'.repeat(item.depth - 1) + item.text).join('\n');
    assert.equal(full.displayedOutline(), lines, 'the shown lines are the outline');
    assert.equal(folded.displayedOutline(), freshText(folded.editor), 'the folded and filtered lines are a fresh build');
  }
}

test('randomized editing sessions keep native text, display and undo in step', () => {
  for (let seed = 1; seed <= 60; seed++) {
    try {
      session(seed, 150);
    } catch (error) {
      error.message = `seed ${seed}: ${error.message}`;
      throw error;
    }
  }
});
