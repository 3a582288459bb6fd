import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Outline } from '../src/outline/index.js';
import {
  parseLine, queryTextIn, tagValueIn, lastEditStart, withTag, withoutTag, marksKeepTypeAndTags, endsForTag, appendedTagName, cutTagName,
} from '../src/format/line.js';
import { withMarkPair } from '../src/outline/changes.js';
import { random } from './seeded-random.js';

function load(text) {
  const outline = new Outline();
  outline.replaceContentsWithSerialization(text);
  return outline;
}

// The text an outline writes, checked against the pieces it writes it in.
function written(outline) {
  const text = outline.serialize();
  assert.equal(outline.serializePieces().join(''), text);
  return text;
}

// An unchanged outline writes back the text it read; one that changed writes line by line.
// This one is changed and changed back.
function touched(outline) {
  const item = outline.createItem('x');
  outline.root.appendChildren([item]);
  item.removeFromParent();
  return outline;
}

// Each text, read and written back unchanged, gives the same bytes; `shape` is the depth of
// each item in document order where the structure matters.
const roundTrips = [
  { name: 'empty text', text: '', shape: [] },
  { name: 'only newlines', text: '\n\n\n', shape: [1, 1, 1] },
  { name: 'one newline', text: '\n', shape: [1] },
  { name: 'no final newline', text: 'a\n\tb', shape: [1, 2] },
  { name: 'final newline', text: 'a\n\tb\n', shape: [1, 2] },
  { name: 'CRLF', text: 'Work:\r\n\t- call\r\n\r\nHome:\r\n', shape: [1, 2, 1, 1] },
  { name: 'CRLF without final newline', text: 'a\r\n\tb', shape: [1, 2] },
  { name: 'mixed line endings', text: 'a\r\nb\nc\r\n', shape: [1, 1, 1] },
  { name: 'CR only', text: 'a\rb\r', shape: [1] },
  { name: 'only CRLFs', text: '\r\n\r\n', shape: [1, 1] },
  { name: 'blank lines between nested items', text: 'P:\n\t- a\n\n\t- b\n\t\n\t- c', shape: [1, 2, 1, 2, 2, 2] },
  { name: 'tab jump and back', text: 'a\n\t\t\tb\n\t\t\t\tc\n\td\ne', shape: [1, 2, 3, 2, 1] },
  { name: 'first line indented', text: '\t\tdeep\nflat', shape: [1, 1] },
  { name: 'indentation by spaces is text', text: 'a\n    b\n  - c', shape: [1, 1, 1] },
  { name: 'tabs after spaces are text', text: 'a\n \tb', shape: [1, 1] },
  { name: 'lone "-" and ":"', text: '-\n:\n- \n-:\n@', shape: [1, 1, 1, 1, 1] },
  { name: 'tab-only lines', text: '\t\n\t\t\n\t', shape: [1, 2, 1] },
  { name: 'escaped ")" in values', text: '- a @link(x\\)y) @p(\\\\) @q(a\\b)', shape: [1] },
  { name: 'unterminated value', text: 'a @due(2020', shape: [1] },
  { name: 'astral characters', text: '😀 smile @tag(🎉)\n\t𝒜𝒷𝒸:\n\t\t- 🚀 go', shape: [1, 2, 3] },
  { name: 'soft line break inside a line', text: 'one\u2028two\n\tthree', shape: [1, 2] },
  { name: 'byte order mark, control characters, lone surrogate', text: '\uFEFFa\n\u0000b\u0007\n\t\uD800lone\r', shape: [1, 1, 2] },
  { name: 'trailing spaces and tabs inside text', text: 'a \t\n\tb  ', shape: [1, 2] },
  { name: 'very long line', text: `${'x'.repeat(200000)} @t(${'y'.repeat(1000)})\n\t${'\t'.repeat(3000)}z`, shape: [1, 2] },
];

