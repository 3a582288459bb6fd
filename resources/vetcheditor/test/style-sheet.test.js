import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { StyleSheet, StyleElement, itemStyleElement, runStyleElement } from '../src/style/index.js';
import { BASE_STYLE_SHEET } from '../src/style/base-sheet.js';
import { baseSheetModule, BASE_SHEET_PATH, BASE_MODULE_PATH } from '../tools/embed-base-sheet.js';

const baseText = readFileSync(BASE_SHEET_PATH, 'utf8');

// The text the host hands over: base, a blank line, the user's sheet, the font size filled in.
const assembled = (user, size = 14) => `${baseText}\n\n${user}`.replaceAll('$USER_FONT_SIZE', String(size));

const styleOf = (sheet, element) => sheet.getComputedStyleForKeyPath(sheet.getComputedStyleKeyPathForElement(element));

test('the base sheet carried in the script is the base sheet resource', () => {
  assert.equal(BASE_STYLE_SHEET, baseText);
  assert.equal(readFileSync(BASE_MODULE_PATH, 'utf8'), baseSheetModule(baseText),
    'run "node tools/embed-base-sheet.js" after editing base-stylesheet.less');
});

test('cascade: specificity, then source order, !important above both', () => {
  const sheet = new StyleSheet(`
    item[data-type=task] { color: red; font-size: 20; }
    item { color: blue; font-size: 10 !important; caret-width: 1; }
    item { caret-width: 3; }
    editor item { handle-size: 4; }
    item[data-done] { handle-size: 8; }
    item:not([data-x]) { item-indent: 1; }
    #special { item-indent: 2; }
    /* at-rules style nothing here */
    @media print { item { caret-width: 9; } }
    @import "elsewhere.less";
  `);
  assert.equal(sheet.error, null);
  const editor = StyleElement.named('editor');
  const plain = styleOf(sheet, new StyleElement('item', {}, editor));
  const task = styleOf(sheet, new StyleElement('item', { 'data-type': 'task', 'data-done': '' }, editor));
  const special = styleOf(sheet, new StyleElement('item', { id: 'special' }, editor));
  assert.deepEqual(plain.color, [0, 0, 255, 1]);
  assert.deepEqual(task.color, [255, 0, 0, 1]);
  assert.equal(task['font-size'], 10);
  assert.equal(plain['caret-width'], 3);
  assert.equal(task['handle-size'], 8); // (0,1,1) beats (0,0,2)
  assert.equal(plain['handle-size'], 4);
  assert.equal(plain['item-indent'], 1);
  assert.equal(special['item-indent'], 2);
});

test('inheritance: fonts, colour and paragraph values flow down; a line inherits from the editor, not its parent item', () => {
  const sheet = new StyleSheet(`
    editor { font-family: "Some Font", -apple-user; font-size: 12; color: #102030; line-height-multiple: 1.5;
             background-color: white; item-indent: 20; cursor: text; }
    item[data-type=project] { font-weight: bold; font-size: 2em; text-decoration: line-through; }
    item[data-type=project] > item { font-style: italic; }
    run.link { cursor: pointer; color: inherit; }
    run.tag { font-size: 1.5em; color: initial; handle-size: 2rem; }
  `);
  const project = itemStyleElement({ 'data-type': 'project' });
  const child = itemStyleElement({ 'data-type': 'task' }, { parent: project });
  const p = styleOf(sheet, project);
  const c = styleOf(sheet, child);
  const link = styleOf(sheet, runStyleElement(project, 'link'));
  const tag = styleOf(sheet, runStyleElement(project, 'tag'));

  assert.deepEqual(p['font-family'], ['Some Font', '-apple-user']);
  assert.equal(p['font-size'], 24);
  assert.equal(p['font-weight'], 'bold');
  assert.deepEqual(p.color, [16, 32, 48, 1]);
  assert.equal(p['line-height-multiple'], 1.5);
  assert.equal(p.cursor, 'text');
  for (const name of ['background-color', 'item-indent']) assert.ok(!(name in p), `${name} is not inherited`);

  assert.equal(c['font-weight'], undefined, 'the project is bold, not its branch');
  assert.equal(c['font-size'], 12);
  assert.equal(c['font-style'], 'italic');
  assert.ok(!('text-decoration' in c));

  assert.equal(link['font-weight'], 'bold');
  assert.equal(link['font-size'], 24);
  assert.deepEqual(link.color, [16, 32, 48, 1]);
  assert.equal(link.cursor, 'pointer');
  assert.ok(!('text-decoration' in link), 'a run leaves its line\'s decoration alone');
  assert.equal(tag['font-size'], 36);
  assert.ok(!('color' in tag));
  assert.equal(tag['handle-size'], 24, 'rem counts from the editor');
});

