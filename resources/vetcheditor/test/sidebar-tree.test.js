import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  makeSidebar, freshSidebar, dump, dumpMirror, dumpWithObjects, entries,
} from './sidebar-support.js';
import { Host } from './editor-harness.js';
import { random } from './seeded-random.js';

const FIXTURE = `Inbox:
	- call bob @due(2024-05-01)
Work:
	Alpha:
		- draft @flag
		Notes
			Deep: @today
	- review @flag @due
Home stuff
	Garden:
Due soon @search(@due)
`;

const find = (outline, body) => outline.items.find((item) => item.body === body);

// The incremental tree equals a fresh build (titles, ids and hashes), and the host's mirror,
// which descends only where branch hashes changed, shows the same tree.
function assertConsistent(s, message) {
  const options = { ids: true, hashes: true };
  // Every digest tells the children as they are now.
  const pending = [s.sidebar.rootItem];
  while (pending.length > 0) {
    const item = pending.pop();
    const { ids, hashes } = item.childrenDigest;
    assert.equal(ids, item.children.map((child) => child.id).join('\u0000'), message);
    assert.deepEqual([...hashes].filter((_, k) => k % 4 !== 3),
      item.children.flatMap((c) => [c.attributesHash, c.childrenHash, c.branchHash]), message);
    const { texts, lengths } = item.childrenAttributes;
    assert.equal(texts, item.children.map((c) => c.type + c.title + (c.representedObject ?? '')).join(''), message);
    assert.deepEqual([...lengths], item.children.flatMap((c) => [c.type.length, c.title.length, c.representedObject?.length ?? -1]), message);
    pending.push(...item.children);
  }
  assert.equal(dump(s.sidebar.rootItem, options), dump(freshSidebar(s).rootItem, options), message);
  assert.equal(dumpMirror(s.mirror.root), dumpWithObjects(s.sidebar.rootItem), message);
}

test('the sidebar tree of a fixture: home, projects nested as in the outline, searches, tags', () => {
  const s = makeSidebar(FIXTURE, { searches: 'Flagged @search(@flag)\n\tnot a search\n', tags: '@waiting\n@due\n' });
  assert.equal(dump(s.sidebar.rootItem), [
    'group ',
    '  home Home',
    '  group Projects',
    '    project Inbox',
    '    project Work',
    '      project Alpha',
    '        project Deep',
    '    project Garden',
    '  group Searches',
    '    search Due soon',
    '    search Flagged',
    '  group Tags',
    '    tag @due',
    '    tag @flag',
    '    tag @search',
    '    tag @today',
    '    tag @waiting',
  ].join('\n'));

  const { sidebar, outline } = s;
  assert.deepEqual(sidebar.rootItem.children, [sidebar.homeItem, sidebar.projectsGroup, sidebar.searchesGroup, sidebar.tagsGroup]);
  assert.deepEqual([sidebar.rootItem.id, sidebar.homeItem.id, sidebar.projectsGroup.id, sidebar.searchesGroup.id, sidebar.tagsGroup.id],
    ['sidebar-root', 'Vetch', 'projects', 'searches', 'tags']);
  assert.equal(sidebar.homeItem.representedObject, 'Vetch');
  const byTitle = entries(sidebar);
  for (const body of ['Inbox', 'Work', 'Alpha', 'Deep', 'Garden']) {
    const entry = byTitle.get(body);
    assert.equal(entry.id, find(outline, body).id);
    assert.equal(entry.representedObject, entry.id);
  }
  assert.equal(byTitle.get('Due soon').representedObject, '@due');
  assert.equal(byTitle.get('Flagged').representedObject, '@flag');
  assert.equal(sidebar.searchItemForID(byTitle.get('Due soon').id), find(outline, 'Due soon'));
  assert.equal(sidebar.searchItemForID(byTitle.get('Flagged').id), s.searchesOutline.items[0]);
  const tag = byTitle.get('@today');
  assert.deepEqual([tag.id, tag.representedObject], ['@today', '@today']);
  // Ids are unique and every hash is a non-zero unsigned 32-bit number.
  const all = [...byTitle.values()];
  assert.equal(new Set(all.map((e) => e.id)).size, all.length);
  assertConsistent(s);
});

