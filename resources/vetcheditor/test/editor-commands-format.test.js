import { test } from 'node:test';
import assert from 'node:assert/strict';
import { editorFromMarked, markedState } from './editor-harness.js';
import { runCases, find } from './editor-command-cases.js';
import { lineRuns } from '../src/editor/runs.js';
import { LineParts, toggleMarkup, applyEdits } from '../src/editor/commands/markup.js';
import { boldSpans } from '../src/editor/emphasis.js';
import { parseLine } from '../src/format/line.js';
import { random } from './seeded-random.js';

const BOLD = 'outline-editor:toggle-bold';
const ITALIC = 'outline-editor:toggle-italic';
const CLEAR = 'outline-editor:clear-formatting';
const fold = (text) => (h) => h.command('outline-editor:fold', { item: find(h, text) });

test('toggle bold marks up the word at the caret or the selected body, and takes it off again', () => {
  runCases([
    ['- wo|rd here', null, BOLD, '- **wo|rd** here'],
    ['- **wo|rd** here', null, BOLD, '- wo|rd here'],
    ['- a |b c', null, BOLD, '- a **|b** c'],
    ["don'|t", null, BOLD, "**don'|t**"],
    // Selected spaces stay outside; type syntax and trailing tags too.
    ['- a| bc |d', null, BOLD, '- a| **bc** |d'],
    ['|- buy milk @due(2024-05-01)|', null, BOLD, '|- **buy milk** @due(2024-05-01)|'],
    ['|Work:|', null, BOLD, '**|Work**:|'],
    ['- |call @bob now|', null, BOLD, '- **|call @bob now|**'],
    // No word at the caret: an empty pair to type into, also right before bold markup.
    ['- a |', null, BOLD, '- a **|**'],
    ['|**a**', null, BOLD, '**|****a**'],
    // Touching bold joins it; a selection inside bold takes the whole run off.
    ['- **a|b**c|d', null, BOLD, '- **a|bc|**d'],
    ['- **a|bc|d**', null, BOLD, '- a|bc|d'],
    // Several lines: bold unless all are; blank lines and untouched line ends skipped, and
    // lines without a body to mark up (also where the toggle before had one).
    ['|a\n\nb|', null, BOLD, '**|a**\n\n**b|**'],
    ['|a\nb\nc|', null, BOLD, '**|a**\n**b**\n**c|**'],
    ['|a\n@tag\nb|', null, BOLD, '**|a**\n@tag\n**b|**'],
    ['|**a**\nb|', null, BOLD, '|**a**\n**b|**'],
    ['|**a**\n**b**|', null, BOLD, '|a\nb|'],
    ['a|\nb|', null, BOLD, 'a|\n**b|**'],
    // Bold goes inside italic markup so that both still read.
    ['- |_word_|', null, BOLD, '- |_**word**_|'],
    // Nothing to do: no undo step.
    ['- a @ta|g', null, BOLD, '- a @ta|g'],
    ['|- |b', null, BOLD, '|- |b'],
    ['|', null, BOLD, '|'],
  ]);
});

test('a toggle run by a listener of another, or inside a change that goes on, and the toggles after them keep to their own lines', () => {
  const outer = editorFromMarked('|a\nb\nc|');
  const inner = editorFromMarked('|x\ny|');
  let ran = false;
  outer.outline.onDidChange(() => {
    if (ran) return;
    ran = true;
    inner.command(BOLD);
  });
  outer.command(BOLD);
  assert.equal(markedState(outer), '**|a**\n**b**\n**c|**');
  assert.equal(markedState(inner), '**|x**\n**y|**');
  // One inside a change that goes on: its selection is put back when that change ends.
  const held = editorFromMarked('a|b\nc|d');
  const other = editorFromMarked('|x\ny|');
  held.editor.performChange(() => {
    held.editor.performCommand(BOLD);
    other.command(BOLD);
  });
  held.check();
  assert.equal(markedState(held), 'a**|b**\n**c|**d');
  // The toggles after them, over fewer lines and over more.
  runCases([
    ['|p\n**q**|', null, BOLD, '**|p**\n**q**|'],
    ['|a\nb\nc\nd|', null, BOLD, '**|a**\n**b**\n**c**\n**d|**'],
  ]);
});

