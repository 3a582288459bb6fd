import { test } from 'node:test';
import assert from 'node:assert/strict';
import { makeEditor } from './editor-harness.js';
import { expectConsoleErrors } from './support/strict-console.js';
import { StyleSheet } from '../src/style/style-sheet.js';
import { OutlineEditor } from '../src/editor/outline-editor.js';
import { Outline } from '../src/outline/index.js';
import { StyleRecords } from '../src/editor/styles.js';
import { random } from './seeded-random.js';

const find = (host, text) => host.outline.items.find((item) => item.text === text);

const FIXTURE = 'Work: @flag\n\t- **bold** and _it_ @due(2024-05-01) see https://x.org/a.\n\t\tchild\n\t- b\nnote';

// Reads flat records into objects.
function records(flat) {
  const out = [];
  for (let i = 0; i < flat.length;) {
    const count = flat[i + 4];
    const runs = [];
    for (let k = 0; k < count; k++) runs.push({ path: flat[i + 5 + 3 * k], link: flat[i + 6 + 3 * k], length: flat[i + 7 + 3 * k] });
    out.push({ id: flat[i], type: flat[i + 1], level: flat[i + 2], path: flat[i + 3], runs });
    i += 5 + 3 * count;
  }
  return out;
}

test('style records: one per id, line and run key paths, runs from the line start', () => {
  const host = makeEditor(FIXTURE);
  const sheet = new StyleSheet('item[data-type=task] { color: red; } run.tag { color: blue; } run.bold { font-weight: bold; } run.link { color: green; }');
  host.editor.styleSheet = sheet;
  const ids = host.editor.getItemIDsInRange(0, host.proxy.text.length);
  assert.equal(ids.length, 5);
  assert.deepEqual(host.editor.getItemIDsInRange(3, 0), [ids[0]], 'a caret gives its line');
  assert.deepEqual(host.editor.getItemIDsInRange(host.proxy.text.length, 0), []);
  const list = records(host.editor.getComputedStyleMetadataForItemIDs([ids[1], ids[0], 'nope']));
  assert.deepEqual(list.map((r) => [r.type, r.level]), [['task', 2], ['project', 1], ['note', 1]]);
  const task = list[0];
  const line = host.outline.getItemForID(ids[1]).text;
  let offset = 0;
  const pieces = task.runs.map((run) => {
    const piece = [line.slice(offset, offset + run.length), run.link];
    offset += run.length;
    return piece;
  });
  assert.deepEqual(pieces.map(([text]) => text),
    ['- ', '**', 'bold', '**', ' and ', '_', 'it', '_', ' ', '@due', '(2024-05-01)', ' see ', 'https://x.org/a']);
  assert.equal(pieces.at(-1)[1], 'https://x.org/a', 'the link target, trailing dot excluded');
  assert.ok(offset <= line.length);
  assert.notEqual(task.path, list[1].path, 'a task and a project match different rules');
  const pathOf = (text) => task.runs[pieces.findIndex(([t]) => t === text)].path;
  assert.notEqual(pathOf('@due'), pathOf(' and '));
  assert.notEqual(pathOf('bold'), pathOf(' and '));
  assert.equal(list[2].runs.length, 0);
});

