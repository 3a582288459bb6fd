import { test } from 'node:test';
import assert from 'node:assert/strict';
import { makeEditor } from './editor-harness.js';
import { assertFreshDisplay, linesOf, assertLinesKept } from './editor-command-cases.js';
import { topMost } from '../src/editor/selection.js';
import { random } from './seeded-random.js';

// Randomized sessions of the line commands, archiving and expansion levels with undo and
// redo, on two editors of one outline: one shows everything, the other has random hoists,
// focuses, filters and folds. After every step both native strings equal their displayed
// texts (the harness checks), both line lists equal a fresh build of their display, a
// change is exactly one undo step, undo and redo walk through the states the session went
// through, and no line is lost or rewritten but those of the branches delete-lines deletes.

const START = [
  'Inbox:', '\t- milk', '\t- bread @done', '\t\tnote', '\t- jam', 'Work:', '\t- report', '\t\t- draft @done',
  '\t\t- review', '\t\t\tcomments', '\t- email @t', 'Later:', '\tidea @t', '\t\tsketch', 'end @done',
].join('\n');
const CHANGES = [
  'move-lines-up', 'move-lines-down', 'group-lines', 'duplicate-lines', 'delete-lines', 'new-project',
  'new-task', 'new-note', 'archive-done',
].map((name) => `outline-editor:${name}`);
const VIEWS = [
  'fold-completely', 'increase-expansion-level', 'decrease-expansion-level', 'select-item', 'select-branch',
].map((name) => `outline-editor:${name}`);

// The outline's items with their ids and places: two empty notes that swap places differ.
function state(outline) {
  return outline.items.map((item) => `${item.depth}:${item.id}:${item.text}`).join('\n');
}

function session(seed, steps, { focus }) {
  const next = random(seed);
  const pick = (list) => list[Math.floor(next() * list.length)];
  const full = makeEditor(START);
  const viewed = makeEditor('', { outline: full.outline });
  const outline = full.outline;
  const undoDepth = () => outline._history.undoStack.length;
  let history = [state(outline)];
  let at = 0;
  for (let step = 0; step < steps; step++) {
    const label = `seed ${seed}, step ${step}`;
    const host = next() < 0.5 ? full : viewed;
    const roll = next();
    const depth = undoDepth();
    let kind = 'change';
    const length = host.proxy.text.length;
    if (roll < 0.5) {
      const location = Math.floor(next() * (length + 1));
      host.select(location, next() < 0.4 ? Math.floor(next() * (length - location + 1)) : 0);
      const command = pick(next() < 0.75 ? CHANGES : VIEWS);
      const kept = linesOf(outline);
      const deleted = new Set();
      if (command === 'outline-editor:delete-lines') {
        for (const top of topMost(host.editor.selectionModel.displayedItems())) {
          deleted.add(top);
          for (const item of top.descendants) deleted.add(item);
        }
      }
      host.command(command);
      assertLinesKept(outline, kept, deleted, `${label} ${command}`);
    } else if (roll < 0.6) {
      const items = outline.items;
      const item = items.length > 0 ? pick(items) : null;
      const which = next();
      if (which < 0.3) viewed.editor.hoistedItem = next() < 0.4 || !item ? outline.root : item;
      else if (which < 0.6) viewed.editor.focusedItem = focus && item ? item : undefined;
      else if (which < 0.8) viewed.editor.itemPathFilter = pick(['', '@t', 'e', '@done']);
      else if (item) viewed.command('outline-editor:fold', { item, allowFoldAncestor: false });
    } else if (roll < 0.8) {
      kind = 'undo';
      host.command('outline-editor:undo');
    } else {
      kind = 'redo';
      host.command('outline-editor:redo');
    }
    full.check(label);
    viewed.check(label);
    assertFreshDisplay(full, label);
    assertFreshDisplay(viewed, label);
    const now = state(outline);
    if (kind === 'undo') {
      if (undoDepth() < depth) at--;
      assert.equal(now, history[at], `${label}: undo gives the state before`);
    } else if (kind === 'redo') {
      if (undoDepth() > depth) at++;
      assert.equal(now, history[at], `${label}: redo gives the state after`);
    } else if (now !== history[at]) {
      assert.equal(undoDepth(), depth + 1, `${label}: a change is one undo step`);
      history = history.slice(0, at + 1);
      history.push(now);
      at++;
    } else {
      assert.equal(undoDepth(), depth, `${label}: no undo step without a change`);
    }
  }
  while (outline.canUndo) full.command('outline-editor:undo');
  assert.equal(outline.serialize(), START, `seed ${seed}: undoing everything gives the start`);
}

test('random line commands with undo keep both editors right', () => {
  for (let seed = 1; seed <= 40; seed++) session(seed, 120, { focus: false });
});

// Moving the focused item (from another editor, by archiving or by undo) leaves its editor
// without the focused branch's lines: the display's line-by-line update only places moved
// items under a parent that shows its children.
test('random line commands with undo keep a focused editor right', () => {
  for (let seed = 1; seed <= 40; seed++) session(seed, 120, { focus: true });
});
