import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Outline } from '../src/outline/index.js';
import { Item } from '../src/outline/item.js';
import { ItemSet } from '../src/outline/item-set.js';
import { ItemPath, evaluateItemPath } from '../src/itempath/itempath.js';
import { parseLine } from '../src/format/line.js';
import { random } from './seeded-random.js';

// An outline read from text keeps its lines as rows until they are asked for as items;
// queries and the writer read the rows where they lie. Here random edits go to such an
// outline and, in step, to a copy made of plain items, and the two must agree after every
// step: in what they write and in what queries select. Items are picked through queries, so
// the outline read from text makes only the items the steps touch. Run one seed with SEED=<n>.

function generator(seed) {
  const next = random(seed);
  return { int: (n) => Math.floor(next() * n), pick: (list) => list[Math.floor(next() * list.length)] };
}

const WORDS = ['call', 'Bob', 'plan', 'due', '😀', 'joe@example.com', 'x(y)'];
const TAGS = ['', ' @done', ' @due(2024-05-01)', ' @due(2023-01-02)', ' @p(a\\)b)', ' @p(1) @done', ' @today'];

function randomLine(r) {
  const body = `${r.pick(WORDS)} ${r.pick(WORDS)}`;
  switch (r.int(5)) {
    case 0: return '';
    case 1: return `- ${body}${r.pick(TAGS)}`;
    case 2: return `${body}:${r.pick(TAGS)}`;
    default: return body + r.pick(TAGS);
  }
}

function randomText(r, count) {
  const lines = [];
  let depth = 0;
  for (let k = 0; k < count; k++) {
    depth = k === 0 ? 0 : Math.max(0, Math.min(depth + 1, depth + r.int(3) - 1));
    lines.push('\t'.repeat(depth) + randomLine(r));
  }
  return `${lines.join('\n')}\n`;
}

const QUERIES = [
  '//*', '//task', '//project/*', '//@done', 'not @done and @due', '//@due < 2024-01-01', '//@p = "a)b"',
  'call', '//*[@level = 2]', '//task[0]', '//*/following-sibling::*[0]', '//note/preceding::task[-1]',
  '//project union //@today', '//*[1:3]', '//@text contains "bob"',
];

// What a query selects, as the positions of its items among all the outline's items.
function select(outline, query) {
  const all = evaluateItemPath(outline, '//*');
  const position = new Map(all.map((item, k) => [item, k]));
  const result = evaluateItemPath(outline, query);
  assert.equal(result.error, undefined, `${query}: ${result.error?.message}`);
  return result.map((item) => position.get(item));
}

function step(r, outlines) {
  const count = evaluateItemPath(outlines[0], '//*').length;
  if (count === 0) {
    outlines.forEach((o) => o.root.appendChildren([o.createItem('new')]));
    return 'new';
  }
  const at = r.int(count);
  const items = outlines.map((o) => evaluateItemPath(o, '//*')[at]);
  const other = r.int(count);
  const others = outlines.map((o) => evaluateItemPath(o, '//*')[other]);
  const text = randomLine(r);
  const type = r.pick(['task', 'note', 'project']);
  switch (r.int(10)) {
    case 0: items.forEach((item) => item.setAttribute('data-done', '')); return `done ${at}`;
    case 1: items.forEach((item) => item.removeAttribute('data-due')); return `no due ${at}`;
    case 2: items.forEach((item) => { item.text = text; }); return `text ${at} ${JSON.stringify(text)}`;
    case 3: items.forEach((item, k) => item.parent.insertChildren([outlines[k].createItem(text)], item)); return `insert before ${at}`;
    case 4: items.forEach((item, k) => item.appendChildren([outlines[k].createItem(text)])); return `append to ${at}`;
    case 5: items.forEach((item) => item.removeFromParent()); return `remove ${at}`;
    case 6: items.forEach((item, k) => outlines[k].moveBranches([item], others[k].parent, others[k].nextSibling)); return `move ${at} after ${other}`;
    case 7: items.forEach((item) => item.setAttribute('data-type', type)); return `type ${at} ${type}`;
    case 8: outlines.forEach((o) => o.undo()); return 'undo';
    default: outlines.forEach((o) => o.redo()); return 'redo';
  }
}

test('lines read from text and items made one by one agree through random edits', () => {
  const seeds = process.env.SEED ? [Number(process.env.SEED)] : Array.from({ length: 30 }, (_, k) => 900 + k);
  for (const seed of seeds) {
    const r = generator(seed);
    const text = randomText(r, 20 + r.int(40));
    const read = new Outline();
    read.replaceContentsWithSerialization(text);
    const source = new Outline();
    source.replaceContentsWithSerialization(text);
    const plain = new Outline();
    plain.root.appendChildren(plain.cloneItems(source.root.children, true));
    plain._history.clear(); // the copy is where both start: nothing to undo

    const log = [];
    for (let n = 0; n < 60; n++) {
      log.push(step(r, [read, plain]));
      const where = `seed ${seed}: ${log.join(', ')}`;
      assert.equal(read.serialize(), plain.serialize(), where);
      assert.equal(read.serializePieces().join(''), read.serialize(), where);
      const query = r.pick(QUERIES);
      assert.deepEqual(select(read, query), select(plain, query), `${where}: ${query}`);
    }
  }
});

