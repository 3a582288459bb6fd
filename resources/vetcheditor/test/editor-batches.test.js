// What reaches the native side for changes of many lines: one replacement per contiguous
// changed stretch, only the lines that appear or disappear, nothing for lines that only
// moved; and the folding of splices into stretches, against a plain string.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { makeEditor } from './editor-harness.js';
import { ChangeList } from '../src/editor/changes-list.js';
import { LineList } from '../src/editor/line-list.js';
import { LineNode } from '../src/editor/line-node.js';
import { Outline } from '../src/outline/index.js';
import { random } from './seeded-random.js';

// The replacements the editor sends during fn.
function replacements(host, fn) {
  const sent = [];
  const replace = host.proxy.replaceCharactersInRangeWithString;
  host.proxy.replaceCharactersInRangeWithString = function (range, text) {
    sent.push({ ...range, text });
    return replace.call(this, range, text);
  };
  try {
    fn();
  } finally {
    host.proxy.replaceCharactersInRangeWithString = replace;
  }
  host.check();
  return sent;
}

const FILTERED = [
  'A:',
  '\t- a1 @x1',
  '\t- a2',
  '\t- a3 @x',
  'B:',
  '\t- b1',
  '\t- b2',
  'C:',
  '\t- c1 @x',
].join('\n');

test('a filter change reaches the native side as the lines that appear or disappear, a replacement per stretch', () => {
  const host = makeEditor(FILTERED);
  const set = replacements(host, () => { host.editor.itemPathFilter = '@x'; });
  assert.equal(host.displayed(), 'A:\n- a3 @x\nC:\n- c1 @x\n');
  assert.deepEqual(set.map((r) => [r.length, r.text]), [[14, ''], [13, '']], 'a1 a2, then B b1 b2 go; nothing kept is sent');
  const changed = replacements(host, () => { host.editor.itemPathFilter = '@x1'; });
  assert.equal(host.displayed(), 'A:\n- a1 @x1\n');
  assert.equal(changed.length, 1, 'a1 for a3, C and c1: one stretch after the kept A');
  const cleared = replacements(host, () => { host.editor.itemPathFilter = ''; });
  assert.deepEqual(cleared.map((r) => [r.length, r.text]), [[0, '- a2\n- a3 @x\nB:\n- b1\n- b2\nC:\n- c1 @x\n']]);
  assert.equal(host.displayed(), `${FILTERED.replace(/\t/g, '')}\n`);
});

test('a large batch sends short texts as code units, long texts and long stretches of lines as strings, a small batch one string', () => {
  const lines = [];
  // 800 lines go and come back: their texts fill more than one array of 32k code units.
  for (let i = 0; i < 1600; i++) lines.push(`- line ${i} of a list long enough \u00e9\u{1f600}${i % 2 === 0 ? ' @x' : ''}`);
  lines.splice(701, 0, `- ${'long '.repeat(6600)}`);
  lines.push('- last @y');
  const host = makeEditor(lines.join('\n'));
  const calls = [];
  const batch = host.proxy.replaceCharactersInRangesWithStrings;
  host.proxy.replaceCharactersInRangesWithStrings = function (triples, texts) {
    calls.push(texts);
    return batch.call(this, triples, texts);
  };
  try {
    // Large, small, large again: the second large batch writes over the first one's units.
    for (const filter of ['@x', '', '@y', '', '@x']) {
      host.editor.itemPathFilter = filter;
      assert.equal(host.proxy.text, host.editor.lines.toText(), `native text after "${filter}"`);
    }
  } finally {
    host.proxy.replaceCharactersInRangesWithStrings = batch;
  }
  host.check();
  const kind = (piece) => (piece instanceof Uint16Array ? 'units' : piece.length >= 32768 ? 'long' : 'text');
  const kinds = calls.map((texts) => (Array.isArray(texts) ? [...new Set(texts.map(kind))].join(' ') : typeof texts));
  // Cleared after "@x": lines one by one in code units, the long line as it is (with the line
  // after it, in a string of its own). After "@y": one stretch of every line, joined in strings.
  assert.deepEqual(kinds, ['string', 'units long text', 'string', 'text long', 'string']);
});