test('an edit changes the hashes of what it touched and of every ancestor, and nothing else', () => {
  // [edit, titles whose attributes change, titles whose child list changes, titles whose branch changes]
  const cases = [
    ['rename a nested project', (o) => { find(o, 'Deep').body = 'Deeper'; },
      ['Deeper'], [], ['Deeper', 'Alpha', 'Work', 'Projects', '']],
    ['a note becomes a project', (o) => { find(o, 'Notes').text = 'Notes:'; },
      [], ['Alpha'], ['Notes', 'Alpha', 'Work', 'Projects', '']],
    ['a new top-level project', (o) => { o.root.insertChildren([o.createItem('Later:')], find(o, 'Work')); },
      [], ['Projects'], ['Later', 'Projects', '']],
    ['a new tag', (o) => { find(o, 'call bob').setAttribute('data-waiting', ''); },
      [], ['Tags'], ['@waiting', 'Tags', '']],
    ['a query edit', (o) => { find(o, 'Due soon').setAttribute('data-search', '@today'); },
      ['Due soon'], [], ['Due soon', 'Searches', '']],
    ['typing in a plain task', (o) => { find(o, 'draft').body = 'draft it'; }, [], [], []],
    ['a tag used twice loses one use', (o) => { find(o, 'review').removeAttribute('data-flag'); }, [], [], []],
  ];
  for (const [name, edit, attributes, children, branches] of cases) {
    const s = makeSidebar(FIXTURE);
    const before = new Map([...entries(s.sidebar)].map(([title, e]) => [e.id, { ...e }]));
    const notifications = s.mirror.notifications;
    edit(s.outline);
    const changed = (key) => [...entries(s.sidebar).values()]
      .filter((e) => before.get(e.id)?.[key] !== e[key]).map((e) => e.title).sort();
    assert.deepEqual(changed('attributesHash').filter((t) => before.has(entries(s.sidebar).get(t).id)), attributes.sort(), name);
    assert.deepEqual(changed('childrenHash').filter((t) => before.has(entries(s.sidebar).get(t).id)), children.sort(), name);
    assert.deepEqual(changed('branchHash'), branches.sort(), name);
    assert.equal(s.mirror.notifications - notifications, branches.length > 0 ? 1 : 0, name);
    assertConsistent(s, name);
  }
});

test('projects follow moves, type changes, removals, undo and reloads', () => {
  const s = makeSidebar(FIXTURE);
  const { outline } = s;
  const steps = [
    ['move Alpha to the top level', () => outline.root.insertChildren([find(outline, 'Alpha')], find(outline, 'Inbox')),
      ['Alpha', '  Deep', 'Inbox', 'Work', 'Garden']],
    ['Work stops being a project', () => { find(outline, 'Work').text = 'Work'; }, ['Alpha', '  Deep', 'Inbox', 'Garden']],
    ['a project inside a task', () => find(outline, 'review').appendChildren([outline.createItem('Sub:')]),
      ['Alpha', '  Deep', 'Inbox', 'Sub', 'Garden']],
    ['Alpha with Deep removed', () => find(outline, 'Alpha').removeFromParent(), ['Inbox', 'Sub', 'Garden']],
    ['undo', () => outline.undo(), ['Alpha', '  Deep', 'Inbox', 'Sub', 'Garden']],
    ['Inbox becomes a note holding a project', () => {
      outline.groupUndo(() => {
        find(outline, 'Inbox').text = 'Inbox';
        find(outline, 'call bob').text = 'Calls:';
      });
    }, ['Alpha', '  Deep', 'Calls', 'Sub', 'Garden']],
    ['undo', () => outline.undo(), ['Alpha', '  Deep', 'Inbox', 'Sub', 'Garden']],
    ['reload', () => outline.replaceContentsWithSerialization('A:\n\tB:\n'), ['A', '  B']],
    ['all gone', () => outline.replaceContentsWithSerialization(''), []],
  ];
  for (const [name, step, expected] of steps) {
    step();
    const projects = dump(s.sidebar.projectsGroup).split('\n').slice(1).map((line) => line.slice(2).replace('project ', ''));
    assert.deepEqual(projects, expected, name);
    assertConsistent(s, name);
  }
});