// Runs that repeat take the path of a run before them like them: runs that differ in their tag,
// its value or their link only must keep paths of their own.
test('runs alike in all but their tag, its value or their link keep their own key paths', () => {
  const line = '- @a @b @a @b x http://a.org/x http://b.org/y http://a.org/x @t(1) @t(2) @t(1) @t(2) **g** h';
  const host = makeEditor(line);
  host.editor.styleSheet = new StyleSheet('run[data-tag=a] { color: red; } run[data-tag=b] { color: blue; } ' +
    'run[data-value="1"] { color: green; } run[data-link="http://b.org/y"] { color: gray; } run.bold { font-weight: bold; }');
  const [record] = records(host.editor.getComputedStyleMetadataForItemIDs([host.outline.items[0].id]));
  let offset = 0;
  const pieces = record.runs.map((run) => {
    const piece = { text: line.slice(offset, offset + run.length), at: offset, path: run.path, link: run.link };
    offset += run.length;
    return piece;
  });
  const pathAt = (text, nth = 0) => pieces.filter((p) => p.text === text)[nth].path;
  // The same text gives the same path, but for the name "@t" of tags of different values.
  for (const piece of pieces) if (piece.text !== '@t') assert.equal(piece.path, pathAt(piece.text), `"${piece.text}" at ${piece.at}`);
  assert.notEqual(pathAt('@a'), pathAt('@b'), 'tag names');
  assert.notEqual(pathAt('http://a.org/x'), pathAt('http://b.org/y'), 'links');
  assert.deepEqual(pieces.filter((p) => p.link !== '').map((p) => p.link), ['http://a.org/x', 'http://b.org/y', 'http://a.org/x']);
  assert.notEqual(pathAt('(1)'), pathAt('(2)'), 'tag values');
  // "@t" is the name run of tags whose values differ.
  const names = pieces.filter((p) => p.text === '@t').map((p) => p.path);
  assert.deepEqual(names.map((path) => path === names[0]), [true, false, true, false]);
  assert.notEqual(pathAt('g'), pathAt(' x '), 'kinds');
});

test('layout queries: gap types, body and branch ranges, guides', () => {
  const host = makeEditor(FIXTURE);
  const editor = host.editor;
  const [work, task, child] = host.outline.items;
  const text = host.proxy.text;
  assert.deepEqual(editor.getDisplayedBodyCharacterRange(task.id), { location: text.indexOf('- **'), length: task.text.length });
  const branch = editor.getDisplayedBranchCharacterRange(work.id);
  assert.equal(text.slice(branch.location, branch.location + branch.length), text.slice(0, text.indexOf('\nnote')));
  const guides = editor.getGuideRangesInRange(text.indexOf('child'), 1);
  assert.equal(guides.length, 4);
  assert.equal(text.slice(guides[0], guides[0] + guides[1]), text.slice(0, text.indexOf('\nnote')));
  assert.equal(text.slice(guides[2], guides[2] + guides[3]), `${task.text}\nchild`);
  editor.performCommand('outline-editor:fold', { item: task });
  assert.equal(editor.getTrailingGapType(task.id), 'collapsed');
  assert.equal(editor.getTrailingGapType(work.id), '');
  assert.deepEqual(editor.getDisplayedBodyCharacterRange(child.id), { location: 0, length: 0 }, 'a hidden item has no range');
  editor.itemPathFilter = 'child or note';
  assert.equal(editor.getTrailingGapType(work.id), 'filtered');
});

test('folding and hover restyle their lines; restyles during a native edit wait for the selection', () => {
  const host = makeEditor(FIXTURE);
  const [work, task] = host.outline.items;
  host.proxy.invalidated = [];
  host.command('outline-editor:fold', { item: task });
  assert.deepEqual(host.proxy.invalidated, [{ location: host.proxy.text.indexOf('- **'), length: task.text.length + 1 }]);
  host.proxy.invalidated = [];
  host.editor.mouseOverItem = work;
  host.editor.mouseOverItem = work;
  host.editor.mouseOverItem = null;
  assert.equal(host.proxy.invalidated.length, 2);
  host.editor.getComputedStyleMetadataForItemIDs([work.id, task.id]);
  host.proxy.invalidated = [];
  // Work stops being a project with a tag: the lines below it change their element chain.
  host.edit(host.proxy.text.indexOf(' @flag'), 6, '');
  assert.deepEqual(host.proxy.invalidated, [{ location: 0, length: host.proxy.text.indexOf('note') }]);
});

