import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Outline } from '../src/outline/index.js';

// Items moving between two outlines: a move is one undo step of both outlines.

function load(text) {
  const outline = new Outline();
  outline.replaceContentsWithSerialization(text);
  return outline;
}

function kinds(outline) {
  const log = [];
  outline.onDidUpdateChangeCount((kind) => log.push(kind));
  return log;
}

const texts = (...outlines) => outlines.map((outline) => outline.serialize());

test('a move between outlines is undone and redone whole from either outline', () => {
  const source = load('a\n\tb\nc');
  const target = load('x');
  const [a, b, c] = source.items;
  const ids = [a.id, b.id];
  const sourceKinds = kinds(source);
  const targetKinds = kinds(target);
  target.root.appendChildren([a]);
  assert.deepEqual(texts(source, target), ['c', 'x\na\n\tb']);
  assert.deepEqual([a.outline, target.getItemForID(ids[1])], [target, b]);
  // Undo in the source first, then in the target: the second undo has nothing of the move left.
  assert.equal(source.undo(), true);
  assert.deepEqual(texts(source, target), ['a\n\tb\nc', 'x']);
  assert.deepEqual([target.canUndo, target.canRedo, target.undo()], [false, true, false]);
  assert.deepEqual([source.getItemForID(ids[0]), source.getItemForID(ids[1])], [a, b]);
  assert.equal(target.redo(), true);
  assert.deepEqual(texts(source, target), ['c', 'x\na\n\tb']);
  assert.equal(target.undo(), true);
  assert.deepEqual(texts(source, target), ['a\n\tb\nc', 'x']);
  assert.deepEqual(sourceKinds, ['done', 'undone', 'redone', 'undone']);
  assert.deepEqual(targetKinds, sourceKinds);
  assert.deepEqual([source.changeCount, target.changeCount], [0, 0]);

  // Moves back and forth, then undo in any order: an item is never put under its own
  // descendant, and each undo takes one move back.
  target.root.appendChildren([a]);
  a.appendChildren([c]);
  source.root.appendChildren([a]);
  target.root.appendChildren([b]);
  assert.deepEqual(texts(source, target), ['a\n\tc', 'x\nb']);
  const seen = [];
  for (const outline of [source, target, source, target, target, source]) {
    if (outline.undo()) seen.push(texts(source, target));
  }
  assert.deepEqual(seen, [
    ['a\n\tb\n\tc', 'x'],
    ['', 'x\na\n\tb\n\tc'],
    ['c', 'x\na\n\tb'],
    ['a\n\tb\nc', 'x'],
  ]);
});

test('a shared step waits until it is the last one of both outlines', () => {
  const source = load('a\nb');
  const target = load('x');
  const [a, b] = source.items;
  const sourceKinds = kinds(source);
  target.root.appendChildren([a]);
  target.root.firstChild.text = 'x1';
  b.text = 'b1';
  // The source's last step is its own; below it the move waits for the target's edit.
  assert.equal(source.undo(), true);
  assert.deepEqual([source.canUndo, source.undo()], [false, false]);
  assert.deepEqual(texts(source, target), ['b', 'x1\na']);
  assert.deepEqual(sourceKinds, ['done', 'done', 'undone']);
  assert.equal(target.undo(), true);
  assert.equal(source.undo(), true);
  assert.deepEqual(texts(source, target), ['a\nb', 'x']);
  // A new step in the target drops the move from what the source could redo, with what
  // came after it there.
  source.redo();
  target.redo();
  source.redo();
  source.undo();
  target.undo();
  source.undo();
  assert.deepEqual(source._history.redoStack.length, 2);
  target.root.firstChild.text = 'y';
  assert.deepEqual([source.canRedo, source.redo()], [false, false]);
  assert.equal(source._history.redoStack.length, 0);
  assert.deepEqual(texts(source, target), ['a\nb', 'y']);
});

test('a load forgets the shared steps in the other outline too, with everything before them', () => {
  const source = load('a\nb');
  const target = load('x');
  const [a, b] = source.items;
  a.text = 'a0';
  target.root.appendChildren([a]);
  b.text = 'b1';
  target.replaceContentsWithSerialization('new');
  assert.equal(source.undo(), true);
  assert.deepEqual([source.canUndo, source.undo()], [false, false]);
  assert.deepEqual(texts(source, target), ['b', 'new']);
});

test('moves inside nested groups of both outlines make one step of each', () => {
  const source = load('a\nb\nc');
  const target = load('x');
  const [a, b, c] = source.items;
  // As a drop into the target does: the target's group around the source's.
  target.groupUndo(() => {
    target.root.firstChild.text = 'x1';
    source.groupUndo(() => target.root.appendChildren([a, c]));
    target.root.appendChildren([source.createItem('new')]);
  });
  b.text = 'b1';
  assert.deepEqual(texts(source, target), ['b1', 'x1\na\nc\nnew']);
  assert.deepEqual([source._history.undoStack.length, target._history.undoStack.length], [2, 1]);
  source.undo();
  assert.equal(target.undo(), true);
  assert.deepEqual(texts(source, target), ['a\nb\nc', 'x']);
  assert.deepEqual([source.canUndo, target.canUndo], [false, false]);
  assert.equal(source.redo(), true);
  assert.deepEqual(texts(source, target), ['b', 'x1\na\nc\nnew']);
  // A move inside a group of the source alone.
  const other = load('');
  source.groupUndo(() => {
    b.text = 'B';
    other.root.appendChildren([b]);
  });
  assert.deepEqual(texts(source, other), ['', 'B\n']);
  assert.equal(other.undo(), true);
  assert.deepEqual(texts(source, other), ['b', '']);
});

test('an item removed in one outline and inserted in another: undo waits for the item to be free', () => {
  const source = load('a\nb');
  const target = load('x');
  const [a] = source.items;
  const sourceKinds = kinds(source);
  a.removeFromParent();
  target.root.appendChildren([a]);
  assert.deepEqual([source.canUndo, source.undo()], [true, false]);
  assert.deepEqual(texts(source, target), ['b', 'x\na']);
  assert.deepEqual(sourceKinds, ['done']);
  assert.equal(target.undo(), true);
  assert.equal(source.undo(), true);
  assert.deepEqual(texts(source, target), ['a\nb', 'x']);
  assert.equal(a.outline, source);
  // Redo in the other order waits the same way.
  assert.deepEqual([target.redo(), source.redo(), target.redo()], [false, true, true]);
  assert.deepEqual(texts(source, target), ['b', 'x\na']);
});
