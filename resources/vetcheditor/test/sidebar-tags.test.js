import { test } from 'node:test';
import assert from 'node:assert/strict';
import { makeSidebar, load } from './sidebar-support.js';
import { OutlineCatalog } from '../src/sidebar/catalog.js';
import { SidebarItem } from '../src/sidebar/sidebar-item.js';
import { random } from './seeded-random.js';

const tagTitles = (sidebar) => sidebar.tagsGroup.children.map((e) => e.title);

test('the tags group lists every tag of the document and of the configuration, sorted, once', () => {
  const s = makeSidebar('- a @Zeta @beta @beta\n- b @alpha(1) @zeta\n', { tags: '@alpha\n@gamma @Beta\n' });
  assert.deepEqual(tagTitles(s.sidebar), ['@alpha', '@Beta', '@beta', '@gamma', '@Zeta', '@zeta']);
  // The last use of a tag takes it away; a configured one stays.
  s.outline.items[0].removeFromParent();
  assert.deepEqual(tagTitles(s.sidebar), ['@alpha', '@Beta', '@gamma', '@zeta']);
  s.tagsOutline.items[1].text = '@delta';
  assert.deepEqual(tagTitles(s.sidebar), ['@alpha', '@delta', '@zeta']);
  for (const entry of s.sidebar.tagsGroup.children) {
    assert.deepEqual([entry.type, entry.id, entry.representedObject], ['tag', entry.title, entry.title]);
  }
});

test('tag completion: titles beginning with the partial tag; an exact one only when used more than once', () => {
  const text = '- a @due @dueling @text @caf\u00e9\n- b @due @duo\n- c @dueling @caf\u00e9\n';
  const s = makeSidebar(text, { tags: '@dusk\n' });
  // [partial, expected]
  const cases = [
    [undefined, ['@café', '@due', '@dueling', '@duo', '@dusk', '@text']],
    [null, ['@café', '@due', '@dueling', '@duo', '@dusk', '@text']],
    ['', ['@café', '@due', '@dueling', '@duo', '@dusk', '@text']],
    ['@du', ['@due', '@dueling', '@duo', '@dusk']],
    ['@due', ['@due', '@dueling']], // two items carry @due
    ['@duo', []], // one item: completing to itself is no help
    ['@dusk', []], // configured only, no item
    ['@dueling', ['@dueling']],
    ['@DU', []], // case matters
    ['@cafe\u0301', ['@café']], // canonically equivalent, used twice
    ['@text', ['@text']], // "@text" as a query matches every item with text
    ['x', []],
  ];
  for (const [partial, expected] of cases) {
    assert.deepEqual(s.sidebar.getAutocompleteTagsForPartialTag(partial), expected, String(partial));
  }
  // Counts follow edits.
  s.outline.items[1].removeAttribute('data-due');
  assert.deepEqual(s.sidebar.getAutocompleteTagsForPartialTag('@due'), ['@dueling']);
  // Once destroyed, the editor is gone: an exact title stays.
  s.sidebar.destroy();
  assert.deepEqual(s.sidebar.getAutocompleteTagsForPartialTag('@duo'), ['@duo']);
});

const counts = (catalog) => [...catalog.tagCounts].sort((a, b) => (a[0] < b[0] ? -1 : 1));

// The index of the outline's tags, projects and saved searches, as the sidebar makes it.
function made(outline) {
  const catalog = new OutlineCatalog(outline, new SidebarItem('projects', 'group', 'Projects', undefined));
  catalog.build();
  return catalog;
}