// The harness keeps the records the native side holds and checks them against the editor's
// answers at every host.check(): these are the changes that leave a line's text alone.
test('lines whose records change without a text change are restyled', () => {
  const cases = [
    ['Tab, Shift-Tab and a move among equal lines', (host) => {
      host.select(host.proxy.text.indexOf('- b'));
      host.command('outline-editor:move-lines-right');
      host.check();
      host.command('outline-editor:move-lines-left');
      host.check();
      host.command('outline-editor:move-lines-up');
    }],
    ['a fold from a rebuild keeps the first line', (host) => host.command('outline-editor:collapse-all')],
    ['a filter makes the first line context', (host) => { host.editor.itemPathFilter = 'child'; }],
    ['the hovered line only', (host) => { host.editor.mouseOverItem = host.outline.items[0]; }],
    ['an item above the hoist changes', (host) => {
      const [work, task] = host.outline.items;
      host.editor.hoistedItem = task;
      host.check();
      work.setAttribute('data-done', '');
      host.check();
      const other = makeEditor('', { outline: host.outline });
      other.select(0);
      other.command('outline-editor:move-lines-down');
    }],
    ['a filtered parent gets children back', (host) => {
      const [, task, child] = host.outline.items;
      host.editor.itemPathFilter = 'see';
      host.check();
      child.removeFromParent();
      host.check();
      task.appendChildren([host.outline.createItem('new')]);
    }],
  ];
  for (const [name, act] of cases) {
    const host = makeEditor(FIXTURE);
    act(host);
    assert.doesNotThrow(() => host.check(), name);
  }
});

test('selection: items with hidden descendants, script selections pushed at once', () => {
  const host = makeEditor(FIXTURE);
  const editor = host.editor;
  const [work, task, child, b, note] = host.outline.items;
  host.command('outline-editor:fold', { item: task });
  host.select(host.proxy.text.indexOf('- **'), host.proxy.text.indexOf('- b') + 1 - host.proxy.text.indexOf('- **'));
  assert.deepEqual(editor.selection.displayedSelectedItems, [task, b]);
  assert.deepEqual(editor.selection.selectedItems, [task, child, b]);
  const writes = host.proxy.selectionWrites;
  editor.moveSelectionToItems(child, 0, undefined, undefined);
  assert.equal(host.proxy.selectionWrites, writes + 1, 'pushed once');
  assert.deepEqual(editor.selection.displayedSelectedItems, [child], 'revealed');
  editor.moveSelectionToItems(work, 0, note, -1);
  assert.deepEqual(host.proxy.range, { location: 0, length: host.proxy.text.length - 1 });
  host.check();
});

test('restorable state round-trips folds, hoist, focus, filter and selection; bad text is ignored', () => {
  const one = makeEditor(FIXTURE);
  const [work, task] = one.outline.items;
  one.command('outline-editor:fold', { item: task });
  one.editor.hoistedItem = work;
  one.select(2, 3);
  const state = one.editor.restorableState;
  assert.deepEqual(state.collapsedPaths, [[0, 0]]);
  assert.deepEqual(state.hoistedPath, [0]);
  const two = makeEditor('', { outline: one.outline });
  two.editor.serializedRestorableState = one.editor.serializedRestorableState;
  two.check();
  assert.equal(two.displayed(), one.displayed());
  assert.deepEqual([two.editor.selection.location, two.editor.selection.length], [2, 3]);
  state.hoistedPath = [];
  assert.equal(one.editor.hoistedItem, work, 'the value read is a copy');
  for (const bad of ['', '{', 'null', '{"version": 9}', '[]']) {
    two.editor.serializedRestorableState = bad;
    assert.equal(two.displayed(), one.displayed(), bad);
  }
  two.editor.restorableState = { version: 1, hoistedPath: [7, 7], collapsedPaths: 'x', itemPathFilter: 3 };
  two.check();
  assert.equal(two.editor.hoistedItem, one.outline.root);
});

// The window keeps the state it read when last told that it changed: every change of the
// folds must tell it, or the next restore loses that change.
test('every fold change marks the restorable state changed', () => {
  const host = makeEditor('A:\n\ta1\n\t\ta11\n\ta2\nB:\n\tb1');
  let saved = null;
  host.proxy.invalidateRestorableState = () => {
    saved = host.editor.serializedRestorableState;
  };
  const steps = [
    ['fold', (h) => { h.select(0); h.command('outline-editor:fold'); }],
    ['fold again', (h) => h.command('outline-editor:fold')],
    ['fold an item', (h) => h.command('outline-editor:fold', { item: find(h, 'a1') })],
    ['collapse', (h) => { h.select(h.displayed().indexOf('b1')); h.command('outline-editor:collapse'); }],
    ['expand', (h) => h.command('outline-editor:expand')],
    ['a hidden item selected', (h) => h.editor.moveSelectionToItems(find(h, 'a11'), 0)],
    ['collapse all', (h) => h.command('outline-editor:collapse-all')],
  ];
  for (const [label, step] of steps) {
    const before = host.editor.restorableState.collapsedPaths;
    step(host);
    const now = host.editor.restorableState.collapsedPaths;
    assert.notDeepEqual(now, before, `${label} changes the folds`);
    assert.deepEqual(saved && JSON.parse(saved).collapsedPaths, now, `${label} tells the window`);
  }
  const restored = makeEditor('', { outline: host.outline });
  restored.editor.serializedRestorableState = saved;
  assert.equal(restored.displayed(), host.displayed());
});

