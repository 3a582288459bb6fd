// New project, task and note lines.

import { registerCommand } from './registry.js';

// An empty line of the type: ":" for a project, "- " for a task, "" for a note.
const EMPTY = { project: ':', task: '- ', note: '' };

// The new item comes right after the head line's branch, as its next sibling. The focused
// line cannot get a shown sibling, so there it becomes the focused item's last child; with
// no line at the caret (the end of the text, or nothing shown) it becomes the last child
// of the focused or hoisted item. A folded parent unfolds to show it. The caret goes to
// the start of its body.
function newItem(editor, type) {
  const display = editor.display;
  const head = editor.selectionModel.head.item;
  const top = display.focused ?? display.hoisted;
  const parent = !head || head === display.focused ? top : null;
  const fresh = editor.outline.createItem(EMPTY[type]);
  editor.performChange(() => {
    if (parent) {
      parent.appendChildren([fresh]);
      if (display.collapsed.has(parent)) editor.afterChange(() => display.expand(parent));
    } else head._parent.insertChildren([fresh], head._next ?? undefined);
    editor.selectItems(fresh, fresh.lineInfo.bodyStart);
  });
}

registerCommand('outline-editor:new-project', (editor) => newItem(editor, 'project'), { palette: 'Edit' });
registerCommand('outline-editor:new-task', (editor) => newItem(editor, 'task'), { palette: 'Edit' });
registerCommand('outline-editor:new-note', (editor) => newItem(editor, 'note'), { palette: 'Edit' });
