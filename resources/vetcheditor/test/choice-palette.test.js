import { test } from 'node:test';
import assert from 'node:assert/strict';
import { ChoicePalette } from '../src/palette/choice-palette.js';
import { random } from './seeded-random.js';
import { expectConsoleErrors } from './support/strict-console.js';

// Stands in for the host's palette item: the members the palette reads and writes.
class Item {
  constructor(type, title, children = []) {
    this.type = type;
    this.title = title;
    this.parent = null;
    this.children = [];
    this.titleMatchIndexes = null;
    for (const child of children) this.appendChild(child);
  }

  get isGroup() {
    return this.type === 'group';
  }

  get isSelectable() {
    return this.type !== 'group' && this.type !== 'label';
  }

  appendChild(child) {
    child.parent = this;
    this.children.push(child);
  }
}

const group = (title, children) => new Item('group', title, children);
const entry = (title, children) => new Item('command', title, children);
const label = (title) => new Item('label', title);

// Each item followed by its descendants, as the host flattens a palette's trees.
function flatten(roots) {
  const flat = [];
  const visit = (item) => {
    flat.push(item);
    item.children.forEach(visit);
  };
  roots.forEach(visit);
  return flat;
}

function paletteOver(roots) {
  const palette = new ChoicePalette('title');
  palette.choicePaletteItems = flatten(roots);
  return palette;
}

// What the host sees: each row's title, with the matched characters in brackets.
function shownRows(palette) {
  const rows = [];
  for (let row = 0; row < palette.numberOfMatchingChoicePaletteItems; row++) {
    const item = palette.matchingChoicePaletteItemAtIndex(row);
    const marked = new Set(item.titleMatchIndexes ?? []);
    rows.push([...item.title].map((c, i) => (marked.has(i) ? `[${c}]` : c)).join(''));
  }
  return rows;
}

const commandsAndTags = () => [
  group('Commands', [
    label('No recent commands'),
    entry('Move to Project'),
    entry('Go to Project'),
    entry('Toggle Done'),
    entry('Open Projects Folder'),
  ]),
  group('Tags', [entry('@due'), entry('@done'), entry('@today')]),
];

test('an empty query shows every item in the given order, the top row being the first that can be chosen', () => {
  const palette = paletteOver(commandsAndTags());
  assert.deepEqual(shownRows(palette), [
    'Commands', 'No recent commands', 'Move to Project', 'Go to Project', 'Toggle Done', 'Open Projects Folder',
    'Tags', '@due', '@done', '@today',
  ]);
  assert.equal(palette.topChoicePaletteItemIndex, 2);
  assert.equal(palette.filterQuery, '');
  assert.equal(new ChoicePalette('title').topChoicePaletteItemIndex, -1);
  const onlyHeaders = paletteOver([group('A', [label('nothing here')])]);
  assert.equal(onlyHeaders.numberOfMatchingChoicePaletteItems, 2);
  assert.equal(onlyHeaders.topChoicePaletteItemIndex, -1);
});

test('queries filter and rank: in order, any case, word starts and runs first, groups over their matches only', () => {
  // [query, rows shown, top row]
  const cases = [
    // Earlier word starts first; the shorter title breaks a tie.
    ['proj', ['Commands', 'Open [P][r][o][j]ects Folder', 'Go to [P][r][o][j]ect', 'Move to [P][r][o][j]ect'], 1],
    ['PROJ', ['Commands', 'Open [P][r][o][j]ects Folder', 'Go to [P][r][o][j]ect', 'Move to [P][r][o][j]ect'], 1],
    // Word starts beat the first place a character appears ("o" of "Go", "p" of "Open").
    ['gp', ['Commands', '[G]o to [P]roject'], 1],
    ['tp', ['Commands', 'Go [t]o [P]roject', 'Move [t]o [P]roject'], 1],
    // The top row is the best match of all, not the first row.
    ['do', ['Commands', 'Toggle [D][o]ne', 'Tags', '@[d][o]ne'], 3],
    ['td', ['Commands', '[T]oggle [D]one', 'Open Projec[t]s Fol[d]er', 'Tags', '@[t]o[d]ay'], 1],
    // A group shows above its own matches only; label rows hide while a query filters.
    ['@', ['Tags', '[@]due', '[@]done', '[@]today'], 1],
    ['recent', [], -1],
    ['zz', [], -1],
    // Characters in order: a space is one of them.
    ['go p', ['Commands', '[G][o][ ]to [P]roject'], 1],
    ['p og', [], -1],
  ];
  const palette = paletteOver(commandsAndTags());
  for (const [query, rows, top] of cases) {
    palette.filterQuery = query;
    assert.equal(palette.filterQuery, query);
    assert.deepEqual(shownRows(palette), rows, query);
    assert.equal(palette.topChoicePaletteItemIndex, top, query);
  }
});

