import { test } from 'node:test';
import assert from 'node:assert/strict';
import { dueState, itemStyleElement, runStyleElement, EDITOR_ELEMENT, StyleElement } from '../src/style/index.js';

const now = new Date(2024, 4, 10, 12, 0); // 10 May 2024, noon, local time

test('due state from the due tag: overdue, due soon (today or tomorrow), neither; done items are neither', () => {
  const cases = [
    [{ 'data-due': '2024-05-09' }, 'overdue'],
    [{ 'data-due': '2024-05-10' }, 'due-soon'],
    [{ 'data-due': '2024-05-11' }, 'due-soon'],
    [{ 'data-due': '2024-05-12' }, null],
    [{ 'data-due': '2024-05-10 11:59' }, 'overdue'],
    [{ 'data-due': '2024-05-10T12:30' }, 'due-soon'],
    [{ 'data-due': '2024-05-11 23:59:59' }, 'due-soon'],
    [{ 'data-due': '2024-05-12 00:00' }, null],
    [{ 'data-due': '2024-05-09', 'data-done': '' }, null],
    [{ 'data-due': '2024-05-09', 'data-done': '2024-05-09' }, null],
    [{ 'data-due': '' }, null],
    [{ 'data-due': 'next week' }, null],
    [{ 'data-due': '2024-02-30' }, null],
    [{ 'data-due': '2024-05-09 25:00' }, null],
    [{}, null],
  ];
  for (const [attributes, expected] of cases) {
    assert.equal(dueState(attributes, { now }), expected, JSON.stringify(attributes));
  }
  // Other date texts go through the editor's parser; midnight counts as a whole day.
  const parseDate = (text) => (text === 'today' ? new Date(2024, 4, 10) : text === 'soon' ? new Date(2024, 4, 10, 9) : null);
  assert.equal(dueState({ 'data-due': 'today' }, { now, parseDate }), 'due-soon');
  assert.equal(dueState({ 'data-due': 'soon' }, { now, parseDate }), 'overdue');
  assert.equal(dueState({ 'data-due': 'throws' }, { now, parseDate: () => { throw new Error('x'); } }), null);
  assert.equal(dueState(new Map([['data-due', '2024-05-09']]), { now, dueSoonDays: 5 }), 'overdue');
  assert.equal(dueState({ 'data-due': '2024-05-14' }, { now, dueSoonDays: 5 }), 'due-soon');
});

test('an item line element carries the item attributes and the editor state, under its parent', () => {
  const project = itemStyleElement({ 'data-type': 'project' }, { depth: 1 });
  const task = itemStyleElement(new Map([['data-type', 'task'], ['data-due', '2024-05-01'], ['data-Priority', 2]]),
    { parent: project, depth: 2, collapsed: true, context: true, now });
  assert.equal(project.parent, EDITOR_ELEMENT);
  assert.equal(task.parent, project);
  assert.equal(task.inheritanceParent, EDITOR_ELEMENT);
  // However deep the items nest, they inherit from the nearest element that is no item.
  let deep = task;
  for (let i = 0; i < 5; i++) deep = itemStyleElement({ 'data-type': 'note' }, { parent: deep });
  assert.equal(deep.inheritanceParent, EDITOR_ELEMENT);
  assert.equal(new StyleElement('item', null, { name: 'item', parent: 'sidebar' }).inheritanceParent, StyleElement.named('sidebar'));
  assert.deepEqual(Object.fromEntries(task.attributes), {
    'data-type': 'task', 'data-due': '2024-05-01', 'data-priority': '2', depth: '2', collapsed: '', context: '', overdue: '',
  });
  const plain = itemStyleElement({ 'data-type': 'note', 'data-flag': true, 'data-off': false }, { collapsed: false });
  assert.deepEqual(Object.fromEntries(plain.attributes), { 'data-type': 'note', 'data-flag': '' });
  assert.ok(Object.isFrozen(task));

  const run = runStyleElement(task, 'tag bold', { 'data-tag': 'due', 'data-value': '2024-05-01' });
  assert.deepEqual([...run.classes], ['tag', 'bold']);
  assert.equal(run.parent, task);
  assert.equal(run.inheritanceParent, task);
  assert.deepEqual([...runStyleElement(task, ['link', '', 'italic']).classes], ['link', 'italic']);
  assert.equal(runStyleElement(task).classes.size, 0);
  assert.equal(StyleElement.named('Editor'), EDITOR_ELEMENT);
});
