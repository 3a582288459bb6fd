import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Outline } from '../src/outline/index.js';
import { MarkPairChange } from '../src/outline/changes.js';

// Marker notation: in `before`, a line whose text starts with "^" is the subject item and one
// starting with ">" the other item an edit needs; the markers are not part of the text.
function loadMarked(marked) {
  let subject;
  let other;
  const lines = marked.split('\n').map((line, index) => {
    const m = /^(\t*)([\^>])/.exec(line);
    if (!m) return line;
    if (m[2] === '^') subject = index;
    else other = index;
    return m[1] + line.slice(m[0].length);
  });
  const text = lines.join('\n');
  const outline = new Outline();
  outline.replaceContentsWithSerialization(text);
  const items = outline.items;
  return { outline, text, subject: items[subject], other: items[other] };
}

// Runs the edit as one undo group and checks: the result, that reading the result back
// writes it unchanged, that undo restores the original bytes and redo the result again.
function check(marked, edit, expected) {
  const { outline, text, subject, other } = loadMarked(marked);
  outline.groupUndo(() => edit(subject, other, outline));
  assert.equal(outline.serialize(), expected, 'result');
  const reread = new Outline();
  reread.replaceContentsWithSerialization(expected);
  assert.equal(reread.serialize(), expected, 'result read back');
  assert.equal(outline.undo(), true, 'one undo entry');
  assert.equal(outline.serialize(), text, 'undo');
  assert.equal(outline.canUndo, false);
  outline.redo();
  assert.equal(outline.serialize(), expected, 'redo');
}

test('attribute edits keep the line text and the attributes in step', () => {
  const cases = [
    ['^a', (i) => i.setAttribute('data-done', ''), 'a @done'],
    ['^- ', (i) => i.setAttribute('data-done', ''), '- @done'],
    ['^\nx', (i) => i.setAttribute('data-done', ''), '@done\nx'],
    ['^Work:', (i) => i.setAttribute('data-done', ''), 'Work: @done'],
    ['^a @due(x) b', (i) => i.setAttribute('data-due', 'x)y'), 'a @due(x\\)y) b'],
    ['^a', (i) => i.setAttribute('data-priority', 2), 'a @priority(2)'],
    ['^a', (i) => i.setAttribute('data-due', new Date(2024, 1, 29, 17, 5)), 'a @due(2024-02-29 17:05)'],
    ['^a @b c', (i) => i.removeAttribute('data-b'), 'a c'],
    ['^a @b', (i) => i.removeAttribute('data-b'), 'a'],
    ['^@b a', (i) => i.removeAttribute('data-b'), 'a'],
    ['^- @done', (i) => i.removeAttribute('data-done'), '- '],
    ['^Work: @done @x', (i) => i.setAttribute('data-done', null), 'Work: @x'],
    ['^a @b @b(2)', (i) => i.removeAttribute('data-b'), 'a'],
    ['^note @x', (i) => i.setAttribute('data-type', 'task'), '- note @x'],
    ['^Work: @x', (i) => i.setAttribute('data-type', 'task'), '- Work @x'],
    ['^- task @x', (i) => i.setAttribute('data-type', 'project'), 'task: @x'],
    ['^Work: @x', (i) => i.setAttribute('data-type', 'note'), 'Work @x'],
    ['^- done:', (i) => i.setAttribute('data-type', 'note'), 'done'],
    ['^\nx', (i) => i.setAttribute('data-type', 'project'), ':\nx'],
    ['^- a @x', (i) => { i.body = 'b c'; }, '- b c @x'],
    ['^P: @x', (i) => { i.body = 'Q'; }, 'Q: @x'],
    ['^abc', (i) => i.replaceTextInRange(1, 1, 'XY'), 'aXYc'],
    ['^abc', (i) => { i.text = '- x\ny\r\nz'; }, '- x y z'],
    // Only what an edit brings in is made one line: line ends the line already held stay.
    ['^abc', (i) => i.replaceTextInRange(1, 1, '\u2029\u0085'), 'a  c'],
    ['^Work:\r\t- call\r- mail\r', (i) => i.replaceTextInRange(5, 0, 'x'), 'Work:x\r\t- call\r- mail\r'],
    ['^a\rb\u2029c\u0085', (i) => { i.text = `${i.text}\rd`; }, 'a\rb\u2029c\u0085 d'],
    ['^- a\rb\n- c', (i) => i.setAttribute('data-done', ''), '- a\rb @done\n- c'],
  ];
  for (const [before, edit, after] of cases) check(before, edit, after);
});