test('tag counts, saved searches and projects follow a line edited as read, and edited again', () => {
  // A line as read, then what it becomes, in turn: the same tags in other text, a name of the
  // same length or of another, tags reordered, doubled, added or dropped, a value changed, a
  // project (with tags or none), a saved search and back. Each edit is also made first, to
  // the line as read.
  const cases = [
    ['- a @x', '- b @x', '- b @y', '- c @y'],
    ['- a @xy @z', '- a @x @z', '- a @xy @z', '- a @xy', '- b @xy', '- a @xy @q', '- a @q @xy'],
    ['- a @xy @z', '- a @z @xy', '- a @xy @xy', '- b @xy @xy @z'],
    ['n @x(1)', 'n @x(2)', 'n @x', 'n'],
    ['- a @x', '- a @xy', 'P: @xy', '- a @xy'],
    ['Q: @x', '- a @x', 'Q: @x'],
    ['- a @x', '- a @search(@x)', '- b @search(@x)', '- b @searcH(@x)', '- b @x'],
    ['- a', '- a @x', '- b @x'],
    ['n', 'Q:', 'n', '- Q:'],
    ['- a:', 'Q:', '- b:'],
    // A tag put at the end and taken from there; the same characters taken from inside a line.
    ['- a @y @xz', '- a @yz', '- a @yz @x', '- a @yz', 'P: @x', 'P:', 'P: @x @x', 'P: @x'],
  ];
  const searches = (catalog) => [...catalog.searchItems].map((item) => item.text).sort();
  const projects = (catalog) => catalog.outline.items.filter((item) => catalog.projects.isProject(item)).map((item) => item.text);
  for (const [read, ...edits] of cases) {
    for (let first = 0; first < edits.length; first++) {
      const outline = load(`${read}\nP:\n\t- b @x @z @xy\nq @search(@x)\n`);
      const catalog = made(outline);
      outline.onDidChange((event) => catalog.update(event.changes));
      for (const edit of edits.slice(first)) {
        outline.items[0].text = edit;
        const fresh = made(outline);
        const where = `${read} → … → ${edit}`;
        assert.deepEqual(counts(catalog), counts(fresh), where);
        assert.deepEqual(searches(catalog), searches(fresh), where);
        assert.deepEqual(projects(catalog), projects(fresh), where);
      }
    }
  }
  // A line given a tag and taken out in one change group counts for nothing.
  const outline = load('- a\n- b @x\n');
  const catalog = made(outline);
  outline.onDidChange((event) => catalog.update(event.changes));
  outline.groupChanges(() => {
    outline.items[0].text = '- a @y';
    outline.items[0].removeFromParent();
  });
  assert.deepEqual(counts(catalog), [['x', 1]]);
});

test('lines whose tag names hash alike each keep their own tags', () => {
  // As the tags of a project line, "tagotdj" and "tagxyaab" hash alike in the index's table of
  // the records lines share.
  const outline = load('A: @tagotdj\nB: @tagxyaab\n');
  const catalog = made(outline);
  outline.onDidChange((event) => catalog.update(event.changes));
  // Whichever of the two lines' records is made first, one of these would take it for its own.
  outline.items[0].text = 'A2:';
  assert.deepEqual(counts(catalog), [['tagxyaab', 1]]);
  outline.items[1].text = 'B2:';
  assert.deepEqual(counts(catalog), []);
  outline.items[0].text = 'A3: @tagxyaab';
  outline.items[1].text = 'B3: @tagotdj';
  assert.deepEqual(counts(catalog), [['tagotdj', 1], ['tagxyaab', 1]]);
});

test('lines past the shared sets of tag names keep their own tags, projects and saved searches', () => {
  // More sets of names than the index shares (16,384): the lines after them have records of
  // their own, which the index does not keep from its build. Among them, projects and saved
  // searches.
  const lines = [];
  for (let k = 0; k < 16400; k++) lines.push(`- a @t${k}`);
  lines.push('P: @p1', 'Q: @p2 @search(@t1)', '- b @p3', 'R:');
  const outline = load(`${lines.join('\n')}\n`);
  const catalog = made(outline);
  outline.onDidChange((event) => catalog.update(event.changes));
  const projects = (c) => c.outline.items.filter((item) => c.projects.isProject(item)).map((item) => item.text);
  const searches = (c) => [...c.searchItems].map((item) => item.text);
  const items = outline.items;
  outline.groupChanges(() => {
    for (const item of items.slice(16398)) item.text = `${item.text} @done`;
  });
  items[16401].text = 'Q2 @p2';
  const fresh = made(outline);
  assert.deepEqual(counts(catalog), counts(fresh));
  assert.deepEqual(projects(catalog), projects(fresh));
  assert.deepEqual(searches(catalog), searches(fresh));
  assert.equal(catalog.tagCounts.get('done'), 5);
});

