// Copy, paste, drag and drop: items to text and back, pasting items over a range and
// moving branches.

import { isItemReferenceType } from '../format/transfer.js';
import { commonAncestors } from '../outline/item.js';
import { planTextEdit, applyTextEdit, insertAfterLine } from './edit.js';

export function serializeItems(editor, items, options) {
  const list = Array.isArray(items) ? items.filter(Boolean) : [];
  return editor.outline.serializeItems(list, options ?? {});
}

// A range inside one line gives that text; otherwise the whole items of its lines, with
// their hidden descendants unless onlyDisplayed.
export function serializeRange(editor, location, length, options = {}) {
  const lines = editor.lines;
  const from = Math.max(0, Math.trunc(Number(location) || 0));
  const to = from + Math.max(0, Math.trunc(Number(length) || 0));
  const first = lines.lineAtOffset(from);
  if (!first) return '';
  const type = options?.type;
  const last = to > from ? lines.lineAtOffset(to - 1) ?? first : first;
  if (!isItemReferenceType(type) && first.index === last.index && to <= first.start + first.node.text.length) {
    return first.node.text.slice(from - first.start, to - first.start);
  }
  const nodes = [];
  lines.forEach(first.index, last.index + 1, (node) => {
    nodes.push(node);
  });
  if (options?.onlyDisplayed && !isItemReferenceType(type)) {
    const base = Math.min(...nodes.map((node) => node.level));
    return nodes.map((node) => '\t'.repeat(node.level - base) + node.text).join('\n');
  }
  return editor.outline.serializeItems(commonAncestors(nodes.map((node) => node.item)), options ?? {});
}

export function deserializeItems(editor, text, options) {
  const items = editor.outline.deserializeItems(typeof text === 'string' ? text : '', options ?? {});
  return Array.isArray(items) ? items : [];
}

// Pastes items over a range: the range's text goes, then the items come after the caret's
// line (before it when the caret is at the start of a non-empty line; in its place when
// the line is empty, its children going under the last item). Attached items are copied: a
// paste never moves.
export function replaceRangeWithItems(editor, location, length, items) {
  const list = (Array.isArray(items) ? items : []).filter((item) => item && typeof item === 'object' && 'outline' in item);
  const outline = editor.outline;
  editor.performChange(() => {
    const plan = Number(length) > 0 ? planTextEdit(editor, location, length, '', false) : null;
    let line;
    let offset;
    if (plan) {
      applyTextEdit(editor, plan);
      line = plan.oldNodes[0]?.item ?? null;
      offset = plan.location - plan.lineStart;
    } else {
      const caret = editor.selectionModel.positionAt(Number(location) || 0);
      line = caret.item;
      offset = caret.offset;
    }
    const copies = list.map((item) => (item.parent || item.outline !== outline || item.isInOutline
      ? outline.cloneItem(item, true) : item));
    if (copies.length === 0) return;
    if (line && line.text === '' && line !== editor.display.focused) {
      // The items take the empty line's place; its children, shown or not, follow onto the
      // last of them, as they would follow text typed into it.
      line._parent.insertChildren(copies, line);
      const children = [];
      for (let child = line._first; child; child = child._next) children.push(child);
      if (children.length > 0) copies[copies.length - 1].appendChildren(children);
      line.removeFromParent();
    } else if (line && offset === 0 && line !== editor.display.focused) {
      line._parent.insertChildren(copies, line);
    } else {
      insertAfterLine(editor, copies, line ?? editor.lines.nodeAt(editor.lines.count - 1)?.item ?? null);
    }
    editor.afterChange(() => {
      const last = copies[copies.length - 1];
      const end = editor.display.lastShownDescendant(last);
      editor.selectItems(end, -1);
    });
  });
}

// Moves branches (undefined: the selected ones) under parent before nextSibling; detached
// items are inserted. A move into one of the moved branches does nothing.
export function moveBranches(editor, items, parent, nextSibling, options) {
  if (!parent || typeof parent !== 'object' || !('outline' in parent)) return;
  let list = Array.isArray(items) ? items.filter(Boolean) : commonAncestors(editor.selectionModel.selectedItems());
  list = commonAncestors(list);
  if (list.length === 0) return;
  if (list.some((item) => item === parent || item.isAncestorOf(parent))) return;
  const next = nextSibling && nextSibling.parent === parent ? nextSibling : undefined;
  const follow = options?.moveSelectionWithItems !== false;
  editor.performChange(() => {
    const foreign = list.filter((item) => item.outline !== parent.outline && item.parent);
    if (foreign.length > 0) {
      // A move from another outline is one undo step that both outlines share.
      const source = foreign[0].outline;
      source.groupUndo(() => parent.insertChildren(list, next));
    } else parent.insertChildren(list, next);
    if (follow) {
      editor.afterChange(() => {
        const shown = list.filter((item) => editor.lines.nodeOf(item));
        if (shown.length === 0) return;
        const last = editor.display.lastShownDescendant(shown[shown.length - 1]);
        editor.selectItems(last, -1, shown[0], 0);
      });
    }
  });
}
