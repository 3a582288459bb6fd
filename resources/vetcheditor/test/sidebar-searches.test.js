import { test } from 'node:test';
import assert from 'node:assert/strict';
import { makeSidebar, entries, dump } from './sidebar-support.js';

const FIXTURE = `Work:
	- draft @flag
Due soon @search(@due)
Last
`;

const searchTitles = (sidebar) => sidebar.searchesGroup.children.map((e) => e.title);

function setUp() {
  const s = makeSidebar(FIXTURE, { searches: 'Flagged @search(@flag)\nOld @search(old)\n' });
  s.selections = 0;
  s.sidebar.onDidChangeSelection(() => s.selections++);
  return s;
}

test('a new embedded search is the last top-level item of the document, chosen at once', () => {
  const s = setUp();
  s.sidebar.createSearchItem('Tasks', '//task not @done', true, '');
  assert.equal(s.outline.root.lastChild.text, 'Tasks @search(//task not @done)');
  assert.deepEqual(searchTitles(s.sidebar), ['Due soon', 'Tasks', 'Flagged', 'Old']);
  const entry = s.sidebar.selectedItem;
  assert.equal(entry.title, 'Tasks');
  assert.equal(s.sidebar.searchItemForID(entry.id), s.outline.root.lastChild);
  assert.equal(s.editor.itemPathFilter, '//task not @done');
  assert.equal(s.selections, 1);
  // One undo step removes it; the selection moves off the vanished entry.
  s.outline.undo();
  assert.equal(s.outline.root.lastChild.body, 'Last');
  assert.deepEqual(searchTitles(s.sidebar), ['Due soon', 'Flagged', 'Old']);
  assert.equal(s.sidebar.selectedItem, s.sidebar.homeItem);
});

test('a new search goes after the reference search in its outline, else at the end', () => {
  // [embedded, reference title or "", expected document searches, expected configured searches]
  const cases = [
    [false, '', ['Due soon'], ['Flagged', 'Old', 'New']],
    [false, 'Flagged', ['Due soon'], ['Flagged', 'New', 'Old']],
    [false, 'Due soon', ['Due soon'], ['Flagged', 'Old', 'New']],
    [true, 'Due soon', ['Due soon', 'New'], ['Flagged', 'Old']],
    [true, 'Flagged', ['Due soon', 'New'], ['Flagged', 'Old']],
  ];
  for (const [embedded, reference, inDocument, configured] of cases) {
    const s = setUp();
    const id = reference ? entries(s.sidebar).get(reference).id : '';
    s.sidebar.createSearchItem('New', 'n', embedded, id);
    const name = `${embedded} ${reference}`;
    assert.deepEqual(s.searchesOutline.items.map((i) => i.body), configured, name);
    assert.deepEqual(searchTitles(s.sidebar), [...inDocument, ...configured], name);
    assert.equal(s.sidebar.selectedItem.title, 'New', name);
  }
  // A label that reads as a project still stores the query; the "New Search" reference may
  // be the searches group itself.
  const s = setUp();
  s.sidebar.createSearchItem('Odd: label', 'x', true, 'searches');
  assert.equal(s.sidebar.searchItemForID(s.sidebar.selectedItem.id).getAttribute('data-search'), 'x');
});

test('updating a search changes label and query, and moves it when embedded changes', () => {
  const s = setUp();
  const due = entries(s.sidebar).get('Due soon');
  s.sidebar.selectedItem = due.id;
  s.sidebar.updateSearchItem(due.id, 'Overdue', '@due < today', true);
  assert.equal(s.outline.items.find((i) => i.body === 'Overdue').getAttribute('data-search'), '@due < today');
  assert.equal(s.sidebar.selectedItem.title, 'Overdue');
  assert.equal(s.editor.itemPathFilter, '@due < today');

  // To the configuration outline and back; the storing item and its entry id stay.
  const item = s.sidebar.searchItemForID(due.id);
  s.sidebar.updateSearchItem(due.id, 'Overdue', '@due < today', false);
  assert.equal(s.searchesOutline.root.lastChild, item);
  assert.deepEqual(searchTitles(s.sidebar), ['Flagged', 'Old', 'Overdue']);
  assert.equal(s.sidebar.selectedItem.id, due.id);
  s.sidebar.updateSearchItem(due.id, 'Overdue', '@due < today', true);
  assert.equal(s.outline.root.lastChild, item);
  assert.deepEqual(searchTitles(s.sidebar), ['Overdue', 'Flagged', 'Old']);

  // Unknown ids change nothing.
  const before = s.outline.serialize();
  s.sidebar.updateSearchItem('search:nope', 'x', 'y', true);
  assert.equal(s.outline.serialize(), before);
});

test('saved searches follow both outlines, whoever edits them', () => {
  const s = setUp();
  const items = s.mirror.notifications;
  s.searchesOutline.items[1].removeFromParent();
  s.outline.items.find((i) => i.body === 'Last').setAttribute('data-search', 'last');
  s.outline.items.find((i) => i.body === 'draft').setAttribute('data-search', '');
  assert.deepEqual(searchTitles(s.sidebar), ['draft', 'Due soon', 'Last', 'Flagged']);
  assert.equal(s.mirror.notifications, items + 3);
  // A search is also a project: two entries, two ids.
  s.outline.items.find((i) => i.body === 'Work').setAttribute('data-search', 'w');
  const work = s.outline.items.find((i) => i.body === 'Work');
  assert.match(dump(s.sidebar.projectsGroup, { ids: true }), new RegExp(`project Work #${work.id}`));
  assert.equal(s.sidebar.searchItemForID(`search:${work.id}`), work);
  // searchItemForID takes a storing item's bare id too.
  assert.equal(s.sidebar.searchItemForID(work.id), work);
  assert.equal(s.sidebar.searchItemForID('nope'), undefined);
});
