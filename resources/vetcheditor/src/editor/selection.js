// The editor's selection: a head and an anchor, each kept as a place in an item's line
// (item and offset) so that it follows its item when lines above change. `location` is the
// last offset it resolved to; it serves when the item is no longer shown.

export class Position {
  constructor(item, offset, location) {
    this.item = item; // null: the end of the text
    this.offset = offset;
    this.location = location;
  }
}

// A line of Selection#forEachDisplayedLine. Module-level, as are the callbacks of commands over
// many lines: see toggleTag in commands/tagging.js.
function visitDisplayed(node, index, walk) {
  walk.fn(node, walk.start, walk.state);
  walk.start += node.text.length + 1;
}

export class Selection {
  constructor(editor) {
    this.editor = editor;
    this.head = new Position(null, 0, 0);
    this.anchor = this.head;
  }

  // The character offset of a position in the displayed text.
  locationOf(position) {
    const lines = this.editor.lines;
    const node = position.item ? lines.nodeOf(position.item) : null;
    if (node) return lines.offsetOf(node) + Math.min(position.offset, node.text.length);
    if (position.item === null && position.location >= lines.chars) return lines.chars;
    return Math.max(0, Math.min(position.location, lines.chars));
  }

  positionAt(location) {
    const lines = this.editor.lines;
    const at = Math.max(0, Math.min(Number.isFinite(location) ? Math.trunc(location) : 0, lines.chars));
    const line = lines.lineAtOffset(at);
    if (!line) return new Position(null, 0, at);
    return new Position(line.node.item, at - line.start, at);
  }

  positionIn(item, offset) {
    const node = item ? this.editor.lines.nodeOf(item) : null;
    if (!node) return null;
    const length = node.text.length;
    const at = offset === undefined || offset === null ? 0 : offset < 0 ? length : Math.min(Math.trunc(offset), length);
    return new Position(item, at, this.editor.lines.offsetOf(node) + at);
  }

  set(head, anchor = head) {
    this.head = head;
    this.anchor = anchor;
  }

  // Re-resolves after a display change. A position whose item was folded or filtered away
  // goes to the end of its nearest shown ancestor's line; one whose item left the outline (or
  // this view) takes the line now at its last location.
  refresh() {
    const lines = this.editor.lines;
    const fix = (position) => {
      const item = position.item;
      if (item && lines.nodeOf(item)) {
        position.location = this.locationOf(position);
        return position;
      }
      if (item && item.outline === this.editor.outline && item.isInOutline) {
        for (let p = item._parent; p; p = p._parent) if (lines.nodeOf(p)) return this.positionIn(p, -1);
      }
      return this.positionAt(position.location);
    };
    const same = this.anchor === this.head;
    this.head = fix(this.head);
    this.anchor = same ? this.head : fix(this.anchor);
  }

  get range() {
    const head = this.locationOf(this.head);
    const anchor = this.anchor === this.head ? head : this.locationOf(this.anchor);
    return { location: Math.min(head, anchor), length: Math.abs(head - anchor), head, anchor };
  }

  // Items of the displayed lines the selection touches (the caret's line when empty).
  displayedItems() {
    const span = this.#displayedSpan();
    return span === null ? [] : this.editor.lines.itemsOf(span.first.index, span.last.index + 1);
  }

  // Calls fn(node, start, state) for each displayed line the selection touches, in order, with
  // the offset of its first character.
  forEachDisplayedLine(fn, state) {
    const span = this.#displayedSpan();
    if (span === null) return;
    const walk = { fn, state, start: span.first.start };
    this.editor.lines.forEach(span.first.index, span.last.index + 1, visitDisplayed, walk);
  }

  // How many displayed lines the selection touches.
  displayedLineCount() {
    const span = this.#displayedSpan();
    return span === null ? 0 : span.last.index - span.first.index + 1;
  }

  // The first and last displayed lines the selection touches (see LineList#lineAtOffset), or null.
  #displayedSpan() {
    const { location, length } = this.range;
    const lines = this.editor.lines;
    const first = lines.lineAtOffset(location);
    if (!first) return null;
    const last = length > 0 ? lines.lineAtOffset(location + length - 1) ?? first : first;
    return { first, last };
  }

  // The displayed selected items with the hidden descendants they stand for, in outline order.
  selectedItems() {
    const displayed = this.displayedItems();
    if (displayed.length === 0) return [];
    const lines = this.editor.lines;
    const chosen = new Set(displayed);
    const result = [];
    const pushBranch = (item) => {
      result.push(item);
      const end = item._branchEnd();
      for (let d = item._first; d && d !== end; d = d._nextInOrder()) result.push(d);
    };
    for (const top of topMost(displayed)) {
      result.push(top);
      walkDescendants(top, (child) => {
        if (!lines.nodeOf(child)) pushBranch(child);
        else if (chosen.has(child)) {
          result.push(child);
          return true;
        }
        return false;
      });
    }
    return result;
  }

  // A copy for undo: restored by the items' places when they are shown.
  snapshot() {
    return { head: { ...this.head }, anchor: { ...this.anchor } };
  }
}

// Visits the descendants of `top` in outline order, going into a child's own children only
// when `visit(child)` answers true. Without recursion: an outline may nest deeper than the
// stack goes.
export function walkDescendants(top, visit) {
  const next = [top._first]; // per open level, the child to look at next
  while (next.length > 0) {
    const child = next[next.length - 1];
    if (!child) {
      next.pop();
      continue;
    }
    next[next.length - 1] = child._next;
    if (visit(child)) next.push(child._first);
  }
}

// The items of `items` (in document order, as displayed lines are) that have no ancestor
// among them, in order. An item's nearest such ancestor would be the last one kept before
// it, so one look up its ancestors each is enough.
export function topMost(items) {
  const result = [];
  let last = null;
  for (const item of items) {
    if (last && last.isAncestorOf(item)) continue;
    result.push(item);
    last = item;
  }
  return result;
}
