import { test } from 'node:test';
import assert from 'node:assert/strict';
import { editorFromMarked, markedState, makeEditor } from './editor-harness.js';
import { assertFreshDisplay, find } from './editor-command-cases.js';

// Each case: the state before (marker notation), the keys, the state after. Keys:
//   Return, Option-Return, Backspace, Tab, Shift-Tab  the editor's commands
//   type:<text>                                       a native edit at the selection
//   Undo, Redo
const KEYS = {
  Return: 'outline-editor:newline',
  'Option-Return': 'outline-editor:newline-without-indent',
  Backspace: 'outline-editor:backspace',
  Tab: 'outline-editor:move-lines-right',
  'Shift-Tab': 'outline-editor:move-lines-left',
  Undo: 'outline-editor:undo',
  Redo: 'outline-editor:redo',
};

function press(host, key) {
  if (key.startsWith('type:')) host.type(key.slice(5).replace(/\\n/g, '\n').replace(/\\t/g, '\t').replace(/\\r/g, '\r'));
  else host.command(KEYS[key]);
}

const cases = [
  // Return
  ['- a|b', ['Return'], '- a\n- |b'],
  ['- ab|', ['Return'], '- ab\n- |'],
  ['- |', ['Return'], '|'],
  ['note|', ['Return'], 'note\n|'],
  ['|abc', ['Return'], '\n|abc'],
  ['- a|b', ['Option-Return'], '- a\n|b'],
  ['Project:|\n\t- a', ['Return'], 'Project:\n\t|\n\t- a'],
  ['Pro|ject:\n\t- a', ['Return'], 'Pro\n\t- a\n|ject:'],
  ['- a|\n- b', ['Return', 'type:x'], '- a\n- x|\n- b'],
  ['- a|b|c', ['Return'], '- a\n- |c'],
  ['-| a', ['Return'], '- \n|- a'],
  // Backspace
  ['- |a', ['Backspace'], '|a'],
  ['a\n\t|b', ['Backspace'], 'a\n|b'],
  ['a\n|b', ['Backspace'], 'a|b'],
  ['a\n\tb\nc|d', ['Backspace'], 'a\n\tb\n|d'],
  ['ab|c', ['Backspace'], 'a|c'],
  ['|a|bc', ['Backspace'], '|bc'],
  ['a|\nb|', ['Backspace'], 'a|'],
  ['x😀|', ['Backspace'], 'x|'],
  // Tab and Shift-Tab
  ['a\n|b', ['Tab'], 'a\n\t|b'],
  ['|a', ['Tab'], '|a'],
  ['a\n|b\nc|', ['Tab'], 'a\n\t|b\n\tc|'],
  ['a\n\t|b\n\tc', ['Shift-Tab'], 'a\n\tc\n|b'],
  ['a\n\t|b\n\t\tc', ['Shift-Tab'], 'a\n|b\n\tc'],
  ['|a', ['Shift-Tab'], '|a'],
  // Typing, autoformatted lists, pasting
  ['|', ['type:h', 'type:i'], 'hi|'],
  ['|', ['type:- ', 'type:milk', 'Return', 'type:eggs'], '- milk\n- eggs|'],
  ['- milk|', ['Return', 'Return', 'type:done'], '- milk\ndone|'],
  ['a|', ['type:\\nb\\n\\tc\\nd'], 'a\nb\n\tc\nd|'],
  ['Project:\n\t- a|', ['type:\\n- b\\n- c'], 'Project:\n\t- a\n\t- b\n\t- c|'],
  ['a|b\nc', ['type:1\\n2'], 'a1\n2|b\nc'],
  // Pasted "\r\n", "\r", U+2029 and U+0085 break lines like "\n" (none is left in a line).
  ['a|b\nc', ['type:1\\r\\n2\\r3'], 'a1\n2\n3|b\nc'],
  ['a|b\nc', ['type:1\u20292\u00853'], 'a1\n2\n3|b\nc'],
  ['a\r|b', ['type:\u2029', 'type:\r'], 'a\r\n\n|b'],
  ['a|', ['type:\\r\\nb\\r\\n'], 'a\nb\n|'],
  ['a|\n\tb\nc', ['type:\\n'], 'a\n\t|\n\tb\nc'],
  ['|a\n\tb', ['type:\\n'], '\n|a\n\tb'],
  ['a\n|b\n\tc', ['Backspace'], 'a|b\n\tc'],
  ['|a\n\tb\nc|', ['type:x'], 'x|'],
  // Undo gives the text and the selection back; typing coalesces by word
  ['|', ['type:a', 'type:b', 'type: ', 'type:c', 'Undo'], 'ab |'],
  ['|', ['type:a', 'type:b', 'type: ', 'type:c', 'Undo', 'Undo'], '|'],
  ['|', ['type:a', 'type:b', 'Undo', 'Redo'], 'ab|'],
  ['- a|b', ['Return', 'Undo'], '- a|b'],
  ['a\n|b', ['Tab', 'Undo'], 'a\n|b'],
  ['a|bc', ['Backspace', 'Backspace', 'Undo'], 'a|bc'],
];

