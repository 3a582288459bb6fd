import { test } from 'node:test';
import assert from 'node:assert/strict';
import { makeSidebar, entries } from './sidebar-support.js';
import { OutlineSidebar } from '../src/index.js';

const FIXTURE = `Inbox:
	- call bob @due
Work:
	Alpha:
		- draft @flag
	- review @today
Due soon @search(@due)
Flag view @search(@flag)
Due again @search(@due)
`;

const find = (outline, body) => outline.items.find((item) => item.body === body);

function setUp(options) {
  const s = makeSidebar(FIXTURE, options);
  s.byTitle = entries(s.sidebar);
  s.events = [];
  s.sidebar.onDidChangeSelection(() => s.events.push(`selection ${s.sidebar.selectedItem.title}`));
  s.sidebar.onDidChangeItems(() => s.events.push('items'));
  s.state = () => {
    const { hoistedItem, focusedItem, itemPathFilter } = s.editor;
    return [hoistedItem === s.outline.root ? 'root' : hoistedItem.body, focusedItem?.body, itemPathFilter];
  };
  return s;
}

test('choosing an entry puts the editor in its state', () => {
  const s = setUp();
  assert.equal(s.sidebar.selectedItem, s.sidebar.homeItem);
  // [entry title, editor state after choosing it]
  const cases = [
    ['Alpha', ['Alpha', undefined, '']],
    ['Due soon', ['root', undefined, '@due']], // a new filter unhoists
    ['@today', ['root', undefined, '@today']],
    ['Inbox', ['Inbox', undefined, '']],
    ['Home', ['root', undefined, '']],
  ];
  for (const [title, state] of cases) {
    s.sidebar.selectedItem = s.byTitle.get(title).id;
    assert.deepEqual(s.state(), state, title);
    assert.equal(s.sidebar.selectedItem, s.byTitle.get(title), title);
  }
  assert.deepEqual(s.events, cases.map(([title]) => `selection ${title}`));

  // The same entry again applies it again, without a selection change.
  s.editor.focusedItem = find(s.outline, 'draft');
  s.events.length = 0;
  s.sidebar.selectedItem = 'Vetch';
  assert.deepEqual(s.state(), ['root', undefined, '']);
  assert.deepEqual(s.events, []);

  // Groups, the root, unknown ids and non-strings select nothing.
  for (const id of ['projects', 'searches', 'tags', 'sidebar-root', 'nope', 'search:nope', '@nope', undefined, 7]) {
    s.sidebar.selectedItem = id;
    assert.equal(s.sidebar.selectedItem, s.sidebar.homeItem, String(id));
  }
});

test('choosing a project keeps the filter when the preference says so', () => {
  const s = setUp({ preferences: { BMaintainItemPathFilterWhenHoisting: true } });
  s.editor.itemPathFilter = 'draft';
  s.sidebar.selectedItem = s.byTitle.get('Work').id;
  assert.deepEqual(s.state(), ['Work', undefined, 'draft']);
  s.sidebar.selectedItem = 'Vetch';
  assert.deepEqual(s.state(), ['root', undefined, '']);
});

test('the selection follows the editor: a new place prefers a project, a new filter a search or tag', () => {
  const s = setUp();
  const { editor, outline } = s;
  // [change of the editor, selected title afterwards]
  const steps = [
    ['hoist Work', () => { editor.hoistedItem = find(outline, 'Work'); }, 'Work'],
    ['focus a project inside', () => { editor.focusedItem = find(outline, 'Alpha'); }, 'Alpha'],
    ['focus a task', () => { editor.focusedItem = find(outline, 'draft'); }, 'Home'],
    ['filter by a saved query', () => { editor.editorState = { itemPathFilter: '@due' }; }, 'Due soon'],
    ['filter by a tag', () => { editor.itemPathFilter = '@today'; }, '@today'],
    ['hoist, keeping the filter', () => {
      editor.editorState = { hoistedItem: find(outline, 'Inbox'), itemPathFilter: '@today' };
    }, 'Inbox'],
    ['a filter nothing stands for', () => { editor.itemPathFilter = 'bob'; }, 'Home'],
    ['filter cleared', () => { editor.itemPathFilter = ''; }, 'Home'],
  ];
  for (const [name, change, title] of steps) {
    change();
    assert.equal(s.sidebar.selectedItem.title, title, name);
  }
  // One notification per change of the selected entry, none for the others.
  assert.deepEqual(s.events, ['selection Work', 'selection Alpha', 'selection Home', 'selection Due soon',
    'selection @today', 'selection Inbox', 'selection Home']);

  // Of two searches with the same query, the chosen one stays chosen.
  s.sidebar.selectedItem = s.byTitle.get('Due again').id;
  editor.editorState = { focusedItem: find(outline, 'draft'), itemPathFilter: '@due' };
  assert.equal(s.sidebar.selectedItem.title, 'Due again');
});

