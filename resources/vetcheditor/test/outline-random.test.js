import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Outline } from '../src/outline/index.js';
import { random as seededRandom } from './seeded-random.js';

// Random edits of an outline against an oracle that knows nothing of items: a list of
// { tabs, text } lines, edited with array splices and string rules. After every step the
// outline's text must equal the oracle's; at the end undoing everything must give the
// original bytes back. Run one seed with SEED=<n>.

function random(seed) {
  const next = seededRandom(seed);
  return {
    int: (n) => Math.floor(next() * n),
    pick: (list) => list[Math.floor(next() * list.length)],
    chance: (p) => next() < p,
  };
}

const WORDS = ['alpha', 'Beta', 'gamma', 'Inbox', 'x', '😀', 'mail joe@example.com', 'C:\\dir'];
const TAGS = ['', ' @done', ' @a(1)', ' @b(x\\)y)', ' @due(2020-01-02) @a'];
const TYPED = ['q', ' ', 'zz', '😀', '(', ')', '@', '-', ':'];

function randomLine(r) {
  const body = r.chance(0.15) ? '' : r.pick(WORDS);
  const form = r.int(5);
  if (form === 0) return '';
  if (form === 1) return `- ${body}${r.pick(TAGS)}`;
  if (form === 2) return `${body}:${r.pick(TAGS)}`;
  return body + r.pick(TAGS);
}

// ---- The oracle's view of a line, for lines in a simple form only.
const SIMPLE = /^(- )?((?:[A-Za-z]+(?: [A-Za-z]+)*)?)(:?)((?: @[a-z]+(?:\((?:[^()\\]|\\\))*\))?)*)$/;
const TAG = / @([a-z]+)(?:\(((?:[^()\\]|\\\))*)\))?/g;

function simple(text) {
  const m = SIMPLE.exec(text);
  // "- x:" is a task whose body ends with ":"; leave that to the table tests.
  if (!m || (m[1] && m[3])) return null;
  const tagsAt = text.length - m[4].length;
  const tags = [...m[4].matchAll(TAG)].map((t) => ({
    name: t[1],
    start: tagsAt + t.index + 1,
    end: tagsAt + t.index + t[0].length,
  }));
  return { dash: m[1] ?? '', body: m[2], colon: m[3], tagText: m[4], tags };
}

function renderTag(name, value) {
  return value === '' ? `@${name}` : `@${name}(${value.replace(/\)/g, '\\)')})`;
}

function oracleSetTag(text, name, value) {
  const tag = simple(text).tags.find((t) => t.name === name);
  if (tag) return text.slice(0, tag.start) + renderTag(name, value) + text.slice(tag.end);
  return text + (text === '' || text.endsWith(' ') ? '' : ' ') + renderTag(name, value);
}

function oracleRemoveTag(text, name) {
  const bodyStart = text.startsWith('- ') ? 2 : 0;
  for (const tag of simple(text).tags.filter((t) => t.name === name).reverse()) {
    let { start, end } = tag;
    if (text[end] === ' ') end++;
    else if (start > bodyStart && text[start - 1] === ' ') start--;
    text = text.slice(0, start) + text.slice(end);
  }
  return text;
}

function oracleSetType(text, type) {
  const { body, tagText } = simple(text);
  if (type === 'task') return `- ${body}${tagText}`;
  if (type === 'project') return `${body}:${tagText}`;
  return body + tagText;
}

function branchEnd(lines, i) {
  let j = i + 1;
  while (j < lines.length && lines[j].tabs > lines[i].tabs) j++;
  return j;
}

function previousSiblingIndex(lines, i) {
  for (let j = i - 1; j >= 0; j--) {
    if (lines[j].tabs < lines[i].tabs) return -1;
    if (lines[j].tabs === lines[i].tabs) return j;
  }
  return -1;
}

function parentIndex(lines, i) {
  for (let j = i - 1; j >= 0; j--) if (lines[j].tabs < lines[i].tabs) return j;
  return -1;
}

function shift(lines, delta) {
  return lines.map((line) => ({ tabs: line.tabs + delta, text: line.text }));
}