test('a stretch of lines of millions of characters goes as code units in calls of a group each, between the batch\'s other replacements', () => {
  const lines = [];
  const filler = 'of a list long enough to fill a group '.repeat(5);
  for (let i = 0; i < 12000; i++) lines.push(`- line ${i} ${filler}\u00e9${i === 3 || i === 7 || i === 11990 ? ' @x' : ''}`);
  const host = makeEditor(lines.join('\n'));
  const calls = [];
  const rooms = [];
  const batch = host.proxy.replaceCharactersInRangesWithStrings;
  host.proxy.replaceCharactersInRangesWithStrings = function (triples, texts, room) {
    calls.push([...triples]);
    rooms.push(room);
    return batch.call(this, triples, texts, room);
  };
  try {
    for (const filter of ['@x', '']) {
      calls.length = 0;
      rooms.length = 0;
      host.editor.itemPathFilter = filter;
      assert.equal(host.proxy.text, host.editor.lines.toText(), `native text after "${filter}"`);
    }
  } finally {
    host.proxy.replaceCharactersInRangesWithStrings = batch;
  }
  host.check();
  // The lines before the first shown one and between the first two come back in one call; those
  // between the second and the third, about 2.4M characters, in groups of at least 512k, each
  // where the one before ended, the first making room for all; then the last lines.
  const first = calls.shift();
  const last = calls.pop();
  assert.equal(first.length, 6);
  assert.equal(last.length, 3);
  let at = first[3] + first[5] + lines[7].length + 1;
  const end = host.proxy.text.length - last[2] - lines[11990].length - 1;
  assert.ok(end - at > 1 << 21, `${end - at} characters`);
  assert.equal(calls.length, Math.ceil((end - at) / (16 * 32768 + 250)));
  assert.deepEqual(rooms, [undefined, end - at, ...calls.slice(1).map(() => 0), undefined]);
  for (const [location, length, size] of calls) {
    assert.deepEqual([location, length], [at, 0]);
    if (at + size < end) assert.ok(size >= 16 * 32768 && size < 16 * 32768 + 250, `a group of ${size}`);
    at += size;
  }
  assert.equal(at, end);
});

test('large batches one after another each send their own replacements, a smaller one after a larger one too', () => {
  // 1500 lines go and come back, then 1200 stretches go: the last batch has fewer numbers than
  // those before it, as many as a filter change on a large outline.
  const lines = [];
  for (let i = 0; i < 3000; i++) lines.push(`- line ${i}${i % 2 === 0 ? ' @x' : ''}${i % 2 === 0 && i < 2400 ? ' @y' : ''}`);
  const host = makeEditor(lines.join('\n'));
  const counts = [];
  const batch = host.proxy.replaceCharactersInRangesWithStrings;
  host.proxy.replaceCharactersInRangesWithStrings = function (triples, texts) {
    counts.push(triples.length / 3);
    return batch.call(this, triples, texts);
  };
  try {
    for (const filter of ['@x', '', '@y']) {
      host.editor.itemPathFilter = filter;
      host.check();
    }
  } finally {
    host.proxy.replaceCharactersInRangesWithStrings = batch;
  }
  assert.deepEqual(counts, [1500, 1500, 1200]);
  assert.equal(host.displayed().split('\n').length - 1, 1200);
});

test('a filter change followed by more changes in the same batch reaches the native side once, in order', () => {
  const host = makeEditor(FILTERED);
  const { editor, outline } = host;
  const sent = replacements(host, () => {
    editor.mirror.batch(() => {
      editor.itemPathFilter = '@x';
      // The filter's stretches are held; an edit above, between and after them joins them.
      outline.root.firstChild.firstChild.nextSibling.nextSibling.setAttribute('data-y', '1');
      outline.root.lastChild.appendChildren([outline.createItem('- c2 @x')]);
      outline.root.firstChild.body = 'A again';
    });
  });
  assert.equal(host.displayed(), 'A again:\n- a3 @x @y(1)\nC:\n- c1 @x\n- c2 @x\n');
  assert.ok(sent.length <= 4, `${sent.length} replacements`);
  // And the same against a fresh build of the same view.
  const fresh = makeEditor(outline.serialize());
  fresh.editor.itemPathFilter = '@x';
  assert.equal(fresh.displayed(), 'A again:\n- a3 @x @y(1)\nC:\n- c1 @x\n- c2 @x\n');
});

