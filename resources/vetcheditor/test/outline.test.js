import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Outline, ChangeKind } from '../src/outline/index.js';
import { Vetch } from '../src/app/vetch.js';
import { searchesConfigurationOutline, tagsConfigurationOutline } from '../src/app/configuration.js';
import { expectConsoleErrors } from './support/strict-console.js';

function load(text) {
  return Vetch.makeOutline('org.quillet.text', text);
}

// Records change events (number of changes per event) and change kinds.
function watch(outline) {
  const log = { events: [], kinds: [] };
  log.changes = outline.onDidChange((event) => log.events.push(event.changes.length));
  log.count = outline.onDidUpdateChangeCount((kind) => log.kinds.push(kind));
  return log;
}

test('ids are unique, stable and resolve only for items in the outline', () => {
  const outline = load('a\n\tb\nc');
  const [a, b, c] = outline.items;
  assert.equal(outline.root.id, 'Vetch');
  assert.equal(outline.getItemForID('Vetch'), outline.root);
  const ids = [a.id, b.id, c.id];
  assert.equal(new Set(ids).size, 3);
  assert.deepEqual([a.id, b.id, c.id], ids);
  assert.equal(outline.getItemForID(b.id), b);
  a.removeFromParent();
  assert.equal(outline.getItemForID(b.id), undefined);
  outline.undo();
  assert.equal(outline.getItemForID(b.id), b);
  assert.equal(b.id, ids[1]);
  assert.equal(outline.getItemForID('missing'), undefined);
  assert.equal(load('a').getItemForID(a.id), undefined);
  // A reload makes new items.
  outline.replaceContentsWithSerialization('a');
  assert.equal(outline.getItemForID(ids[0]), undefined);
});

// A load or revert replaces every item at once, also those not made into items yet.
test('a reload takes out the items there were: detached, without siblings, listed in the events', () => {
  const outline = load('a\n\tb\nc\nd');
  const a = outline.root.firstChild;
  const b = a.firstChild;
  const c = a.nextSibling;
  const e = outline.createItem('e');
  outline.root.insertChildren([e], c);
  const changes = [];
  outline.onDidChange((event) => changes.push(...event.changes));
  outline.replaceContentsWithSerialization('x\ny');
  assert.deepEqual(changes.map((change) => [change.type, change.items.map((item) => item.text)]),
    [['remove', ['a', 'e', 'c', 'd']], ['insert', ['x', 'y']]]);
  for (const item of changes[0].items) {
    assert.deepEqual([item.parent, item.previousSibling, item.nextSibling, item.isInOutline], [undefined, undefined, undefined, false]);
  }
  assert.equal(b.parent, a);
  assert.deepEqual(outline.items.map((item) => item.text), ['x', 'y']);
  assert.equal(outline.canUndo, false);
});

test('one change event per change group; changes to detached items are silent', () => {
  const outline = load('a\nb');
  const [a, b] = outline.items;
  const log = watch(outline);
  a.setAttribute('data-x', '1');
  outline.groupChanges(() => {
    a.setAttribute('data-y', '');
    b.removeFromParent();
    outline.groupChanges(() => outline.root.appendChildren([outline.createItem('c')]));
  });
  assert.deepEqual(log.events, [1, 3]);
  // Building a branch before inserting it is not part of the document yet.
  const detached = outline.createItem('d');
  detached.setAttribute('data-done', '');
  detached.appendChildren([outline.createItem('e')]);
  b.setAttribute('data-removed', '');
  assert.deepEqual(log.events, [1, 3]);
  log.changes.dispose();
  log.changes.dispose();
  a.removeAttribute('data-x');
  assert.deepEqual(log.events, [1, 3]);
  // Every recorded change is a value the listener can read.
  const seen = [];
  outline.onDidChange(({ changes }) => seen.push(...changes.map((c) => c.type)));
  outline.groupUndo(() => {
    a.text = 'A';
    outline.moveBranches([a], outline.root, undefined);
  });
  assert.deepEqual(seen, ['text', 'remove', 'insert']);
});