test('match indexes count UTF-16 units of the title, whatever the case folding does', () => {
  // [title, query, expected indexes]
  const cases = [
    ['\u{1F600} Smile', 's', [3]],
    ['a\u{1F600}b', 'ab', [0, 3]],
    ['\u0130zmir Road', 'ir', [0, 6]], // İ lowers to two units; still one position
    ['\u0130zmir Road', 'zi', [1, 3]],
    ['ΟΔΟΣ ΠΑΛΙΑ', 'δοσ π', [1, 2, 3, 4, 5]], // a final sigma matches the other sigma
    ['camelCaseName', 'cn', [0, 9]],
    ['C++ (draft) [1/2]', '+(/', [2, 4, 14]], // pattern characters match as themselves
    ['a.b', '.', [1]],
    ['line\nbreak', 'eb', [3, 5]], // a line break in a title is a space to the match
  ];
  for (const [title, query, expected] of cases) {
    const palette = paletteOver([entry(title)]);
    palette.filterQuery = query;
    assert.equal(palette.numberOfMatchingChoicePaletteItems, 1, `${title} / ${query}`);
    assert.deepEqual(palette.matchingChoicePaletteItemAtIndex(0).titleMatchIndexes, expected, `${title} / ${query}`);
  }
});

test('match indexes are written when a row is asked for, and cleared when the query changes', () => {
  const roots = commandsAndTags();
  const [go, toggle] = [roots[0].children[2], roots[0].children[3]];
  // A value left by an earlier palette never shows.
  toggle.titleMatchIndexes = [0, 1, 2];
  const palette = paletteOver(roots);
  assert.equal(palette.matchingChoicePaletteItemAtIndex(4), toggle);
  assert.deepEqual(toggle.titleMatchIndexes, []);
  palette.filterQuery = 'go';
  assert.equal(palette.matchingChoicePaletteItemAtIndex(1), go);
  assert.deepEqual(go.titleMatchIndexes, [0, 1]);
  assert.equal(palette.matchingChoicePaletteItemAtIndex(0), roots[0]);
  assert.deepEqual(roots[0].titleMatchIndexes, [], 'a group row is never highlighted');
  palette.filterQuery = 'tog';
  assert.deepEqual(go.titleMatchIndexes, []);
  assert.equal(palette.matchingChoicePaletteItemAtIndex(1), toggle);
  assert.deepEqual(toggle.titleMatchIndexes, [0, 1, 2]);
  for (const row of [-1, 2, 1.5, 'x', undefined]) assert.equal(palette.matchingChoicePaletteItemAtIndex(row), null);
  // New items clear what was written for the old ones.
  palette.choicePaletteItems = [entry('other')];
  assert.deepEqual(toggle.titleMatchIndexes, []);
});