test('rebuilds one after another in the same batch reach the native side, each from the text the one before left', () => {
  // Both kinds of stretch (lines that go, lines that come, lines that change level) in each.
  const cases = [
    ['@x', '@y', ''],
    ['@x', ''],
    ['', '@x', '@x1'],
  ];
  for (const filters of cases) {
    const steps = (editor) => {
      editor.hoistedItem = editor.outline.root.firstChild;
      editor.hoistedItem = null;
      for (const filter of filters) editor.itemPathFilter = filter;
    };
    const host = makeEditor(FILTERED);
    host.editor.itemPathFilter = 'b1';
    replacements(host, () => host.editor.mirror.batch(() => steps(host.editor)));
    // The same steps, each sent on its own.
    const apart = makeEditor(FILTERED);
    apart.editor.itemPathFilter = 'b1';
    steps(apart.editor);
    assert.equal(host.displayed(), apart.displayed(), filters.join(' then '));
  }
});

test('a command over many lines sends a replacement per changed stretch; lines that only moved are restyled', () => {
  // Long enough that one replacement moves tens of kilobytes.
  const lines = [];
  for (let i = 0; i < 1500; i++) lines.push(i === 700 ? '' : `- task number ${i} with a few more words to make it long`);
  const host = makeEditor(lines.join('\n'));
  host.select(0, host.proxy.text.length);
  const done = replacements(host, () => host.command('outline-editor:toggle-done'));
  assert.equal(done.length, 2, 'the blank line is not tagged: two stretches');
  assert.ok(host.outline.items.every((item) => item.text === '' || item.hasAttribute('data-done')));
  host.select(0, host.proxy.text.length);
  const invalidated = host.proxy.invalidated.length;
  const moved = replacements(host, () => host.command('outline-editor:move-lines-right'));
  assert.equal(moved.length, 0, 'indenting changes no line text');
  assert.equal(host.outline.root.children.length, 1);
  assert.ok(host.proxy.invalidated.length > invalidated, 'the moved lines are restyled');
  const undone = replacements(host, () => host.command('outline-editor:undo'));
  assert.equal(undone.length, 0);
  assert.equal(host.outline.root.children.length, 1500);
});

test('lines replaced one for one are restyled where a line kept its text but shows another item', () => {
  // A rebuild folded into a batch after another change can replace lines by lines of other items
  // with the same texts (here the folded project's children, shown in their place): a line that
  // keeps its text at either end of the stretch, where the replacement does not reach, keeps a
  // record of the item it showed before unless it is restyled.
  const text = '- same\n- a\n- b\nP:\n\t- same\n\t- x\n\t- b\n';
  // [the lines before that are replaced, [the child of P shown in each place]]
  const cases = [[[0, 1], [0, 1]], [[1, 2], [1, 2]], [[0, 1, 2], [0, 1, 2]]];
  for (const [before, after] of cases) {
    const host = makeEditor(text);
    const { editor } = host;
    const project = host.outline.root.children[3];
    editor.display.collapse(project);
    const children = project.children;
    editor.mirror.batch(() => {
      editor.lines.splice(before[0], before.length, after.map((k) => new LineNode(children[k], 2, children[k].text)));
    });
    host.check(JSON.stringify(before));
  }
});

