// Return and Delete as the editor's own commands: newline, newline-without-indent, backspace.

import { registerCommand } from './registry.js';
import { deleteRange, hasShownChild, insertAfterLine } from '../edit.js';
import { preference } from '../view-state.js';

// The caret after deleting the selection (inside the change).
function caretAfterDeletingSelection(editor) {
  const { location, length } = editor.selectionModel.range;
  if (length > 0) return deleteRange(editor, location, length);
  const caret = editor.selectionModel.positionAt(location);
  return { item: caret.item, offset: caret.offset };
}

function newline(editor, { plain }) {
  const outline = editor.outline;
  const display = editor.display;
  const autoformat = !plain && preference('BAutoformatListsAsYouType', true);
  editor.performChange(() => {
    const { item, offset: at } = caretAfterDeletingSelection(editor);
    if (!item) {
      const fresh = outline.createItem('');
      insertAfterLine(editor, [fresh], editor.lines.nodeAt(editor.lines.count - 1)?.item ?? null);
      editor.selectItems(fresh, 0);
      return;
    }
    const text = item.text;
    const isTask = item.type === 'task';
    // Inside a task's "- " the caret is before the whole line, not in the middle of its mark.
    const offset = isTask && at > 0 && at < 2 ? 0 : Math.min(at, text.length);
    if (autoformat && isTask && text === '- ') {
      // Return on an empty task line ends the list.
      item.setAttribute('data-type', 'note');
      editor.selectItems(item, 0);
      return;
    }
    const prefix = autoformat && isTask ? '- ' : '';
    if (offset === 0 && text !== '' && item !== display.focused) {
      // At the start of a line: a new line above; the item keeps its text and children.
      item._parent.insertChildren([outline.createItem(prefix)], item);
      editor.selectItems(item, 0);
      return;
    }
    const tail = text.slice(offset);
    if (tail !== '') item.text = text.slice(0, offset);
    const continued = prefix && !tail.startsWith(prefix) ? prefix + tail : tail;
    const fresh = outline.createItem(continued);
    const asChild = item === display.focused || (!plain && offset === text.length && hasShownChild(editor, item));
    if (asChild) item.insertChildren([fresh], item._first ?? undefined);
    else item._parent.insertChildren([fresh], item._next ?? undefined);
    editor.selectItems(fresh, continued.length - tail.length);
  });
}

registerCommand('outline-editor:newline', (editor) => newline(editor, { plain: false }));
registerCommand('outline-editor:newline-without-indent', (editor) => newline(editor, { plain: true }));

registerCommand('outline-editor:backspace', (editor) => {
  const display = editor.display;
  const { location, length } = editor.selectionModel.range;
  if (length > 0) {
    editor.performChange(() => {
      const caret = deleteRange(editor, location, length);
      editor.setSelectedRange(location);
      return caret;
    });
    return;
  }
  const caret = editor.selectionModel.positionAt(location);
  const item = caret.item;
  if (item && caret.offset === 2 && item.type === 'task' && item.text.startsWith('- ')) {
    editor.performChange(() => {
      item.setAttribute('data-type', 'note');
      editor.selectItems(item, 0);
    });
    return;
  }
  if (item && caret.offset === 0 && item !== display.focused) {
    const parent = item._parent;
    if (parent !== display.hoisted && parent !== display.focused && parent._parent) {
      editor.performChange(() => {
        parent._parent.insertChildren([item], parent._next ?? undefined);
        editor.selectItems(item, 0);
      });
      return;
    }
  }
  if (location === 0 || (item && item === display.focused && caret.offset === 0)) return;
  // One character backward (a surrogate pair as one).
  const text = item ? item.text : '';
  const before = item ? caret.offset : 0;
  const pair = before >= 2 && /[\uDC00-\uDFFF]/.test(text[before - 1]) && /[\uD800-\uDBFF]/.test(text[before - 2]);
  const count = pair ? 2 : 1;
  editor.performChange(() => {
    deleteRange(editor, location - count, count);
    editor.setSelectedRange(location - count);
  });
});