test('a listener that throws or disposes another does not stop the outline', () => {
  const outline = load('a');
  const calls = [];
  let second;
  outline.onDidChange(() => { calls.push(1); second.dispose(); throw new Error('boom'); });
  second = outline.onDidChange(() => calls.push(2));
  outline.onDidChange(() => calls.push(3));
  expectConsoleErrors(() => { outline.root.firstChild.text = 'b'; }, /boom/);
  assert.deepEqual(calls, [1, 3]);
  assert.equal(outline.serialize(), 'b');
});

test('change count: done, undone, redone and cleared, one per undo entry', () => {
  const outline = load('a');
  const a = outline.root.firstChild;
  const log = watch(outline);
  outline.groupUndo(() => {
    a.setAttribute('data-x', '');
    outline.groupUndo(() => a.setAttribute('data-y', ''));
    assert.equal(outline.undo(), false, 'no undo inside a group');
  });
  a.setAttribute('data-z', '');
  assert.equal(outline.changeCount, 2);
  outline.undo();
  outline.undo();
  assert.equal(outline.serialize(), 'a');
  outline.redo();
  assert.equal(outline.serialize(), 'a @x @y');
  outline.updateChangeCount(ChangeKind.CLEARED);
  outline.updateChangeCount('bogus');
  assert.deepEqual(log.kinds, ['done', 'done', 'undone', 'undone', 'redone', 'cleared']);
  assert.equal(outline.changeCount, 0);
  // A new edit drops what could be redone.
  a.text = 'b';
  assert.equal(outline.canRedo, false);
  // Loading reports no kind and forgets the history.
  outline.replaceContentsWithSerialization('c\n');
  assert.deepEqual(log.kinds.slice(-1), ['done']);
  assert.equal(outline.canUndo, false);
  assert.equal(outline.changeCount, 0);
  assert.equal(outline.serialize(), 'c\n');
});

test('groups with the same coalesce key join one undo entry until something breaks the run', () => {
  const outline = load('x');
  const item = outline.root.firstChild;
  const log = watch(outline);
  const type = (ch) => outline.groupUndo(() => item.replaceTextInRange(item.text.length, 0, ch), 'typing');
  type('a');
  type('b');
  assert.deepEqual(log.kinds, ['done']);
  outline.breakUndoCoalescing();
  type('c');
  outline.updateChangeCount(ChangeKind.CLEARED);
  type('d');
  outline.undo();
  assert.equal(outline.serialize(), 'xabc');
  outline.undo();
  assert.equal(outline.serialize(), 'xab');
  outline.undo();
  assert.equal(outline.serialize(), 'x');
  assert.equal(outline.canUndo, false);
});

test('clones are detached copies with new ids and independent attributes', () => {
  const outline = load('A: @x\n\t- a @due(2020-01-01)\n\t\tn');
  const [A, a] = outline.items;
  const shallow = outline.cloneItem(a, false);
  assert.equal(shallow.text, a.text);
  assert.equal(shallow.parent, undefined);
  assert.equal(shallow.firstChild, undefined);
  assert.notEqual(shallow.id, a.id);
  shallow.setAttribute('data-due', '2021-01-01');
  assert.equal(a.getAttribute('data-due'), '2020-01-01');
  const [deep] = outline.cloneItems([A], true);
  assert.equal(outline.serializeItems([deep]), 'A: @x\n\t- a @due(2020-01-01)\n\t\tn');
  assert.ok(deep.descendants.every((copy, i) => copy !== A.descendants[i] && copy.outline === outline));
  assert.equal(outline.canUndo, false);
  assert.equal(outline.serialize(), 'A: @x\n\t- a @due(2020-01-01)\n\t\tn');
});

test('createItem reads one line: line breaks become spaces, leading tabs go', () => {
  const outline = load('');
  const item = outline.createItem('\t\t- a\nb @t(1)\r\nc');
  assert.equal(item.text, '- a b @t(1) c');
  assert.equal(item.type, 'task');
  assert.equal(item.getAttribute('data-t'), '1');
  assert.equal(outline.createItem(undefined).text, '');
});

