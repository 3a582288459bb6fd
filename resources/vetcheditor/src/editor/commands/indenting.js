// Tab and Shift-Tab: move-lines-right (indent) and move-lines-left (outdent).

import { registerCommand } from './registry.js';
import { selectedBranches, shownSibling } from './branches.js';

// The selected items become the last children of their previous sibling; a first child
// stays. The new parent is the previous sibling that shows (one the filter hides would
// take the line out of view). A folded new parent unfolds so the moved lines stay in view.
registerCommand('outline-editor:move-lines-right', (editor) => {
  const items = selectedBranches(editor);
  const display = editor.display;
  editor.performChange(() => {
    for (const item of items) {
      const previous = shownSibling(editor, item, -1);
      if (!previous || item === display.focused) continue;
      const folded = display.collapsed.has(previous);
      previous.appendChildren([item]);
      if (folded) editor.afterChange(() => display.expand(previous));
    }
  });
}, { palette: 'Move' });

// The selected items become siblings right after their parent; their later siblings stay.
registerCommand('outline-editor:move-lines-left', (editor) => {
  const items = selectedBranches(editor);
  const display = editor.display;
  editor.performChange(() => {
    for (let i = items.length - 1; i >= 0; i--) {
      const item = items[i];
      const parent = item._parent;
      if (!parent || parent === display.hoisted || parent === display.focused || !parent._parent) continue;
      parent._parent.insertChildren([item], parent._next ?? undefined);
    }
  });
}, { palette: 'Move' });
