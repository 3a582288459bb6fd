// Format: bold and italic markup, clearing it, and the item types (project, task, note).
// Each is one undo step; the selection stays on the same characters.

import { registerCommand } from './registry.js';
import { BOLD, ITALIC, LineEdits, LineParts, toggleMarkup, clearingMarkup } from './markup.js';
import { reselectAfter, selectedLines } from './targets.js';
import { parseLine } from '../../format/line.js';

// The selected part of each selected line (LineParts). In a selection, lines it only touches
// at an end are left out.
function selectedParts(editor) {
  const { location, length } = editor.selectionModel.range;
  const parts = new LineParts(editor.selectionModel.displayedLineCount());
  editor.selectionModel.forEachDisplayedLine(addPart, { parts, location, length });
  return parts.finish();
}

// The loops over the selected lines make no function (see toggleTag in tagging.js).

function addPart(node, start, { parts, location, length }) {
  const from = Math.max(location, start) - start;
  const to = Math.min(location + length, start + node.text.length) - start;
  if (length > 0 && from >= to) return;
  parts.add(node.item, node.text, from, to);
}

function applyEdits(parts, edits) {
  const { items } = parts;
  for (let i = 0; i < items.length; i++) {
    if (edits.has(i)) edits.applyTo(i, items[i]);
  }
}

// Applies the parts' LineEdits as one step. The selection's ends are looked up among the
// parts when it is put back, rather than every line's edits kept by item.
function editLines(editor, parts, edits) {
  if (edits.count === 0) return;
  editor.performChange(() => {
    reselectAfter(editor, (item, offset) => {
      const i = parts.indexOf(item);
      return i >= 0 ? edits.mapOffset(i, offset) : offset;
    });
    applyEdits(parts, edits);
  });
}

// Edits the selected parts with the edits `editsOf` makes of them, then lets both go once the
// selection is put back by them (at the end of the change this runs in, if any).
function editSelectedParts(editor, editsOf) {
  const parts = selectedParts(editor);
  let edits = null;
  try {
    edits = editsOf(parts);
    editLines(editor, parts, edits);
  } finally {
    editor.afterChange(() => {
      edits?.release();
      parts.release();
    });
  }
}

function toggle(editor, kind) {
  editSelectedParts(editor, (parts) => toggleMarkup(parts, kind));
}

registerCommand('outline-editor:toggle-bold', (editor) => toggle(editor, BOLD), { palette: 'Format' });
registerCommand('outline-editor:toggle-italic', (editor) => toggle(editor, ITALIC), { palette: 'Format' });

registerCommand('outline-editor:clear-formatting', (editor) => {
  editSelectedParts(editor, ({ texts, froms, tos }) =>
    LineEdits.fromLists(texts.map((text, k) => clearingMarkup(text, froms[k], tos[k]))));
}, { palette: 'Format' });

// Where a place in a line goes when its type syntax changes: the body keeps its
// characters, a place in the old "- " goes to the body's start, the line's end stays the end.
function typePlace(oldText, newText, offset) {
  if (oldText === undefined || oldText === newText) return offset;
  if (offset >= oldText.length) return -1;
  const was = parseLine(oldText);
  const now = parseLine(newText);
  if (offset <= was.bodyStart) return now.bodyStart;
  if (offset <= was.bodyEnd) return Math.min(now.bodyStart + offset - was.bodyStart, now.bodyEnd);
  return Math.max(now.bodyEnd, newText.length - (oldText.length - offset));
}

function setType(editor, type) {
  const items = ofOtherType(selectedLines(editor), type);
  if (items.length === 0) return;
  editor.performChange(() => {
    reselectAfter(editor, (item, offset, oldText) => typePlace(oldText, item.text, offset));
    setTypes(items, type);
  });
}

function ofOtherType(items, type) {
  const others = [];
  for (let k = 0; k < items.length; k++) if (items[k].type !== type) others.push(items[k]);
  return others;
}

function setTypes(items, type) {
  for (let k = 0; k < items.length; k++) items[k].setAttribute('data-type', type);
}

registerCommand('outline-editor:format-project', (editor) => setType(editor, 'project'), { palette: 'Format' });
registerCommand('outline-editor:format-task', (editor) => setType(editor, 'task'), { palette: 'Format' });
registerCommand('outline-editor:format-note', (editor) => setType(editor, 'note'), { palette: 'Format' });
