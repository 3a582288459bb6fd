import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';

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
