// The stretches of the displayed text that differ from the native text during one batch.
//
// A change says: `length` characters of the displayed text, starting `gap` characters after
// the end of the change before it (or after the text start), stand where the native text has
// `baseLength` characters; `base` is that native text as a rope of pieces (strings, removed
// lines, slices of them, concatenations), put together only when it is read. Outside the changes
// the two texts are equal. Changes never touch: a splice that touches or overlaps some
// merges with them, so each contiguous changed stretch is one change.
//
// Changes form a linked list with a cursor at the last one visited, so splices in ascending
// or descending order (those of one command or one rebuild) cost O(1) each.

class Change {
  constructor(gap, length, baseLength, base, inserted = null) {
    this.gap = gap;
    this.length = length;
    this.baseLength = baseLength;
    this.base = base;
    this.inserted = inserted; // the nodes shown there, while the change is one splice
    this.prev = null;
    this.next = null;
  }
}

export class ChangeList {
  constructor() {
    this.clear();
  }

  clear() {
    this.#removed = null;
    this.#lines = null;
    this.first = null;
    this.last = null;
    this.cursor = null; // a change, with its start in the displayed text
    this.cursorStart = 0;
  }

  get isEmpty() {
    return this.first === null;
  }

  // The native text's `base` stands at [start, start + length) of the displayed text.
  // (Used first in a batch: the native side already holds an edit.)
  note(start, length, base) {
    if (!this.isEmpty) throw new Error('a native edit must come first in its batch');
    this.splice(start, base.length, length, [], base);
  }

