// Duplicating and deleting the selected branches, and deleting dragged-away branches.

import { registerCommand } from './registry.js';
import { selectedBranches, siblingRuns } from './branches.js';
import { commonAncestors } from '../../outline/item.js';

// A copy shows folded where its original is folded in this editor. Both branches are walked
// in document order: a deep copy has the same shape.
function copyFolds(collapsed, original, copy) {
  const end = original._branchEnd();
  for (let o = original, c = copy; o && o !== end && c; o = o._nextInOrder(), c = c._nextInOrder()) {
    if (collapsed.has(o)) collapsed.add(c);
  }
}

// Deep copies of each run of selected sibling branches go right after the run; the copies
// end up selected, from the first copy's line to the last line of the last copy's branch.
// The focused line has no sibling that shows, so it is not copied.
registerCommand('outline-editor:duplicate-lines', (editor) => {
  const display = editor.display;
  const items = selectedBranches(editor).filter((item) => item !== display.focused);
  if (items.length === 0) return;
  const outline = editor.outline;
  const copies = [];
  editor.performChange(() => {
    for (const run of siblingRuns(editor, items)) {
      const made = run.map((item) => {
        const copy = outline.cloneItem(item, true);
        copyFolds(display.collapsed, item, copy);
        return copy;
      });
      const last = run[run.length - 1];
      last._parent.insertChildren(made, last._next ?? undefined);
      copies.push(...made);
    }
    editor.afterChange(() => {
      const end = display.lastShownDescendant(copies[copies.length - 1]);
      editor.selectItems(end, -1, copies[0], 0);
    });
  });
}, { palette: 'Edit' });

// The selected branches go; the caret goes to the start of the line that followed them, or
// of the line before them when they were the last. Deleting the focused line leaves the
// focus (the view moves to the nearest place still there) with the caret near its place.
registerCommand('outline-editor:delete-lines', (editor) => {
  const items = selectedBranches(editor);
  if (items.length === 0) return;
  const { lines, display } = editor;
  const first = lines.nodeOf(items[0]);
  const end = display.branchEndIndex(lines.nodeOf(items[items.length - 1]));
  const candidates = [lines.nodeAt(end)?.item, lines.nodeAt(lines.indexOf(first) - 1)?.item];
  const focused = display.focused;
  if (focused && items.includes(focused)) candidates.push(focused._next, focused._prev, focused._parent);
  const start = lines.offsetOf(first);
  editor.performChange(() => {
    for (const item of items) item.removeFromParent();
    editor.afterChange(() => {
      const target = candidates.find((item) => item && lines.nodeOf(item));
      if (target) editor.selectItems(target, 0);
      else editor.setSelectedRange(Math.min(start, lines.chars));
    });
  });
}, { palette: 'Edit' });

// The end of a drag that deleted its items: those of this outline go, with their branches,
// in one undo step. The selection keeps to its items where they remain.
registerCommand('outline-editor:delete-branches', (editor, options) => {
  const outline = editor.outline;
  const given = Array.isArray(options.items) ? options.items : [];
  const items = commonAncestors(given.filter((item) => item && typeof item === 'object' &&
    item.outline === outline && item !== outline.root && item.isInOutline));
  if (items.length === 0) return;
  editor.performChange(() => {
    for (const item of items) item.removeFromParent();
  });
});