// A tag's values are read from the places of "@name" in the text, most without scanning the
// rest of the line; each must be what the whole line's scan finds.
test('tag values read from the rows are those of the whole line', () => {
  const lines = [
    '@due(1)', '- @due(2) @done', 'x @due', 'x @due. y', 'x@due(3)', 'x @duedate(4) @due(5)', '@duedate @due(6)',
    '@p(see @due(7)) @due(8)', '@p(see @due(9)', '@due(a\\)b) @due(10)', '@due(unterminated', 'a @due(11):',
    '\t- deep @due(12)', 'email@due.com @due(13)', '@due(14)@due(15)', '@due\u00a0(16)',
    // A value before: closed (with a "(" in it, or by a ")" after an escaped backslash), or
    // holding the first "@due", kept open by an escaped ")" or with a "(" in it.
    '@p(a (b @due(24)) @due(25)', '@p(x) @due(17)', '@p(x\\\\) @due(18)', '@p(x\\) @due(19)) @due(20)', '@p(a(b) @due(21)', 'a (b) @due(22)', '(@due(23))',
  ];
  const outline = new Outline();
  outline.replaceContentsWithSerialization(`${lines.join('\n')}\n`);
  const column = outline._rows.tagColumn('due');
  lines.forEach((line, k) => {
    const expected = parseLine(line.replace(/^\t+/, '')).findTag('due')?.value ?? null;
    assert.equal(column.get(k + 1), expected, JSON.stringify(line));
  });
});

test('tags read together in one pass get the columns each gets alone', () => {
  // Names that begin alike, one a prefix of another, in lines where one holds the other.
  const lines = [
    '- a @due(1) @done(2)', '- @done @due(3)', '@do(x) @done(4) @d', '@d(@due(5)) @due(6)', 'x@done @do', '@dues(7) @due',
    '@due(a\\) @done(8)) @done(9)', '', 'plain', '\t@d(1)@d(2) @d(3)',
  ];
  const text = `${lines.join('\n')}\n`;
  const names = ['due', 'done', 'do', 'd', 'none', ''];
  const together = new Outline();
  together.replaceContentsWithSerialization(text);
  together._rows.readTagColumns([...names, 'due']);
  for (const name of names) {
    const alone = new Outline();
    alone.replaceContentsWithSerialization(text);
    const column = together._rows.tagColumn(name);
    lines.forEach((line, k) => {
      const expected = parseLine(line.replace(/^\t+/, '')).findTag(name)?.value ?? null;
      assert.equal(column.get(k + 1), expected, `${name} of ${JSON.stringify(line)}`);
      assert.equal(alone._rows.tagColumn(name).get(k + 1), expected, `${name} of ${JSON.stringify(line)} alone`);
    });
  }
  assert.equal(together._rows.tagNames.length, names.length);
});

test('rows take the columns their host read from the same text, and read the others themselves', () => {
  const text = '- a @due(x) @done\n- b @due(y)\n\tc @due(x)\n';
  const read = (source) => {
    const outline = new Outline();
    outline.replaceContentsWithSerialization(text);
    outline._rows.useColumnSource(source);
    return outline;
  };
  const asked = [];
  // As the host answers: row → index in the values, 0 and 1 for none.
  const host = (count, length) => (name) => {
    asked.push(name);
    return name === 'due' ? [Uint8Array.of(0, 2, 3, 2), [null, null, 'x', 'y'], count, length] : null;
  };
  const taken = read(host(3, text.length));
  assert.deepEqual(taken.evaluateItemPath('//@due = x').map((item) => item.body), ['a', 'c']);
  assert.deepEqual(taken.evaluateItemPath('//@done').map((item) => item.body), ['a']);
  assert.deepEqual(taken.evaluateItemPath('//@due = y and not @done').map((item) => item.body), ['b']);
  assert.deepEqual(asked, ['due', 'done']); // each asked once: the rows keep what they took
  assert.equal(taken._rows.tagColumn('due').constructor.name, 'RowValues');
  // Columns of another text (another count of lines, another length) are not taken.
  for (const other of [host(4, text.length), host(3, text.length + 1)]) {
    const outline = read(other);
    assert.deepEqual(outline.evaluateItemPath('//@due = x').map((item) => item.body), ['a', 'c']);
    assert.equal(outline._rows.columnSource, null);
  }
  // The idle reading ahead takes them too.
  const ahead = read(host(3, text.length));
  assert.equal(ItemPath.readAhead(ahead, 8), true); // the names, in a turn of their own
  while (ItemPath.readAhead(ahead, 8));
  assert.deepEqual(ahead._rows.tagColumns.map((column) => column.constructor.name), ['RowValues', 'TagValues']);
});

