import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { Outline } from '../src/outline/index.js';
import '../src/itempath/itempath.js';
import { random } from './seeded-random.js';

// An outline 100,000 levels deep, every level with a leaf beside the way down: nothing may
// recurse in proportion to the depth, nor walk to the top from every item. It runs in a
// child process, so that a walk from every item to the top fails this test instead of
// hanging the suite.
test('an outline 100,000 levels deep is queried, copied, moved and undone', () => {
  const module = (path) => JSON.stringify(new URL(path, import.meta.url).href);
  const script = `
    import { Outline, commonAncestors } from ${module('../src/outline/index.js')};
    import ${module('../src/itempath/itempath.js')};
    const outline = new Outline();
    let top = outline.createItem('- bottom @x');
    const leaves = [];
    for (let k = 0; k < 100000; k++) {
      const parent = outline.createItem('- level ' + k);
      const leaf = outline.createItem('leaf ' + k);
      parent.appendChildren([top, leaf]);
      leaves.push(leaf);
      top = parent;
    }
    outline.root.appendChildren([top]);
    const count = (query) => outline.evaluateItemPath(query).length;
    const answers = {
      items: count('//*'),
      tops: count('//leaf/ancestor::*[-1]'),
      parents: count('//leaf/parent::task'),
      nearest: outline.evaluateItemPath('//@x/ancestor::task[0]').map((item) => item.text),
      commonAncestors: commonAncestors(leaves).length,
      depth: leaves[0].depth,
      serialized: outline.serializeItems([leaves[1].parent.firstChild, leaves[0]]),
    };
    const copy = outline.cloneItem(top, true);
    outline.root.appendChildren([copy]);
    outline.moveBranches(leaves.slice(0, 1000), outline.root);
    answers.moved = count('/leaf');
    outline.undo();
    outline.undo();
    answers.undone = [count('//*'), count('/leaf')];
    top.removeFromParent();
    answers.removed = count('//*');
    outline.undo();
    answers.back = count('//*');
    process.stdout.write(JSON.stringify(answers));`;
  const child = spawnSync(process.execPath, ['--input-type=module', '-e', script], { encoding: 'utf8', timeout: 60000 });
  assert.equal(child.signal, null, 'did not finish');
  assert.equal(child.status, 0, child.stderr);
  assert.deepEqual(JSON.parse(child.stdout), {
    items: 200001,
    tops: 1,
    parents: 100000,
    nearest: ['- level 0'],
    commonAncestors: 100000,
    depth: 100001,
    serialized: '- level 0\n\t- bottom @x\n\tleaf 0',
    moved: 1000,
    undone: [200001, 0],
    removed: 0,
    back: 200001,
  });
});

// Whether an item is in its outline, walked up from it with nothing remembered.
function walkedInOutline(item) {
  let top = item;
  while (top._parent) top = top._parent;
  return top === item._outline.root;
}

// A deep item's answer is kept until links change: random edits to outlines about 200 levels
// deep (read from text, so that their items are rows, or built of plain items), with items
// moved between two outlines, a text read again and undo; after each, deep items are asked
// twice, and must answer what a walk finds.
test('a deep item knows whether it is in its outline after every kind of change of links', () => {
  const deepText = (depth) => Array.from({ length: depth }, (_, k) => `${'\t'.repeat(k)}- level ${k}\n${'\t'.repeat(k + 1)}leaf ${k}`).join('\n');
  // Each step changes the links above the deepest item, which was asked just before (it is
  // in its outline when in another one it was moved to: that is its outline then).
  for (const rows of [true, false]) {
    const outline = new Outline();
    const other = new Outline();
    outline.replaceContentsWithSerialization(deepText(120));
    if (!rows) outline.root.appendChildren([outline.cloneItem(outline.root.firstChild, true)]);
    const deepest = outline.evaluateItemPath('//*').at(-1);
    const below = outline.root.lastChild.lastChild; // "- level 1"
    const steps = [
      ['removed', () => outline.root.lastChild.removeFromParent(), false],
      ['put back', () => outline.undo(), true],
      ['the branch below its top removed', () => below.removeFromParent(), false],
      ['put back', () => outline.undo(), true],
      ['moved to another outline', () => other.root.appendChildren([outline.root.lastChild]), true],
      ['removed there', () => other.root.firstChild.removeFromParent(), false],
      ['put back there', () => other.undo(), true],
      ['back', () => outline.root.appendChildren([other.root.firstChild]), true],
      ['the outline read again', () => outline.replaceContentsWithSerialization(deepText(120)), false],
    ];
    for (const [label, step, answer] of steps) {
      assert.equal(deepest.isInOutline, walkedInOutline(deepest), `${label}: before`);
      step();
      assert.equal(deepest.isInOutline, answer, `${rows ? 'rows' : 'items'}: ${label}`);
    }
  }
  for (let seed = 1; seed <= 40; seed++) {
    const next = random(seed);
    const int = (n) => Math.floor(next() * n);
    const outlines = [new Outline(), new Outline()];
    outlines[0].replaceContentsWithSerialization(deepText(150 + int(100)));
    let top = outlines[1].createItem('- top');
    outlines[1].root.appendChildren([top]);
    for (let k = 0; k < 150 + int(100); k++) {
      const child = outlines[1].createItem(`- level ${k}`);
      top.appendChildren([child, outlines[1].createItem(`leaf ${k}`)]);
      top = child;
    }
    const all = (outline) => outline.evaluateItemPath('//*');
    const log = [];
    const seen = [];
    for (let n = 0; n < 30; n++) {
      const outline = outlines[int(2)];
      const items = all(outline);
      const a = items[int(items.length)];
      const b = items[int(items.length)];
      // Asked before the change, so that the change must end what is kept of it: a deep item
      // of now or of an earlier step (since removed, perhaps).
      seen.push(...items.slice(-3));
      const probe = seen.length > 0 ? seen[int(seen.length)] : undefined;
      const before = probe?.isInOutline;
      switch (a && b ? int(8) : 7) {
        case 0: a.removeFromParent(); log.push('remove'); break;
        case 1: if (!a.isAncestorOf(b) && a !== b) outline.moveBranches([a], b, null); log.push('move'); break;
        case 2: outlines[1 - outlines.indexOf(outline)].root.appendChildren([a]); log.push('to the other outline'); break;
        case 3: b.appendChildren([outline.cloneItem(a, true)]); log.push('copy'); break;
        case 4: outline.undo(); log.push('undo'); break;
        case 5: outline.redo(); log.push('redo'); break;
        case 6: a.text = `${a.text}x`; log.push('text'); break;
        default: outline.replaceContentsWithSerialization(deepText(100 + int(100))); log.push('read again');
      }
      // The item asked before, items of both outlines, and the items the last queries
      // answered (some since removed).
      for (const item of [probe, ...all(outlines[0]).slice(-5), ...all(outlines[1]).slice(-5), ...items.slice(-5)]) {
        if (item === undefined) continue;
        for (let ask = 0; ask < 2; ask++) {
          assert.equal(item.isInOutline, walkedInOutline(item), `seed ${seed}: ${log.join(', ')} (asked before: ${before})`);
        }
      }
    }
  }
});