test('evaluateScript answers the wrapped value and never throws', () => {
  const { editor } = makeEditor(FIXTURE);
  assert.equal(editor.evaluateScript('(editor, options) => options.a + editor.outline.items.length', '{"_wrappedValue":{"a":1}}'), '{"_wrappedValue":6}');
  assert.equal(editor.evaluateScript('1 + 1'), '{"_wrappedValue":2}');
  assert.equal(editor.evaluateScript('null'), '{"_wrappedValue":null}');
  assert.equal(editor.evaluateScript('var x = 3; x * 2'), '{"_wrappedValue":6}');
  assert.equal(editor.evaluateScript('1 // a comment'), '{"_wrappedValue":1}');
  assert.equal(editor.evaluateScript('undefined'), '');
  // Failures answer "" and are reported.
  for (const [script, options, pattern] of [
    ['() => { throw new Error("no") }', undefined, /the script failed: Error: no/],
    ['(editor) => editor.outline.root', undefined, /cannot be written as JSON/],
    ['}{', undefined, /the script failed: SyntaxError/],
    ['(editor, options) => options', '{bad', /the options are not JSON/],
  ]) {
    const lines = expectConsoleErrors(() => assert.equal(editor.evaluateScript(script, options), '', script), pattern);
    assert.equal(lines.length, 1, script);
  }
});

// Which form a script has is decided by compiling it: a SyntaxError it throws while running
// is its failure, not a sign that it is made of statements, so it runs once.
test('evaluateScript runs a script exactly once', () => {
  const { editor } = makeEditor(FIXTURE);
  for (const [script, answer] of [
    ['(globalThis.runs++, JSON.parse("{bad"))', ''],
    ['() => { globalThis.runs++; JSON.parse("{bad"); }', ''],
    ['globalThis.runs++; JSON.parse("{bad")', ''],
    ['globalThis.runs++', '{"_wrappedValue":0}'],
    ['globalThis.runs++; 7', '{"_wrappedValue":7}'],
  ]) {
    globalThis.runs = 0;
    let result;
    const call = () => {
      result = editor.evaluateScript(script);
      assert.equal(globalThis.runs, 1, `${script} runs once`);
    };
    if (answer === '') expectConsoleErrors(call, /SyntaxError/);
    else call();
    assert.equal(result, answer, script);
  }
  delete globalThis.runs;
});

test('copy, paste and moving branches', () => {
  const host = makeEditor(FIXTURE);
  const editor = host.editor;
  const [work, task, child, b, note] = host.outline.items;
  const text = host.proxy.text;
  assert.equal(editor.serializeRange(text.indexOf('child'), 3, {}), 'chi');
  assert.equal(editor.serializeRange(text.indexOf('child'), 10, { type: 'public.utf8-plain-text' }), '\tchild\n- b');
  host.command('outline-editor:fold', { item: task });
  const range = [host.proxy.text.indexOf('- **'), host.proxy.text.indexOf('- b') + 2 - host.proxy.text.indexOf('- **')];
  assert.equal(editor.serializeRange(...range, { onlyDisplayed: true }), `${task.text}\n- b`);
  assert.equal(editor.serializeRange(...range, {}), `${task.text}\n\tchild\n- b`);
  const pasted = editor.deserializeItems('x\n\ty\nz', { type: 'public.utf8-plain-text' });
  host.select(host.proxy.text.indexOf('note') + 4);
  editor.replaceRangeWithItems(host.proxy.text.indexOf('note') + 4, 0, pasted);
  host.check();
  assert.equal(host.displayedOutline().split('\n').slice(-4).join('\n'), 'note\nx\n\ty\nz');
  editor.replaceRangeWithItems(0, 0, [note]);
  host.check();
  assert.equal(host.outline.items.filter((item) => item.text === 'note').length, 2, 'pasting an attached item copies it');
  editor.moveBranches([b], note, undefined, {});
  host.check();
  assert.equal(b.parent, note);
  assert.deepEqual(editor.selection.displayedSelectedItems, [b]);
  editor.moveBranches([work], child, undefined, {});
  assert.equal(work.parent, host.outline.root, 'no move into its own branch');
  editor.performCommand('outline-editor:undo');
  host.check();
  assert.equal(b.parent, work);
});

