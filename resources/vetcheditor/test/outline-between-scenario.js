import assert from 'node:assert/strict';
import { parentPort, workerData } from 'node:worker_threads';
import { Outline } from '../src/outline/index.js';
import { random } from './seeded-random.js';

// Random moves of branches between two outlines (and inside each), text edits and new items,
// with undo and redo in either outline in any order. outline-between-random.test.js runs it
// in a worker, so that an undo that never returns fails the test instead of stopping it.
//
// The model keeps, per outline, its undo and redo steps as ids with the text before and after
// each; a step done in both outlines has the same id in both. Undo in an outline must succeed
// exactly when its last step is the last one in every outline that holds it, and then give
// every holder its text before the step; a new step drops what could be redone, and a shared
// step dropped in one outline goes from the other with what comes after it there. After every
// step: each outline's tree is well formed, every item the outlines started with is in
// exactly one of them, texts and change counts are what the model says, and a moved branch is
// written as before its move.

const WORDS = ['alpha', '- beta', 'Gamma:', 'delta @done', '', '- eps @due(2020-01-02)'];

function tools(seed) {
  const next = random(seed);
  return {
    int: (n) => Math.floor(next() * n),
    pick: (list) => list[Math.floor(next() * list.length)],
    chance: (p) => next() < p,
  };
}

function randomText(r, prefix) {
  const lines = [];
  let tabs = 0;
  for (let n = 2 + r.int(8); n > 0; n--) {
    tabs = lines.length === 0 ? 0 : r.int(tabs + 2);
    lines.push('\t'.repeat(tabs) + `${prefix}${lines.length} ${r.pick(WORDS)}`);
  }
  return `${lines.join('\n')}\n`;
}

const branchOf = (item) => item.outline.serializeItems([item]);

// The items of the outline's tree, checking every link on the way; a cycle fails instead of
// looping.
function walk(outline) {
  const seen = new Set();
  const visit = (parent) => {
    let previous = null;
    for (let child = parent._first; child; child = child._next) {
      assert.ok(!seen.has(child), `an item is reached twice in ${outline.name}`);
      seen.add(child);
      assert.equal(child._parent, parent, 'parent link');
      assert.equal(child._prev, previous, 'previous sibling link');
      assert.equal(child._outline, outline, 'owner');
      assert.equal(outline.getItemForID(child.id), child, 'id');
      visit(child);
      previous = child;
    }
    assert.equal(parent._last, previous, 'last child link');
  };
  visit(outline.root);
  return seen;
}

// A place in `outline` for `items`: a parent outside their branches and an optional sibling.
function place(r, outline, items) {
  const parents = [outline.root, ...outline.items]
    .filter((parent) => !items.some((item) => item === parent || item.isAncestorOf(parent)));
  const parent = r.pick(parents);
  const children = parent.children;
  return { parent, before: r.chance(0.3) ? undefined : children[r.int(children.length + 1)] };
}