test('reading and writing back gives the same bytes and the expected structure', () => {
  for (const { name, text, shape } of roundTrips) {
    const outline = load(text);
    assert.equal(outline.serialize(), text, name);
    assert.equal(written(touched(load(text))), text, `${name} (line by line)`);
    assert.deepEqual(outline.items.map((item) => item.depth), shape, name);
    // Reading the written text again gives the same text.
    assert.equal(load(outline.serialize()).serialize(), text, `${name} (second read)`);
  }
});

test('in a file of mixed line endings each line reads without its "\\r" and keeps its ending', () => {
  const text = 'Work:\r\n\t- a @done\r\n\t- b\nHome:\r\nlast';
  const outline = load(text);
  const [work, a, b, home, last] = outline.items;
  assert.deepEqual(outline.items.map((item) => item.type), ['project', 'task', 'task', 'project', 'note']);
  assert.deepEqual([work.body, a.body, a.getAttribute('data-done')], ['Work', 'a', '']);
  a.setAttribute('data-due', '2026-01-02');
  b.setAttribute('data-done', '');
  work.body = 'Job';
  last.removeFromParent();
  assert.equal(written(outline), 'Job:\r\n\t- a @done @due(2026-01-02)\r\n\t- b @done\nHome:');
  home.removeFromParent();
  outline.root.appendChildren([home]);
  outline.root.appendChildren([outline.createItem('new')]);
  assert.equal(outline.serialize(), 'Job:\r\n\t- a @done @due(2026-01-02)\r\n\t- b @done\nHome:\r\nnew');
  while (outline.canUndo) outline.undo();
  assert.equal(outline.serialize(), text);
});

// A blank line added at the end of a file that has no final line break needs one, or the
// text would read back without it; the line breaks around it stay the file's.
test('a blank last line added to a file without a final line break is kept', () => {
  const cases = [
    // text, edit, written
    ['a', (o) => o.root.appendChildren([o.createItem('')]), 'a\n\n'],
    ['a\r\nb', (o) => o.root.appendChildren([o.createItem('')]), 'a\r\nb\r\n\r\n'],
    ['a\n\tb', (o) => o.root.appendChildren([o.createItem('')]), 'a\n\tb\n\n'],
    ['a\n\tb', (o) => o.root.firstChild.appendChildren([o.createItem('')]), 'a\n\tb\n\t'],
    ['a', (o) => { o.root.firstChild.text = ''; }, '\n'],
    ['a\nb', (o) => { o.items[1].text = ''; }, 'a\n\n'],
    // a line that ended with CRLF in a file of mixed line endings keeps it when it becomes last
    ['\r\na\nb', (o) => o.root.appendChildren([o.items[0]]), 'a\nb\n\r\n'],
  ];
  for (const [text, edit, expected] of cases) {
    const outline = load(text);
    const count = outline.items.length;
    edit(outline);
    assert.equal(written(outline), expected, JSON.stringify(text));
    assert.equal(load(expected).items.length, outline.items.length, `${JSON.stringify(text)} read back`);
    while (outline.canUndo) outline.undo();
    assert.equal(written(outline), text, `${JSON.stringify(text)} after undo`);
    assert.equal(outline.items.length, count);
  }
});

// A byte order mark belongs to the file: it is kept and written back, never read as text.
test('a byte order mark is the file\'s, not the first line\'s', () => {
  const outline = load('\uFEFF- buy milk @due(2020-01-01)\r\n\tnote\r\n');
  const [task, note] = outline.items;
  assert.deepEqual([task.type, task.body, task.text, note.depth], ['task', 'buy milk', '- buy milk @due(2020-01-01)', 2]);
  task.setAttribute('data-type', 'note');
  assert.equal(outline.serialize(), '\uFEFFbuy milk @due(2020-01-01)\r\n\tnote\r\n');
  const plain = load('\uFEFFbuy milk');
  assert.equal(plain.root.firstChild.type, 'note');
  plain.root.firstChild.setAttribute('data-type', 'task');
  assert.equal(plain.serialize(), '\uFEFF- buy milk');
  for (const text of ['\uFEFF', '\uFEFF\n', '\uFEFF\r\n\r\n', '\uFEFF\t\tdeep\nflat', '\uFEFF\uFEFFa']) {
    const read = load(text);
    assert.equal(read.serialize(), text, JSON.stringify(text));
    assert.ok(read.items.every((item) => !item.text.startsWith('\uFEFF')) || text === '\uFEFF\uFEFFa', JSON.stringify(text));
  }
  assert.equal(load('\uFEFF\uFEFFa').root.firstChild.text, '\uFEFFa', 'only the first mark is the file\'s');
  // Emptied, the file keeps its mark; pasted text drops one.
  for (const item of outline.items) item.removeFromParent();
  assert.equal(outline.serialize(), '\uFEFF');
  assert.deepEqual(outline.deserializeItems('\uFEFF- x\n\ty').map((item) => item.text), ['- x']);
});

