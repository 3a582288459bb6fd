import { test } from 'node:test';
import assert from 'node:assert/strict';
import { editorFromMarked } from './editor-harness.js';
import { markedDisplay } from './editor-command-cases.js';
import { addChoosers } from './editor-chooser-proxy.js';
import { Vetch } from '../src/app/vetch.js';
import { expectConsoleErrors } from './support/strict-console.js';

const DUE = 'outline-editor:toggle-due';
const START = 'outline-editor:toggle-start';
const INSERT = 'outline-editor:insert-date';
const MAY_FIRST = new Date(2024, 4, 1);
const MAY_FIRST_AFTERNOON = new Date(2024, 4, 1, 14, 30);

// Runs a command whose date picker answers `date` later; checks text, selection, one undo.
function pickDate(before, command, date, after, placeholder) {
  const host = editorFromMarked(before);
  const requests = addChoosers(host);
  const start = markedDisplay(host);
  host.command(command);
  assert.equal(markedDisplay(host), start, `${before}: nothing changes before the answer`);
  assert.equal(requests.length, 1, `${before}: the picker opens`);
  assert.deepEqual(requests[0].args, placeholder, `${before}: placeholder and template`);
  requests[0].answer(date);
  host.check();
  assert.equal(markedDisplay(host), after, `${before} ${command}`);
  host.command('outline-editor:undo');
  assert.equal(markedDisplay(host), start, `${before} ${command}: one undo`);
}

test('start and due dates come from the picker and land on every selected line', () => {
  pickDate('- a|', DUE, MAY_FIRST, '- a| @due(2024-05-01)', ['Due Date', '@due(%@)']);
  pickDate('- a|', START, MAY_FIRST_AFTERNOON, '- a| @start(2024-05-01 14:30)', ['Start Date', '@start(%@)']);
  // Not all have it: all get the picked date, an older one included.
  pickDate('|- a @due(2020-01-01)\n\n- b|', DUE, MAY_FIRST, '|- a @due(2024-05-01)\n\n- b @due(2024-05-01)|', ['Due Date', '@due(%@)']);
});

test('when every selected line has the date, it goes without asking', () => {
  const host = editorFromMarked('|- a @due(2024-05-01)\n- b @due(tomorrow)|');
  const requests = addChoosers(host);
  host.command(DUE);
  assert.equal(requests.length, 0);
  assert.equal(markedDisplay(host), '|- a\n- b|');
  host.command('outline-editor:undo');
  assert.equal(markedDisplay(host), '|- a @due(2024-05-01)\n- b @due(tomorrow)|');
});

test('insert date replaces the selection of the moment the picker answers', () => {
  pickDate('- a |b|', INSERT, MAY_FIRST, '- a 2024-05-01|', ['Insert Date', undefined]);
  pickDate('|', INSERT, MAY_FIRST_AFTERNOON, '2024-05-01 14:30|', ['Insert Date', undefined]);
  pickDate('a|b\nc|d', INSERT, MAY_FIRST, 'a2024-05-01|d', ['Insert Date', undefined]);
  const host = editorFromMarked('- a|\n- b');
  const requests = addChoosers(host);
  host.command(INSERT);
  host.select(host.proxy.text.length - 1);
  requests[0].answer(MAY_FIRST);
  assert.equal(markedDisplay(host), '- a\n- b2024-05-01|');
});

test('a cancelled, unusable, repeated or late picker answer changes nothing more', () => {
  for (const [command, answers] of [[DUE, [[]]], [DUE, [['2024-05-01']]], [INSERT, [[new Date(NaN)]]], [START, [[MAY_FIRST], [new Date(2025, 0, 1)]]]]) {
    const host = editorFromMarked('- a|');
    const requests = addChoosers(host);
    host.command(command);
    for (const values of answers) requests[0].answer(...values);
    host.check();
    const expected = answers.length > 1 ? '- a @start(2024-05-01)' : '- a';
    assert.equal(host.outline.serialize(), expected, `${command} ${JSON.stringify(answers)}`);
  }
  const host = editorFromMarked('- a|');
  const requests = addChoosers(host);
  host.command(DUE);
  host.editor.destroy();
  const calls = host.proxy.calls;
  requests[0].answer(MAY_FIRST);
  assert.equal(host.outline.serialize(), '- a');
  assert.equal(host.proxy.calls, calls);
  host.command(INSERT);
  assert.equal(requests.length, 1, 'a destroyed editor opens no picker');
});

test('reminders: each command hands the proxy a callback that takes its one answer', () => {
  const members = {
    'outline-editor:import-reminders': 'importRemindersWithCallback',
    'outline-editor:export-to-reminders': 'exportToRemindersWithCallback',
    'outline-editor:export-copy-to-reminders': 'exportCopyToRemindersWithCallback',
  };
  for (const [command, member] of Object.entries(members)) {
    const host = editorFromMarked('- a|');
    const requests = addChoosers(host);
    host.command(command);
    assert.deepEqual(requests.map((r) => [r.member, r.args.length]), [[member, 0]], command);
    requests[0].answer(true);
    requests[0].answer(false);
    host.editor.destroy();
    host.command(command);
    assert.equal(requests.length, 1, `${command}: nothing after destroy`);
    assert.equal(host.outline.serialize(), '- a');
  }
});

test('the commands are listed in the palette under their groups; other names go to the registry', () => {
  const listed = new Map(Vetch.commands.findCommands('outlineEditor').map((c) => [c.command, c.displayName]));
  for (const [name, display] of [
    ['toggle-bold', 'Format: Toggle Bold'], ['clear-formatting', 'Format: Clear Formatting'],
    ['format-project', 'Format: Format Project'], ['clear-tags', 'Tag: Clear Tags'], ['tag-with', 'Tag: Tag With'],
    ['toggle-done', 'Tag: Toggle Done'], ['toggle-today', 'Tag: Toggle Today'], ['toggle-due', 'Date: Toggle Due'],
    ['insert-date', 'Date: Insert Date'], ['export-copy-to-reminders', 'Reminders: Export Copy To Reminders'],
  ]) assert.equal(listed.get(`outline-editor:${name}`), display, name);

  const host = editorFromMarked('- a|');
  const seen = [];
  const registrations = [
    Vetch.commands.add('outlineEditor', 'User Script: report', (details) => seen.push(['report', details])),
    Vetch.commands.add('outlineEditor', 'outline-editor:from-a-script', (details) => seen.push(['script', details])),
    Vetch.commands.add('outlineEditor', 'User Script: broken', () => {
      throw new Error('broken script');
    }),
  ];
  try {
    host.command('User Script: report', { x: 1 });
    host.command('outline-editor:from-a-script');
    expectConsoleErrors(() => host.command('User Script: broken'), /broken script/);
    host.command('no such command', 5);
    host.editor.performCommand(undefined, null);
  } finally {
    registrations.forEach((r) => r.dispose());
  }
  assert.deepEqual(seen, [['report', { x: 1 }], ['script', {}]]);
  assert.equal(host.outline.serialize(), '- a');
});