  // Displayed characters [p, p + r) (the text of the nodes `removed`) were replaced by i
  // characters. `text`: the removed characters as a string, instead of nodes.
  splice(p, r, i, removed, text = null, inserted = null) {
    this.#removed = text ?? removed;
    this.#removedLength = r;
    this.#lines = null;
    // c: the first change that ends at or after p, starting at `start`.
    let c = this.cursor;
    let start = this.cursorStart;
    if (c === null) {
      c = this.first;
      start = c ? c.gap : 0;
    }
    let previousEnd = c ? start - c.gap : 0;
    while (c && start + c.length < p) {
      previousEnd = start + c.length;
      c = c.next;
      if (c) start = previousEnd + c.gap;
    }
    while (c && c.prev && start - c.gap >= p) {
      start -= c.gap + c.prev.length;
      c = c.prev;
    }
    if (c) previousEnd = start - c.gap;
    const end = p + r;
    if (!c || start > end) {
      // Touches none: a change of its own, before c.
      const fresh = new Change(p - previousEnd, i, r, this.#piece(0, r), inserted);
      if (c) {
        c.gap = start - end;
        this.#linkBefore(fresh, c);
      } else this.#linkBefore(fresh, null);
      this.cursor = fresh;
      this.cursorStart = p;
      return;
    }
    // Merge c and the changes after it that start at or before `end`.
    const merged = c;
    let base = start > p ? this.#piece(0, start - p) : '';
    let baseLength = 0;
    let lengths = 0;
    let last = c;
    let lastStart = start;
    for (;;) {
      base = concat(base, last.base);
      baseLength += last.baseLength;
      lengths += last.length;
      const next = last.next;
      if (!next || lastStart + last.length + next.gap > end) break;
      const nextStart = lastStart + last.length + next.gap;
      base = concat(base, this.#piece(lastStart + last.length - p, nextStart - p));
      last = next;
      lastStart = nextStart;
    }
    const lastEnd = lastStart + last.length;
    if (end > lastEnd) base = concat(base, this.#piece(lastEnd - p, r));
    const from = Math.min(p, start);
    const to = Math.max(end, lastEnd);
    merged.gap = from - previousEnd;
    merged.length = to - from + i - r;
    merged.baseLength = baseLength + (to - from) - lengths;
    merged.base = base;
    merged.inserted = null;
    const after = last.next;
    if (after) after.gap = lastEnd + after.gap - to;
    merged.next = after;
    if (after) after.prev = merged;
    else this.last = merged;
    this.cursor = merged;
    this.cursorStart = from;
  }

  // Characters [from, to) of what the splice under way removed: a slice of its text, or a
  // piece of its removed lines (the lines themselves when it is all of them), their text
  // joined only when read. (Fields, not a closure per splice: a command over 100k lines
  // makes as many splices.)
  #removed = null;
  #removedLength = 0;
  #lines = null;

  #piece(from, to) {
    if (to <= from) return '';
    const removed = this.#removed;
    if (typeof removed === 'string') return removed.slice(from, to);
    if (from === 0 && to === this.#removedLength) return removed;
    this.#lines ??= { nodes: removed, text: null };
    return { lines: this.#lines, from, to };
  }

  #linkBefore(change, next) {
    change.next = next;
    change.prev = next ? next.prev : this.last;
    if (change.prev) change.prev.next = change;
    else this.first = change;
    if (next) next.prev = change;
    else this.last = change;
  }

  // The changes in order, each as { start, length, baseLength, base, inserted } (start in
  // the displayed text; base() answers the native text it replaces; inserted: the nodes of
  // the lines there, when known).
  list() {
    const out = [];
    let start = 0;
    for (let c = this.first; c; c = c.next) {
      start += c.gap;
      out.push(new Stretch(start, c));
      start += c.length;
    }
    return out;
  }
}

class Stretch {
  constructor(start, change) {
    this.start = start;
    this.length = change.length;
    this.baseLength = change.baseLength;
    this.piece = change.base;
    this.inserted = change.inserted;
  }

  base() {
    return flatten(this.piece);
  }

  // How many characters the native text here and `text` have in common at their starts, and
  // at their ends, at most `max`: read piece by piece, without joining the native text (a
  // command over every line changes stretches of megabytes whose ends alone differ).
  commonHead(text, max) {
    let at = 0;
    eachLeaf(this.piece, true, (s, from, to) => {
      for (let k = from; k < to; k++, at++) if (at === max || s.charCodeAt(k) !== text.charCodeAt(at)) return false;
      return true;
    });
    return at;
  }

  commonTail(text, max) {
    let at = 0;
    let t = text.length - 1;
    eachLeaf(this.piece, false, (s, from, to) => {
      for (let k = to - 1; k >= from; k--, at++, t--) if (at === max || s.charCodeAt(k) !== text.charCodeAt(t)) return false;
      return true;
    });
    return at;
  }
}

// Visits the texts of a rope in order (or in reverse) as (string, from, to) until visit answers
// false; without recursion, as flatten.
const NEWLINE = '\n';
function eachLeaf(piece, forward, visit) {
  const stack = [piece];
  while (stack.length > 0) {
    const p = stack.pop();
    if (typeof p === 'string') {
      if (!visit(p, 0, p.length)) return;
    } else if (Array.isArray(p)) {
      for (let k = 0; k < p.length; k++) {
        const text = p[forward ? k : p.length - 1 - k].text;
        if (forward ? !visit(text, 0, text.length) || !visit(NEWLINE, 0, 1) : !visit(NEWLINE, 0, 1) || !visit(text, 0, text.length)) return;
      }
    } else if (p.lines) {
      if (!visit(linesText(p.lines), p.from, p.to)) return;
    } else if (forward) stack.push(p.right, p.left);
    else stack.push(p.left, p.right);
  }
}

function concat(a, b) {
  if (a === '') return b;
  if (b === '') return a;
  if (typeof a === 'string' && typeof b === 'string') return a + b;
  return { left: a, right: b };
}

// The text of a rope, without recursion (ropes can be as deep as the splices were many).
function flatten(piece) {
  let text = '';
  const stack = [piece];
  while (stack.length > 0) {
    const p = stack.pop();
    if (typeof p === 'string') text += p;
    else if (Array.isArray(p)) for (const node of p) text += node.text + '\n';
    else if (p.lines) text += linesText(p.lines).slice(p.from, p.to);
    else {
      stack.push(p.right);
      stack.push(p.left);
    }
  }
  return text;
}

// The removed lines of one splice as text, joined once however many pieces use them.
function linesText(lines) {
  if (lines.text === null) {
    let text = '';
    for (const node of lines.nodes) text += node.text + '\n';
    lines.text = text;
  }
  return lines.text;
}