test('any mix of the characters that matter reads and writes back unchanged', () => {
  const pieces = ['\t', '\t\t', '\n', '\r\n', '\r', ' ', '-', '- ', ':', '@', '@a', '(', ')', '\\', 'x', '😀', '\u2028', '\uFEFF'];
  const next = random(7);
  const below = (n) => Math.floor(next() * n);
  for (let n = 0; n < 3000; n++) {
    let text = '';
    for (let k = below(40); k > 0; k--) text += pieces[below(pieces.length)];
    assert.equal(load(text).serialize(), text, `case ${n}: ${JSON.stringify(text)}`);
    assert.equal(written(touched(load(text))), text, `case ${n} line by line: ${JSON.stringify(text)}`);
  }
});

test('line syntax: type, body, plain text and tags', () => {
  const cases = [
    // text, type, body, plainText, tags
    ['- Buy milk @due(2020-01-01) @today', 'task', 'Buy milk', 'Buy milk @due(2020-01-01) @today', { due: '2020-01-01', today: '' }],
    ['Work: @done', 'project', 'Work', 'Work @done', { done: '' }],
    ['Work:', 'project', 'Work', 'Work', {}],
    [':', 'project', '', '', {}],
    ['- ', 'task', '', '', {}],
    ['-', 'note', '-', '-', {}],
    ['- Work:', 'task', 'Work:', 'Work:', {}],
    ['a: b', 'note', 'a: b', 'a: b', {}],
    ['Work:@done', 'note', 'Work:@done', 'Work:@done', {}],
    ['a @b: c', 'note', 'a @b: c', 'a @b: c', { b: '' }],
    ['mail me at joe@example.com', 'note', 'mail me at joe@example.com', 'mail me at joe@example.com', {}],
    ['@start of line', 'note', '@start of line', '@start of line', { start: '' }],
    ['see @today. now', 'note', 'see @today. now', 'see @today. now', { today: '' }],
    ['x @a(1)@b', 'note', 'x @a(1)@b', 'x @a(1)@b', { a: '1' }],
    ['x @a(one @b two) @c', 'note', 'x', 'x @a(one @b two) @c', { a: 'one @b two', c: '' }],
    ['x @a(1 \\) 2)', 'note', 'x', 'x @a(1 \\) 2)', { a: '1 ) 2' }],
    ['x @a(open', 'note', 'x @a(open', 'x @a(open', { a: '' }],
    ['x @a(1 @b(2 @c(3) @d(', 'note', 'x @a(1 @b(2 @c(3) @d(', 'x @a(1 @b(2 @c(3) @d(', { a: '1 @b(2 @c(3', d: '' }],
    ['x @🔥 @ @(v)', 'note', 'x @🔥 @ @(v)', 'x @🔥 @ @(v)', { '🔥': '' }],
    ['- @done', 'task', '', '@done', { done: '' }],
    ['', 'note', '', '', {}],
  ];
  for (const [text, type, body, plainText, tags] of cases) {
    const item = load(text).root.firstChild ?? new Outline().createItem(text);
    assert.equal(item.type, type, text);
    assert.equal(item.body, body, text);
    assert.equal(item.plainText, plainText, text);
    assert.deepEqual(Object.fromEntries(parseLine(text).tags.map((tag) => [tag.name, tag.value])), tags, text);
    for (const [name, value] of Object.entries(tags)) assert.equal(item.getAttribute(`data-${name}`), value, text);
    assert.equal(item.getAttribute('data-type'), type, text);
  }
});