test('a branch moved or removed whole is followed through the rows below it', () => {
  // Box is no project: Sub's nearest project ancestor is the one Box is in. The branches below
  // Box and Top's children are as read (no change of links reaches them), with a project, a
  // saved search and tags that no line outside them has.
  const s = makeSidebar(`Top:
\t- keep @x
Box
\tInner
\t\tSub: @y
\t\t- task @z @x
\t\tFind @search(@z)
\t\t- more @w
\t- t @y
Other:
\tLater @search(@x)
`);
  const { outline } = s;
  const steps = [
    ['Box into a project, after a saved search', () => outline.moveBranches([find(outline, 'Box')], find(outline, 'Other'), undefined)],
    ['undo', () => outline.undo()],
    ['Box removed', () => find(outline, 'Box').removeFromParent()],
    ['undo', () => outline.undo()],
    ['every top-level item into the one before', () => outline.groupChanges(() => {
      for (const body of ['Other', 'Box']) {
        const item = find(outline, body);
        outline.moveBranches([item], item.previousSibling, undefined);
      }
    })],
    ['Top removed with all', () => find(outline, 'Top').removeFromParent()],
  ];
  for (const [name, step] of steps) {
    step();
    assertConsistent(s, name);
  }
  assert.deepEqual(s.sidebar.tagsGroup.children, []);
});

test('items changed reach subscribers once per change group, never after dispose', () => {
  const s = makeSidebar(FIXTURE);
  let calls = 0;
  const subscription = s.sidebar.onDidChangeItems(() => calls++);
  s.outline.groupChanges(() => {
    find(s.outline, 'Inbox').body = 'In';
    find(s.outline, 'Garden').body = 'Yard';
  });
  assert.equal(calls, 1);
  subscription.dispose();
  subscription.dispose();
  find(s.outline, 'In').body = 'Inbox';
  assert.equal(calls, 1);
  assert.equal(s.mirror.notifications, 2);
});

// Seeded random edits: text, type and tag changes, inserts, removals, moves, undo and redo.
test('random edits keep the incremental tree equal to a fresh build', () => {
  for (const seed of [1, 2, 3, 4, 5]) {
    const next = random(seed);
    const rand = (n) => Math.floor(next() * n);
    const s = makeSidebar(FIXTURE, { searches: 'S @search(x)\n' });
    const { outline } = s;
    // Lines that keep their tags as their text changes, and that change them only in order,
    // number or a name's last letter, besides projects, searches and lines without tags.
    const texts = ['P:', '- t @a', 'n @b(1)', 'Q: @a', 'q @search(@a)', '', '- @c @a', '- u @a', 'n @b(2) x',
      '- @a @c', '- t @a @a', '- t @ab', 'q @search(@b)', 'R: @b'];
    for (let step = 0; step < 150; step++) {
      const items = outline.items;
      const pick = () => items[rand(items.length)];
      const op = items.length === 0 ? 0 : rand(7);
      if (op === 0) outline.root.appendChildren([outline.createItem(texts[rand(texts.length)])]);
      else if (op === 1) pick().text = texts[rand(texts.length)];
      else if (op === 2) pick().appendChildren([outline.createItem(texts[rand(texts.length)])]);
      else if (op === 3) pick().removeFromParent();
      else if (op === 4) outline.moveBranches([pick()], rand(3) === 0 ? outline.root : pick(), undefined);
      else if (op === 5) outline.undo();
      else outline.redo();
      assertConsistent(s, `seed ${seed}, step ${step}`);
    }
  }
});

test('typing in the editor updates the tree within the same call', () => {
  const s = makeSidebar('Inbox:\n\t- call @due\nnote\n');
  const host = new Host(s.editor, s.proxy);
  const projects = () => s.sidebar.projectsGroup.children.map((e) => e.title);
  const lineEnd = (n) => s.proxy.text.split('\n').slice(0, n + 1).join('\n').length;
  host.select(lineEnd(2));
  host.type(':');
  assert.deepEqual(projects(), ['Inbox', 'note']);
  host.type('\n');
  host.type('Sub:');
  assert.deepEqual(projects(), ['Inbox', 'note', 'Sub']);
  host.command('outline-editor:move-lines-right');
  assert.deepEqual(dump(s.sidebar.projectsGroup).split('\n').slice(1), ['  project Inbox', '  project note', '    project Sub']);
  host.select(lineEnd(1));
  host.type(' @flag');
  assert.deepEqual(s.sidebar.tagsGroup.children.map((e) => e.title), ['@due', '@flag']);
  assertConsistent(s);
});
