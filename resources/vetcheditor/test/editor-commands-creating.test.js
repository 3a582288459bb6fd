import { test } from 'node:test';
import assert from 'node:assert/strict';
import { makeEditor } from './editor-harness.js';
import { runCases, find, markedDisplay } from './editor-command-cases.js';

const PROJECT = 'outline-editor:new-project';
const TASK = 'outline-editor:new-task';
const NOTE = 'outline-editor:new-note';

const fold = (text) => (h) => h.command('outline-editor:fold', { item: find(h, text) });
const focus = (text) => (h) => { h.editor.focusedItem = find(h, text); };
const atEnd = (h) => h.select(h.proxy.text.length);

test('new project, task and note lines come after the head line\'s branch with the caret in them', () => {
  runCases([
    ['a|\nb', null, TASK, 'a\n- |\nb'],
    ['a|\n\tx\nb', null, PROJECT, 'a\n\tx\n|:\nb'],
    ['a\n\tx|\nb', null, NOTE, 'a\n\tx\n\t|\nb'],
    ['|a|\nb', null, TASK, 'a\n- |\nb'],
    ['a|\n\tx\nb', fold('a'), TASK, 'a\n- |\nb'],
    // No line at the caret: the end of the hoisted or focused item.
    ['a\n\tx', atEnd, TASK, 'a\n\tx\n- |'],
    ['', null, PROJECT, '|:'],
    ['P:\n\ta\nQ:', (h) => { h.editor.hoistedItem = find(h, 'P'); atEnd(h); }, TASK, 'a\n- |', 'P:\n\ta\n\t- \nQ:'],
    // The focused line gets a last child.
    ['a|\n\tb\nc', focus('a'), TASK, 'a\n\tb\n\t- |'],
  ]);
});

test('a new line under a folded focused line unfolds it; undo takes the line, not the unfolding', () => {
  const host = makeEditor('a\n\tb\nc');
  focus('a')(host);
  fold('a')(host);
  host.command(NOTE);
  assert.equal(markedDisplay(host), 'a\n\tb\n\t|');
  host.command('outline-editor:undo');
  assert.equal(host.outline.serialize(), 'a\n\tb\nc');
  assert.equal(markedDisplay(host), '|a\n\tb');
});
