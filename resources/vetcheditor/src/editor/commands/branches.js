// Helpers for the commands that act on the selected branches (not a command module).

import { topMost } from '../selection.js';

// The top-most items of the selected lines: each stands for its whole branch.
export function selectedBranches(editor) {
  return topMost(editor.selectionModel.displayedItems());
}

// The nearest sibling before (step -1) or after (step 1) that has a line: siblings the
// filter hides are passed over, so a move is always one the user sees.
export function shownSibling(editor, item, step) {
  const lines = editor.lines;
  let sibling = step < 0 ? item._prev : item._next;
  while (sibling && !lines.nodeOf(sibling)) sibling = step < 0 ? sibling._prev : sibling._next;
  return sibling;
}

// Splits top-most items (in document order) into runs of siblings that are next to each
// other on screen; a run moves or is copied as one block.
export function siblingRuns(editor, items) {
  const runs = [];
  let run = null;
  for (const item of items) {
    const last = run?.[run.length - 1];
    if (last && last._parent === item._parent && shownSibling(editor, last, 1) === item) run.push(item);
    else runs.push((run = [item]));
  }
  return runs;
}