// Each edit: (r, outline, lines) → [description, new lines] or null when it does not apply.
const EDITS = [
  function insertAfter(r, outline, lines) {
    const text = randomLine(r);
    const item = outline.createItem(text);
    if (lines.length === 0) {
      outline.root.appendChildren([item]);
      return ['insert into empty', [{ tabs: 0, text }]];
    }
    const i = r.int(lines.length);
    const target = outline.items[i];
    target.parent.insertChildren([item], target.nextSibling);
    const copy = [...lines];
    copy.splice(branchEnd(lines, i), 0, { tabs: lines[i].tabs, text });
    return [`insert ${JSON.stringify(text)} after ${i}`, copy];
  },
  function insertFirstChild(r, outline, lines) {
    if (lines.length === 0) return null;
    const i = r.int(lines.length);
    const text = randomLine(r);
    const target = outline.items[i];
    target.insertChildren([outline.createItem(text)], target.firstChild);
    const copy = [...lines];
    copy.splice(i + 1, 0, { tabs: lines[i].tabs + 1, text });
    return [`insert ${JSON.stringify(text)} as first child of ${i}`, copy];
  },
  function remove(r, outline, lines) {
    if (lines.length === 0) return null;
    const i = r.int(lines.length);
    outline.items[i].removeFromParent();
    const copy = [...lines];
    copy.splice(i, branchEnd(lines, i) - i);
    return [`remove ${i}`, copy];
  },
  function indent(r, outline, lines) {
    if (lines.length === 0) return null;
    const i = r.int(lines.length);
    if (previousSiblingIndex(lines, i) < 0) return null;
    const item = outline.items[i];
    item.previousSibling.appendChildren([item]);
    const end = branchEnd(lines, i);
    return [`indent ${i}`, [...lines.slice(0, i), ...shift(lines.slice(i, end), 1), ...lines.slice(end)]];
  },
  function outdent(r, outline, lines) {
    if (lines.length === 0) return null;
    const i = r.int(lines.length);
    const p = parentIndex(lines, i);
    if (p < 0) return null;
    const item = outline.items[i];
    outline.moveBranches([item], item.parent.parent, item.parent.nextSibling);
    const end = branchEnd(lines, i);
    const moved = shift(lines.slice(i, end), -1);
    const rest = [...lines.slice(0, i), ...lines.slice(end)];
    rest.splice(branchEnd(rest, p), 0, ...moved);
    return [`outdent ${i}`, rest];
  },
  function moveUp(r, outline, lines) {
    if (lines.length === 0) return null;
    const i = r.int(lines.length);
    const p = previousSiblingIndex(lines, i);
    if (p < 0) return null;
    const item = outline.items[i];
    outline.moveBranches([item], item.parent, item.previousSibling);
    const end = branchEnd(lines, i);
    return [`move up ${i}`, [...lines.slice(0, p), ...lines.slice(i, end), ...lines.slice(p, i), ...lines.slice(end)]];
  },
  function moveDown(r, outline, lines) {
    if (lines.length === 0) return null;
    const i = r.int(lines.length);
    const end = branchEnd(lines, i);
    if (end >= lines.length || lines[end].tabs !== lines[i].tabs) return null;
    const item = outline.items[i];
    outline.moveBranches([item], item.parent, item.nextSibling.nextSibling);
    const nextEnd = branchEnd(lines, end);
    return [`move down ${i}`, [...lines.slice(0, i), ...lines.slice(end, nextEnd), ...lines.slice(i, end), ...lines.slice(nextEnd)]];
  },
  function setTag(r, outline, lines) {
    if (lines.length === 0) return null;
    const i = r.int(lines.length);
    if (!simple(lines[i].text)) return null;
    const name = r.pick(['a', 'b', 'done']);
    const value = r.pick(['', '1', 'x)y']);
    outline.items[i].setAttribute(`data-${name}`, value);
    const copy = [...lines];
    copy[i] = { tabs: lines[i].tabs, text: oracleSetTag(lines[i].text, name, value) };
    return [`set @${name}(${value}) on ${i}`, copy];
  },
  function removeTag(r, outline, lines) {
    if (lines.length === 0) return null;
    const i = r.int(lines.length);
    if (!simple(lines[i].text)) return null;
    const name = r.pick(['a', 'b', 'done']);
    outline.items[i].removeAttribute(`data-${name}`);
    const copy = [...lines];
    copy[i] = { tabs: lines[i].tabs, text: oracleRemoveTag(lines[i].text, name) };
    return [`remove @${name} from ${i}`, copy];
  },
  function setType(r, outline, lines) {
    if (lines.length === 0) return null;
    const i = r.int(lines.length);
    if (!simple(lines[i].text)) return null;
    const type = r.pick(['project', 'task', 'note']);
    outline.items[i].setAttribute('data-type', type);
    const copy = [...lines];
    copy[i] = { tabs: lines[i].tabs, text: oracleSetType(lines[i].text, type) };
    return [`type ${type} on ${i}`, copy];
  },
  // A new line takes the place of a branch, which becomes its child: the branch moves into
  // the new item while that is still out of the outline.
  function wrap(r, outline, lines) {
    if (lines.length === 0) return null;
    const i = r.int(lines.length);
    const text = randomLine(r);
    const item = outline.items[i];
    outline.groupUndo(() => {
      const { parent, nextSibling } = item;
      const wrapper = outline.createItem(text);
      wrapper.appendChildren([item]);
      parent.insertChildren([wrapper], nextSibling);
    });
    const end = branchEnd(lines, i);
    return [`wrap ${i} in ${JSON.stringify(text)}`,
      [...lines.slice(0, i), { tabs: lines[i].tabs, text }, ...shift(lines.slice(i, end), 1), ...lines.slice(end)]];
  },
  // A tag set while the line is out of the outline, then put back.
  function setTagOutside(r, outline, lines) {
    if (lines.length === 0) return null;
    const i = r.int(lines.length);
    if (!simple(lines[i].text)) return null;
    const name = r.pick(['a', 'done']);
    const item = outline.items[i];
    outline.groupUndo(() => {
      const { parent, nextSibling } = item;
      item.removeFromParent();
      item.setAttribute(`data-${name}`, '1');
      parent.insertChildren([item], nextSibling);
    });
    const copy = [...lines];
    copy[i] = { tabs: lines[i].tabs, text: oracleSetTag(lines[i].text, name, '1') };
    return [`set @${name}(1) on ${i} outside the outline`, copy];
  },
  function typeText(r, outline, lines) {
    if (lines.length === 0) return null;
    const i = r.int(lines.length);
    const text = lines[i].text;
    const at = r.int(text.length + 1);
    const length = r.int(Math.min(3, text.length - at) + 1);
    const typed = r.chance(0.3) ? '' : r.pick(TYPED);
    outline.items[i].replaceTextInRange(at, length, typed);
    const copy = [...lines];
    copy[i] = { tabs: lines[i].tabs, text: text.slice(0, at) + typed + text.slice(at + length) };
    return [`replace ${at},${length} of ${i} with ${JSON.stringify(typed)}`, copy];
  },
];

