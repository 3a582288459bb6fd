import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { StyleSheet, itemStyleElement, runStyleElement } from '../src/style/index.js';

const resource = (name) => readFileSync(new URL(`../../${name}`, import.meta.url), 'utf8');
const base = resource('base-stylesheet.less');
const light = resource('Light.less');

const now = new Date(2024, 4, 10, 12, 0);
const sheetOf = (text, size = 14) => new StyleSheet(text.replaceAll('$USER_FONT_SIZE', String(size)));
const styleOf = (sheet, element) => sheet.getComputedStyleForKeyPath(sheet.getComputedStyleKeyPathForElement(element));
const line = (attributes, options = {}) => itemStyleElement(attributes, { now, depth: 1, ...options });

const isColour = (v) => Array.isArray(v) && v.length === 4 && v.every((x) => typeof x === 'number')
  && v.slice(0, 3).every((x) => x >= 0 && x <= 255) && v[3] >= 0 && v[3] <= 1;
const distance = (a, b) => Math.hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);

// What the host reads, per element, in the form it reads it.
const HOST_READS = {
  window: { appearance: 'string' },
  searchbar: {
    'font-family': 'array', 'font-size': 'number', color: 'colour', 'background-color': 'colour',
    'secondary-text-color': 'colour', 'error-text-color': 'colour', 'placeholder-color': 'colour',
  },
  editor: {
    'font-family': 'array', 'font-size': 'number', 'font-weight': 'string', 'font-style': 'string',
    color: 'colour', 'background-color': 'colour', 'line-height-multiple': 'number',
    'paragraph-spacing-before': 'number', 'paragraph-spacing-after': 'number', cursor: 'string',
    'item-indent': 'number', 'caret-color': 'colour', 'caret-width': 'number', 'drop-indicator-color': 'colour',
    'selection-background-color': 'colour', 'ui-scale': 'number', 'editor-wrap-to-column': 'number',
    'item-wrap-to-column': 'number', 'top-padding-percent': 'number', 'bottom-padding-percent': 'number',
    'typewriter-scroll-percent': 'number', 'guide-line-color': 'colour', 'guide-line-width': 'number',
    'invisibles-color': 'colour',
  },
  item: {
    'font-family': 'array', 'font-size': 'number', 'font-weight': 'string', 'font-style': 'string',
    color: 'colour', 'line-height-multiple': 'number', 'paragraph-spacing-before': 'number',
    'paragraph-spacing-after': 'number', 'handle-size': 'number', 'handle-color': 'colour',
    'handle-border-width': 'number',
  },
  run: { 'font-family': 'array', 'font-size': 'number', 'font-weight': 'string', 'font-style': 'string', color: 'colour' },
};

const hasForm = (value, form) => (form === 'colour' ? isColour(value) : form === 'array' ? Array.isArray(value)
  : typeof value === form);

test('the base sheet alone and with Light gives every value the host reads, in its form, at the user size', () => {
  for (const [name, text] of [['base', base], ['base + Light', `${base}\n\n${light}`]]) {
    const sheet = sheetOf(text, 18);
    assert.equal(sheet.error, null, name);
    const task = line({ 'data-type': 'task' });
    const elements = { window: 'window', searchbar: 'searchbar', editor: 'editor', item: task, run: runStyleElement(task) };
    for (const [element, reads] of Object.entries(HOST_READS)) {
      const style = styleOf(sheet, elements[element]);
      for (const [property, form] of Object.entries(reads)) {
        assert.ok(hasForm(style[property], form), `${name}: ${element} ${property} = ${JSON.stringify(style[property])}`);
      }
    }
    assert.equal(styleOf(sheet, 'editor')['font-size'], 18);
    assert.equal(styleOf(sheet, 'window').appearance, 'NSAppearanceNameAqua');
    assert.ok(!('appearance' in styleOf(sheet, 'sidebar')), 'the sidebar follows the window');
  }
});