// Outlines read from text, so that moved and removed branches hold rows as read; each change
// group makes several edits, moves, removals, marks put in or taken out and tags put at the end
// or taken from there at once, and some are undone.
test('tag counts, saved searches and projects follow change groups of many moves, removals and edits', () => {
  const texts = ['P:', '- t @a', 'n @b(1)', 'Q: @a', 'q @search(@a)', '', '- @c @a', '- u @a', 'R: @b', 'note', '- plain',
    'S: ', '-', 'v @b(', 'w @a(x\\)'];
  const state = (catalog) => ({
    counts: counts(catalog),
    searches: [...catalog.searchItems].map((item) => item.text).sort(),
    projects: catalog.outline.items.filter((item) => catalog.projects.isProject(item)).map((item) => item.text),
    tree: JSON.stringify(catalog.projects.group.children.map(function titles(entry) {
      return [entry.title, entry.children.map(titles)];
    })),
  });
  for (let seed = 1; seed <= 60; seed++) {
    const next = random(seed);
    const rand = (n) => Math.floor(next() * n);
    const lines = [];
    for (let i = 0, depth = 0; i < 60; i++) {
      depth = i === 0 ? 0 : Math.max(0, Math.min(depth + rand(3) - 1, 4));
      lines.push('\t'.repeat(depth) + texts[rand(texts.length)]);
    }
    const outline = load(`${lines.join('\n')}\n`);
    const catalog = made(outline);
    outline.onDidChange((event) => catalog.update(event.changes));
    for (let step = 0; step < 30 && outline.items.length > 0; step++) {
      outline.groupChanges(() => {
        for (let k = 1 + rand(4); k > 0 && outline.items.length > 0; k--) {
          const items = outline.items;
          const pick = () => items[rand(items.length)];
          const item = pick();
          const op = rand(12);
          const text = item.text;
          if (op === 0) item.text = texts[rand(texts.length)];
          else if (op === 6) {
            // Marks put in, as bold and italic do (most keep the line's type and tags).
            const first = rand(text.length + 1);
            outline._setMarkPair(item, first, first + rand(text.length - first + 1), rand(2) ? '**' : '_', false);
          } else if (op === 7) {
            // Marks taken out: the first two of a kind in the line.
            const mark = text.includes('**') ? '**' : '_';
            const first = text.indexOf(mark);
            const second = first < 0 ? -1 : text.indexOf(mark, first + mark.length);
            if (second >= 0) outline._setMarkPair(item, first, second, mark, true);
          } else if (op === 8) item.setAttribute(['data-a', 'data-done', 'data-search', 'data-b'][rand(4)], '');
          else if (op === 9) item.text = text + ['@a', ' @a', ' @done', ' @search', ' @a(1)', ' @b.', ' x'][rand(7)];
          else if (op === 10) item.removeAttribute(['data-a', 'data-done', 'data-search', 'data-b'][rand(4)]);
          else if (op === 11 && text.includes(' ')) item.text = text.slice(0, text.lastIndexOf(' '));
          else if (op === 1) item.removeFromParent();
          else if (op === 2) {
            const parent = pick();
            if (parent !== item && !item.isAncestorOf(parent)) parent.appendChildren([item]);
          } else if (op === 3) outline.moveBranches([item], rand(2) ? outline.root : pick(), undefined);
          else if (op === 4) item.appendChildren([outline.createItem(texts[rand(texts.length)])]);
          else item.previousSibling?.appendChildren([item]);
        }
      });
      if (rand(5) === 0) outline.undo();
      assert.deepEqual(state(catalog), state(made(outline)), `seed ${seed}, step ${step}`);
    }
  }
});