test('attribute edits that do not apply change nothing', () => {
  const { outline, subject } = loadMarked('^- a @b(1)');
  subject.setAttribute('data-type', 'bogus');
  subject.setAttribute('data-bad name', 'x');
  subject.setAttribute('data-', 'x');
  subject.setAttribute('title', 'x');
  subject.removeAttribute('data-missing');
  subject.removeAttribute('data-type');
  assert.equal(outline.serialize(), '- a @b(1)');
  assert.equal(outline.canUndo, false);
  assert.equal(subject.getAttribute('data-b', 'Number'), 1);
  assert.equal(subject.getAttribute('data-b', 'Date'), undefined);
  assert.equal(subject.getAttribute('data-missing', 'Number'), undefined);
  assert.equal(subject.hasAttribute('data-type'), true);
  assert.deepEqual(subject.attributeNames, ['data-type', 'data-b']);
  // A name is judged the same whether asked again or after another.
  for (const name of ['data-bad name', 'data-c', 'data-bad name', 'data-c', 'title', 'data-']) subject.setAttribute(name, '2');
  assert.equal(outline.serialize(), '- a @b(1) @c(2)');
});

test('inserting, removing and moving branches', () => {
  const created = (outline, ...texts) => texts.map((t) => outline.createItem(t));
  const cases = [
    // remove with branch
    ['A:\n\t^- a\n\t\tnote\n\t- b', (i) => i.removeFromParent(), 'A:\n\t- b'],
    // insert before a sibling and append, with a branch built while detached
    ['A:\n\t^- a\n\t>- c', (i, o, outline) => {
      const [b, sub] = created(outline, '- b', 'sub');
      b.appendChildren([sub]);
      i.parent.insertChildren([b], o);
    }, 'A:\n\t- a\n\t- b\n\t\tsub\n\t- c'],
    ['^A:', (i, o, outline) => i.appendChildren(created(outline, 'x', 'y')), 'A:\n\tx\n\ty'],
    // attached items move; an item listed with its ancestor stays in that ancestor's branch
    ['a\n\t^b\n\t\tc\n>d', (i, o) => o.appendChildren([i.firstChild, i]), 'a\nd\n\tb\n\t\tc'],
    // indent: becomes the last child of its previous sibling
    ['>a\n\tx\n^b\n\tc', (i, o) => o.appendChildren([i]), 'a\n\tx\n\tb\n\t\tc'],
    // outdent: after its parent; later siblings stay
    ['>a\n\t^b\n\t\tc\n\td\ne', (i, o, outline) => outline.moveBranches([i], o.parent, o.nextSibling), 'a\n\td\nb\n\tc\ne'],
    // move up, moving a list that holds an item and its own descendant
    ['>a\nb\n^c\n\td', (i, o, outline) => outline.moveBranches([i, i.firstChild], o.parent, o), 'c\n\td\na\nb'],
    // odd indentation: a moved line keeps its extra tabs where that still reads back the
    // same (not deeper than a previous sibling); undo gives the old bytes back
    ['a\n\t\t\t^b\nc\n>d', (i, o) => o.appendChildren([i]), 'a\nc\nd\n\t\t\tb'],
    ['a\n\t\t\t^b\n>c', (i, o, outline) => outline.moveBranches([i], outline.root, o), 'a\nb\nc'],
    ['a\n\t\t\tb\n\t^c\n\t>d', (i, o, outline) => outline.moveBranches([i], i.parent, o.nextSibling), 'a\n\t\t\tb\n\td\n\tc'],
    ['- a\r\n^- b\r\n', (i) => i.setAttribute('data-done', ''), '- a\r\n- b @done\r\n'],
    // items moved into a branch built outside the outline, which is then inserted
    ['a\n^b\n>c', (i, o, outline) => {
      const group = outline.createItem('G:');
      group.appendChildren([i.previousSibling, i]);
      o.parent.insertChildren([group], o);
    }, 'G:\n\ta\n\tb\nc'],
    // an item changed while it is out of the outline
    ['a\n^b\nc', (i, o, outline) => {
      i.removeFromParent();
      i.setAttribute('data-done', '');
      outline.root.appendChildren([i]);
    }, 'a\nc\nb @done'],
  ];
  for (const [before, edit, after] of cases) check(before, edit, after);
});

