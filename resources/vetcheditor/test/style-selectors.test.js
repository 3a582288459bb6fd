import { test } from 'node:test';
import assert from 'node:assert/strict';
import { parseSelectorList, matchesSelector } from '../src/style/selector.js';
import { StyleElement } from '../src/style/element.js';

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
