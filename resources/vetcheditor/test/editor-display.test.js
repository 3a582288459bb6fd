import { test } from 'node:test';
import assert from 'node:assert/strict';
import { makeEditor } from './editor-harness.js';

const FIXTURE = [
  'Home:',
  '\t- paint fence @due(2024-05-01)',
  '\t- fix tap @done',
  '\t\tcall plumber',
  'Work:',
  '\t- report @today',
  '\t\t- draft',
  '\t\t- review @today',
  '\t- email',
  'loose note',
].join('\n');

const find = (host, text) => host.outline.items.find((item) => item.body === text || item.text === text);

// Each case: what to do, then the displayed lines (one tab per level below the top).
const cases = [
  ['nothing', () => {}, FIXTURE],
  ['fold a project', (h) => h.command('outline-editor:fold', { item: find(h, 'Work') }),
    'Home:\n\t- paint fence @due(2024-05-01)\n\t- fix tap @done\n\t\tcall plumber\nWork:\nloose note'],
  ['fold then expand', (h) => {
    h.command('outline-editor:fold', { item: find(h, 'Work') });
    h.command('outline-editor:fold', { item: find(h, 'Work') });
  }, FIXTURE],
  ['fold a leaf folds its parent', (h) => {
    h.select(h.displayed().indexOf('call plumber'));
    h.command('outline-editor:fold');
  }, 'Home:\n\t- paint fence @due(2024-05-01)\n\t- fix tap @done\nWork:\n\t- report @today\n\t\t- draft\n\t\t- review @today\n\t- email\nloose note'],
  ['collapse all', (h) => h.command('outline-editor:collapse-all'), 'Home:\nWork:\nloose note'],
  ['collapse all, expand all', (h) => {
    h.command('outline-editor:collapse-all');
    h.command('outline-editor:expand-all');
  }, FIXTURE],
  ['collapse all, expand one level', (h) => {
    h.command('outline-editor:collapse-all');
    h.select(h.displayed().indexOf('Work'));
    h.command('outline-editor:expand');
  }, 'Home:\nWork:\n\t- report @today\n\t- email\nloose note'],
  ['hoist', (h) => {
    h.select(h.displayed().indexOf('Work'));
    h.command('outline-editor:hoist');
  }, '- report @today\n\t- draft\n\t- review @today\n- email'],
  ['hoist, unhoist', (h) => {
    h.select(h.displayed().indexOf('Work'));
    h.command('outline-editor:hoist');
    h.command('outline-editor:unhoist');
  }, FIXTURE],
  ['focus', (h) => h.command('outline-editor:focus-in', { item: find(h, '- report @today') }),
    '- report @today\n\t- draft\n\t- review @today'],
  ['focus, focus out', (h) => {
    h.command('outline-editor:focus-in', { item: find(h, '- draft') });
    h.command('outline-editor:focus-out');
  }, '- report @today\n\t- draft\n\t- review @today'],
  ['filter', (h) => { h.editor.itemPathFilter = '@today'; },
    'Work:\n\t- report @today\n\t\t- review @today'],
  ['filter by text', (h) => { h.editor.itemPathFilter = 'plumber'; }, 'Home:\n\t- fix tap @done\n\t\tcall plumber'],
  ['filter matching nothing', (h) => { h.editor.itemPathFilter = '@nothing'; }, ''],
  ['filter, then clear it', (h) => {
    h.editor.itemPathFilter = '@today';
    h.editor.itemPathFilter = '';
  }, FIXTURE],
  ['filter and a folded match', (h) => {
    h.command('outline-editor:fold', { item: find(h, '- report @today') });
    h.editor.itemPathFilter = '@today';
  }, 'Work:\n\t- report @today'],
  ['filter unhoists by default', (h) => {
    h.editor.hoistedItem = find(h, 'Work');
    h.editor.itemPathFilter = '@done';
  }, 'Home:\n\t- fix tap @done'],
  ['filter in a focused item it does not show', (h) => {
    h.editor.restorableState = { ...h.editor.restorableState, focusedPath: [0], itemPathFilter: '@today' };
  }, 'Home:'],
  ['filter, then reveal an item it hid', (h) => {
    h.editor.itemPathFilter = '@today';
    h.editor.reveal(find(h, '- draft'));
  }, 'Work:\n\t- report @today\n\t\t- draft\n\t\t- review @today'],
  ['filter after items were added, moved and removed', (h) => {
    h.outline.root.appendChildren([h.outline.createItem('- new @today')]);
    find(h, '- report @today').appendChildren([find(h, '- fix tap @done')]);
    find(h, '- email').removeFromParent();
    h.editor.itemPathFilter = '@today';
  }, 'Work:\n\t- report @today\n\t\t- review @today\n- new @today'],
  ['editor state all at once', (h) => {
    h.editor.editorState = { hoistedItem: find(h, 'Work'), focusedItem: undefined, itemPathFilter: undefined };
  }, '- report @today\n\t- draft\n\t- review @today\n- email'],
];