// Items pasted on an empty line take its place; its children, folded or not, go under the
// last pasted item, and undo gives the file back.
test('pasting on an empty line keeps its children', () => {
  for (const fold of [false, true]) {
    const host = makeEditor('A\n\n\tc\n\t\td\nB');
    if (fold) host.command('outline-editor:fold', { item: host.outline.items[1] });
    const before = host.outline.serialize();
    const items = host.editor.deserializeItems('x\ny\n\tz', { type: 'public.utf8-plain-text' });
    host.editor.replaceRangeWithItems(2, 0, items);
    host.check();
    assert.equal(host.outline.serialize().replace(/\n$/, ''), 'A\nx\ny\n\tz\n\tc\n\t\td\nB', `folded: ${fold}`);
    host.command('outline-editor:undo');
    assert.equal(host.outline.serialize(), before, `folded: ${fold}, undo`);
  }
});

test('a destroyed editor stops calling the proxy; unknown commands do nothing', () => {
  const host = makeEditor(FIXTURE);
  host.editor.performCommand('outline-editor:no-such-command', {});
  host.editor.performCommand('User Script: nothing', undefined);
  host.editor.destroy();
  host.editor.destroy();
  const calls = host.proxy.calls;
  host.outline.items[0].text = 'changed';
  const text = host.outline.serialize();
  host.editor.replaceRangeWithString(0, 0, 'x', true);
  host.editor.replaceRangeWithString(0, 3, 'x');
  host.editor.replaceRangeWithItems(0, 0, [host.outline.createItem('y')]);
  host.editor.moveBranches(undefined, host.outline.root, undefined, {});
  host.editor.toggleAttribute('data-x');
  assert.equal(host.proxy.calls, calls);
  assert.equal(host.outline.serialize(), text, 'nor does it change the outline');
  assert.ok(OutlineEditor.addOutlineEditor);
});

test('an outline nested deeper than the stack goes shows its lines, answers their style records and takes edits of all of it', () => {
  const chain = (outline, depth) => {
    const items = [];
    for (let i = 0; i < depth; i++) items.push(outline.createItem(`- level ${i}`));
    for (let i = items.length - 1; i > 0; i--) items[i - 1].appendChildren([items[i]]);
    return items;
  };
  const outline = new Outline();
  const items = chain(outline, 20000);
  outline.root.appendChildren([outline.createItem('a'), items[0]]);
  const editor = new OutlineEditor(outline, new StyleSheet('item[data-type=task] item { color: red; }'), null);
  assert.equal(editor.lines.count, 20001);
  const [deepest] = records(editor.getComputedStyleMetadataForItemIDs([items[19999].id]));
  assert.equal(deepest.level, 20000);
  assert.notEqual(deepest.path, '');
  editor.setSelectedRange(0, editor.lines.chars);
  assert.equal(editor.selection.selectedItems.length, 20001);
  editor.replaceRangeWithString(0, editor.lines.chars, 'x', true);
  assert.equal(outline.serialize(), 'x\n');
});