test('tag names and values read alike whether they recur, collide in the parse\'s shared strings or are too long to share', () => {
  // Thousands of names and values of the same few lengths (more than the shared strings hold,
  // so that they replace each other), read again in another order, between long, escaped and
  // empty values and names beyond the basic plane.
  const values = ['', 'x', '2026-12-20', 'a\\)b', 'é🔥', 'v'.repeat(32), 'w'.repeat(33), 'long '.repeat(40)];
  const lines = [];
  for (let i = 0; i < 3000; i++) {
    const n = (i * 7919) % 3000;
    lines.push({ text: `- item ${i} @n${n}(v${n % 997}) @t${n % 3}(${values[i % values.length]}) @🔥${n % 5}`, n, i });
  }
  for (const { text, n, i } of [...lines, ...lines.reverse()]) {
    const raw = values[i % values.length];
    assert.deepEqual(parseLine(text).tags.map((tag) => [tag.name, tag.value]), [
      [`n${n}`, `v${n % 997}`], [`t${n % 3}`, raw.replace('\\)', ')')], [`🔥${n % 5}`, ''],
    ], text);
  }
});
test('the text queries read is the body without its tags, trimmed as trim() trims, whatever the spaces', () => {
  // The body with its tags cut out (each with one space after it), trimmed by String#trim.
  const expected = (line) => {
    const info = parseLine(line);
    let out = '';
    let at = info.bodyStart;
    for (const tag of info.tags) {
      if (tag.start < at || tag.end > info.bodyEnd) continue;
      const end = tag.end < info.bodyEnd && /\s/.test(line[tag.end]) ? tag.end + 1 : tag.end;
      out += line.slice(at, tag.start);
      at = end;
    }
    return (out + line.slice(at, info.bodyEnd)).trim();
  };
  const parts = ['- ', 'call', 'Bob', ':', '@done', '@due(1)', ' ', '\t', '\v', '\f', '\u00a0', '\u3000', '\ufeff', '\u2028',
    '\u200b', '\u0085', 'x', '(', ')'];
  for (let seed = 1; seed <= 3000; seed++) {
    const next = random(seed);
    let line = '';
    for (let n = Math.floor(next() * 9); n > 0; n--) line += parts[Math.floor(next() * parts.length)];
    // Read where it lies in a larger text, as the rows of a file are.
    const text = `a line before\n${line}\nand after`;
    assert.equal(queryTextIn(text, 14, 14 + line.length), expected(line), `seed ${seed}: ${JSON.stringify(line)}`);
  }
});

test('a tag read from the line without its LineInfo is the one the LineInfo finds, and is replaced and removed the same', () => {
  const parts = ['- ', 'a', ' ', '@do', '@done', '@done.', '@done(x)', '@done(a\\)b)', '@done(', ')', 'x@done', '@don',
    '@@done', '@donex', '@due(1)', '@due', '\t', ':', '(', '\u00a0'];
  for (let seed = 1; seed <= 3000; seed++) {
    const next = random(seed);
    let line = '';
    for (let n = Math.floor(next() * 10); n > 0; n--) line += parts[Math.floor(next() * parts.length)];
    const info = parseLine(line);
    const where = `seed ${seed}: ${JSON.stringify(line)}`;
    for (const name of ['done', 'due', 'do']) {
      assert.equal(tagValueIn(line, name), info.findTag(name)?.value, `${where} ${name}`);
      for (const edit of [(i) => withTag(line, i, name, 'v)'), (i) => withoutTag(line, i, name)]) {
        const edited = edit(null);
        // Where the edit says it starts, the old text and the new still agree: a change made
        // from there on must not miss a character.
        const start = lastEditStart();
        assert.ok(start <= line.length && start <= edited.length && edited.startsWith(line.slice(0, start)), `${where} ${name} ${start}`);
        assert.equal(edited, edit(info), `${where} ${name}`);
        assert.equal(lastEditStart(), start, `${where} ${name}`);
      }
    }
  }
});