test('display states give the expected lines', () => {
  for (const [name, act, expected] of cases) {
    const host = makeEditor(FIXTURE);
    act(host);
    host.check();
    assert.equal(host.displayedOutline(), expected, name);
  }
});

test('hoisting keeps the filter only when the preference says so', async () => {
  const { Vetch } = await import('../src/app/vetch.js');
  const host = makeEditor(FIXTURE);
  host.editor.itemPathFilter = '@today';
  host.select(0);
  host.command('outline-editor:hoist');
  assert.equal(host.editor.itemPathFilter, '');
  Vetch.preferences.nativePreferences = { getPreference: (key) => key.startsWith('BMaintain') };
  try {
    const kept = makeEditor(FIXTURE);
    kept.editor.hoistedItem = find(kept, 'Work');
    kept.editor.itemPathFilter = '@today';
    assert.equal(kept.editor.hoistedItem, find(kept, 'Work'), 'the hoist stays');
    kept.editor.focusedItem = find(kept, '- report @today');
    assert.equal(kept.editor.itemPathFilter, '@today', 'the filter stays');
    assert.equal(kept.displayedOutline(), '- report @today\n\t- review @today');
  } finally {
    Vetch.preferences.nativePreferences = undefined;
  }
});

test('edits below a filter stay shown until the search is refreshed', () => {
  const host = makeEditor(FIXTURE);
  host.editor.itemPathFilter = '@today';
  const line = host.displayed().indexOf('- review @today');
  host.edit(line + '- review '.length, '@today'.length, 'x');
  host.select(line + '- review x'.length);
  host.command('outline-editor:newline');
  host.type('new');
  assert.equal(host.displayedOutline(), 'Work:\n\t- report @today\n\t\t- review x\n\t\t- new');
  host.command('outline-editor:refresh-search');
  assert.equal(host.displayedOutline(), 'Work:\n\t- report @today');
});

test('subscriptions fire once per change, after the display, and stop when disposed', () => {
  const host = makeEditor(FIXTURE);
  const seen = [];
  const editor = host.editor;
  const a = editor.onDidChangeHoistedItem(() => seen.push(['hoisted', editor.firstDisplayedItem?.text]));
  editor.onDidChangeFocusedItem(() => seen.push(['focused', editor.firstDisplayedItem?.text]));
  editor.onDidChangeItemPathFilter(() => seen.push(['filter', editor.itemPathFilter, editor.firstDisplayedItem?.text]));
  editor.editorState = { hoistedItem: find(host, 'Work'), focusedItem: find(host, '- email'), itemPathFilter: undefined };
  editor.itemPathFilter = '@done';
  a.dispose();
  a.dispose();
  editor.hoistedItem = find(host, 'Home');
  assert.deepEqual(seen, [
    ['hoisted', '- email'], ['focused', '- email'],
    ['hoisted', 'Home:'], ['focused', 'Home:'], ['filter', '@done', 'Home:'],
    ['filter', '', '- paint fence @due(2024-05-01)'],
  ]);
});

test('a removed hoisted or focused item leaves the view on the nearest remaining place', () => {
  const host = makeEditor(FIXTURE);
  const report = find(host, '- report @today');
  host.editor.editorState = { hoistedItem: find(host, 'Work'), focusedItem: find(host, '- draft') };
  report.removeFromParent();
  host.check();
  assert.equal(host.editor.hoistedItem, find(host, 'Work'));
  assert.equal(host.editor.focusedItem, undefined);
  assert.equal(host.displayedOutline(), '- email');
});

test('two editors on one outline keep their own views and both follow every change', () => {
  const one = makeEditor(FIXTURE);
  const two = makeEditor('', { outline: one.outline });
  two.command('outline-editor:fold', { item: find(two, 'Home') });
  two.editor.hoistedItem = one.outline.root;
  one.select(one.displayed().indexOf('- email') + 7);
  one.command('outline-editor:newline');
  one.type('call');
  one.command('outline-editor:move-lines-right');
  two.check();
  assert.equal(two.displayedOutline(), 'Home:\nWork:\n\t- report @today\n\t\t- draft\n\t\t- review @today\n\t- email\n\t\t- call\nloose note');
  two.select(two.displayed().indexOf('loose'));
  two.type('very ');
  one.check();
  assert.ok(one.displayed().endsWith('very loose note\n'));
  one.command('outline-editor:undo');
  two.check();
  one.command('outline-editor:undo');
  one.command('outline-editor:undo');
  two.check();
  assert.equal(two.outline.serialize(), one.outline.serialize());
  one.editor.destroy();
  one.outline.items[0].text = 'Home again:';
  two.check();
});