test('a long change of lines of the same length is sent when a line differs, and not when none does', () => {
  // Lines of one length, so that reordering them changes a long stretch but not its length.
  const lines = [];
  for (let i = 0; i < 400; i++) lines.push(`- line ${String(i).padStart(4, '0')} of the same length`);
  const host = makeEditor(lines.join('\n'));
  const { outline } = host;
  const reordered = replacements(host, () => {
    outline.groupChanges(() => {
      for (const item of outline.root.children.slice(0, 300)) {
        item.removeFromParent();
        outline.root.insertChildren([item], outline.root.firstChild);
      }
    });
  });
  assert.ok(reordered.length > 0 && reordered.every((r) => r.text !== ''), 'the reordered lines are sent');
  assert.equal(host.displayed().split('\n')[0], '- line 0299 of the same length');
  // The same lines put back where they were, and two lines swapping texts of one length.
  const back = replacements(host, () => {
    outline.groupChanges(() => {
      for (const item of outline.root.children.slice(0, 300)) {
        item.removeFromParent();
        outline.root.insertChildren([item], outline.root.firstChild);
      }
      const [a, b] = [outline.root.children[10], outline.root.children[390]];
      [a.text, b.text] = [b.text, a.text];
    });
  });
  assert.ok(back.length > 0);
  assert.equal(host.displayed().split('\n')[10], '- line 0390 of the same length');
});

test('changed stretches fold splices in any order into replacements that rebuild the text', () => {
  for (let seed = 1; seed <= 400; seed++) {
    const next = random(seed);
    const int = (n) => Math.floor(next() * n);
    const line = (text) => ({ text });
    const base = Array.from({ length: int(12) }, (_, i) => line(`L${i}`));
    let shown = base.slice();
    const list = new ChangeList();
    const offsetOf = (index) => shown.slice(0, index).reduce((sum, node) => sum + node.text.length + 1, 0);
    const length = (nodes) => nodes.reduce((sum, node) => sum + node.text.length + 1, 0);
    // Sometimes a native edit comes first: the native text is then not the lines' text.
    let native = base.map((node) => `${node.text}\n`).join('');
    if (next() < 0.3) {
      const at = int(native.length + 1);
      const cut = int(Math.min(4, native.length - at) + 1);
      const typed = ['x', '\n', 'yz\n', ''][int(4)];
      list.note(at, cut, typed);
      native = native.slice(0, at) + typed + native.slice(at + cut);
    }
    for (let k = 1 + int(12); k > 0; k--) {
      const index = int(shown.length + 1);
      const removed = shown.slice(index, index + int(Math.min(3, shown.length - index) + 1));
      const inserted = Array.from({ length: int(3) }, () => line(`N${int(100)}`));
      if (removed.length + inserted.length === 0) continue;
      list.splice(offsetOf(index), length(removed), length(inserted), removed);
      shown = [...shown.slice(0, index), ...inserted, ...shown.slice(index + removed.length)];
    }
    const text = shown.map((node) => `${node.text}\n`).join('');
    let previousEnd = -1;
    for (const change of list.list()) {
      assert.ok(change.start > previousEnd, `seed ${seed}: stretches apart and in order`);
      const base = change.base();
      assert.equal(base, native.slice(change.start, change.start + change.baseLength), `seed ${seed}: native text`);
      // The ends it shares with the text shown there, read without joining the native text.
      const shownThere = text.slice(change.start, change.start + change.length);
      const max = Math.min(base.length, shownThere.length);
      let head = 0;
      while (head < max && base[head] === shownThere[head]) head++;
      let tail = 0;
      while (tail < max - head && base[base.length - 1 - tail] === shownThere[shownThere.length - 1 - tail]) tail++;
      assert.equal(change.commonHead(shownThere, max), head, `seed ${seed}: common head`);
      assert.equal(change.commonTail(shownThere, max - head), tail, `seed ${seed}: common tail`);
      native = native.slice(0, change.start) + text.slice(change.start, change.start + change.length) +
        native.slice(change.start + change.baseLength);
      previousEnd = change.start + change.length;
    }
    assert.equal(native, text, `seed ${seed}`);
  }
});

