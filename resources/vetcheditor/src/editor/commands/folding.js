// Folding: collapse and expand items in this editor's display (no outline change, no undo).

import { registerCommand } from './registry.js';
import { topMost } from '../selection.js';

// The selected items the fold commands act on: the displayed selected lines.
function selectedLines(editor) {
  return topMost(editor.selectionModel.displayedItems());
}

function fold(editor, options) {
  const display = editor.display;
  const allowAncestor = options.allowFoldAncestor !== false;
  const items = options.item ? [options.item] : selectedLines(editor);
  editor.mirror.batch(() => {
    for (const item of items) {
      if (!item || item.outline !== editor.outline) continue;
      if (item._first) {
        if (display.collapsed.has(item)) display.expand(item);
        else display.collapse(item);
      } else if (allowAncestor) collapseParentOf(editor, item);
    }
  });
  editor.selectionDidChangeDisplay();
}

// Folds a leaf's parent and selects it.
function collapseParentOf(editor, item) {
  const parent = item._parent;
  if (!parent || !editor.lines.nodeOf(parent)) return;
  editor.display.collapse(parent);
  editor.selectItems(parent, 0);
}

function forBranches(items, fn) {
  for (const top of items) {
    const end = top._branchEnd();
    for (let item = top; item && item !== end; item = item._nextInOrder()) if (item._first) fn(item);
  }
}

// Sets the folds of many items at once and rebuilds the lines.
function setFolds(editor, fn) {
  editor.mirror.batch(() => {
    fn(editor.display.collapsed);
    editor.display.rebuild();
  });
  editor.selectionDidChangeDisplay();
  editor.invalidateRestorableState();
}

registerCommand('outline-editor:fold', fold, { palette: 'Fold' });

registerCommand('outline-editor:expand', (editor) => {
  const items = selectedLines(editor);
  editor.mirror.batch(() => items.forEach((item) => editor.display.expand(item)));
  editor.selectionDidChangeDisplay();
}, { palette: 'Fold' });

registerCommand('outline-editor:collapse', (editor) => {
  const items = selectedLines(editor);
  editor.mirror.batch(() => {
    for (const item of items) {
      if (item._first) editor.display.collapse(item);
      else collapseParentOf(editor, item);
    }
  });
  editor.selectionDidChangeDisplay();
}, { palette: 'Fold' });

registerCommand('outline-editor:expand-completely', (editor) => {
  const items = selectedLines(editor);
  setFolds(editor, (collapsed) => forBranches(items, (item) => collapsed.delete(item)));
}, { palette: 'Fold' });

registerCommand('outline-editor:collapse-completely', (editor) => {
  const items = selectedLines(editor);
  setFolds(editor, (collapsed) => forBranches(items, (item) => collapsed.add(item)));
}, { palette: 'Fold' });

registerCommand('outline-editor:expand-all', (editor) => {
  const top = editor.display.hoisted;
  setFolds(editor, (collapsed) => forBranches(top._first ? [top] : [], (item) => collapsed.delete(item)));
}, { palette: 'Fold' });

registerCommand('outline-editor:collapse-all', (editor) => {
  const top = editor.display.focused ?? editor.display.hoisted;
  setFolds(editor, (collapsed) => {
    for (let child = top._first; child; child = child._next) forBranches([child], (item) => collapsed.add(item));
  });
}, { palette: 'Fold' });