test('a selection that leaves the tree moves to the entry of the editor\'s state', () => {
  const s = setUp();
  const { outline, editor } = s;
  s.sidebar.selectedItem = s.byTitle.get('Alpha').id;
  s.events.length = 0;
  // The editor moves out of the removed project to its parent; the sidebar follows.
  find(outline, 'Alpha').removeFromParent();
  assert.deepEqual(s.state(), ['Work', undefined, '']);
  assert.deepEqual(s.events, ['selection Work', 'items']);
  // Undo brings the project back with its id.
  outline.undo();
  editor.hoistedItem = find(outline, 'Alpha');
  assert.equal(s.sidebar.selectedItem.id, s.byTitle.get('Alpha').id);

  // A selected saved search whose item goes: the filter stays, so its twin is selected.
  s.sidebar.selectedItem = s.byTitle.get('Due soon').id;
  s.events.length = 0;
  find(outline, 'Due soon').removeFromParent();
  assert.equal(editor.itemPathFilter, '@due');
  assert.deepEqual(s.events, ['items', 'selection Due again']);
});

test('single and double actions re-apply the selection; a double click on a place focuses the editor', () => {
  const s = setUp();
  const { editor, proxy } = s;
  // A filter no entry stands for leaves home selected; a click on home clears it.
  editor.itemPathFilter = 'bob';
  assert.equal(s.sidebar.selectedItem, s.sidebar.homeItem);
  s.sidebar.singleAction();
  assert.deepEqual(s.state(), ['root', undefined, '']);
  assert.equal(proxy.focusCalls, 0);
  s.sidebar.doubleAction();
  assert.equal(proxy.focusCalls, 1);
  s.sidebar.selectedItem = s.byTitle.get('Inbox').id;
  s.sidebar.doubleAction();
  assert.equal(proxy.focusCalls, 2);
  s.sidebar.selectedItem = '@flag';
  s.sidebar.doubleAction();
  assert.equal(proxy.focusCalls, 2);
  assert.equal(editor.itemPathFilter, '@flag');
});

test('type-select matches titles by prefix, ignoring case, with "@" optional for tags', () => {
  const s = setUp();
  const id = (title) => s.byTitle.get(title).id;
  const ids = ['Vetch', id('Inbox'), id('Alpha'), id('Due soon'), '@due', '@flag', 'projects', 'missing'];
  // [search text, expected title or null]
  const cases = [
    ['in', 'Inbox'], ['ALP', 'Alpha'], ['du', 'Due soon'], ['@du', '@due'], ['fl', '@flag'],
    ['', 'Home'], ['zzz', null], ['proj', 'Projects'],
  ];
  for (const [text, title] of cases) {
    assert.equal(s.sidebar.matchItemFromIDs(ids, text)?.title ?? null, title, text);
  }
  assert.equal(s.sidebar.matchItemFromIDs([id('Alpha'), id('Inbox')], 'a').title, 'Alpha');
  assert.equal(s.sidebar.matchItemFromIDs([], 'a'), null);
  assert.equal(s.sidebar.matchItemFromIDs(undefined, 'a'), null);
});

// A window makes its sidebar after the editor took the restored view state: the new sidebar
// selects what one made before would have come to by following the restore.
test('a sidebar made over a restored view selects what following the restore would have', () => {
  const states = [ // Work is the second top-level item
    { hoistedPath: [1] },
    { itemPathFilter: '@flag' },
    { hoistedPath: [1], itemPathFilter: '@flag' },
    { hoistedPath: [1], itemPathFilter: '@today' },
    { hoistedPath: [1], itemPathFilter: '@nothing' },
  ];
  for (const state of states) {
    const followed = setUp();
    const later = setUp();
    later.sidebar.destroy();
    for (const s of [followed, later]) s.editor.restorableState = { ...s.editor.restorableState, ...state };
    const made = new OutlineSidebar(later.editor, {
      searchesOutline: later.searchesOutline, tagsOutline: later.tagsOutline, preferences: { get() {} },
    });
    assert.equal(made.selectedItem.title, followed.sidebar.selectedItem.title, JSON.stringify(state));
  }
});