test('attribute values that would end a tag survive writing and reading', () => {
  const values = ['x)y', ')', 'a\\', '\\', 'a\\)b', '\\\\', '(', 'a) @b(c', 'two words', '😀)', ''];
  for (const value of values) {
    const outline = load('- task');
    const item = outline.root.firstChild;
    item.setAttribute('data-v', value);
    assert.equal(item.getAttribute('data-v'), value, value);
    const reread = load(outline.serialize()).root.firstChild;
    assert.equal(reread.getAttribute('data-v'), value, `${value} after reading`);
    assert.equal(reread.body, 'task', value);
  }
});

test('serializeItems writes branches relative to the shallowest item; deserializeItems reads them back', () => {
  const outline = load('A:\n\t- a1\n\t\tnote\n\t- a2\nB:\n\t- b1');
  const [, a1, note, a2, , b1] = outline.items;
  const text = outline.serializeItems([a1, note, a2]);
  assert.equal(text, '- a1\n\tnote\n- a2');
  const copies = outline.deserializeItems(text);
  assert.deepEqual(copies.map((item) => item.text), ['- a1', '- a2']);
  assert.deepEqual(copies[0].children.map((item) => item.text), ['note']);
  assert.ok(copies.every((item) => item.parent === undefined && item.outline === outline));
  assert.ok(copies.every((item) => item.previousSibling === undefined && item.nextSibling === undefined));
  // Pasted text with CRLF and deeper indentation reads the same; inserted items take their depth.
  const pasted = outline.deserializeItems('\t\t- x\r\n\t\t\t- y\r\n');
  b1.appendChildren(pasted);
  assert.equal(outline.serialize(), 'A:\n\t- a1\n\t\tnote\n\t- a2\nB:\n\t- b1\n\t\t- x\n\t\t\t- y');
  assert.deepEqual(outline.deserializeItems(''), []);
  assert.equal(outline.serializeItems([]), '');
  // Only the given items, without their branches.
  assert.equal(outline.serializeItems([a1, a2], { branches: false }), '- a1\n- a2');
});

test('serializeItems gives blank lines back: a blank first line with children, a blank last line', () => {
  const outline = load('a\n\n\tx\n\t\nb');
  const [a, blank, x, blankChild] = outline.items;
  const cases = [
    [[blank], '\n\tx\n\t'],
    [[x, blankChild], 'x\n\n'],
    [[a, blank], 'a\n\n\tx\n\t'],
    [[blankChild], '\n'],
  ];
  for (const [items, expected] of cases) {
    const text = outline.serializeItems(items);
    assert.equal(text, expected);
    const copies = outline.deserializeItems(text);
    assert.equal(copies.length, items.length, JSON.stringify(text));
    assert.equal(outline.serializeItems(copies), text);
  }
});

test('deserializeItems reads item references, URLs and file names', () => {
  const source = load('one\ntwo');
  const target = load('');
  const reference = source.serializeItems(source.items, { type: 'org.quillet.ItemReferencePboardType' });
  assert.deepEqual(target.deserializeItems(reference, { type: 'org.quillet.ItemReferencePboardType' }), source.items);
  for (const bad of ['', 'not json', '{"outline":"nope","items":["x"]}', 'null']) {
    assert.deepEqual(target.deserializeItems(bad, { type: 'x.ItemReferencePboardType' }), []);
  }
  const urls = target.deserializeItems('https://a.example/x\n\nhttps://b.example/?q=1\n', { type: 'public.url' });
  assert.deepEqual(urls.map((item) => item.text), ['https://a.example/x', 'https://b.example/?q=1']);
  const files = target.deserializeItems('/home/me/a b.txt\n/tmp/#1?.md', { type: 'NSFilenamesPboardType' });
  assert.deepEqual(files.map((item) => item.text), ['file:///home/me/a%20b.txt', 'file:///tmp/%231%3F.md']);
  assert.ok(files.every((item) => item.type === 'note'));
});