test('undo puts back items changed while they were out of the outline', () => {
  const outline = load('a\nb');
  const [a, b] = outline.items;
  const log = watch(outline);
  b.removeFromParent();
  b.text = 'changed';
  a.appendChildren([outline.createItem('x')]);
  outline.undo();
  outline.undo();
  assert.equal(outline.serialize(), 'a\nb');
  assert.equal(outline.canUndo, false);
  // Only the steps of the document count as changes, and only its changes are announced.
  assert.deepEqual(log.kinds, ['done', 'done', 'undone', 'undone']);
  assert.deepEqual(log.events, [1, 1, 1, 1]);
});

test('changes of detached items leave undo and redo alone', () => {
  const outline = load('a\nb');
  const [a, b] = outline.items;
  const log = watch(outline);
  a.text = 'A';
  b.removeFromParent();
  outline.undo();
  outline.undo();
  const created = outline.createItem('new');
  created.setAttribute('data-done', '');
  created.appendChildren([outline.createItem('child')]);
  b.removeFromParent(); // a new step: what could be redone goes
  outline.undo();
  assert.deepEqual([outline.canUndo, outline.canRedo], [false, true]);
  created.setAttribute('data-due', '2020-01-01');
  created.firstChild.removeFromParent();
  assert.deepEqual([outline.canUndo, outline.canRedo], [false, true]);
  assert.equal(outline.redo(), true);
  assert.equal(outline.serialize(), 'a');
  // An item that undo took out and that is changed while out comes back as it is now.
  const x = outline.createItem('x');
  outline.root.appendChildren([x]);
  outline.undo();
  x.setAttribute('data-done', '');
  assert.equal(outline.canRedo, true);
  outline.redo();
  assert.equal(outline.serialize(), 'a\nx @done');
  // Undoing the step before it undoes that change too: it came after that step.
  outline.undo();
  outline.undo();
  assert.equal(outline.serialize(), 'a\nb');
  assert.equal(x.text, 'x');
  assert.deepEqual(log.kinds, ['done', 'done', 'undone', 'undone', 'done', 'undone', 'redone', 'done', 'undone', 'redone', 'undone', 'undone']);
  assert.equal(outline.changeCount, 0);
});

test('Vetch: makeOutline, getCommonAncestors, ChangeKind and cleanUp', () => {
  const outline = Vetch.makeOutline(undefined, undefined);
  assert.equal(outline.serialize(), '');
  assert.equal(outline.type, '');
  const typed = Vetch.makeOutline('org.quillet.text', 'a\n\tb\n\t\tc\nd');
  assert.equal(typed.type, 'org.quillet.text');
  assert.equal(typed.canUndo, false);
  const [a, b, c, d] = typed.items;
  assert.deepEqual(Vetch.getCommonAncestors([c, d, a, b, a]), [d, a]);
  assert.deepEqual(Vetch.getCommonAncestors(undefined), []);
  assert.deepEqual(Vetch.ChangeKind, { DONE: 'done', UNDONE: 'undone', REDONE: 'redone', CLEARED: 'cleared' });
  assert.equal(Vetch.cleanUp(), undefined);
  // Item references still resolve after a clean-up while the outline lives.
  const reference = typed.serializeItems([b], { type: 'org.quillet.ItemReferencePboardType' });
  assert.deepEqual(outline.deserializeItems(reference, { type: 'org.quillet.ItemReferencePboardType' }), [b]);
});

test('configuration outlines start empty and write back what they read', () => {
  for (const outline of [searchesConfigurationOutline, tagsConfigurationOutline]) {
    assert.equal(outline.serialize(), '');
    const text = 'Inbox @search(//project Inbox/*)\nDue @search(@due < today)\n';
    outline.replaceContentsWithSerialization(text);
    assert.equal(outline.serialize(), text);
    assert.equal(outline.root.firstChild.getAttribute('data-search'), '//project Inbox/*');
    outline.replaceContentsWithSerialization('');
  }
});

test('metadataText keeps any text and ignores anything else', () => {
  const outline = load('');
  assert.equal(outline.metadataText, '');
  outline.metadataText = '{"a":1}';
  outline.metadataText = 42;
  outline.metadataText = undefined;
  assert.equal(outline.metadataText, '{"a":1}');
});