test('a done item far up restyles the runs of the deepest lines, and stops when it is done no more', () => {
  const outline = new Outline();
  const items = [];
  for (let i = 0; i < 3000; i++) items.push(outline.createItem(`- level ${i}${i === 2 ? ' @done' : ''}`));
  for (let i = items.length - 1; i > 0; i--) items[i - 1].appendChildren([items[i]]);
  outline.root.appendChildren([outline.createItem('- apart'), items[0]]);
  const sheet = new StyleSheet('item[data-done] run { color: red; }');
  const editor = new OutlineEditor(outline, sheet, null);
  const runOf = (item) => records(editor.getComputedStyleMetadataForItemIDs([item.id]))[0].runs[0].path;
  const apart = runOf(outline.root.firstChild);
  const deep = items.slice(-40).map(runOf);
  assert.ok(deep.every((path) => path !== apart && path === deep[0]), 'below the done item');
  assert.equal(runOf(items[1]), apart, 'above it');
  items[2].removeAttribute('data-done');
  for (const item of items.slice(-40).reverse()) assert.equal(runOf(item), apart, 'done no more');
  items[2500].setAttribute('data-done', '');
  assert.notEqual(runOf(items[2999]), apart);
  assert.equal(runOf(items[2499]), apart);
});

// The ancestors of the lines asked for are keyed by their type and tags read from their text
// when they are not parsed (a deep outline would otherwise keep a parse of each): read so, lines
// must be told apart as parsed ones are.
test('parents not parsed are told apart by their tags and values, as parsed ones are', () => {
  const text = '- p @v(1)\n\t- child\n- q @v(2) @v(1)\n\t- child\n- r @v(a\\)b)\n\t- child\n- s @w(2)\n\t- child\n- t @v(1)\n\t- child\n';
  const sheet = 'item[data-v="2"] > item { color: red; } item[data-v="a)b"] > item { color: blue; } item[data-w] > item { color: gray; }';
  const childPaths = (parse) => {
    const outline = new Outline();
    outline.replaceContentsWithSerialization(text);
    const editor = new OutlineEditor(outline, new StyleSheet(sheet), null);
    const parents = outline.root.children;
    if (parse) for (const parent of parents) assert.ok(parent.lineInfo);
    else assert.ok(parents.every((parent) => parent._info === null));
    return records(editor.getComputedStyleMetadataForItemIDs(parents.map((parent) => parent.firstChild.id))).map((r) => r.path);
  };
  const paths = childPaths(false);
  const [plain, red, blue, gray, same] = paths;
  assert.equal(new Set([plain, red, blue, gray]).size, 4, 'each parent\'s first "v" tag and its value, unescaped, count');
  assert.equal(same, plain);
  assert.deepEqual(childPaths(true), paths);
});

test('a tag on a project restyles its children, however many it has', () => {
  for (const count of [10, 6000]) {
    const children = [];
    for (let i = 0; i < count; i++) children.push(`\t- child ${i}`);
    const outline = new Outline();
    outline.replaceContentsWithSerialization(`P:\n${children.join('\n')}\n- after\n`);
    const editor = new OutlineEditor(outline, new StyleSheet('item[data-flag] > item { color: red; }'), null);
    const project = outline.root.firstChild;
    const shown = [project.firstChild, project.lastChild, outline.root.lastChild];
    const paths = () => records(editor.getComputedStyleMetadataForItemIDs(shown.map((item) => item.id))).map((r) => r.path);
    const [plain, , after] = paths();
    assert.deepEqual(paths(), [plain, plain, after]);
    project.setAttribute('data-flag', '');
    const [first, last, stays] = paths();
    assert.notEqual(first, plain, `${count} children: the first restyles`);
    assert.equal(last, first, `${count} children: the last restyles`);
    assert.equal(stays, after, `${count} children: the line after does not`);
  }
});

test('a project moved under another restyles its children, however many it has', () => {
  for (const count of [10, 6000]) {
    const children = [];
    for (let i = 0; i < count; i++) children.push(`\t- child ${i}`);
    const outline = new Outline();
    outline.replaceContentsWithSerialization(`Q:\nP:\n${children.join('\n')}\n`);
    const editor = new OutlineEditor(outline, new StyleSheet('item[depth="3"] { color: red; }'), null);
    const [q, p] = outline.root.children;
    const shown = [p.firstChild, p.lastChild];
    const paths = () => records(editor.getComputedStyleMetadataForItemIDs(shown.map((item) => item.id))).map((r) => r.path);
    const [before] = paths();
    assert.deepEqual(paths(), [before, before]);
    q.appendChildren([p]);
    const [first, last] = paths();
    assert.notEqual(first, before, `${count} children: the first restyles`);
    assert.equal(last, first, `${count} children: the last restyles`);
  }
});

