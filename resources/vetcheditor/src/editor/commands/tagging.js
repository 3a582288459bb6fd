// Tag: clear tags, tag with a chosen tag, toggle done and today on the selected lines.

import { registerCommand } from './registry.js';
import { SpareArrays } from './spare-arrays.js';
import { answerOnce, diffPlace, proxyMember, reselectAfter, selectedLines, stillThere } from './targets.js';
import { preference } from '../view-state.js';
import { isValidTagName, lastEditStart } from '../../format/line.js';
import { Vetch } from '../../app/vetch.js';

// Changes tags as one step. A place stays by its characters; when a selection reaches a
// line's end it keeps doing so, so selected lines stay selected with their new tags.
export function changeTags(editor, fn) {
  const spread = editor.selectionModel.range.length > 0;
  editor.performChange(() => {
    reselectAfter(editor, (item, offset, oldText) =>
      spread && oldText !== undefined && offset >= oldText.length ? -1 : diffPlace(oldText, item.text, offset));
    fn();
  });
}

// The texts and shared starts of the last toggle's lines, for the next.
const spareTexts = new SpareArrays();

// Every item has it: remove it; else add it with `value` where it is missing. Whether every
// line has it is read from its text without it (which differs from the line only when the line
// has it), and that text is the one taking it off then writes: a toggle off over many lines
// reads each once.
function toggleTag(editor, name, value) {
  const items = selectedLines(editor);
  if (items.length === 0) return;
  const arrays = spareTexts.take(items.length, textArrays);
  try {
    const all = readWithout(items, name, arrays);
    changeTags(editor, () => {
      if (all) writeWithout(items, arrays);
      else addTag(items, name, value);
    });
  } finally {
    arrays.texts.length = 0;
    spareTexts.give(arrays);
  }
}

// The loops over every selected line are module-level functions that make no function: the
// engine drops the compiled code of a loop that makes one once the made function's definition is
// collected, and of a loop in a function made per command (its definition belongs to the
// command's code, which the engine lets go when it is some seconds old); it would compile them
// again at each command over many lines.

function textArrays(capacity) {
  return { capacity, texts: new Array(capacity), same: new Int32Array(capacity) };
}

// Reads each line's text without the tag into `arrays`, until a line lacks it; whether all have it.
function readWithout(items, name, { texts, same }) {
  for (let k = 0; k < items.length; k++) {
    const item = items[k];
    texts[k] = item.textWithoutAttribute(name);
    same[k] = lastEditStart();
    if (texts[k] === item.text) return false;
  }
  return true;
}

function writeWithout(items, { texts, same }) {
  for (let k = 0; k < items.length; k++) {
    const item = items[k];
    item.outline._setText(item, texts[k], same[k]);
  }
}

function addTag(items, name, value) {
  for (let k = 0; k < items.length; k++) {
    const item = items[k];
    if (!item.hasAttribute(name)) item.setAttribute(name, value);
  }
}

// "YYYY-MM-DD" of the current day.
export function todayText() {
  const now = new Date();
  return Vetch.DateTime.format(new Date(now.getFullYear(), now.getMonth(), now.getDate()), 0, false);
}

// The usable names of a chooser answer: "data-<tag>" strings, each once.
function attributeNames(answer) {
  const list = Array.isArray(answer) ? answer : typeof answer === 'string' ? [answer] : [];
  const names = [];
  for (const name of list) {
    if (typeof name !== 'string' || !name.startsWith('data-') || name === 'data-type') continue;
    if (isValidTagName(name.slice(5)) && !names.includes(name)) names.push(name);
  }
  return names;
}

registerCommand('outline-editor:clear-tags', (editor) => {
  const items = selectedLines(editor).filter(hasTags);
  if (items.length === 0) return;
  changeTags(editor, () => clearTags(items));
}, { palette: 'Tag' });

function hasTags(item) {
  return item.attributeNames.length > 1;
}

function clearTags(items) {
  for (const item of items) {
    for (const name of item.attributeNames) if (name !== 'data-type') item.removeAttribute(name);
  }
}

// The chooser may answer much later: the lines selected now get the tags then, those
// still in the outline, as one step of their own.
registerCommand('outline-editor:tag-with', (editor) => {
  const ask = proxyMember(editor, 'getItemAttributesFromUserCallback');
  const items = selectedLines(editor);
  if (!ask || items.length === 0) return;
  ask('Tag With', answerOnce(editor, 'outline-editor:tag-with', (answer) => {
    const names = attributeNames(answer);
    const targets = stillThere(editor, items).filter((item) => names.some((name) => !item.hasAttribute(name)));
    if (targets.length === 0) return;
    changeTags(editor, () => {
      for (const item of targets) {
        for (const name of names) if (!item.hasAttribute(name)) item.setAttribute(name, '');
      }
    });
  }));
}, { palette: 'Tag' });

registerCommand('outline-editor:toggle-done', (editor) => {
  toggleTag(editor, 'data-done', preference('BIncludeDateWhenTaggingDone', false) ? todayText() : '');
}, { palette: 'Tag' });

registerCommand('outline-editor:toggle-today', (editor) => toggleTag(editor, 'data-today', ''), { palette: 'Tag' });