test('marks that the line scan says keep the type and tags keep them', () => {
  // Random lines of tag syntax, colons, "- " and white space; every pair of places the check
  // passes must leave parseLine's type and tag names as they were, for either mark.
  const type = (text) => {
    const info = parseLine(text);
    return JSON.stringify([info.type, info.tags.map((tag) => tag.name)]);
  };
  const pieces = ['- ', 'a', 'b', ' ', '\t', '@', '@t', '(', ')', '\\', ':', '-', '_', '*', '.', '@x(1)', ' @t', ': '];
  let kept = 0;
  for (let seed = 1; seed <= 400; seed++) {
    const next = random(seed);
    const rand = (n) => Math.floor(next() * n);
    let text = '';
    for (let n = 1 + rand(8); n > 0; n--) text += pieces[rand(pieces.length)];
    for (let first = 0; first <= text.length; first++) {
      for (let second = first; second <= text.length; second++) {
        if (!marksKeepTypeAndTags(text, first, second)) continue;
        kept++;
        for (const mark of ['**', '_']) {
          const marked = withMarkPair(text, first, second, mark, false);
          assert.equal(type(marked), type(text), `seed ${seed}: ${JSON.stringify(text)} at ${first}, ${second} with ${mark}`);
        }
      }
    }
  }
  // The check passes the places bold and italic take on most lines: around a body before its tags.
  assert.ok(kept > 1000);
  for (const [text, first, second] of [['- a b @t', 2, 5], ['P: @t', 0, 1], ['note', 0, 4], ['- a', 2, 3]]) {
    assert.ok(marksKeepTypeAndTags(text, first, second), text);
  }
  for (const [text, first, second] of [['P:', 0, 2], ['P: @t', 0, 2], ['- a', 0, 3], ['a @t', 0, 3 + 1], ['@t', 0, 0]]) {
    assert.ok(!marksKeepTypeAndTags(text, first, second), text);
  }
});

test('a tag put after a line that ends for one, or taken from there, adds or takes its name and keeps the rest', () => {
  const read = (text) => {
    const info = parseLine(text);
    return { type: info.type, names: [...new Set(info.tags.map((tag) => tag.name))] };
  };
  const pieces = ['- ', 'a', 'b', ' ', '\t', '@', '@t', '@x', '(', ')', '\\', ':', '-', '_', '.', '@x(1)', ' @t', ': ', 'P:'];
  let checked = 0;
  for (let seed = 1; seed <= 2000; seed++) {
    const next = random(seed);
    const rand = (n) => Math.floor(next() * n);
    let text = '';
    for (let n = rand(7); n > 0; n--) text += pieces[rand(pieces.length)];
    if (!endsForTag(text)) continue;
    checked++;
    for (const name of ['t', 'x', 'done', 'a.b']) {
      const inserted = ` @${name}`;
      assert.equal(appendedTagName(inserted), name);
      const before = read(text);
      const after = read(text + inserted);
      const where = `seed ${seed}: ${JSON.stringify(text)} + ${inserted}`;
      assert.equal(after.type, before.type, where);
      assert.deepEqual(after.names, before.names.includes(name) ? before.names : [...before.names, name], where);
      // Taken out again: only the line's one tag of that name.
      const cut = cutTagName(text, inserted);
      assert.equal(cut, text.includes(`@${name}`) ? null : name, where);
      if (cut !== null) assert.deepEqual(before.names, after.names.filter((n) => n !== name), where);
    }
  }
  assert.ok(checked > 1000);
  for (const text of ['', ' ', 'P: ', '-', 'a\t']) assert.ok(!endsForTag(text), JSON.stringify(text));
  for (const inserted of ['@x', ' @', ' @x(1)', ' @x.', ' @x y', '  @x', ' x']) {
    assert.equal(appendedTagName(inserted), null, inserted);
    assert.equal(cutTagName('a', inserted), null, inserted);
  }
  assert.equal(cutTagName('a @xy', ' @x'), null);
  assert.equal(cutTagName('a ', ' @x'), null);
});