test('a rebuild keeps the lines that stay and reports splices that rebuild the text', () => {
  // Lines given as [item, level, text], as the display gives them.
  const rebuild = (lines, given) => {
    const rebuilding = lines.rebuild();
    for (const [item, level, text] of given) rebuilding.line(item, level, text);
    return rebuilding.finish();
  };
  for (let seed = 1; seed <= 300; seed++) {
    const next = random(seed);
    const int = (n) => Math.floor(next() * n);
    const lines = new LineList();
    const given = Array.from({ length: int(300) }, (_, k) => [{ k }, 1, `line ${k}`]);
    rebuild(lines, given);
    const old = lines.all();
    for (const node of old) {
      node.answered = 'a record'; // as lines the native side has styled
      lines.noteAnswered(node);
    }
    let text = lines.toText();
    lines.onSplice = (start, removed, inserted) => {
      const cut = removed.reduce((sum, node) => sum + node.length, 0);
      assert.equal(text.slice(start, start + cut), removed.map((node) => `${node.text}\n`).join(''), `seed ${seed}`);
      text = text.slice(0, start) + inserted.map((node) => `${node.text}\n`).join('') + text.slice(start + cut);
    };
    // Most old lines stay in order; some go, some come new, some change, now and then one moves.
    const fresh = [];
    for (const [item, level, line] of given) {
      const roll = next();
      if (roll < 0.2) continue;
      if (roll < 0.3) fresh.push([{}, 2, `new ${fresh.length}`]);
      fresh.push(roll < 0.35 ? [item, level, `${line} changed`] : roll < 0.4 ? [item, 3, line] : [item, level, line]);
    }
    if (fresh.length > 2 && next() < 0.3) fresh.push(...fresh.splice(int(fresh.length), 1));
    const kept = rebuild(lines, fresh);
    assert.equal(text, lines.toText(), `seed ${seed}: the splices rebuild the text`);
    assert.deepEqual(lines.all().map((node) => [node.item, node.level, node.text]), fresh, `seed ${seed}`);
    // The old nodes still shown are the kept ones, each for what it said before.
    const stayed = lines.all().filter((node) => old.includes(node));
    assert.deepEqual(kept, stayed, `seed ${seed}`);
    // Every line that says what it said keeps its node, but for one that moved.
    const said = new Map(given.map(([item, level, line]) => [item, `${level} ${line}`]));
    const unchanged = fresh.filter(([item, level, line]) => said.get(item) === `${level} ${line}`).length;
    assert.ok(stayed.length >= unchanged - 1, `seed ${seed}: ${stayed.length} of ${unchanged} kept`);
    lines.all().forEach((node, index) => {
      assert.equal(lines.nodeAt(index), node);
      assert.equal(lines.nodeOf(node.item), node);
    });
  }
});

test('the line lists of windows of one outline each keep their own nodes of its items, as windows open and close', () => {
  const outline = new Outline();
  const items = Array.from({ length: 3000 }, (_, k) => outline.createItem(`line ${k}`));
  const shown = new Map(); // list → item → the text it shows
  const show = (lines, from, to, tag) => {
    const texts = new Map(items.slice(from, to).map((item) => [item, `${tag} ${item.text}`]));
    shown.set(lines, texts);
    lines.replaceAll([...texts].map(([item, text]) => new LineNode(item, 1, text)));
  };
  const check = (lines, step) => {
    const texts = shown.get(lines);
    items.forEach((item, k) => assert.equal(lines.nodeOf(item)?.text, texts.get(item), `${step} ${k}`));
    assert.equal(lines.nodes.size, texts.size, step);
  };
  const first = new LineList();
  const second = new LineList();
  show(first, 0, 2000, 'first');
  show(second, 1000, 3000, 'second');
  check(first, 'opened, first');
  check(second, 'opened, second');
  // Most lines of the first go, then come back.
  show(first, 1500, 1600, 'first');
  check(first, 'most went');
  show(first, 0, 2500, 'first');
  check(first, 'back');
  first.release();
  const third = new LineList();
  show(third, 500, 700, 'third');
  // Lines of the second whose items the first kept their nodes on take new texts.
  const retexted = items.slice(1200, 1300);
  for (const item of retexted) {
    item._text = `${item._text} changed`;
    shown.get(second).set(item, item._text);
  }
  second.setTexts(retexted.map((item) => second.nodeOf(item)));
  check(second, 'texts set');
  show(second, 0, 1000, 'second');
  for (const lines of [first, second, third]) check(lines, 'the first closed');
});

