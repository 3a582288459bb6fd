import { test } from 'node:test';
import assert from 'node:assert/strict';
import { editorFromMarked } from './editor-harness.js';
import { runCases, find, markedDisplay } from './editor-command-cases.js';

const UP = 'outline-editor:move-lines-up';
const DOWN = 'outline-editor:move-lines-down';
const GROUP = 'outline-editor:group-lines';

const fold = (text) => (h) => h.command('outline-editor:fold', { item: find(h, text) });
const hoist = (text) => (h) => { h.editor.hoistedItem = find(h, text); };
const focus = (text) => (h) => { h.editor.focusedItem = find(h, text); };
const filter = (path) => (h) => { h.editor.itemPathFilter = path; };

test('moving lines up and down swaps branches among siblings; the selection follows', () => {
  runCases([
    ['a\nb|\nc', null, UP, 'b|\na\nc'],
    ['a\nb|\nc', null, DOWN, 'a\nc\nb|'],
    ['a|\nb', null, UP, 'a|\nb'],
    ['a\nb|', null, DOWN, 'a\nb|'],
    // A first or last child stays in its parent.
    ['a\n\tb|\nc', null, UP, 'a\n\tb|\nc'],
    ['a\n\tb|\nc', null, DOWN, 'a\n\tb|\nc'],
    // Whole branches swap.
    ['a\n\tx\nb|\n\ty', null, UP, 'b|\n\ty\na\n\tx'],
    ['a|\n\tx\nb\n\ty', null, DOWN, 'b\n\ty\na|\n\tx'],
    // A run of siblings moves as a block.
    ['a\n|b\nc|\nd', null, UP, '|b\nc|\na\nd'],
    ['a\n|b\nc|\nd', null, DOWN, 'a\nd\n|b\nc|'],
    // A run at the top stays, whatever else is selected with it.
    ['|a\nb|\nc', null, UP, '|a\nb|\nc'],
    // Over several levels: each run moves among its own siblings.
    ['a\n\tx\n\ty|\nb|', null, UP, 'b|\na\n\ty|\n\tx'],
    ['a\n\tx|\n\ty\nb|\nc', null, DOWN, 'a\n\tx|\n\ty\nc\nb|'],
  ]);
});

test('moving lines keeps folds, skips what the filter hides and stays inside hoist and focus', () => {
  runCases([
    ['a\n\tx\nb|', fold('a'), UP, 'b|\na'],
    ['a\nb|\n\tx', fold('b'), UP, 'b|\na'],
    ['a\n\tx\nb|\n\ty', fold('a'), UP, 'b|\n\ty\na'],
    ['a @t\nh\nb @t|', filter('@t'), UP, 'b @t|\na @t', 'b @t\na @t\nh'],
    ['a @t|\nh\nb @t', filter('@t'), DOWN, 'b @t\na @t|', 'h\nb @t\na @t'],
    ['P:\n\ta|\n\tb\nQ:', hoist('P'), UP, 'a|\nb'],
    ['P:\n\ta\n\tb|\nQ:', hoist('P'), DOWN, 'a\nb|'],
    ['P:\n\ta|\n\tb\nQ:', hoist('P'), DOWN, 'b\na|', 'P:\n\tb\n\ta\nQ:'],
    ['a\nb|\n\tc\nd', focus('b'), UP, 'b|\n\tc'],
    ['a\nb|\n\tc\nd', focus('b'), DOWN, 'b|\n\tc'],
    ['a\nb\n\tc\n\td|\ne', focus('b'), UP, 'b\n\td|\n\tc'],
  ]);
});

test('grouping lines puts an empty note in place of the first and the selection under it', () => {
  runCases([
    ['a\n|b\nc|\nd', null, GROUP, 'a\n|\n\tb\n\tc\nd'],
    ['a|', null, GROUP, '|\n\ta'],
    ['a|\n\tx\nb', null, GROUP, '|\n\ta\n\t\tx\nb'],
    // Over several levels the group takes the place of the first selected branch.
    ['a\n\tx|\nb|', null, GROUP, 'a\n\t|\n\t\tx\n\t\tb'],
    ['a|\n\tx\nb', fold('a'), GROUP, '|\n\ta\nb'],
    ['P:\n\ta|\nQ:', hoist('P'), GROUP, '|\n\ta', 'P:\n\t\n\t\ta\nQ:'],
    ['a|\n\tb', focus('a'), GROUP, 'a|\n\tb'],
    ['a\n\tb|\n\tc', focus('a'), GROUP, 'a\n\t|\n\t\tb\n\tc'],
    ['a @t|\nh\nb @t|', filter('@t'), GROUP, '|\n\ta @t\n\tb @t', '\n\ta @t\n\tb @t\nh'],
  ]);
});

test('indenting goes under the previous line that shows, and the caret stays on its line', () => {
  const RIGHT = 'outline-editor:move-lines-right';
  // A sibling the filter hides is passed over: the line stays in view.
  runCases([
    ['a @t\nh\nb @t|', filter('@t'), RIGHT, 'a @t\n\tb @t|', 'a @t\n\tb @t\nh'],
    ['h\nb @t|', filter('@t'), RIGHT, 'b @t|', 'h\nb @t'],
  ]);
  // A folded new parent unfolds (and stays unfolded after undo: folds are not undone); the
  // caret keeps to the indented line throughout.
  for (const [before, after] of [
    ['a\n\tx\nb|', 'a\n\tx\n\tb|'],
    ['a\n\tx\nb|\n\ty', 'a\n\tx\n\tb|\n\t\ty'],
  ]) {
    const host = editorFromMarked(before);
    fold('a')(host);
    host.command(RIGHT);
    assert.equal(markedDisplay(host), after, before);
    host.command('outline-editor:undo');
    assert.equal(markedDisplay(host), before, `${before}: undo`);
  }
});