test('Light: projects stand out, done items are struck through and dimmed with their branch', () => {
  const sheet = sheetOf(`${base}\n\n${light}`);
  const editor = styleOf(sheet, 'editor');
  const project = line({ 'data-type': 'project' });
  const child = line({ 'data-type': 'task' }, { parent: project, depth: 2 });
  const p = styleOf(sheet, project);
  assert.equal(p['font-weight'], 'bold');
  assert.ok(p['font-size'] > editor['font-size']);
  assert.ok(p['paragraph-spacing-before'] > 0);
  assert.equal(styleOf(sheet, child)['font-weight'], 'normal');

  const done = line({ 'data-type': 'task', 'data-done': '2024-05-01', 'data-due': '2024-05-01' });
  const inside = line({ 'data-type': 'note' }, { parent: done, depth: 2 });
  const d = styleOf(sheet, done);
  assert.equal(d['text-decoration'], 'line-through');
  assert.ok(distance(d.color, editor['background-color']) < distance(editor.color, editor['background-color']) / 2);
  assert.deepEqual(styleOf(sheet, inside).color, d.color);
  for (const kinds of [[], 'tag', 'tag-value', 'link', 'bold', 'italic', 'markup', 'syntax']) {
    for (const owner of [done, inside]) {
      const run = styleOf(sheet, runStyleElement(owner, kinds, { 'data-tag': 'due' }));
      assert.deepEqual(run.color, d.color, `${kinds} run in a done branch`);
      // A run's text-decoration would take the line's strikethrough off it.
      assert.ok(!('text-decoration' in run), `${kinds} run keeps the line's strikethrough`);
    }
  }
});

test('Light: tags and values coloured, due dates marked by their values, handles and guides quiet', () => {
  const sheet = sheetOf(`${base}\n\n${light}`);
  const editor = styleOf(sheet, 'editor');
  const dueRun = (item, kind) => styleOf(sheet, runStyleElement(item, kind, { 'data-tag': 'due' }));
  const plain = line({ 'data-type': 'task' });
  const later = line({ 'data-type': 'task', 'data-due': '2024-06-01' });
  const soon = line({ 'data-type': 'task', 'data-due': '2024-05-11' });
  const overdue = line({ 'data-type': 'task', 'data-due': '2024-05-01' });

  const tag = dueRun(later, 'tag').color;
  const value = dueRun(later, 'tag-value').color;
  assert.notDeepEqual(tag, editor.color);
  assert.notDeepEqual(value, editor.color);
  assert.notDeepEqual(tag, value);

  assert.equal(sheet.getComputedStyleKeyPathForElement(later), sheet.getComputedStyleKeyPathForElement(plain));
  const colours = [later, soon, overdue].map((item) => dueRun(item, 'tag').color);
  assert.equal(new Set(colours.map(String)).size, 3);
  assert.deepEqual(dueRun(soon, 'tag-value').color, colours[1]);
  assert.equal(dueRun(overdue, 'tag')['font-weight'], 'bold');
  const handles = [plain, soon, overdue].map((item) => String(styleOf(sheet, item)['handle-color']));
  assert.equal(new Set(handles).size, 3);

  // A folded item's handle is told apart; with a due date it keeps its ring.
  const folded = styleOf(sheet, line({ 'data-type': 'task' }, { collapsed: true }));
  assert.notDeepEqual(folded['handle-color'], styleOf(sheet, plain)['handle-color']);
  assert.ok(isColour(styleOf(sheet, line({ 'data-due': '2024-05-01' }, { collapsed: true }))['handle-border-color']));

  const background = editor['background-color'];
  const text = distance(editor.color, background);
  for (const quiet of [editor['guide-line-color'], styleOf(sheet, plain)['handle-color']]) {
    assert.ok(distance(quiet, background) > 10 && distance(quiet, background) < text / 2, String(quiet));
  }
});
