import { test } from 'node:test';
import assert from 'node:assert/strict';
import { parseSelectorList, matchesSelector } from '../src/style/selector.js';
import { StyleElement } from '../src/style/element.js';
import { random } from './seeded-random.js';

const editor = StyleElement.named('editor');
const project = new StyleElement('item', { 'data-type': 'project', depth: 1 }, editor);
const task = new StyleElement('item', {
  'data-type': 'task', 'data-priority': '1', 'data-due': '2024-05-01', 'data-done': '', depth: 2,
}, project);
const note = new StyleElement('item', { 'data-type': 'note', 'data-Owner': 'Ann Lee', depth: 3 }, task);
const tagRun = new StyleElement('run', { class: 'tag  tag-value', 'data-tag': 'due', id: 'r1' }, task);

function matches(selector, element) {
  const list = parseSelectorList(selector);
  assert.equal(list.length, 1, `"${selector}" should parse`);
  return matchesSelector(list[0], element);
}

test('selectors match elements as CSS does', () => {
  const cases = [
    // names, universal, ids, classes
    ['item', task, true],
    ['ITEM', task, true],
    ['run', task, false],
    ['*', tagRun, true],
    ['#r1', tagRun, true],
    ['run.tag', tagRun, true],
    ['run.tag.tag-value', tagRun, true],
    ['.link', tagRun, false],
    // attribute operators
    ['[data-done]', task, true],
    ['[data-done=""]', task, true],
    ['[data-type=task]', task, true],
    ['[data-type="Task"]', task, false],
    ['[data-type="Task" i]', task, true],
    ['[data-priority="1"]', task, true],
    ['[data-priority=1]', task, true],
    ['[data-priority="2"]', task, false],
    ['[data-due^="2024-"]', task, true],
    ['[data-due$="-01"]', task, true],
    ['[data-due*="-05-"]', task, true],
    ['[data-due*=""]', task, false],
    ['[data-owner~=Lee]', note, true],
    ['[data-owner~=Le]', note, false],
    ['[data-tag|=due]', tagRun, true],
    ['[data-missing]', task, false],
    // combinators over the nested items
    ['editor item', note, true],
    ['editor > item', note, false],
    ['editor > item', project, true],
    ['item[data-type=project] > item', task, true],
    ['item[data-type=project] > item', note, false],
    ['item[data-type=project] item', note, true],
    ['item[data-done] run.tag', tagRun, true],
    ['item[data-done] > run', tagRun, true],
    ['editor > run', tagRun, false],
    ['item + item', task, false],
    ['item ~ item', task, false],
    // pseudo-classes
    [':not([data-done])', task, false],
    ['item:not([data-type=project])', task, true],
    ['item:not(.a, [data-done])', task, false],
    [':is(item, run)[data-tag=due]', tagRun, true],
    ['item:where([data-type=task])', task, true],
    [':root', editor, true],
    [':root', task, false],
    ['item:hover', task, false],
    ['item:not(:hover)', task, true],
    ['item::before', task, false],
  ];
  for (const [selector, element, expected] of cases) {
    assert.equal(matches(selector, element), expected, `${selector} on ${element.name}`);
  }
});

test('specificity counts ids, then classes/attributes/pseudo-classes, then names', () => {
  const cases = [
    ['*', 0],
    ['item', 1],
    ['editor item', 2],
    ['[data-done]', 1e4],
    ['item[data-type=task][data-done]', 2e4 + 1],
    ['run.tag.link', 2e4 + 1],
    ['#r1', 1e8],
    ['item:not([data-done])', 1e4 + 1],
    ['item:not(run, #x)', 1e8 + 1],
    ['item:where(#x)', 1],
    [':is(item, .tag)', 1e4],
  ];
  for (const [selector, specificity] of cases) {
    assert.equal(parseSelectorList(selector)[0].specificity, specificity, selector);
  }
});

test('a selector that does not parse is dropped from its list, the others stay', () => {
  assert.deepEqual(parseSelectorList('item, a>>b, run.tag, :not(), item[').map((s) => s.text), ['item', 'run.tag']);
  assert.deepEqual(parseSelectorList('[data-x\\.y="a\\"b"]')[0].compounds[0].attrs[0],
    { name: 'data-x.y', op: '=', value: 'a"b', insensitive: false });
});

// Descendant combinators as the plain definition says: some ancestor matches the rest.
function reference(selector, index, element) {
  const compound = selector.compounds[index];
  const one = { compounds: [compound], combinators: [] };
  if (!matchesSelector(one, element)) return false;
  if (index === 0) return true;
  if (selector.combinators[index - 1] === '>') return !!element.parent && reference(selector, index - 1, element.parent);
  for (let p = element.parent; p; p = p.parent) if (reference(selector, index - 1, p)) return true;
  return false;
}

test('descendant combinators answer alike however the elements of a tree are asked', () => {
  const selectors = parseSelectorList([
    'item[data-done] run', 'item[data-done] item run', 'item[data-type=project] > item item[data-done]',
    'editor item[data-flag] > run', 'item[data-flag] item:not([data-done]) run', 'item:is([data-done] item) run',
    'item[data-done] item[data-flag] item',
  ].join(', '));
  assert.equal(selectors.length, 7);
  for (let seed = 1; seed <= 40; seed++) {
    const next = random(seed);
    // A tree of items, deep enough for long walks, with runs under some of them; branches
    // share their ancestors, so an answer kept for one element serves its relatives.
    const elements = [StyleElement.named('editor')];
    for (let i = 0; i < 400; i++) {
      const parent = next() < 0.85 ? elements[elements.length - 1] : elements[Math.floor(next() * elements.length)];
      const attributes = { 'data-type': next() < 0.2 ? 'project' : 'task' };
      if (next() < 0.03) attributes['data-done'] = '';
      if (next() < 0.03) attributes['data-flag'] = '';
      const name = parent.name === 'run' || next() < 0.8 ? 'item' : 'run';
      elements.push(new StyleElement(name, attributes, parent.name === 'run' ? parent.parent : parent));
    }
    for (let k = 0; k < 600; k++) {
      const element = elements[Math.floor(next() * elements.length)];
      const selector = selectors[Math.floor(next() * selectors.length)];
      const want = reference(selector, selector.compounds.length - 1, element);
      assert.equal(matchesSelector(selector, element), want, `seed ${seed}: "${selector.text}"`);
    }
  }
});