test('lines built alike share one style element; lines that differ keep their own key paths', () => {
  const host = makeEditor('A:\n\t- x\n\t- y\n\t- z @due(2000-01-01)\n\t- w\n\t\tkid\nB:\n\t- v');
  const sheet = new StyleSheet('item[overdue] { color: red; } item[collapsed] { color: blue; } item[data-type=project] > item { font-style: italic; }');
  const asked = new Set();
  const keyPath = sheet.getComputedStyleKeyPathForElement.bind(sheet);
  sheet.getComputedStyleKeyPathForElement = (element) => {
    if (element.name === 'item') asked.add(element);
    return keyPath(element);
  };
  host.editor.styleSheet = sheet;
  const pathOf = () => {
    const ids = host.editor.getItemIDsInRange(0, host.proxy.text.length);
    const list = records(host.editor.getComputedStyleMetadataForItemIDs(ids));
    return (text) => list[ids.indexOf(host.outline.items.find((item) => item.text.startsWith(text)).id)].path;
  };
  let path = pathOf();
  // The projects, the plain tasks (under either project), the overdue task and the child.
  assert.equal(asked.size, 4);
  assert.equal(path('- v'), path('- x'));
  assert.notEqual(path('- z'), path('- x'), 'overdue');
  assert.notEqual(path('kid'), path('- x'), 'not a child of a project');
  host.editor.performCommand('outline-editor:fold', { item: find(host, '- w') });
  path = pathOf();
  assert.notEqual(path('- w'), path('- x'), 'folded');
  assert.equal(path('- y'), path('- x'));
});

test('lines under ancestors that no selector tells apart share elements, and keep the records of their own ancestors', () => {
  const sheets = [
    'item[data-done] run { color: red; } item[data-type=project] > item { font-style: italic; } ' +
      'item[data-flag] item:not([data-done]) { color: blue; } item:is([data-a="2"] > item) run { font-weight: bold; } ' +
      'item[data-done] item[data-flag] item { color: green; } item[collapsed] { color: gray; }',
    'item[depth="3"] { color: red; } item[data-flag] > item[depth="4"] run { color: blue; }',
  ];
  const tags = [' @done', ' @flag', ' @a(1)', ' @a(2)', ''];
  for (const text of sheets) {
    const sheet = new StyleSheet(text);
    // The same sheet without the classes of parents: each line's element nests in its own
    // ancestors' elements.
    const plain = { getComputedStyleKeyPathForElement: (element) => sheet.getComputedStyleKeyPathForElement(element) };
    for (let seed = 1; seed <= 12; seed++) {
      const next = random(seed);
      const pick = (list) => list[Math.floor(next() * list.length)];
      const lines = [];
      let depth = 0;
      for (let i = 0; i < 300; i++) {
        depth = Math.max(0, Math.min(depth + pick([-2, -1, 0, 1, 1, 1]), 12, i === 0 ? 0 : depth + 1));
        const body = pick(['- task', 'Project:', 'note']);
        lines.push(`${'\t'.repeat(depth)}${body} ${i}${pick(tags)}${pick(tags)}`);
      }
      const outline = new Outline();
      outline.replaceContentsWithSerialization(lines.join('\n'));
      const editor = new OutlineEditor(outline, sheet, null);
      const compare = (step) => {
        const ids = editor.getItemIDsInRange(0, editor.lines.chars);
        const reference = new StyleRecords(editor);
        reference.setSheet(plain);
        assert.deepEqual(editor.getComputedStyleMetadataForItemIDs(ids), reference.recordsFor(ids), `seed ${seed}, ${step}`);
      };
      compare('as read');
      for (let k = 0; k < 12; k++) {
        const items = outline.items;
        const item = pick(items);
        const step = pick(['tag', 'untag', 'fold', 'move']);
        if (step === 'tag') item.setAttribute(pick(['data-done', 'data-flag']), '');
        else if (step === 'untag') item.removeAttribute(pick(['data-done', 'data-flag']));
        else if (step === 'fold' && item.hasChildren) editor.performCommand('outline-editor:fold', { item });
        else if (step === 'move') {
          const to = pick(items);
          if (to !== item && !item.isAncestorOf(to)) to.appendChildren([item]);
        }
        compare(`${step} ${k}`);
      }
    }
  }
});

