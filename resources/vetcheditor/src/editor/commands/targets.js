// What the line commands (formatting, tags, dates) act on, how they keep the selection
// on the same characters while line texts change, and how they take answers from the
// native choosers, which may come much later.

import { Position } from '../selection.js';
import { reportError } from '../../app/report.js';

// The items of the selected lines. Blank lines in a selection of several lines are left
// out, so that tagging or formatting a paragraph does not touch the gaps between items.
export function selectedLines(editor) {
  const items = editor.selectionModel.displayedItems();
  if (items.length < 2) return items;
  const filled = items.filter(isFilled);
  return filled.length > 0 ? filled : items;
}

function isFilled(item) {
  return !isBlank(item.text);
}

// Whether a text is empty or white space only, as trim() sees it. Most lines start with a
// printable ASCII character and are not read further.
function isBlank(text) {
  const c = text.charCodeAt(0);
  if (c > 32 && c < 127) return false;
  return text.trim() === '';
}

// Those of `items` still in the editor's outline (a chooser answer may come after edits).
export function stillThere(editor, items) {
  return items.filter((item) => item.outline === editor.outline && item.isInOutline);
}

// Call inside performChange before changing line texts: afterwards head and anchor are
// placed again in their lines, at map(item, offset, oldText) (−1 = the line's end).
// A place at the end of the text stays there.
export function reselectAfter(editor, map) {
  const model = editor.selectionModel;
  const { head, anchor } = model;
  const places = [head, anchor].map((p) => {
    const at = p.item ? p : model.positionAt(model.locationOf(p));
    return { item: at.item, offset: at.offset, location: at.location, text: at.item?.text };
  });
  editor.afterChange(() => {
    const place = ({ item, offset, location, text }) => {
      if (!item) return new Position(null, 0, editor.lines.chars);
      return model.positionIn(item, map(item, offset, text)) ?? model.positionAt(location);
    };
    const h = place(places[0]);
    editor.setSelectionPositions(h, anchor === head ? h : place(places[1]));
  });
}

// Where a place in a line goes when the line's text changed in one stretch (a tag added or
// removed): before the stretch it stays, after it it moves along, inside it goes to its start.
export function diffPlace(oldText, newText, offset) {
  if (oldText === undefined || oldText === newText) return offset;
  const max = Math.min(oldText.length, newText.length);
  let prefix = 0;
  while (prefix < max && oldText.charCodeAt(prefix) === newText.charCodeAt(prefix)) prefix++;
  let suffix = 0;
  while (suffix < max - prefix &&
    oldText.charCodeAt(oldText.length - 1 - suffix) === newText.charCodeAt(newText.length - 1 - suffix)) suffix++;
  if (offset <= prefix) return offset;
  if (offset >= oldText.length - suffix) return offset + newText.length - oldText.length;
  return prefix;
}

// A callback for a native chooser: used once, ignored after the editor is destroyed,
// and never throws back into the host.
export function answerOnce(editor, name, fn) {
  let answered = false;
  return (...args) => {
    if (answered) return;
    answered = true;
    if (editor.isDestroyed) return;
    try {
      fn(...args);
    } catch (error) {
      reportError(`command "${name}" failed`, error);
    }
  };
}

// The proxy member, bound, or null when the proxy is gone or does not have it.
export function proxyMember(editor, name) {
  const proxy = editor.isDestroyed ? null : editor.proxy;
  return proxy && typeof proxy[name] === 'function' ? proxy[name].bind(proxy) : null;
}