export function runSeed(seed, steps, progress = () => {}) {
  const r = tools(seed);
  const outlines = ['A', 'B'].map((name) => {
    const outline = new Outline();
    outline.name = name;
    outline.replaceContentsWithSerialization(randomText(r, name.toLowerCase()));
    return outline;
  });
  const start = new Set(outlines.flatMap((outline) => outline.items));
  const model = new Map(outlines.map((outline) => [outline, { undo: [], redo: [], count: 0 }]));
  const done = new Map(outlines.map((outline) => [outline, 0]));
  for (const outline of outlines) outline.onDidUpdateChangeCount((kind) => { if (kind === 'done') done.set(outline, done.get(outline) + 1); });
  const log = [];
  let nextID = 1;
  const text = (outline) => outline.serialize();
  const other = (outline) => outlines[outline === outlines[0] ? 1 : 0];
  const say = (message) => `seed ${seed} (replay with SEED=${seed}): ${message}\n${log.join('\n')}`;

  // Drops entries from the redo stacks of the other outlines, as the history does.
  const dropRedo = (outline) => {
    let work = [[outline, model.get(outline).redo]];
    model.get(outline).redo = [];
    while (work.length > 0) {
      const [from, entries] = work.pop();
      for (const entry of entries) {
        for (const [o, m] of model) {
          if (o === from) continue;
          const index = m.redo.findIndex((e) => e.id === entry.id);
          if (index >= 0) work = [...work, [o, m.redo.splice(0, index + 1)]];
        }
      }
    }
  };

  const edits = [
    // a branch to the other outline, in one of the ways a caller may do it
    function moveAcross(outline) {
      const item = r.pick(outline.items);
      if (!item) return null;
      const target = other(outline);
      const { parent, before } = place(r, target, [item]);
      const how = r.int(5);
      let branch = branchOf(item);
      if (how === 0) parent.insertChildren([item], before);
      else if (how === 1) outline.moveBranches([item], parent, before);
      else if (how === 2) target.groupUndo(() => outline.groupUndo(() => parent.insertChildren([item], before)));
      else if (how === 3) {
        outline.groupUndo(() => {
          item.replaceTextInRange(0, 0, 'm');
          branch = branchOf(item);
          parent.insertChildren([item], before);
        });
      } else {
        const stays = r.pick(target.items);
        target.groupUndo(() => {
          parent.insertChildren([item], before);
          stays?.replaceTextInRange(stays.text.length, 0, '!');
        });
      }
      return { moved: [[item, branch]], both: true, name: `move ${item.text} to ${target.name} under ${parent.text || 'root'} (${how})` };
    },
    function moveInside(outline) {
      const item = r.pick(outline.items);
      if (!item) return null;
      const { parent, before } = place(r, outline, [item]);
      const branch = branchOf(item);
      outline.moveBranches([item], parent, before);
      return { moved: [[item, branch]], name: `move ${item.text} in ${outline.name} under ${parent.text || 'root'}` };
    },
    // one item from each outline into one of them
    function moveBoth(outline) {
      const items = outlines.map((o) => r.pick(o.items)).filter(Boolean);
      if (items.length < 2 || items[0].isAncestorOf(items[1]) || items[1].isAncestorOf(items[0])) return null;
      const { parent, before } = place(r, outline, items);
      const branches = items.map((item) => [item, branchOf(item)]);
      parent.insertChildren(items, before);
      return { moved: branches, both: true, name: `move ${items.map((i) => i.text).join(' and ')} to ${outline.name}` };
    },
    function type(outline) {
      const item = r.pick(outline.items);
      if (!item) return null;
      item.replaceTextInRange(r.int(item.text.length + 1), r.int(2), r.pick(['x', '', 'yz', ':']));
      return { name: `type into ${item.text} in ${outline.name}` };
    },
    // a new item, made by either outline
    function insert(outline) {
      const item = r.pick(outlines).createItem(`new${nextID}`);
      const { parent, before } = place(r, outline, []);
      parent.insertChildren([item], before);
      return { name: `insert ${item.text} into ${outline.name}` };
    },
  ];

  const check = (message) => {
    const placed = outlines.map(walk);
    for (const item of start) {
      const holders = placed.filter((items) => items.has(item)).length;
      assert.equal(holders, 1, say(`${message}: "${item.text}" is in ${holders} outlines`));
    }
    for (const [outline, m] of model) {
      const top = m.undo[m.undo.length - 1];
      assert.equal(text(outline), top ? top.after : m.start, say(`${message}: text of ${outline.name}`));
      assert.equal(outline.changeCount, m.count, say(`${message}: change count of ${outline.name}`));
    }
  };

  for (const [outline, m] of model) m.start = text(outline);
  for (let step = 0; step < steps; step++) {
    progress(step);
    const outline = r.pick(outlines);
    const roll = r.int(10);
    const before = new Map(outlines.map((o) => [o, text(o)]));
    if (roll < 5) {
      const back = roll < 3;
      const m = model.get(outline);
      const stack = back ? m.undo : m.redo;
      const top = stack[stack.length - 1];
      const holders = top ? outlines.filter((o) => (back ? model.get(o).undo : model.get(o).redo).some((e) => e.id === top.id)) : [];
      const expected = top !== undefined && holders.every((o) => {
        const s = back ? model.get(o).undo : model.get(o).redo;
        return s[s.length - 1].id === top.id;
      });
      log.push(`${back ? 'undo' : 'redo'} in ${outline.name}${expected ? '' : ' (refused)'}`);
      assert.equal(back ? outline.canUndo : outline.canRedo, expected, say('can undo or redo'));
      assert.equal(back ? outline.undo() : outline.redo(), expected, say('undo or redo'));
      if (expected) {
        for (const o of holders) {
          const om = model.get(o);
          const entry = (back ? om.undo : om.redo).pop();
          (back ? om.redo : om.undo).push(entry);
          om.count += back ? -1 : 1;
          assert.equal(text(o), back ? entry.before : entry.after, say(`text of ${o.name}`));
        }
      }
      for (const o of outlines) if (!expected || !holders.includes(o)) assert.equal(text(o), before.get(o), say(`${o.name} unchanged`));
      check(`step ${step}`);
      continue;
    }
    for (const o of outlines) done.set(o, 0);
    const result = r.pick(edits)(outline);
    if (!result) continue;
    log.push(result.name);
    nextID++;
    const touched = outlines.filter((o) => done.get(o) > 0);
    assert.ok(touched.every((o) => done.get(o) === 1), say('one step each'));
    if (result.both) assert.equal(touched.length, 2, say('a move across is a step of both outlines'));
    const id = nextID;
    for (const o of touched) {
      dropRedo(o);
      const m = model.get(o);
      m.undo.push({ id, before: before.get(o), after: text(o) });
      m.count++;
    }
    for (const o of outlines) if (!touched.includes(o)) assert.equal(text(o), before.get(o), say(`${o.name} unchanged`));
    for (const [item, branch] of result.moved ?? []) assert.equal(branchOf(item), branch, say('the branch moves whole'));
    check(`step ${step}`);
  }
}

// In a worker: run the seeds asked for, telling the test each step before it runs.
if (parentPort && workerData?.outlineBetween) {
  const forward = (...args) => parentPort.postMessage({ console: args.map(String).join(' ') });
  console.error = forward;
  console.warn = forward;
  const { seeds, steps } = workerData.outlineBetween;
  for (const seed of seeds) {
    parentPort.postMessage({ seed, step: 0 });
    runSeed(seed, steps, (step) => parentPort.postMessage({ seed, step }));
  }
  parentPort.postMessage({ finished: true });
}