test('sections: entries outside groups show where the first of them is; nested groups show around their matches', () => {
  const inner = group('Inner', [entry('alpha inner')]);
  const outer = group('Outer', [inner, entry('beta outer')]);
  const roots = [entry('alpha first'), outer, entry('alpha last'), group('Other', [entry('gamma')])];
  const palette = paletteOver(roots);
  palette.filterQuery = 'alpha';
  assert.deepEqual(shownRows(palette), ['[a][l][p][h][a] last', '[a][l][p][h][a] first', 'Outer', 'Inner', '[a][l][p][h][a] inner']);
  palette.filterQuery = 'beta';
  assert.deepEqual(shownRows(palette), ['Outer', '[b][e][t][a] outer']);
  // An entry whose parent is not listed belongs to the nearest listed group above it.
  const hidden = entry('hidden parent', [entry('delta child')]);
  const lone = group('Lone', [hidden]);
  const palette2 = new ChoicePalette('title');
  palette2.choicePaletteItems = [lone, hidden.children[0]];
  palette2.filterQuery = 'delta';
  assert.deepEqual(shownRows(palette2), ['Lone', '[d][e][l][t][a] child']);
});

test('typing on narrows among the last matches, with the same rows as a fresh palette (seed in the message)', () => {
  const words = ['move', 'project', 'go', 'to', 'done', 'tag', 'open', 'folder', 'Due', 'TODAY', 'x', 'ÉTÉ', 'naïve'];
  const seed = 20261215;
  const next = random(seed);
  const pick = (list) => list[Math.floor(next() * list.length)];
  const roots = [];
  for (let g = 0; g < 4; g++) {
    const children = [];
    for (let i = 0; i < 25; i++) children.push(entry([pick(words), pick(words), pick(words)].join(pick([' ', '-', '']))));
    roots.push(group(`Group ${g}`, children));
  }
  const typed = paletteOver(roots);
  let query = '';
  for (let step = 0; step < 300; step++) {
    query = next() < 0.7 && query.length < 8 ? query + pick('otdpagéuxe -') : query.slice(0, -1);
    typed.filterQuery = query;
    const fresh = paletteOver(roots);
    fresh.filterQuery = query;
    assert.deepEqual(shownRows(typed), shownRows(fresh), `seed ${seed}, step ${step}, query "${query}"`);
    assert.equal(typed.topChoicePaletteItemIndex, fresh.topChoicePaletteItemIndex, `seed ${seed}, step ${step}`);
  }
});

test('bad items and failing members are reported, never thrown at the host', () => {
  const palette = new ChoicePalette('title');
  expectConsoleErrors(() => {
    palette.choicePaletteItems = [entry('kept'), 7, null];
  }, /not a palette item: 7|not a palette item: null/);
  assert.deepEqual(shownRows(palette), ['kept']);

  const throwing = entry('x');
  Object.defineProperty(throwing, 'title', { get() { throw new Error('title is gone'); } });
  expectConsoleErrors(() => {
    palette.choicePaletteItems = [entry('a'), throwing];
  }, /title is gone/);
  assert.equal(palette.numberOfMatchingChoicePaletteItems, 0);

  const refusing = entry('refuses');
  Object.defineProperty(refusing, 'titleMatchIndexes', { get: () => null, set() { throw new TypeError('read-only'); } });
  palette.choicePaletteItems = [refusing];
  palette.filterQuery = 'ref';
  const answered = expectConsoleErrors(() => palette.matchingChoicePaletteItemAtIndex(0), /read-only/);
  assert.equal(answered.result, refusing);
  expectConsoleErrors(() => {
    palette.choicePaletteItems = undefined;
  }, /read-only/);
  palette.filterQuery = null;
  assert.equal(palette.numberOfMatchingChoicePaletteItems, 0);
  assert.equal(palette.filterQuery, '');
});

test('the warm-up runs the palette over made-up titles without a report, and leaves palettes as they were', () => {
  const palette = new ChoicePalette('title');
  palette.choicePaletteItems = [{ title: 'Fold', isGroup: false, isSelectable: true, parent: null }];
  ChoicePalette.warmUp(500);
  palette.filterQuery = 'f';
  assert.equal(palette.numberOfMatchingChoicePaletteItems, 1);
});
