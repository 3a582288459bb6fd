import { test } from 'node:test';
import assert from 'node:assert/strict';
import { makeEditor } from './editor-harness.js';
import { runCases, runOn, find } from './editor-command-cases.js';

const SELECT_ITEM = 'outline-editor:select-item';
const SELECT_BRANCH = 'outline-editor:select-branch';

const fold = (text) => (h) => h.command('outline-editor:fold', { item: find(h, text) });
const focus = (text) => (h) => { h.editor.focusedItem = find(h, text); };
const atEnd = (h) => h.select(h.proxy.text.length);

test('select-item and select-branch widen the selection step by step', () => {
  runCases([
    ['a\nb|c\nd', null, SELECT_ITEM, 'a\n|bc|\nd'],
    ['a|b\ncd\ne|f', null, SELECT_ITEM, '|ab\ncd\nef|'],
    ['a\n|\nb', null, SELECT_ITEM, 'a\n|\nb'],
    ['a|\n\tb\n\t\tc\nd', null, SELECT_BRANCH, '|a\n\tb\n\t\tc|\nd'],
    ['a|\n\tb\n\t\tc\nd', fold('b'), SELECT_BRANCH, '|a\n\tb|\nd'],
    ['a\n\tb|\nc|\n\tx\nd', null, SELECT_BRANCH, 'a\n\t|b\nc\n\tx|\nd'],
    ['a\nb|\n\tc\nd', focus('b'), SELECT_BRANCH, '|b\n\tc|'],
    // The steps the host tries in turn: each changes the selection or leaves it as it is.
    ['a\n\tb|c\nd', null, [SELECT_ITEM], 'a\n\t|bc|\nd'],
    ['a|\n\tbc\nd', null, [SELECT_ITEM, SELECT_BRANCH], '|a\n\tbc|\nd'],
    ['a|\n\tbc\nd', null, [SELECT_BRANCH, SELECT_ITEM, SELECT_BRANCH], '|a\n\tbc|\nd'],
    // At the end of the text there is no line to select.
    ['a', atEnd, [SELECT_ITEM, SELECT_BRANCH], 'a\n|'],
  ]);
});

test('the selection commands set the native selection before they return', () => {
  const host = makeEditor('a\n\tb\nc');
  host.select(0);
  host.editor.performCommand(SELECT_BRANCH);
  assert.deepEqual(host.proxy.selectedRange, { location: 0, length: 3 });
  host.editor.performCommand(SELECT_ITEM);
  assert.deepEqual(host.proxy.selectedRange, { location: 0, length: 3 });
});

test('select-sentance asks the text view, and does nothing where it cannot', () => {
  const host = makeEditor('One. Two.');
  let asked = 0;
  host.proxy.selectSentance = () => {
    asked++;
    host.proxy.selectedRange = { location: 0, length: 4 };
  };
  host.command('outline-editor:select-sentance');
  assert.equal(asked, 1);
  assert.equal(host.editor.selection.location, 0);
  assert.equal(host.editor.selection.length, 4);
  delete host.proxy.selectSentance;
  host.command('outline-editor:select-sentance');
  host.editor.destroy();
  host.editor.performCommand('outline-editor:select-sentance');
});

// The caret at the very start is on the first line: a fresh editor (the host has set nothing
// yet) and the host's reset to (0, 0) both act on "A:", never on the last line.
test('commands on the current item act on the first line with the caret at 0', () => {
  const text = 'A:\n\t- one\nB:\n\t- three';
  const cases = [
    ['hoist', '|- one'],
    [['hoist', 'unhoist'], '|A:|\n\t- one\nB:\n\t- three'],
    ['focus-in', '|A:\n\t- one'],
    ['fold', '|A:\nB:\n\t- three'],
    ['fold-completely', '|A:\nB:\n\t- three'],
    ['new-project', 'A:\n\t- one\n|:\nB:\n\t- three'],
    ['new-task', 'A:\n\t- one\n- |\nB:\n\t- three'],
    ['toggle-done', '|A: @done\n\t- one\nB:\n\t- three'],
    ['delete-lines', '|B:\n\t- three'],
  ];
  for (const [commands, after] of cases) {
    const names = (typeof commands === 'string' ? [commands] : commands).map((name) => `outline-editor:${name}`);
    for (const reset of [false, true]) {
      const host = makeEditor(text);
      if (reset) host.editor.moveSelectionToRange(0, 0);
      assert.equal(host.editor.selectionModel.head.item, find(host, 'A:'), 'the head is on the first line');
      runOn(host, names, after, `${names.join(', ')}${reset ? ' after a reset to 0' : ''}`);
    }
  }
  // An empty outline has no line: the head has no item, and a new line goes to the top.
  const empty = makeEditor('');
  assert.equal(empty.editor.selectionModel.head.item, null);
  runOn(empty, 'outline-editor:new-task', '- |', 'new-task on an empty outline');
});