test('typing scenarios in marker notation', () => {
  for (const [before, keys, after] of cases) {
    const host = editorFromMarked(before);
    for (const key of keys) press(host, key);
    assert.equal(markedState(host), after, `${JSON.stringify(before)} ${keys.join(' ')}`);
  }
});

test('Return on an empty task line without autoformat keeps the task', async () => {
  const { Vetch } = await import('../src/app/vetch.js');
  Vetch.preferences.nativePreferences = { getPreference: (key) => (key === 'BAutoformatListsAsYouType' ? false : undefined) };
  try {
    const host = editorFromMarked('- a|');
    press(host, 'Return');
    assert.equal(markedState(host), '- a\n|');
  } finally {
    Vetch.preferences.nativePreferences = undefined;
  }
});

test('a native edit is not echoed; a correction is', () => {
  const host = editorFromMarked('- a|');
  const calls = host.proxy.calls;
  host.type('b');
  assert.equal(host.proxy.calls, calls, 'typing sends nothing back');
  host.type('\n');
  assert.equal(host.proxy.calls, calls, 'a split sends nothing back');
  host.select(0);
  host.type('\t');
  assert.equal(host.proxy.calls, calls + 1, 'a tab the model drops is taken out again');
  assert.equal(host.displayed(), '- ab\n\n');
});

test('the end-of-text line break stays', () => {
  const host = editorFromMarked('a|');
  host.edit(1, 1, '');
  assert.equal(host.displayed(), 'a\n');
  host.edit(0, 2, 'b');
  assert.deepEqual(host.outline.items.map((item) => item.text), ['b']);
  const empty = editorFromMarked('|');
  assert.equal(empty.displayed(), '');
  empty.edit(0, 0, 'x');
  assert.deepEqual(empty.outline.items.map((item) => item.text), ['x']);
  assert.equal(empty.displayed(), 'x\n');
});

// Joining lines where the merged-away item's children do not show: each case sets up the view,
// joins (a native delete, or Backspace at the caret), and gives the file after. Undo gives the
// file back exactly, redo the join again.
const joins = [
  ['folded, delete the line break', 'A\nB\n\tc\n\td', (h) => h.command('outline-editor:fold', { item: find(h, 'B') }),
    (h) => h.edit(1, 1, ''), 'AB\n\tc\n\td'],
  ['folded, backspace at the line start', 'A\nB\n\tc\n\td', (h) => h.command('outline-editor:fold', { item: find(h, 'B') }),
    (h) => { h.select(2); h.command('outline-editor:backspace'); }, 'AB\n\tc\n\td'],
  ['folded lines deleted whole', 'A\nB\n\tc\nD\n\te\nF', (h) => h.command('outline-editor:collapse-all'),
    (h) => h.edit(1, 4, ''), 'A\n\tc\n\te\nF'],
  ['filtered', 'A @x\nB @x\n\tc\n\td', (h) => { h.editor.itemPathFilter = '@x'; },
    (h) => h.edit(4, 1, ''), 'A @xB @x\n\tc\n\td'],
  ['filtered, shown and hidden children in order', 'A\nB\n\tc\n\td @x\n\te', (h) => { h.editor.itemPathFilter = 'A or @x'; },
    (h) => { h.select(2); h.command('outline-editor:backspace'); }, 'AB\n\tc\n\td @x\n\te'],
  ['focused, backspace at the line start', 'P:\n\tA\n\tB\n\t\tc\n\t\td', (h) => {
    h.editor.focusedItem = find(h, 'P:');
    h.command('outline-editor:fold', { item: find(h, 'B') });
  }, (h) => { h.select(5); h.command('outline-editor:backspace'); }, 'P:\n\tAB\n\t\tc\n\t\td'],
  ['focused line joined with a folded child', 'P:\n\tA\n\t\ta1\n\tB', (h) => {
    h.editor.focusedItem = find(h, 'P:');
    h.command('outline-editor:fold', { item: find(h, 'A') });
  }, (h) => h.edit(2, 1, ''), 'P:A\n\ta1\n\tB'],
];

test('joining lines moves every child of the merged-away line, shown or not; undo and redo restore the file', () => {
  for (const [label, text, setup, join, after] of joins) {
    const host = makeEditor(text);
    setup(host);
    const before = host.outline.serialize();
    join(host);
    assertFreshDisplay(host, label);
    const file = () => host.outline.serialize().replace(/\n$/, '');
    assert.equal(file(), after, label);
    host.command('outline-editor:undo');
    assertFreshDisplay(host, `${label} (undo)`);
    assert.equal(host.outline.serialize(), before, `${label}: undo`);
    host.command('outline-editor:redo');
    assertFreshDisplay(host, `${label} (redo)`);
    assert.equal(file(), after, `${label}: redo`);
  }
});

test('a line that takes filtered children shows the filter gap', () => {
  const host = makeEditor('A @x\nB @x\n\tc');
  host.editor.itemPathFilter = '@x';
  host.edit(4, 1, '');
  const a = find(host, 'A @xB @x');
  assert.equal(host.editor.getTrailingGapType(a.id), 'filtered');
});