test('windows of one outline keep their own style records as they open, change sheets and close', () => {
  const outline = new Outline();
  // Lines alike under parents that only the blue sheet tells apart: with the red one they share
  // an element, whose parent is the first line's.
  outline.replaceContentsWithSerialization('Other:\n\t- x\nTop: @flag\n\t- x\n\t\t- y\n');
  const [other, top] = outline.root.children;
  const lines = [other.firstChild, top.firstChild, top.firstChild.firstChild];
  const red = new StyleSheet('item[data-done] run { color: red; }');
  const blue = new StyleSheet('item[data-flag] > item { color: blue; }');
  const pathsOf = (editor) => records(editor.getComputedStyleMetadataForItemIDs(lines.map((item) => item.id))).map((r) => `${r.path} ${r.runs[0].path}`);
  // What a window made afresh with that sheet answers.
  const fresh = (sheet) => {
    const editor = new OutlineEditor(outline, sheet, null);
    const paths = pathsOf(editor);
    editor.destroy();
    return paths;
  };
  const check = (windows, step) => {
    for (const [editor, sheet] of windows) assert.deepEqual(pathsOf(editor), fresh(sheet), step);
  };
  const first = new OutlineEditor(outline, red, null);
  const second = new OutlineEditor(outline, blue, null);
  check([[first, red], [second, blue]], 'opened');
  assert.notEqual(pathsOf(second)[1], pathsOf(second)[0], 'the blue sheet tells the parents apart');
  other.setAttribute('data-done', '');
  check([[first, red], [second, blue]], 'done');
  first.destroy();
  const third = new OutlineEditor(outline, red, null);
  other.setAttribute('data-flag', '');
  check([[third, red], [second, blue]], 'flagged, the first closed');
  third.styleSheet = blue;
  second.styleSheet = red;
  top.removeAttribute('data-flag');
  check([[second, red], [third, blue]], 'sheets swapped, flagged no more');
});

test('lines keep the records of their own tags among more kinds of tags than the style records share keys for', () => {
  // Thousands of sets of tags, more than the shared keys (which then start again), whose values
  // recur under other names; each line's path must be that of the rules its own tags match.
  const sheet = new StyleSheet('item[data-a="7"] { color: red; } item[data-b="7"] { font-style: italic; }');
  const names = [['a', 'b'], ['b', 'a'], ['c', 'b']];
  const lines = [];
  for (let i = 0; i < 6000; i++) {
    const [first, second] = names[i % 3];
    lines.push(i % 97 === 0 ? '- t' : `- t @${first}(${i % 50}) @${second}(${Math.floor(i / 50) % 40})`);
  }
  const outline = new Outline();
  outline.replaceContentsWithSerialization(lines.join('\n'));
  const editor = new OutlineEditor(outline, sheet, null);
  const items = outline.root.children;
  const expectedKind = (item) => `${item.getAttribute('data-a') === '7'} ${item.getAttribute('data-b') === '7'}`;
  for (const pass of ['first', 'again']) {
    const list = records(editor.getComputedStyleMetadataForItemIDs(items.map((item) => item.id)));
    const pathOfKind = new Map();
    const kindOfPath = new Map();
    list.forEach((record, k) => {
      const kind = expectedKind(items[k]);
      if (!pathOfKind.has(kind)) pathOfKind.set(kind, record.path);
      if (!kindOfPath.has(record.path)) kindOfPath.set(record.path, kind);
      assert.equal(record.path, pathOfKind.get(kind), `${pass}: ${items[k].text}`);
      assert.equal(kindOfPath.get(record.path), kind, `${pass}: ${items[k].text}`);
    });
    assert.equal(pathOfKind.size, 4, pass);
    editor.performCommand('outline-editor:fold', { item: items[0] });
  }
});
