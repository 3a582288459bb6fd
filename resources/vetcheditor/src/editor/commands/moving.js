// Moving lines up and down among their siblings, and grouping lines under a new one.

import { registerCommand } from './registry.js';
import { selectedBranches, shownSibling, siblingRuns } from './branches.js';

// Each run of selected sibling branches swaps with the shown sibling branch before it
// (step -1) or after it (step 1). A run at the edge of its parent stays where it is; runs
// under different parents (a selection over several levels) move each among their own
// siblings. The selection stays on its items, so it follows them.
function moveRuns(editor, step) {
  const moves = [];
  for (const run of siblingRuns(editor, selectedBranches(editor))) {
    const target = shownSibling(editor, step < 0 ? run[0] : run[run.length - 1], step);
    if (target) moves.push({ run, target });
  }
  if (moves.length === 0) return;
  editor.performChange(() => {
    for (const { run, target } of moves) {
      const before = step < 0 ? target : target._next ?? undefined;
      target._parent.insertChildren(run, before);
    }
  });
}

registerCommand('outline-editor:move-lines-up', (editor) => moveRuns(editor, -1), { palette: 'Move' });
registerCommand('outline-editor:move-lines-down', (editor) => moveRuns(editor, 1), { palette: 'Move' });

// An empty note takes the place of the first selected branch and the selected branches
// become its children, in order; the caret goes into the new line. The focused line
// cannot get a sibling that shows, so a selection holding it groups nothing.
registerCommand('outline-editor:group-lines', (editor) => {
  const items = selectedBranches(editor);
  if (items.length === 0 || items[0] === editor.display.focused) return;
  const group = editor.outline.createItem('');
  editor.performChange(() => {
    items[0]._parent.insertChildren([group], items[0]);
    group.appendChildren(items);
    editor.selectItems(group, 0);
  });
}, { palette: 'Move' });