// A text without a final line break still ends a blank, flush-left last line with one: the
// line would not read back otherwise.
function oracleText(lines, newline, finalNewline) {
  if (lines.length === 0) return '';
  const text = lines.map((line) => '\t'.repeat(line.tabs) + line.text).join(newline);
  const last = lines[lines.length - 1];
  return finalNewline || (last.tabs === 0 && last.text === '') ? text + newline : text;
}

function runSeed(seed, steps) {
  const r = random(seed);
  const newline = r.chance(0.3) ? '\r\n' : '\n';
  let lines = [];
  for (let n = r.int(12); n > 0; n--) {
    const above = lines.length ? lines[lines.length - 1].tabs : -1;
    lines.push({ tabs: r.int(above + 2), text: randomLine(r) });
  }
  // A last blank line needs the line break after it, or the text would not hold it.
  const last = lines[lines.length - 1];
  const finalNewline = r.chance(0.5) || (last !== undefined && last.text === '' && last.tabs === 0);
  const original = oracleText(lines, newline, finalNewline);
  const outline = new Outline();
  outline.replaceContentsWithSerialization(original);
  // What the outline keeps of the text it read: its line break and whether it ends with one.
  const expect = () => oracleText(lines, original.includes('\n') ? newline : '\n', original === '' || original.endsWith('\n'));

  let done = 0;
  outline.onDidUpdateChangeCount((kind) => { if (kind === 'done') done++; });
  const undo = [];
  const redo = [];
  const log = [];
  const apply = () => {
    for (let tries = 0; tries < 20; tries++) {
      const result = r.pick(EDITS)(r, outline, lines);
      if (result) {
        log.push(result[0]);
        lines = result[1];
        return;
      }
    }
  };

  for (let step = 0; step < steps; step++) {
    const before = lines;
    const doneBefore = done;
    const choice = r.int(10);
    if (choice === 0 && outline.canUndo) {
      log.push('undo');
      outline.undo();
      redo.push(lines);
      lines = undo.pop();
    } else if (choice === 1 && outline.canRedo) {
      log.push('redo');
      outline.redo();
      undo.push(lines);
      lines = redo.pop();
    } else {
      if (choice === 2) {
        log.push('group {');
        outline.groupUndo(() => { apply(); apply(); apply(); });
        log.push('}');
      } else apply();
      if (done > doneBefore) {
        undo.push(before);
        redo.length = 0;
      }
    }
    const message = `seed ${seed}, step ${step}:\n${log.join('\n')}`;
    assert.equal(outline.serialize(), expect(), message);
    assert.equal(outline.canUndo, undo.length > 0, message);
  }
  // As many undos as steps were recorded: a step that no longer fits stays, and must fail
  // here rather than keep the loop going.
  for (let n = undo.length; n > 0; n--) outline.undo();
  assert.equal(outline.serialize(), original, `seed ${seed}: undoing everything\n${log.join('\n')}`);
  assert.equal(outline.canUndo, false, `seed ${seed}: undoing everything`);
}

test('random edits, undo and redo agree with a list of lines', () => {
  if (process.env.SEED) {
    runSeed(Number(process.env.SEED), 200);
    return;
  }
  for (let seed = 1; seed <= 300; seed++) runSeed(seed, 80);
});