test('moves that would put a branch inside itself do nothing', () => {
  const { outline, subject, other } = loadMarked('^a\n\t>b\n\t\tc');
  outline.moveBranches([subject], other, undefined);
  other.appendChildren([subject]);
  subject.appendChildren([subject]);
  other.appendChildren([outline.root, new Outline().root]);
  assert.equal(outline.serialize(), 'a\n\tb\n\t\tc');
  assert.equal(outline.canUndo, false);
});

test('an empty outline starts a file with a final newline; a removed last item gives ""', () => {
  const outline = new Outline();
  outline.root.appendChildren([outline.createItem('\t\ta')]);
  assert.equal(outline.serialize(), 'a\n');
  outline.root.firstChild.removeFromParent();
  assert.equal(outline.serialize(), '');
});

test('tree navigation', () => {
  const { outline } = loadMarked('A:\n\t- a\n\t\tn\n\t- b\nB:');
  const [A, a, n, b, B] = outline.items;
  const root = outline.root;
  assert.deepEqual([A.parent, a.parent, n.parent, root.parent], [root, A, a, undefined]);
  assert.deepEqual(A.children, [a, b]);
  assert.deepEqual([A.firstChild, A.lastChild, n.firstChild], [a, b, undefined]);
  assert.deepEqual([a.previousSibling, a.nextSibling, b.nextSibling, B.previousSibling], [undefined, b, undefined, A]);
  assert.deepEqual([root.depth, A.depth, a.depth, n.depth], [0, 1, 2, 3]);
  assert.deepEqual(n.ancestors, [root, A, a]);
  assert.deepEqual([A.isAncestorOf(n), n.isAncestorOf(A), A.isAncestorOf(A), root.isAncestorOf(B)], [true, false, false, true]);
  assert.deepEqual(A.descendants, [a, n, b]);
  assert.equal(A.lastDescendant, b);
  assert.deepEqual([A.nextItem, n.nextItem, b.nextItem, B.nextItem], [a, b, B, undefined]);
  assert.deepEqual([B.previousItem, b.previousItem, a.previousItem, A.previousItem], [b, n, A, undefined]);
  assert.equal(outline.root.isRoot, true);
  a.removeFromParent();
  assert.equal(a.isInOutline, false);
  assert.equal(a.depth, 1);
  assert.equal(n.depth, 2);
});

// A toggle of markup records each line's pair of marks, not the line's texts: undo and redo
// must find the marks where the pair says, and give the line back.
test('a pair of marks fits a line only where it can go in or come out, and its inverse gives the line back', () => {
  const outline = new Outline();
  outline.replaceContentsWithSerialization('x\n');
  const [item] = outline.items;
  const outlines = new Set([outline]);
  // [line, first, second, remove, the line after (null: does not fit)]
  const cases = [
    ['- a **b** c', 4, 7, true, '- a b c'],
    ['- a **b* c', 4, 7, true, null],
    ['- a **b** c', 4, 5, true, null],
    ['- a b c', 4, 5, false, '- a **b** c'],
    ['- a b c', 4, 4, false, '- a ****b c'],
    ['- a b c', 5, 4, false, null],
    ['- a b c', 4, 8, false, null],
  ];
  for (const [line, first, second, remove, after] of cases) {
    const label = `${line} ${first} ${second} ${remove}`;
    item.text = line;
    const change = new MarkPairChange(item, first, second, '**', remove);
    assert.equal(change.fits(outlines), after !== null, label);
    if (after === null) continue;
    change.apply();
    assert.equal(item.text, after, label);
    const back = change.invert();
    assert.equal(back.fits(outlines), true, label);
    back.apply();
    assert.equal(item.text, line, label);
  }
  // Marks whose removal would leave a tab first: the line is set as any text is (the tab
  // goes), and undo gives back the marks.
  item.text = '**\tx**';
  outline._setMarkPair(item, 0, 4, '**', true);
  assert.equal(item.text, 'x');
  outline.undo();
  assert.equal(item.text, '**\tx**');
  // A "\r" that ends no line, or a U+2029, is text (the file reads it so): marks put around it
  // or taken from around it leave it, and every other character, as it was.
  for (const [line, first, second, remove, after] of [
    ['a\rb', 0, 3, false, '**a\rb**'],
    ['**a\rb**', 0, 5, true, 'a\rb'],
    ['x\u2029y', 1, 2, false, 'x**\u2029**y'],
  ]) {
    item._text = line; // as the file reader leaves it
    outline._setMarkPair(item, first, second, '**', remove);
    assert.equal(item.text, after, line);
    outline.undo();
    assert.equal(item.text, line, line);
  }
});

