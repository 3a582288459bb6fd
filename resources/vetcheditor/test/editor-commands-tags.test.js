import { test } from 'node:test';
import assert from 'node:assert/strict';
import { editorFromMarked } from './editor-harness.js';
import { runCases, runOn, find, markedDisplay } from './editor-command-cases.js';
import { addChoosers, withPreferences } from './editor-chooser-proxy.js';
import { todayText } from '../src/editor/commands/tagging.js';

const DONE = 'outline-editor:toggle-done';
const TODAY = 'outline-editor:toggle-today';
const CLEAR = 'outline-editor:clear-tags';
const TAG_WITH = 'outline-editor:tag-with';
const fold = (text) => (h) => h.command('outline-editor:fold', { item: find(h, text) });

test('toggle done and today: all tagged → off, else on where missing; selected lines stay selected', () => {
  runCases([
    ['- a|', null, DONE, '- a| @done'],
    ['- a| @done', null, DONE, '- a|'],
    ['- a @done|', null, DONE, '- a|'],
    ['|- a\n- b @done(2020-01-01)|', null, DONE, '|- a @done\n- b @done(2020-01-01)|'],
    ['|- a @done\n- b @done(2020-01-01)|', null, DONE, '|- a\n- b|'],
    // Every tag of the name goes, wherever it stands in the line.
    ['|- a @done b @x\n- c @x @done @done(1)|', null, DONE, '|- a b @x\n- c @x|'],
    ['|- a @done b\n- c @doner|', null, DONE, '|- a @done b\n- c @doner @done|'],
    // Blank lines between selected items are left alone.
    ['|- a\n\n- b|', null, DONE, '|- a @done\n\n- b @done|'],
    // A folded line is done by itself; the children it hides are not.
    ['P:|\n\t- a', fold('P'), DONE, 'P:| @done', 'P: @done\n\t- a'],
    ['|', null, DONE, '|'],
    ['- a|', null, TODAY, '- a| @today'],
    ['|a @today\nb @today|', null, TODAY, '|a\nb|'],
  ]);
});

test('toggle done writes the day when the user asks for it', async () => {
  await withPreferences({ BIncludeDateWhenTaggingDone: true }, () => {
    runCases([['- a|', null, DONE, `- a| @done(${todayText()})`]]);
  });
  assert.match(todayText(), /^\d{4}-\d\d-\d\d$/);
});

test('clear tags removes every tag and keeps the type', () => {
  runCases([
    ['- a @due(2024-01-01) @x|', null, CLEAR, '- a|'],
    ['Work: @x|', null, CLEAR, 'Work:|'],
    ['|- a @x b @y\nc @z|', null, CLEAR, '|- a b\nc|'],
    ['- a|', null, CLEAR, '- a|'],
  ]);
});

test('tag with: the chooser answer tags the lines selected when it opened, as one step', async () => {
  const host = editorFromMarked('|- a @due(2024-01-01)\n- b|\n- c');
  const requests = addChoosers(host);
  host.command(TAG_WITH);
  assert.equal(requests.length, 1);
  assert.deepEqual(requests[0].args, ['Tag With']);
  // The user moves on before the chooser answers.
  host.select(host.proxy.text.indexOf('- c') + 3);
  host.type('x');
  await new Promise((resolve) => setTimeout(resolve, 1));
  const before = markedDisplay(host);
  requests[0].answer(['data-due', 'data-x', 'data-x', 'data-', 'x', 'data-type', 7]);
  host.check();
  assert.equal(markedDisplay(host), '- a @due(2024-01-01) @x\n- b @due @x\n- cx|');
  requests[0].answer(['data-y']);
  assert.equal(host.outline.serialize(), '- a @due(2024-01-01) @x\n- b @due @x\n- cx', 'a second answer is ignored');
  host.command('outline-editor:undo');
  assert.equal(markedDisplay(host), before, 'one undo takes the tags off and leaves the typing');
  host.command('outline-editor:undo');
  assert.equal(markedDisplay(host), '- a @due(2024-01-01)\n- b\n- c|');
});

test('tag with: cancelling, an answer for deleted lines, or one after destroy changes nothing', () => {
  for (const scenario of ['cancel', 'deleted', 'destroyed', 'empty']) {
    const host = editorFromMarked('- a|\n- b');
    const requests = addChoosers(host);
    host.command(TAG_WITH);
    if (scenario === 'deleted') runOn(host, 'outline-editor:delete-lines', '|- b', scenario);
    if (scenario === 'destroyed') host.editor.destroy();
    const text = host.outline.serialize();
    const undoable = host.outline.canUndo;
    const calls = host.proxy.calls;
    if (scenario === 'cancel') requests[0].answer();
    else if (scenario === 'empty') requests[0].answer([]);
    else requests[0].answer(['data-x']);
    assert.equal(host.outline.serialize(), text, scenario);
    assert.equal(host.outline.canUndo, undoable, `${scenario}: no undo step`);
    assert.equal(host.proxy.calls, calls, `${scenario}: nothing sent`);
    if (scenario === 'deleted') {
      host.command('outline-editor:undo');
      assert.equal(host.outline.serialize(), '- a\n- b', 'the deleted line comes back untagged');
    }
  }
});

test('tag with asks nothing without lines or without a proxy', () => {
  const empty = editorFromMarked('|');
  const requests = addChoosers(empty);
  empty.command(TAG_WITH);
  assert.equal(requests.length, 0);
  const bare = editorFromMarked('- a|');
  bare.command(TAG_WITH); // the fake proxy has no chooser: nothing happens, nothing throws
  assert.equal(bare.outline.serialize(), '- a');
});
