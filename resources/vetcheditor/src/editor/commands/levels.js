// Folding by levels: a whole branch at once, and one outline level more or less.
// Fold state is this editor's view, not the outline: no undo.

import { registerCommand } from './registry.js';
import { selectedBranches } from './branches.js';

// A selection end on a line that folding hid goes to the end of the nearest shown ancestor.
function shownPlace(editor, position) {
  if (!position.item || editor.lines.nodeOf(position.item)) return position;
  for (let item = position.item._parent; item; item = item._parent) {
    if (editor.lines.nodeOf(item)) return editor.selectionModel.positionIn(item, -1);
  }
  return position;
}

// Changes the folds with fn(collapsed) and shows the result in one native batch.
function refold(editor, fn) {
  const model = editor.selectionModel;
  const { head, anchor } = model;
  editor.mirror.batch(() => {
    fn(editor.display.collapsed);
    editor.display.rebuild();
  });
  const newHead = shownPlace(editor, head);
  const newAnchor = anchor === head ? newHead : shownPlace(editor, anchor);
  if (newHead !== head || newAnchor !== anchor) model.set(newHead, newAnchor);
  editor.selectionDidChangeDisplay();
  editor.invalidateRestorableState();
}

function parentsInBranches(items) {
  const found = [];
  for (const top of items) {
    const end = top._branchEnd();
    for (let item = top; item && item !== end; item = item._nextInOrder()) if (item._first) found.push(item);
  }
  return found;
}

// Every item with children in the selected branches (hidden ones too) folds, unless all of
// them are folded already: then they all unfold. A leaf alone has nothing to fold.
registerCommand('outline-editor:fold-completely', (editor) => {
  const parents = parentsInBranches(selectedBranches(editor));
  if (parents.length === 0) return;
  const folded = parents.every((item) => editor.display.collapsed.has(item));
  refold(editor, (collapsed) => {
    for (const item of parents) {
      if (folded) collapsed.delete(item);
      else collapsed.add(item);
    }
  });
}, { palette: 'Fold' });

// The shown lines with children that are folded, at the shallowest level where there are
// any; that level is the one the view is fully expanded to.
function shallowestFolds(editor) {
  const { lines, display } = editor;
  let level = Infinity;
  let found = [];
  lines.forEach(0, lines.count, (node) => {
    if (node.level > level || !node.item._first || !display.collapsed.has(node.item)) return;
    if (node.level < level) {
      level = node.level;
      found = [];
    }
    found.push(node.item);
  });
  return found;
}

// One level more everywhere: the folded lines of the shallowest folded level unfold, and
// their children that have children fold, so exactly one more level shows under each.
// No shown line is hidden by it.
registerCommand('outline-editor:increase-expansion-level', (editor) => {
  const items = shallowestFolds(editor);
  if (items.length === 0) return;
  refold(editor, (collapsed) => {
    for (const item of items) {
      collapsed.delete(item);
      for (let child = item._first; child; child = child._next) if (child._first) collapsed.add(child);
    }
  });
}, { palette: 'Fold' });

// One level less: the lines of the deepest shown level go, by folding the lines they hang
// from. The top level always stays.
registerCommand('outline-editor:decrease-expansion-level', (editor) => {
  const { lines } = editor;
  let deepest = 0;
  lines.forEach(0, lines.count, (node) => {
    if (node.level > deepest) deepest = node.level;
  });
  if (deepest < 2) return;
  // The parents of the deepest lines: the last line one level up before each of them.
  const items = new Set();
  let parent = null;
  lines.forEach(0, lines.count, (node) => {
    if (node.level === deepest - 1) parent = node.item;
    else if (node.level === deepest && parent) items.add(parent);
  });
  refold(editor, (collapsed) => {
    for (const item of items) collapsed.add(item);
  });
}, { palette: 'Fold' });