// An undo step keeps a long run of changes of one kind in arrays: undo and redo still take the
// whole step, in order, and a line of the run that no longer fits leaves every line as it was.
// Runs are kept in arrays as wide as their places need: `long` lines of 300 characters, or
// of 70,000.
function manyLines(long = 0) {
  const tail = ' word'.repeat(long / 5);
  const lines = Array.from({ length: 150 }, (_, k) => `- line ${k}${k % 7 === 3 ? tail : ''}`);
  const outline = new Outline();
  outline.replaceContentsWithSerialization(`${lines.join('\n')}\n`);
  const items = outline.items;
  return { lines, outline, items, texts: () => items.map((item) => item.text) };
}

// Line k changed behind the history's back: the undo of the lines `now` fails and leaves every
// line as it was; with line k put back, it gives `then`.
function checkUndoWholeOrNot({ outline, items, texts }, now, k, changed, then) {
  items[k]._text = changed;
  assert.equal(outline.undo(), false);
  assert.deepEqual(texts(), now.map((text, i) => (i === k ? changed : text)));
  items[k]._text = now[k];
  assert.equal(outline.undo(), true);
  assert.deepEqual(texts(), then);
}

for (const long of [0, 300, 70000]) test(`a toggle over many lines is undone and redone whole, or not at all (${long})`, () => {
  const many = manyLines(long);
  const { lines, outline, items, texts } = many;
  const bold = lines.map((line) => `- **${line.slice(2)}**`);
  outline.groupUndo(() => items.forEach((item) => outline._setMarkPair(item, 2, item.text.length, '**', false)));
  // Each item twice in one run: undone last change first.
  outline.groupUndo(() => {
    items.forEach((item) => outline._setMarkPair(item, 2, item.text.length, '**', false));
    items.forEach((item) => outline._setMarkPair(item, 2, item.text.length, '**', false));
  });
  assert.deepEqual(texts(), lines.map((line) => `- ******${line.slice(2)}******`));
  assert.equal(outline.undo(), true);
  assert.deepEqual(texts(), bold);
  assert.equal(outline.undo(), true);
  assert.deepEqual(texts(), lines);
  assert.equal(outline.redo(), true);
  assert.deepEqual(texts(), bold);
  // Marks taken out of every line, then put back in one step: two runs.
  outline.groupUndo(() => {
    items.forEach((item) => outline._setMarkPair(item, 2, item.text.length - 2, '**', true));
    items.forEach((item) => outline._setMarkPair(item, 4, item.text.length, '**', false));
  });
  assert.deepEqual(texts(), lines.map((line) => `- li**${line.slice(4)}**`));
  assert.equal(outline.undo(), true);
  assert.deepEqual(texts(), bold);
  // The marks of line 100 are not where the step says.
  checkUndoWholeOrNot(many, bold, 100, '- line 100', lines);
});

test('a tag set on many lines is undone and redone whole, or not at all', () => {
  const many = manyLines();
  const { lines, outline, items, texts } = many;
  outline.groupUndo(() => items.forEach((item) => item.setAttribute('data-done', '2026-12-16')));
  // Each line twice in one run, the second change growing what the first put in; the texts
  // put in differ from line to line.
  const tag = (k) => (k % 2 ? 'data-p' : 'data-q');
  outline.groupUndo(() => {
    items.forEach((item, k) => item.setAttribute(tag(k), '1'));
    items.forEach((item, k) => item.setAttribute(tag(k), '12'));
  });
  const done = lines.map((line) => `${line} @done(2026-12-16)`);
  assert.deepEqual(texts(), done.map((line, k) => `${line} @${k % 2 ? 'p' : 'q'}(12)`));
  assert.equal(outline.undo(), true);
  assert.deepEqual(texts(), done);
  assert.equal(outline.undo(), true);
  assert.deepEqual(texts(), lines);
  assert.equal(outline.redo(), true);
  assert.deepEqual(texts(), done);
  // Long changes keep the lines they were made from.
  const tail = ' and a note far longer than the short texts a step keeps once';
  outline.groupUndo(() => items.forEach((item) => { item.text += tail; }));
  assert.deepEqual(texts(), done.map((line) => line + tail));
  assert.equal(outline.undo(), true);
  assert.deepEqual(texts(), done);
  checkUndoWholeOrNot(many, done, 100, '- line 100 @done(2026-01-01)', lines);
});