test('a tag column keeps every value of a tag with tens of thousands of them, escaped or not', () => {
  // Past 256 and 65,536 values the column's indexes widen; the values read before stay. Values
  // of one length whose characters sum alike ("Aa", "BB") share a hash.
  const lines = [];
  const alike = ['AaAa', 'BBBB', 'AaBB', 'BBAa'];
  for (let i = 0; i < 70000; i++) {
    if (i % 13 === 8) lines.push(`- t${i} @n(${alike[i % 4]})`);
    else lines.push(i % 7 === 3 ? `- t${i} @n(v\\)${i})` : i % 11 === 5 ? `- t${i}` : `- t${i} @n(v${i % 66000})`);
  }
  const outline = new Outline();
  outline.replaceContentsWithSerialization(`${lines.join('\n')}\n`);
  const column = outline._rows.tagColumn('n');
  lines.forEach((line, k) => {
    const expected = parseLine(line).findTag('n')?.value ?? null;
    if (column.get(k + 1) !== expected) assert.fail(`${line}: ${column.get(k + 1)}`);
  });
  assert.deepEqual(outline.evaluateItemPath('//@n = v65998').map((item) => item.getAttribute('data-n')), ['v65998']);
  assert.equal(outline.evaluateItemPath('//@n = BBBB').length, lines.filter((line) => line.endsWith('@n(BBBB)')).length);
});

test('an item set holds exactly its items, of the document rows, other rows and none', () => {
  // Large sets mark the document's rows a byte each: items of other rows or made ones must
  // not be taken for them, nor rows left out for held ones.
  const lines = (n, word) => Array.from({ length: n }, (_, i) => `${'\t'.repeat(i % 3 === 0 ? 0 : 1)}- ${word} ${i}`).join('\n');
  const outline = new Outline();
  outline.replaceContentsWithSerialization(lines(10000, 'a'));
  const other = new Outline();
  other.replaceContentsWithSerialization(lines(10000, 'b'));
  const made = Array.from({ length: 50 }, (_, i) => outline.createItem(`made ${i}`));
  const rowItems = outline.items;
  const otherItems = other.items;
  for (const count of [10, 5000]) {
    const held = [...rowItems.filter((_, i) => i % 3 !== 1).slice(0, count), ...otherItems.slice(0, 7), ...made.slice(0, 20)];
    const set = new ItemSet(held);
    const inSet = new Set(held);
    for (const item of [...rowItems, ...otherItems, ...made]) assert.equal(set.has(item), inSet.has(item), `${count}: ${item.text}`);
    assert.equal(set.has(null), false);
    assert.equal(set.has(outline.root), false);
  }
});

// Whether an item is in its outline, as a walk up its parents finds it (each parent made).
const walkedInOutline = Object.getOwnPropertyDescriptor(Item.prototype, 'isInOutline').get;

test('an item read from a line knows whether it is in its outline, whether its ancestors were made or not', () => {
  for (let seed = 1; seed <= 60; seed++) {
    const r = generator(seed);
    const outline = new Outline();
    outline.replaceContentsWithSerialization(randomText(r, 20 + r.int(30)));
    const rows = outline._rows;
    const log = [];
    for (let n = 0; n < 25; n++) {
      const a = rows.item(1 + r.int(rows.count));
      const b = rows.item(1 + r.int(rows.count));
      switch (r.int(6)) {
        case 0: a.removeFromParent(); log.push(`remove ${a._row}`); break;
        case 1: if (!a.isAncestorOf(b) && a !== b) outline.moveBranches([a], b, null); log.push(`move ${a._row} into ${b._row}`); break;
        case 2: outline.undo(); log.push('undo'); break;
        case 3: outline.redo(); log.push('redo'); break;
        case 4: b.appendChildren([outline.createItem('new')]); log.push(`append to ${b._row}`); break;
        default: log.push('none');
      }
      // Asked first of lines whose item or ancestors are not made yet, then walked.
      const sample = Array.from({ length: 8 }, () => 1 + r.int(rows.count));
      const fast = sample.map((row) => rows.item(row).isInOutline);
      const walked = sample.map((row) => walkedInOutline.call(rows.item(row)));
      assert.deepEqual(fast, walked, `seed ${seed}: ${log.join(', ')}: rows ${sample}`);
    }
  }
});
