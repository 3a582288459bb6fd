import { Item } from '../outline/item.js';

// Reads outline text. Each line is an item; its depth is its count of leading tabs (leading
// spaces are text), so a line nests under the nearest line above it with fewer tabs. Tabs
// beyond one more than the parent line's are kept on the item, so that odd indentation (a
// jump of several tabs) is written back as it was read.
//
// Line endings: when every line break is CRLF the outline is a CRLF outline. Otherwise it is
// an LF outline, and an item whose line ended with CRLF keeps that on the item (not in its
// text, where the "\r" would hide a project's ":" and trailing tags), so mixed files also come
// back byte for byte. A "\r" that ends no line is text. Whether the text ends with a line
// break is kept too.
//
// A byte order mark at the start belongs to the file, not to its first line: it is read off
// and kept apart (bom), to be written back.
//
// Answers { items, newline, finalNewline, bom }: the top-level items, detached, with their
// branches.
export function readOutlineText(outline, text) {
  const bom = startsWithBOM(text);
  if (bom) text = text.slice(1);
  const first = text.indexOf('\n');
  const crlf = first > 0 && text.charCodeAt(first - 1) === 13;
  const items = (crlf && readLines(outline, text, 'crlf')) || readLines(outline, text, 'mixed');
  return {
    items,
    newline: crlf && items.crlf ? '\r\n' : '\n',
    finalNewline: text.length === 0 || text.charCodeAt(text.length - 1) === 10,
    bom,
  };
}

// For pasted or dropped text: any "\r" before a line break is dropped, and so is a byte order
// mark at the start.
export function readLenient(outline, text) {
  return readLines(outline, startsWithBOM(text) ? text.slice(1) : text, 'lenient');
}

function startsWithBOM(text) {
  return text.charCodeAt(0) === 0xfeff;
}

// mode "crlf": every "\n" must follow "\r" (else null); "mixed": "\r" before "\n" marks the
// item; "lenient": "\r" before "\n" is dropped.
function readLines(outline, text, mode) {
  const holder = new Item(outline, '');
  const levels = [-1];
  const stack = [holder];
  let sp = 0;
  const length = text.length;
  let pos = 0;
  while (pos < length) {
    const nl = text.indexOf('\n', pos);
    let lineEnd = nl === -1 ? length : nl;
    const next = nl === -1 ? length : nl + 1;
    const cr = nl > pos && text.charCodeAt(nl - 1) === 13;
    if (cr) lineEnd = nl - 1;
    else if (nl !== -1 && mode === 'crlf') return null;
    let t = pos;
    while (t < lineEnd && text.charCodeAt(t) === 9) t++;
    const tabs = t - pos;
    while (levels[sp] >= tabs) sp--;
    const item = new Item(outline, text.slice(t, lineEnd), tabs - levels[sp] - 1);
    if (cr && mode === 'mixed') item._crlf = true;
    const parent = stack[sp];
    // Append to the parent (the same links as linkBefore(parent, item, null)).
    item._parent = parent;
    item._prev = parent._last;
    if (parent._last) parent._last._next = item;
    else parent._first = item;
    parent._last = item;
    sp++;
    levels[sp] = tabs;
    stack[sp] = item;
    pos = next;
  }
  const items = [];
  for (let item = holder._first; item; item = item._next) items.push(item);
  for (const item of items) item._parent = item._prev = item._next = null;
  items.crlf = mode === 'crlf';
  return items;
}
