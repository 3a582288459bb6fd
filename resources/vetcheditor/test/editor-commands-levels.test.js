import { test } from 'node:test';
import assert from 'node:assert/strict';
import { makeEditor } from './editor-harness.js';
import { runCases, find, markedDisplay } from './editor-command-cases.js';

const MORE = 'outline-editor:increase-expansion-level';
const LESS = 'outline-editor:decrease-expansion-level';
const WHOLLY = 'outline-editor:fold-completely';

const OUTLINE = 'A:\n\ta1\n\t\ta11\n\t\t\ta111\n\ta2\nB:\n\tb1\nC';
const marked = (at) => OUTLINE.replace(at, `${at}|`);
const collapseAll = (h) => h.command('outline-editor:collapse-all');
const hoist = (text) => (h) => { h.editor.hoistedItem = find(h, text); };
const focus = (text) => (h) => { h.editor.focusedItem = find(h, text); };

test('expansion levels show one level more or less everywhere, never undoable', () => {
  runCases([
    [marked('C'), collapseAll, [MORE], 'A:\n\ta1\n\ta2\nB:\n\tb1\nC|'],
    [marked('C'), collapseAll, [MORE, MORE], 'A:\n\ta1\n\t\ta11\n\ta2\nB:\n\tb1\nC|'],
    [marked('C'), collapseAll, [MORE, MORE, MORE, MORE], `${OUTLINE}|`],
    [marked('C'), null, [LESS], 'A:\n\ta1\n\t\ta11\n\ta2\nB:\n\tb1\nC|'],
    [marked('C'), null, [LESS, LESS], 'A:\n\ta1\n\ta2\nB:\n\tb1\nC|'],
    [marked('C'), null, [LESS, LESS, LESS, LESS], 'A:\nB:\nC|'],
    [marked('C'), null, [LESS, LESS, MORE], 'A:\n\ta1\n\t\ta11\n\ta2\nB:\n\tb1\nC|'],
    // A shallower fold is opened first: the level is the one shown fully.
    [marked('C'), (h) => h.command('outline-editor:fold', { item: find(h, 'B') }), [MORE], `${OUTLINE}|`],
    [marked('C'), (h) => h.command('outline-editor:fold', { item: find(h, 'B') }), [LESS], 'A:\n\ta1\n\t\ta11\n\ta2\nB:\nC|'],
    // Levels count from the hoisted or focused item.
    [marked('a2'), hoist('A'), [LESS, LESS], 'a1\na2|'],
    [marked('a2'), hoist('A'), [LESS, LESS, MORE], 'a1\n\ta11\na2|'],
    [marked('a11'), focus('a1'), [LESS, LESS], 'a1|'],
    [marked('a11'), focus('a1'), [LESS, LESS, MORE], 'a1|\n\ta11'],
    // A selection end on a hidden line goes to the end of the line it folded into.
    [marked('a111'), null, [LESS], 'A:\n\ta1\n\t\ta11|\n\ta2\nB:\n\tb1\nC'],
    ['A:\n\t|a1\n\t\ta11\n\t\t\ta1|11\n\ta2', null, [LESS, LESS], 'A:\n\t|a1|\n\ta2'],
  ]);
});

test('fold-completely folds the selected branches wholly, or unfolds them when all are folded', () => {
  runCases([
    [marked('A:'), null, [WHOLLY], 'A:|\nB:\n\tb1\nC'],
    [marked('A:'), null, [WHOLLY, 'outline-editor:expand'], 'A:|\n\ta1\n\ta2\nB:\n\tb1\nC'],
    [marked('A:'), null, [WHOLLY, WHOLLY], `${marked('A:')}`],
    // Partly folded: everything folds first.
    [marked('A:'), null, [WHOLLY, 'outline-editor:expand', WHOLLY], 'A:|\nB:\n\tb1\nC'],
    [marked('A:'), null, [WHOLLY, 'outline-editor:expand', WHOLLY, WHOLLY], marked('A:')],
    // Over several levels, each selected branch; a leaf has nothing to fold.
    ['A:\n\ta1\n\t\ta11\n\t\t\ta1|11\n\ta|2', null, [WHOLLY], 'A:\n\ta1\n\t\ta11\n\t\t\ta1|11\n\ta|2'],
    ['A:\n\ta1\n\t\ta11\n\t\t\ta111\n\ta|2\nB:\n\tb|1', null, [WHOLLY], 'A:\n\ta1\n\t\ta11\n\t\t\ta111\n\ta|2\nB:|'],
    ['A:\n\t|a1\n\t\ta11\n\t\t\ta111\n\ta2\nB:|\n\tb1', null, [WHOLLY], 'A:\n\t|a1\n\ta2\nB:|'],
    // The selection moves off lines that fold away.
    ['|A:\n\ta1\n\t\ta1|1\n\t\t\ta111', null, [WHOLLY], '|A:|'],
  ]);
});

test('folding by levels tells the native side once per command and keeps the restorable folds', () => {
  const host = makeEditor(OUTLINE);
  host.select(0);
  const writes = host.proxy.selectionWrites;
  host.command(LESS);
  host.command(LESS);
  assert.equal(host.proxy.selectionWrites, writes, 'a caret that stays visible is not pushed again');
  assert.deepEqual(host.editor.restorableState.collapsedPaths, [[0, 0], [0, 0, 0]]);
  host.select(host.displayed().indexOf('b1'));
  host.command(LESS);
  assert.equal(markedDisplay(host), 'A:\nB:|\nC');
  assert.equal(host.proxy.range.location, host.displayed().indexOf('B:') + 2);
});

test('any fold or filter puts a selection end on a hidden line at the end of the line it folded into', () => {
  runCases([
    [marked('a11'), (h) => h.command('outline-editor:fold', { item: find(h, 'A:') }), [], 'A:|\nB:\n\tb1\nC'],
    [marked('a111'), null, ['outline-editor:collapse-all'], 'A:|\nB:\nC'],
    ['A:\n\t|a1\n\t\ta11\n\t\t\ta1|11\n\ta2\nB:', null, ['outline-editor:collapse-completely'], 'A:\n\t|a1|\n\ta2\nB:'],
    ['A:\n\ta|1\n\t\ta11\n\ta2|\nB:', (h) => h.command('outline-editor:fold', { item: find(h, 'a1') }), [], 'A:\n\ta|1\n\ta2|\nB:'],
    ['A:\n\ta1\n\t\ta1|1\n\ta2|\nB:', (h) => h.command('outline-editor:fold', { item: find(h, 'a1') }), [], 'A:\n\ta1|\n\ta2|\nB:'],
    [marked('a11'), (h) => { h.editor.itemPathFilter = 'a2'; }, [], 'A:|\n\ta2'],
  ]);
});