test('elements matching the same rules share one key path; others do not', () => {
  const sheet = new StyleSheet(assembled('item[data-due] { color: red; }'));
  const parent = itemStyleElement({ 'data-type': 'project' }, { depth: 1 });
  const a = itemStyleElement({ 'data-type': 'task', 'data-due': '2031-01-01', 'data-x': '1' }, { parent, depth: 2 });
  const b = itemStyleElement({ 'data-type': 'task', 'data-due': '2032-02-02' }, { depth: 1 });
  const c = itemStyleElement({ 'data-type': 'task' }, { depth: 1 });
  const key = (e) => sheet.getComputedStyleKeyPathForElement(e);
  assert.equal(key(a), key(b));
  assert.notEqual(key(a), key(c));
  assert.equal(key(runStyleElement(a, 'tag')), key(runStyleElement(b, ['tag'])));
  assert.notEqual(key(runStyleElement(a)), key(runStyleElement(c)));
  // Descriptions and names work as well as element objects.
  assert.equal(key({ name: 'item', attributes: { 'data-type': 'task', 'data-due': 'x', depth: 1 }, parent: 'editor' }), key(b));
  assert.equal(key('editor'), key(StyleElement.named('editor')));
  assert.equal(sheet.getComputedStyleForKeyPath(key(a)), sheet.getComputedStyleForKeyPath(key(b)));
  assert.deepEqual(sheet.getComputedStyleForKeyPath(key(a)).color, [255, 0, 0, 1]);
});

test('odd elements and key paths never throw', () => {
  const sheet = new StyleSheet(assembled(''));
  for (const element of [undefined, null, 42, {}, { name: 'item', parent: { parent: 7 } }, 'no such thing']) {
    const path = sheet.getComputedStyleKeyPathForElement(element);
    assert.equal(typeof path, 'string');
    assert.equal(typeof sheet.getComputedStyleForKeyPath(path), 'object');
  }
  for (const path of ['editor:99999', 'editor:x', 'a b', 'editor>item:1.x', {}]) {
    assert.equal(sheet.getComputedStyleForKeyPath(path), null, String(path));
  }
});

test('computed values come in the host forms, after the compiler has done the LESS work', () => {
  const sheet = new StyleSheet(`
    @accent: #336699;
    @size: 10;
    editor {
      font-size: @size * 1.5;
      color: fade(@accent, 50%);
      caret-color: darken(@accent, 10%);
      guide-line-color: rgba(10, 20, 30, 0.25);
      invisibles-color: hsl(120, 100%, 25%);
      selection-background-color: rebeccapurple;
      drop-indicator-color: currentColor;
      placeholder-color: #abc8;
      error-text-color: not-a-colour;
      top-padding-percent: 25%;
      paragraph-spacing-after: 0.5em;
      item-indent: 17px;
      ui-scale: 1.25;
      font-weight: 600;
      font-style: oblique;
      appearance: "NSAppearanceNameVibrantDark";
      text-underline: NSUnderlineStyleDouble NSUnderlinePatternDot;
      custom-thing: a b c;
    }
  `);
  assert.equal(sheet.error, null);
  const s = styleOf(sheet, 'editor');
  assert.equal(s['font-size'], 15);
  assert.deepEqual(s.color, [51, 102, 153, 0.5]);
  assert.deepEqual(s['caret-color'], [38, 76, 115, 1]);
  assert.deepEqual(s['guide-line-color'], [10, 20, 30, 0.25]);
  assert.deepEqual(s['invisibles-color'], [0, 128, 0, 1]);
  assert.deepEqual(s['selection-background-color'], [102, 51, 153, 1]);
  assert.deepEqual(s['drop-indicator-color'], [51, 102, 153, 0.5]);
  assert.deepEqual(s['placeholder-color'], [170, 187, 204, 0.533]);
  assert.ok(!('error-text-color' in s));
  assert.equal(s['top-padding-percent'], 25);
  assert.equal(s['paragraph-spacing-after'], 7.5);
  assert.equal(s['item-indent'], 17);
  assert.equal(s['ui-scale'], 1.25);
  assert.equal(s['font-weight'], '8');
  assert.equal(s['font-style'], 'italic');
  assert.equal(s.appearance, 'NSAppearanceNameVibrantDark');
  assert.equal(s['text-underline'], 'NSUnderlineStyleDouble NSUnderlinePatternDot');
  assert.equal(s['custom-thing'], 'a b c');
  assert.ok(Object.isFrozen(s) && Object.isFrozen(s.color));
});

test('a sheet that does not compile keeps the error and answers with the base sheet at the given size', () => {
  const user = 'item {\n  color: red;\n}\n\nitem[data-done] {\n  color: @undefined-variable;\n}\n';
  const text = assembled(user, 17);
  const userStart = text.split('\n').length - user.split('\n').length + 1;
  const sheet = new StyleSheet(text);
  assert.ok(sheet.isFallback);
  assert.match(sheet.error.message, /undefined-variable/);
  assert.equal(sheet.error.line, userStart + 5);
  assert.equal(sheet.error.column, 10);
  const editor = styleOf(sheet, 'editor');
  assert.equal(editor['font-size'], 17);
  assert.equal(editor['item-indent'], 17);

  const syntax = new StyleSheet(assembled('editor { color: red;\n  item {'));
  assert.match(syntax.error.message, /\S/);
  assert.ok(syntax.error.line > 0);
  assert.equal(styleOf(syntax, 'editor')['font-size'], 14);

  const notText = new StyleSheet(undefined);
  assert.ok(notText.isFallback);
  assert.equal(styleOf(notText, 'editor')['font-size'], 14);

  assert.equal(new StyleSheet(assembled('')).error, null);
});