test('splices of any size, and texts set in place, keep the lines, their offsets, their items and the item map in step', () => {
  for (let seed = 1; seed <= 40; seed++) {
    const next = random(seed);
    const int = (n) => Math.floor(next() * n);
    const lines = new LineList();
    let model = []; // the nodes, as a plain array
    let text = '';
    lines.onSplice = (start, removed, inserted) => {
      const cut = removed.reduce((sum, node) => sum + node.length, 0);
      text = text.slice(0, start) + inserted.map((node) => `${node.text}\n`).join('') + text.slice(start + cut);
    };
    // Items of two sets of rows (a document's and a paste's, as the list keeps the first by
    // row number) and made ones: items of an outline (which keep their nodes on themselves)
    // and other objects.
    const sets = [{ count: 200000 }, { count: 200000 }];
    const outline = new Outline();
    let made = 0;
    const itemFor = (k) => (k % 3 === 2 ? (k % 2 === 0 ? outline.createItem('') : { k }) : { _rows: sets[k % 3], _row: 1 + k });
    const fresh = (n) => Array.from({ length: n }, () => new LineNode(itemFor(made), 1, `line ${made++}`));
    for (let step = 0; step < 30; step++) {
      const roll = next();
      // Small splices inside a block, larger ones across blocks, and now and then most of the lines.
      let removed = [];
      if (step % 4 === 3 && model.length > 0) {
        // Texts set in place: a run of neighbouring lines in order (one splice), a few lines
        // anywhere, and one of them again.
        const items = [];
        const from = int(model.length);
        for (let i = from; i < Math.min(model.length, from + 1 + int(400)); i++) items.push(model[i].item);
        const scattered = int(12);
        for (let n = 0; n < scattered; n++) items.push(model[int(model.length)].item);
        items.push(items[0]);
        for (const item of items) item._text = `text ${made++}`;
        let splices = 0;
        const report = lines.onSplice;
        lines.onSplice = (...args) => {
          splices++;
          report(...args);
        };
        lines.setTexts(items.map((item) => lines.nodeOf(item)));
        lines.onSplice = report;
        assert.ok(splices <= 2 + scattered, `seed ${seed} step ${step}: ${splices} splices`);
        const count = model.length;
        model = model.map((node) => lines.nodeOf(node.item) ?? node);
        assert.equal(lines.count, count);
        for (const item of items) assert.equal(lines.nodeOf(item).text, item._text);
      } else {
        const index = int(model.length + 1);
        const removeCount = roll < 0.5 ? int(3) : roll < 0.9 ? int(300) : model.length - index + int(2);
        const inserted = fresh(roll < 0.5 ? int(3) : roll < 0.8 ? int(3000) : 0);
        removed = lines.splice(index, removeCount, inserted);
        assert.deepEqual(removed, model.slice(index, index + removeCount), `seed ${seed} step ${step}`);
        model = model.slice(0, index).concat(inserted, model.slice(index + removeCount));
      }
      assert.equal(lines.count, model.length);
      assert.equal(text, model.map((node) => `${node.text}\n`).join(''), `seed ${seed} step ${step}: the splices rebuild the text`);
      assert.equal(lines.chars, text.length);
      for (const node of removed) assert.equal(lines.nodeOf(node.item), undefined, `seed ${seed} step ${step}`);
      assert.equal(lines.nodes.size, model.length, 'the map keeps no line that went');
      assert.equal(lines.nodeOf(null), undefined);
      const from = int(model.length + 1) - 1;
      const to = from + int(300);
      assert.deepEqual(lines.itemsOf(from, to), model.slice(Math.max(0, from), to).map((node) => node.item), `seed ${seed} step ${step}: items of [${from}, ${to})`);
      let offset = 0;
      for (let i = 0; i < model.length; i += 1 + int(40)) {
        const node = model[i];
        assert.equal(lines.nodeAt(i), node);
        assert.equal(lines.nodeOf(node.item), node);
        assert.equal(lines.indexOf(node), i);
        offset = text.indexOf(`${node.text}\n`, offset);
        assert.equal(lines.offsetOf(node), offset, `seed ${seed} step ${step} line ${i}`);
      }
    }
  }
});