test('toggle italic marks up whole words and goes around bold markup', () => {
  runCases([
    ['- wo|rd here', null, ITALIC, '- _wo|rd_ here'],
    ['- _wo|rd_ here', null, ITALIC, '- wo|rd here'],
    ['- fo|ob|ar', null, ITALIC, '- _fo|ob|ar_'],
    ['- **wo|rd**', null, ITALIC, '- _**wo|rd**_'],
    ['- |a b|', null, ITALIC, '- _|a b|_'],
    ['- a |', null, ITALIC, '- a _|_'],
    // "_" right after "*" would not read as italic: left alone.
    ['**bold**|text|', null, ITALIC, '**bold**|text|'],
  ]);
});

test('clear formatting removes the markup the selection touches, and only that', () => {
  runCases([
    ['- _**wo|rd**_ here', null, CLEAR, '- wo|rd here'],
    ['|- **a** _b_|', null, CLEAR, '|- a b|'],
    ['- **a** x|y _b_', null, CLEAR, '- **a** x|y _b_'],
    ['- **a**| _b_', null, CLEAR, '- a| _b_'],
    ['|**a**\n\t_b_|\n**c**', null, CLEAR, '|a\n\tb|\n**c**'],
  ]);
});

test('what the markup commands write is styled as bold and italic runs', () => {
  for (const [marked, command, kind] of [['- wo|rd', BOLD, 'bold'], ['- wo|rd', ITALIC, 'italic'], ['- **wo|rd**', ITALIC, 'italic'], ['- _wo|rd_', BOLD, 'bold']]) {
    const host = editorFromMarked(marked);
    host.command(command);
    const item = host.outline.items[0];
    const runs = lineRuns(item.text, item.lineInfo);
    let at = 0;
    const styled = [];
    for (const run of runs) {
      if (run.kinds.includes(kind) && !run.kinds.includes('markup')) styled.push(item.text.slice(at, at + run.length));
      at += run.length;
    }
    assert.deepEqual(styled, ['word'], `${marked} ${command}: ${item.text}`);
  }
});

test('item types: the line syntax changes and the caret keeps its place in the body', () => {
  const PROJECT = 'outline-editor:format-project';
  const TASK = 'outline-editor:format-task';
  const NOTE = 'outline-editor:format-note';
  runCases([
    ['a|b', null, TASK, '- a|b'],
    ['|ab', null, TASK, '- |ab'],
    ['- a|b', null, PROJECT, 'a|b:'],
    ['- ab|', null, PROJECT, 'ab:|'],
    ['Wo|rk: @x', null, TASK, '- Wo|rk @x'],
    ['Work:|', null, NOTE, 'Work|'],
    ['-| ab', null, NOTE, '|ab'],
    ['|- a\nb|', null, TASK, '|- a\n- b|'],
    ['|a\n\nb|', null, PROJECT, '|a:\n\nb:|'],
    ['|', null, TASK, '|'],
    ['- a|', null, TASK, '- a|'],
    // Only the selected lines, not the children folded under them.
    ['a|\n\tb', fold('a'), TASK, '- a|', '- a\n\tb'],
  ]);
});

test('bold put around any stretch of a line without marks reads as one bold span, with the same type and tags', () => {
  // Lines without marks take bold markup unchecked unless a mark goes beside a tag: what
  // they become is checked here instead.
  const pieces = ['a', 'B', '1', ' ', ' ', '-', '- ', ':', '.', '(', ')', '\t', 'é', '😀', '\u00a0', '\u0301',
    '@', ' @t', ' @t(', ' @due(x y)', '@a.', ' @b(\\)', '\\', 'x@y'];
  const tagsOf = (info) => info.tags.map(({ name, value }) => [name, value]);
  for (let seed = 1; seed <= 5000; seed++) {
    const next = random(seed);
    let text = '';
    for (let n = Math.floor(next() * 14); n > 0; n--) text += pieces[Math.floor(next() * pieces.length)];
    const info = parseLine(text);
    const from = Math.floor(next() * (text.length + 1));
    const to = next() < 0.3 ? from : from + Math.floor(next() * (text.length + 1 - from));
    const lineEdits = toggleMarkup(LineParts.of([{ item: null, text, from, to }]), 'bold');
    const edits = lineEdits.listOf(0);
    if (!edits || edits[0].at === edits[1].at) continue; // an empty pair at a caret, to type into
    const result = lineEdits.apply(0, text);
    assert.equal(result, applyEdits(text, edits));
    const where = `seed ${seed}: ${JSON.stringify(text)} ${from}-${to} → ${JSON.stringify(result)}`;
    assert.deepEqual(boldSpans(result).map(({ start, end }) => [start, end]), [[edits[0].at, edits[1].at + 4]], where);
    assert.equal(parseLine(result).type, info.type, where);
    assert.deepEqual(tagsOf(parseLine(result)), tagsOf(info), where);
  }
});
