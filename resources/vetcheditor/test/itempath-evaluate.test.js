import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { spawnSync } from 'node:child_process';
import { Vetch } from '../src/app/vetch.js';
import { ItemPath, evaluateItemPath } from '../src/itempath/itempath.js';
import { Snapshot, itemText } from '../src/itempath/snapshot.js';
import { axisList, axisSlice, slice } from '../src/itempath/axes.js';
import { AXES } from '../src/itempath/parser.js';
import { random as seededRandom } from './seeded-random.js';
import { REGEX_BUDGET_MS, containsFolded } from '../src/itempath/predicate.js';

const fixture = (name) => readFileSync(new URL(`fixtures/${name}`, import.meta.url), 'utf8');
const NOW = new Date(2026, 11, 16, 10, 30);
const OUTLINE_TEXT = fixture('itempath-outline.txt');

function makeOutline() {
  return Vetch.makeOutline(undefined, OUTLINE_TEXT);
}

const texts = (items) => items.map(itemText);
const find = (outline, text) => outline.items.find((item) => itemText(item) === text);

// Cases of the fixture file: { name, query, expected: [text] | { error } }.
function readCases(text) {
  const cases = [];
  for (const block of text.split(/^# /m).slice(1)) {
    const lines = block.split('\n');
    const arrow = lines.indexOf('==>');
    if (arrow < 0) continue;
    const name = lines[0];
    const query = lines.slice(1, arrow).join('\n').trim();
    const results = lines.slice(arrow + 1).filter((line) => line.length > 0);
    const error = /^error (\d+)$/.exec(results[0] ?? '');
    cases.push({ name, query, expected: error ? { error: Number(error[1]) } : results });
  }
  return cases;
}

test('queries of the fixture file select the expected items', async (t) => {
  const outline = makeOutline();
  const cases = readCases(fixture('itempath-queries.txt'));
  assert.ok(cases.length > 0);
  for (const { name, query, expected } of cases) {
    await t.test(name, () => {
      const result = evaluateItemPath(outline, query, undefined, { now: NOW });
      if (Array.isArray(expected)) {
        assert.equal(result.error, undefined, `${query}: ${result.error?.message}`);
        assert.deepEqual(texts(result), expected, query);
      } else {
        assert.equal(result.length, 0);
        assert.equal(result.error.location.start.offset, expected.error, `${query}: ${result.error.message}`);
        assert.equal(ItemPath.parse(query).error.location.start.offset, expected.error);
      }
    });
  }
});

test('the outline runs queries through evaluateItemPath', () => {
  const outline = makeOutline();
  const result = outline.evaluateItemPath('@today');
  assert.deepEqual(texts(result), ['call bob', 'call plumber']);
  assert.equal(result[0], find(outline, 'call bob'));
});

test('a context item is the root of the query', () => {
  const outline = makeOutline();
  const work = find(outline, 'Work');
  const query = (path) => texts(outline.evaluateItemPath(path, work, { now: NOW }));
  assert.deepEqual(query('task @due'), ['write report', 'review plan', 'fix sink']);
  assert.deepEqual(query('/*'), ['write report', 'review plan', 'meeting notes', 'Archive']);
  assert.deepEqual(query('/project/*'), ['old task', 'fix sink']);
  // Axes still reach outside the context's branch.
  assert.deepEqual(query('/Archive/ancestor::*'), ['Work']);
  assert.deepEqual(query('/*[0]/following::project[0]'), ['Archive']);
  assert.deepEqual(texts(evaluateItemPath(outline, '*', outline.root)).length, 18);

  const other = makeOutline();
  const foreign = evaluateItemPath(outline, 'task', find(other, 'Work'));
  assert.equal(foreign.length, 0);
  assert.equal(foreign.error.location.start.offset, 0);
});

test('@id selects an item by its id', () => {
  const outline = makeOutline();
  const item = find(outline, 'review plan');
  assert.deepEqual(evaluateItemPath(outline, `@id = "${item.id}"`), [item]);
  assert.deepEqual(evaluateItemPath(outline, `@id = "${item.id}x"`), []);
});

test('an empty query selects nothing, without an error', () => {
  const outline = makeOutline();
  for (const query of ['', '   ', undefined, null]) {
    const result = evaluateItemPath(outline, query);
    assert.deepEqual(result, []);
    assert.equal(result.error, undefined);
  }
});

test('queries see the outline as it is now', () => {
  const outline = makeOutline();
  assert.deepEqual(texts(evaluateItemPath(outline, '@today')), ['call bob', 'call plumber']);
  const milk = find(outline, 'buy milk');
  milk.setAttribute('data-today', '');
  find(outline, 'call bob').removeFromParent();
  assert.deepEqual(texts(evaluateItemPath(outline, '@today')), ['buy milk', 'call plumber']);
  const [task] = outline.deserializeItems('- new task @today');
  find(outline, 'Home').appendChildren([task]);
  assert.deepEqual(texts(evaluateItemPath(outline, 'Home/task[-1]')), ['new task']);
  assert.deepEqual(texts(evaluateItemPath(outline, '@today')), ['buy milk', 'call plumber', 'new task']);
  outline.undo();
  assert.deepEqual(texts(evaluateItemPath(outline, '@today')), ['buy milk', 'call plumber']);
  outline.redo();
  assert.deepEqual(texts(evaluateItemPath(outline, 'Home/task[-1]')), ['new task']);
  outline.replaceContentsWithSerialization('- only @today\n');
  assert.deepEqual(texts(evaluateItemPath(outline, '@today')), ['only']);
});

test('a failing item read gives an error value, not an exception', () => {
  const outline = makeOutline();
  const item = find(outline, 'errand list');
  // Edited, so that queries read its line from the item rather than from the file's text.
  item.text += ' ';
  Object.defineProperty(item, 'lineInfo', { get() { throw new Error('broken item'); } });
  let result;
  assert.doesNotThrow(() => { result = evaluateItemPath(outline, 'errand'); });
  assert.equal(result.length, 0);
  assert.match(result.error.message, /broken item/);
});

// Whatever a query is, its result holds items of the outline once each, in document
// order. The seed is in the message.
test('results of random queries are in document order without duplicates', () => {
  const outline = makeOutline();
  const order = new Map([outline.root, ...outline.items].map((item, i) => [item, i]));
  const steps = ['*', 'task', 'project', 'note', '@done', 'not @today', '@due', 'ancestor::*', 'parent::*',
    'following::*', 'preceding::task', 'descendant::*', 'following-sibling::*', 'preceding-sibling::*[0]',
    'ancestor-or-self::project[-1]', '*[1:]', 'task[0]', 'self::*', 'call', '@level > 1'];
  const separators = ['/', '//'];
  const sets = [' union ', ' intersect ', ' except '];
  for (let n = 0; n < 400; n++) {
    const start = 1216 + n;
    const next = seededRandom(start);
    const random = (k) => Math.floor(next() * k);
    const path = () => {
      let text = random(2) ? separators[random(2)] : '';
      const count = 1 + random(3);
      for (let k = 0; k < count; k++) text += (k > 0 ? separators[random(2)] : '') + steps[random(steps.length)];
      return text;
    };
    const query = random(3) === 0 ? path() + sets[random(3)] + path() : path();
    const result = evaluateItemPath(outline, query, undefined, { now: NOW });
    assert.equal(result.error, undefined, `seed ${start}: ${query}: ${result.error?.message}`);
    for (let i = 0; i < result.length; i++) {
      assert.ok(order.get(result[i]) > 0, `seed ${start}: ${query}`);
      if (i > 0) assert.ok(order.get(result[i - 1]) < order.get(result[i]), `seed ${start}: ${query}`);
    }
  }
});

// A step down the outline without positions tests its terms over whole ranges of items; the
// same step with a slice that keeps every item ("[0:]") tests item by item. Both must select
// the same, on the outline as read, with lines edited and with its structure changed, from
// the root and from an item, and on an outline of made items.
test('a step down the outline tested over ranges selects what it selects item by item', () => {
  const next = seededRandom(1612);
  const random = (k) => Math.floor(next() * k);
  const lines = [];
  let depth = 0;
  for (let i = 0; i < 400; i++) {
    depth = Math.max(0, Math.min(depth + random(3) - 1, 4));
    const kind = random(3);
    let line = kind === 0 ? `project ${i}:` : kind === 1 ? `- task ${i}${random(2) ? ' review' : ''}` : `note ${i}`;
    if (random(3) === 0) line += ` @due(2026-0${1 + random(6)}-1${random(9)})`;
    if (random(4) === 0) line += random(2) ? ' @done' : ' @done(2026-02-03)';
    if (random(4) === 0) line += ` @p(${random(3)})`;
    lines.push('\t'.repeat(depth) + line);
  }
  const terms = ['@due', '@due < 2026-03-15', '@done', '@p = 1', '@p', 'review', '@due = 2026-02-11', 'type = task'];
  const pick = () => terms[random(terms.length)];
  const predicate = () => {
    const [a, b, c] = [pick(), pick(), pick()];
    return [a, `not ${a}`, `${a} and ${b}`, `${a} or not ${b}`, `${a} and not ${b} and ${c}`, `${a} or ${b} or ${c}`,
      `(${a} or ${b}) and not ${c}`][random(7)];
  };
  const queries = (p) => [`//${p}`, `//task[${p}]`, `//*[${p}][not @p = 2]`, `/descendant-or-self::*[${p}]`,
    `//project/descendant::note[${p}]`, `descendant::*[${p}]`];
  let outline = Vetch.makeOutline(undefined, `${lines.join('\n')}\n`);
  const check = (state, context) => {
    for (let n = 0; n < 40; n++) {
      for (const query of queries(predicate())) {
        const got = evaluateItemPath(outline, query, context, { now: NOW });
        const want = evaluateItemPath(outline, `${query}[0:]`, context, { now: NOW });
        assert.equal(got.error, undefined, `${state}: ${query}: ${got.error?.message}`);
        assert.deepEqual(got.map(itemText), want.map(itemText), `${state}: ${query}`);
      }
    }
  };
  check('as read', undefined);
  const items = outline.items;
  for (let k = 0; k < items.length; k += 7) items[k].text = `${items[k].text} @p(1)`;
  for (let k = 3; k < items.length; k += 11) items[k].removeAttribute('data-due');
  check('edited', undefined);
  items[20].appendChildren([items[5], items[90]]);
  items[200].removeFromParent();
  check('restructured', undefined);
  check('from an item', outline.root.firstChild);
  // An outline of made items, read from no text.
  const made = Vetch.makeOutline();
  const parents = [made.root];
  for (const line of lines) {
    const depth = Math.min(line.length - line.trimStart().length, parents.length - 1);
    const item = made.createItem(line.trim());
    parents.length = depth + 1;
    parents[depth].appendChildren([item]);
    parents.push(item);
  }
  outline = made;
  assert.equal(outline._rows, null);
  check('made', undefined);
});

// Slices walk an axis only as far as they need, from either end: they must select
// what slicing the whole axis selects.
test('slices of every axis from every item agree with slicing the whole axis', () => {
  const snapshot = new Snapshot(makeOutline().root);
  const filters = [{ index: 0 }, { index: 1 }, { index: -1 }, { index: -2 }, { index: 5 }, { start: 1, end: 3 },
    { end: 2 }, { start: -2 }, { start: 1 }, { start: -3, end: -1 }, { start: 2, end: 1 }];
  const tests = [() => true, (j) => snapshot.type(j) === 'task'];
  for (const axis of AXES) {
    for (let c = 0; c < snapshot.size; c++) {
      for (const passes of tests) {
        const whole = axisList(snapshot, axis, c, passes);
        for (const filter of filters) {
          assert.deepEqual(axisSlice(snapshot, axis, c, passes, filter), slice(whole, filter),
            `${axis} from ${c} ${JSON.stringify(filter)}`);
        }
      }
    }
  }
});

// From many context items at once, slices of the sibling, following, preceding and ancestor
// axes are taken from one list of the items that pass: they must select what slicing each item's
// own axis selects. The contexts are every item (the root first), and the tasks of a longer
// list (a leaf after a note first, whose branch ends before any other's).
test('slices of an axis from every item at once agree with slicing each item\'s axis', () => {
  const filters = [[{ index: 0 }], [{ index: 2 }], [{ index: -1 }], [{ index: -3 }], [{ start: 1, end: 3 }],
    [{ start: -2 }], [{ start: 1 }], [{ end: 2 }, { index: -1 }], [{ start: -3, end: -1 }], [{ start: 2, end: 1 }]];
  const text = (f) => (f.index !== undefined ? `[${f.index}]` : `[${f.start ?? ''}:${f.end ?? ''}]`);
  const wide = ['note before', ...Array.from({ length: 30 }, (_, i) => (i % 3 === 2 ? `\tnote ${i}` : `- task ${i}`))].join('\n');
  for (const [outline, prefix] of [[makeOutline(), '//'], [Vetch.makeOutline(undefined, wide), '//task/']]) {
    const snapshot = new Snapshot(outline.root);
    const isTask = (j) => snapshot.type(j) === 'task';
    const contexts = [];
    for (let c = 0; c < snapshot.size; c++) if (prefix === '//' || (c > 0 && isTask(c))) contexts.push(c);
    for (const axis of ['following-sibling', 'preceding-sibling', 'following', 'preceding', 'ancestor', 'ancestor-or-self']) {
      for (const [type, passes] of [['*', () => true], ['task', isTask], ['project', (j) => snapshot.type(j) === 'project']]) {
        for (const filter of filters) {
          const query = `${prefix}${axis}::${type}${filter.map(text).join('')}`;
          const expected = new Set();
          for (const c of contexts) {
            let list = axisList(snapshot, axis, c, (j) => j > 0 && passes(j));
            for (const f of filter) list = slice(list, f);
            for (const j of list) expected.add(snapshot.item(j));
          }
          const result = evaluateItemPath(outline, query, undefined, { now: NOW });
          assert.deepEqual(result, outline.items.filter((item) => expected.has(item)), query);
        }
      }
    }
  }
});

// However long a query is, evaluating it calls no deeper than for a short one.
test('queries of ten thousand terms, nested or chained, evaluate', () => {
  const outline = Vetch.makeOutline(undefined, '- a @x\n- b @y\n- c\n');
  let alternating = '@x';
  for (let k = 0; k < 5000; k++) alternating = `@y ${k % 2 ? 'and' : 'or'} (${alternating})`;
  const cases = [
    [Array(10000).fill('@x').join(' union '), ['a']],
    [`${'('.repeat(10000)}@y${')'.repeat(10000)}`, ['b']],
    [`${'not '.repeat(10001)}@x`, ['b', 'c']],
    [alternating, ['b']],
    [`${Array(10000).fill('*').join('/')}`, []],
  ];
  for (const [query, expected] of cases) {
    const result = evaluateItemPath(outline, query, undefined, { now: NOW });
    assert.equal(result.error, undefined, `${query.slice(0, 40)}: ${result.error?.message}`);
    assert.deepEqual(texts(result), expected, query.slice(0, 40));
    assert.equal(ItemPath.parse(query).error, undefined);
  }
});

test('"matches" tests share a time budget: a slow pattern fails the query instead of freezing it', () => {
  const outline = Vetch.makeOutline(undefined, 'one\ntwo\nthree\n');
  let now = 0;
  const clock = () => (now += REGEX_BUDGET_MS / 2); // each regex test looks like half the budget
  const slow = outline.evaluateItemPath('//@text matches "o"', undefined, { clock });
  assert.deepEqual([...slow], []);
  assert.match(slow.error.message, /takes too long/);
  const quick = outline.evaluateItemPath('//@text matches "o"', undefined, { clock: () => 0 });
  assert.deepEqual(quick.map((i) => i.text), ['one', 'two']);
  assert.equal(quick.error, undefined);
});

// With a backtracking engine each of these queries tests one line of fifty characters for
// minutes or more. They run in a child process so that such an engine fails this test
// instead of hanging the suite.
test('patterns that backtrack badly are tested in linear time', () => {
  const lines = ['word word word word word word word word word word!', 'x'.repeat(50), 'call bob'];
  const cases = [
    ['matches "(\\w+\\s?)+$"', [lines[1], 'call bob']],
    ['//note matches[s] "^(x+x+)+y"', []],
    ['@text matches "^(\\w+|\\s)*$"', [lines[1], 'call bob']],
  ];
  const module = (path) => JSON.stringify(new URL(path, import.meta.url).href);
  const script = `
    import { Vetch } from ${module('../src/app/vetch.js')};
    import { evaluateItemPath } from ${module('../src/itempath/itempath.js')};
    const outline = Vetch.makeOutline(undefined, ${JSON.stringify(`${lines.join('\n')}\n`)});
    const answers = ${JSON.stringify(cases.map(([query]) => query))}.map((query) => {
      const items = evaluateItemPath(outline, query);
      return items.error ? items.error.message : items.map((item) => item.text);
    });
    process.stdout.write(JSON.stringify(answers));`;
  const child = spawnSync(process.execPath, ['--input-type=module', '-e', script], { encoding: 'utf8', timeout: 30000 });
  assert.equal(child.signal, null, 'the queries did not finish');
  assert.equal(child.status, 0, child.stderr);
  assert.deepEqual(JSON.parse(child.stdout), cases.map(([, expected]) => expected));
});

// Typing on in a search reuses the last answer for the shorter word: each second query must
// answer what it answers on an outline that never ran the first.
test('a search for a longer word answers as a fresh one, whatever changed between', () => {
  const TEXT = 'Plans:\n\t- report draft\n\t- repair roof\n\tReply to Rex\n- prepare REPORT\n- other\n';
  const find = (outline, start) => outline.items.find((item) => item.text.startsWith(start));
  // [first query, what happens between, second query, the second's and the first's context item]
  const cases = [
    ['re', () => {}, 'rep'],
    ['Re', () => {}, 'rEP'],
    ['rep', () => {}, 're'], // wider: not from the last answer
    ['re', () => {}, 'pre'],
    ['re', () => {}, 'rex'],
    ['re', (o) => { find(o, '- other').text = '- other rep'; }, 'rep'],
    ['re', (o) => { o.root.appendChildren([o.createItem('- rept')]); }, 'rep'],
    ['re', () => {}, 'rep', '- report', '- report'],
    ['re', () => {}, 'rep', 'Plans:'], // the first from the root
    ['re', () => {}, '@text contains rep'],
    ['re', () => ItemPath.warmUp(200), 'rep'], // its searches run on an outline of its own
  ];
  for (const [first, between, second, context, firstContext] of cases) {
    const outline = Vetch.makeOutline(undefined, TEXT);
    const contextItem = context ? find(outline, context) : undefined;
    outline.evaluateItemPath(first, firstContext ? find(outline, firstContext) : undefined);
    between(outline);
    const fresh = Vetch.makeOutline(undefined, outline.serialize());
    const freshContext = context ? find(fresh, context) : undefined;
    const texts = (items) => items.map((item) => item.text);
    assert.deepEqual(texts(outline.evaluateItemPath(second, contextItem)), texts(fresh.evaluateItemPath(second, freshContext)),
      `${first} → ${second}`);
  }
});

// A word's answer is kept for the words typed on from it and for the word asked again: a run
// of searches, some answered from earlier ones, must still answer as fresh ones, also once the
// outline changed (a step that is a function changes it).
test('searches typed on and back answer as fresh ones, each from the last', () => {
  const TEXT = 'Plans:\n\t- report draft\n\t- repair roof\n\tReply to Rex\n- prepare REPORT\n- reporter @re(port)\n- other\n';
  const texts = (items) => items.map((item) => item.text);
  const retitle = (o) => { find(o, 'other').text = '- other rep'; };
  const runs = [['r', 're', 'rep', 'repo', 'report'], ['re', 'rep', 're', 'rep', 'repa'], ['rep', 'report', 'reporter', 'x', 'r'],
    ['r', 're', 'rep', 're', 'r', 'rep'], ['re', 'rep', retitle, 're', 'rep'], ['re', 'rep', retitle, 'repo'],
    ['a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'a', 're', 'rep']];
  for (const run of runs) {
    const outline = Vetch.makeOutline(undefined, TEXT);
    const label = run.map((step) => (typeof step === 'function' ? 'edit' : step)).join(' → ');
    for (const step of run) {
      if (typeof step === 'function') {
        step(outline);
        continue;
      }
      const wanted = texts(Vetch.makeOutline(undefined, outline.serialize()).evaluateItemPath(step));
      assert.deepEqual(texts(outline.evaluateItemPath(step)), wanted, `${label}: ${step}`);
    }
  }
});

test('"contains" without "s" answers as the folded text\'s includes, pattern characters, I with a dot and the Kelvin sign included', () => {
  const letters = ['a', 'A', 'r', 'E', 'i', 'I', 'k', 'K', 's', '\u0130', '\u212a', '\u017f', '\u00df', '\u03a3', '\u00e9', '\u0307',
    '\ud83d\ude00', '1', ' ', '.', '*', '(', ')', '[', ']', '\\', '^', '$', '|', '?', '+', '{', '}', '-'];
  const ascii = letters.filter((c) => c.length === 1 && c.charCodeAt(0) < 128);
  for (let seed = 1; seed <= 3000; seed++) {
    const next = seededRandom(seed);
    const pick = (list) => list[Math.floor(next() * list.length)];
    let text = '';
    for (let n = Math.floor(next() * 12); n > 0; n--) text += pick(letters);
    let value = '';
    for (let n = 1 + Math.floor(next() * 3); n > 0; n--) value += pick(ascii);
    value = value.toLowerCase();
    assert.equal(containsFolded(value)(text), text.toLowerCase().includes(value), `seed ${seed}: ${JSON.stringify(text)} contains ${JSON.stringify(value)}`);
  }
  assert.equal(containsFolded('\u00e9t\u00e9')('\u00c9T\u00c9 x'), true, 'a value beyond ASCII');
});

test('a word searched in the lines of a file selects what its items\' texts hold, tags, marks and folding letters aside', () => {
  // The lines' query texts are not made for such a search: a word found before a line's first
  // "@" is in its body, one found after it may be in a tag, and I with a dot or the Kelvin sign
  // may hold an "i" or a "k" that the line's letters do not.
  const pieces = ['re', 'Re', 'pre', 'k', 'i', 'x', ' ', ' ', '@re', '@x(re)', '@t(pre)', 'a@re', '\u0130', '\u212a', ':', '(', ')', '1'];
  const words = ['re', 'RE', 'pre', 'ke', 'ik', 'x', 're1', '1'];
  for (let seed = 1; seed <= 150; seed++) {
    const next = seededRandom(seed);
    const pick = (list) => list[Math.floor(next() * list.length)];
    const lines = [];
    for (let n = 0; n < 12; n++) {
      let line = n > 0 && next() < 0.3 ? '\t' : '';
      if (next() < 0.4) line += '- ';
      for (let k = Math.floor(next() * 6); k > 0; k--) line += pick(pieces);
      // A few lines tagged "@few": the word is then looked for in those lines alone.
      lines.push(`${next() < 0.15 ? `${line}:` : line}${next() < 0.08 ? ' @few' : ''}`);
    }
    const outline = Vetch.makeOutline(undefined, `${lines.join('\n')}\n`);
    // An edited line, and (every other seed) a line put in, so that positions are no rows.
    outline.items[Math.floor(next() * lines.length)].text = `- ${pick(pieces)}${pick(pieces)} ${pick(pieces)}`;
    if (seed % 2 === 0) outline.root.appendChildren([outline.createItem(`${pick(pieces)}${pick(pieces)}`)]);
    for (const word of words) {
      const expected = outline.items.filter((item) => itemText(item).toLowerCase().includes(word.toLowerCase()));
      assert.deepEqual(outline.evaluateItemPath(word).map((item) => item.text), expected.map((item) => item.text),
        `seed ${seed}, ${word} in ${JSON.stringify(outline.serialize())}`);
      assert.deepEqual(outline.evaluateItemPath(`@few and ${word}`).map((item) => item.text),
        expected.filter((item) => item.hasAttribute('data-few')).map((item) => item.text), `seed ${seed}, @few and ${word}`);
    }
  }
});

test('days read by one query serve the next only in the same time zone', () => {
  // Readings of day texts are kept between queries: a query after the zone changed must not
  // compare its days with midnights of the zone before.
  const outline = Vetch.makeOutline(undefined, '- a @due(2026-12-20)\n- b @due(2026-12-21)\n');
  const zone = process.env.TZ;
  try {
    for (const tz of ['Pacific/Kiritimati', 'America/Adak', 'Pacific/Kiritimati']) {
      process.env.TZ = tz;
      assert.deepEqual(texts(outline.evaluateItemPath('//@due =[d] 2026-12-20')), ['a'], tz);
      assert.deepEqual(texts(outline.evaluateItemPath('//@due >[d] 2026-12-20')), ['b'], tz);
    }
  } finally {
    process.env.TZ = zone;
    if (zone === undefined) delete process.env.TZ;
  }
});

test('tag columns read ahead in short turns answer queries as the queries\' own reads do', () => {
  // Tags hidden in values, escaped, prefixed or repeated on a line, and a tag on too few lines
  // to be read ahead.
  const textOf = (count) => {
    const lines = ['Project:'];
    for (let i = 0; i < count; i++) {
      const day = `2026-${String(1 + (i % 12)).padStart(2, '0')}-${String(1 + (i % 28)).padStart(2, '0')}`;
      const due = i % 7 === 0 ? `@due(${day}\\) late)` : i % 5 === 0 ? '@duet' : `@due(${day})`;
      const done = i % 3 === 0 ? ` @done(${day})` : '';
      const hidden = i % 11 === 0 ? ' @note(see @due(2020-01-01))' : '';
      const rare = i % 2000 === 0 ? ' @rare' : '';
      lines.push(i % 13 === 0 ? `\t@due(${day}) first` : `\t- task number ${i}${hidden} ${due}${done}${rare} @due(2030-01-01)`);
    }
    return lines.join('\n');
  };
  // The first names another tag than the one read part of the way below.
  const queries = ['//@done >= 2026-06-10', '//@due < 2026-03-01', '//@due = "2026-01-01) late"', '//@duet', '//@rare', '//@done and @due < 2026-03-01'];
  const answers = (outline) => queries.map((q) => outline.evaluateItemPath(q, undefined, { now: NOW }).map((item) => item.text));
  const text = textOf(9000);
  const expected = answers(Vetch.makeOutline(undefined, text));
  assert.ok(expected.every((found) => found.length > 0));

  // The application's turns, a line changed after the first.
  const ahead = Vetch.makeOutline(undefined, text);
  let turns = 0;
  while (ItemPath.readAhead(ahead, 0)) {
    if (++turns === 1) ahead.root.firstChild.firstChild.text = '- changed while reading @due(2026-01-05)';
  }
  assert.ok(turns > 3, `read in ${turns} turns`);
  assert.deepEqual(ahead._rows.aheadNames.slice(0, 2), ['due', 'done']);
  assert.ok(!ahead._rows.aheadNames.includes('rare'));
  assert.equal(ItemPath.readAhead(ahead, 0), false, 'nothing more to read');
  assert.deepEqual(answers(ahead), answers(Vetch.makeOutline(undefined, ahead.serialize())));

  // Stretches ending anywhere in a line.
  const short = textOf(300);
  for (const stretch of [1, 7, 29, 100]) {
    const outline = Vetch.makeOutline(undefined, short);
    while (!outline._rows.readColumnsAhead(['due', 'done', 'duet'], 0, stretch));
    assert.deepEqual(answers(outline), answers(Vetch.makeOutline(undefined, short)), `stretch ${stretch}`);
  }

  // A tag of ever new values is left to the queries that name it.
  const keyed = Array.from({ length: 20000 }, (_, i) => `- t${i} @key(${i}) @due(2026-12-${10 + (i % 20)})`).join('\n');
  const withKeys = Vetch.makeOutline(undefined, keyed);
  while (ItemPath.readAhead(withKeys, 0));
  assert.deepEqual(withKeys._rows.tagNames, ['due']);
  assert.deepEqual(withKeys._rows.aheadNames, ['due']);
  assert.deepEqual(withKeys.evaluateItemPath('//@key = 19999').map((item) => item.text), ['- t19999 @key(19999) @due(2026-12-29)']);

  // A query in the middle of a column read ahead reads the rest of it.
  const partly = Vetch.makeOutline(undefined, text);
  assert.equal(ItemPath.readAhead(partly, 0), true); // the tags chosen
  assert.equal(ItemPath.readAhead(partly, 0), true);
  assert.equal(partly._rows.reading.name, 'due');
  assert.deepEqual(answers(partly), expected);
});
