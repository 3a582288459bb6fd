import { test } from 'node:test';
import assert from 'node:assert/strict';
import { makeEditor } from './editor-harness.js';
import { runCases, runOn, find, markedDisplay } from './editor-command-cases.js';

const DUPLICATE = 'outline-editor:duplicate-lines';
const DELETE = 'outline-editor:delete-lines';

const fold = (text) => (h) => h.command('outline-editor:fold', { item: find(h, text) });
const hoist = (text) => (h) => { h.editor.hoistedItem = find(h, text); };
const focus = (text) => (h) => { h.editor.focusedItem = find(h, text); };
const filter = (path) => (h) => { h.editor.itemPathFilter = path; };

test('duplicating lines copies the selected branches after them and selects the copies', () => {
  runCases([
    ['a|\nb', null, DUPLICATE, 'a\n|a|\nb'],
    ['a|\n\tx\nb', null, DUPLICATE, 'a\n\tx\n|a\n\tx|\nb'],
    ['|a\nb|\nc', null, DUPLICATE, 'a\nb\n|a\nb|\nc'],
    // Over several levels each run is copied among its own siblings.
    ['a\n\tx|\nb|', null, DUPLICATE, 'a\n\tx\n\t|x\nb\nb|'],
    // A copy is folded where its original is; hidden descendants are copied too.
    ['a|\n\tx\n\t\ty\nb', fold('a'), DUPLICATE, 'a\n|a|\nb', 'a\n\tx\n\t\ty\na\n\tx\n\t\ty\nb'],
    ['a|\n\tx\n\t\ty\nb', fold('x'), DUPLICATE, 'a\n\tx\n|a\n\tx|\nb'],
    // A copy is new, so the filter does not hide its branch.
    ['a @t|\n\tx\nb', filter('@t'), DUPLICATE, 'a @t\n|a @t\n\tx|', 'a @t\n\tx\na @t\n\tx\nb'],
    ['P:\n\ta|\nQ:', hoist('P'), DUPLICATE, 'a\n|a|', 'P:\n\ta\n\ta\nQ:'],
    ['a|\n\tb', focus('a'), DUPLICATE, 'a|\n\tb'],
    ['a\n\tb|', focus('a'), DUPLICATE, 'a\n\tb\n\t|b|'],
  ]);
});

test('deleting lines removes the selected branches and puts the caret on the next line', () => {
  runCases([
    ['a\nb|\nc', null, DELETE, 'a\n|c'],
    ['a\nb|c\nd', null, DELETE, 'a\n|d'],
    ['a\nb|', null, DELETE, '|a'],
    ['a|', null, DELETE, '|', ''],
    ['a\nb|\n\tx\nc', null, DELETE, 'a\n|c'],
    ['a\n\tx|\nb|\nc', null, DELETE, 'a\n|c'],
    ['a\n\tx|\nb', null, DELETE, 'a\n|b'],
    ['a|\n\tx\nb', fold('a'), DELETE, '|b', 'b'],
    // The branch goes whole, with the lines the filter hides.
    ['a @t|\n\tx\nb @t', filter('@t'), DELETE, '|b @t', 'b @t'],
    ['P:\n\ta\n\tb|\nQ:', hoist('P'), DELETE, '|a', 'P:\n\ta\nQ:'],
    ['a\n\tb|\n\tc\nd', focus('a'), DELETE, 'a\n\t|c'],
  ]);
});

test('deleting the focused line leaves the focus with the caret near its place; undo brings it back', () => {
  const host = makeEditor('P:\n\ta\n\tb\n\t\tc\n\td');
  host.editor.hoistedItem = find(host, 'P');
  host.editor.focusedItem = find(host, 'b');
  host.select(0);
  host.command(DELETE);
  assert.equal(host.editor.focusedItem, undefined);
  assert.equal(host.editor.hoistedItem, find(host, 'P'));
  assert.equal(markedDisplay(host), 'a\n|d');
  host.command('outline-editor:undo');
  assert.equal(host.outline.serialize(), 'P:\n\ta\n\tb\n\t\tc\n\td');
  assert.equal(markedDisplay(host), 'a\n|b\n\tc\nd');
});

test('delete-branches removes the given items of this outline in one undo step', () => {
  const host = makeEditor('a\nb\n\tx\nc\nd');
  const other = makeEditor('z');
  host.select(host.displayed().indexOf('c') + 1);
  const items = [find(host, 'x'), find(host, 'b'), find(host, 'd'), find(other, 'z'), host.outline.root, null, 7];
  runOn(host, [['outline-editor:delete-branches', { items }]], 'a\nc|');
  assert.equal(other.outline.serialize(), 'z');
  runOn(host, [['outline-editor:delete-branches', {}]], 'a\nc|');
});

test('the line, selection, archive and level commands are listed in the palette under their groups', async () => {
  const { Vetch } = await import('../src/app/vetch.js');
  const listed = new Map(Vetch.commands.findCommands('outlineEditor').map((c) => [c.command, c.displayName]));
  const expected = {
    'move-lines-up': 'Move: Move Lines Up',
    'move-lines-down': 'Move: Move Lines Down',
    'group-lines': 'Move: Group Lines',
    'duplicate-lines': 'Edit: Duplicate Lines',
    'delete-lines': 'Edit: Delete Lines',
    'new-project': 'Edit: New Project',
    'new-task': 'Edit: New Task',
    'new-note': 'Edit: New Note',
    'archive-done': 'Edit: Archive Done',
    'select-sentance': 'Select: Select Sentance',
    'select-item': 'Select: Select Item',
    'select-branch': 'Select: Select Branch',
    'fold-completely': 'Fold: Fold Completely',
    'increase-expansion-level': 'Fold: Increase Expansion Level',
    'decrease-expansion-level': 'Fold: Decrease Expansion Level',
  };
  for (const [name, title] of Object.entries(expected)) assert.equal(listed.get(`outline-editor:${name}`), title);
  assert.equal(listed.has('outline-editor:delete-branches'), false);
});
