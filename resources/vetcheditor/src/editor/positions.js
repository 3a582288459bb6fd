// An outline's items by position, as a query's snapshot (itempath/snapshot.js) saw them: in
// document order, each with its parent's position and the end of its branch. A filter keeps
// what it shows by position (filter-state.js), and while no item has gone in, out or elsewhere
// since, the display's lines are walked here (walkLines, walkVisibleLines): a hidden or folded
// branch is passed in one step, and no item's links are read.
//
// An item's position is its row's (a row's item never changes row) or, for an item that is no
// row, looked up among the few such items of the snapshot.
import { Snapshot } from '../itempath/snapshot.js';

// The positions of an outline whose items are still the rows it read, as read (those of its
// rows, taken without a walk), or null.
export function rowPositions(outline) {
  const rows = outline._rows;
  if (rows === null || rows === undefined || rows.holder !== outline.root || !rows.unchanged) return null;
  return new Positions(outline, new Snapshot(outline.root));
}

export class Positions {
  constructor(outline, snapshot) {
    this.outline = outline;
    this.structureVersion = outline.structureVersion;
    this.rows = snapshot.rows;
    this.size = snapshot.size;
    this.items = snapshot.others; // the items at positions that are no row
    if (snapshot.rowAt === null) {
      // The rows themselves: a row's position is its number, and their arrays never change.
      this.rowAt = null;
      this.rowPosition = null;
      this.parent = snapshot.parent;
      this.end = snapshot.end;
      this.others = new Map([[snapshot.others[0], 0]]);
      return;
    }
    // The query's arrays are reused by the next query on the outline: keep copies.
    const { rowAt, others } = snapshot;
    this.rowAt = rowAt.slice();
    this.parent = snapshot.parent.slice();
    this.end = snapshot.end.slice();
    this.rowPosition = this.rows === null ? null : new Int32Array(this.rows.count + 1).fill(-1);
    this.others = new Map();
    for (let i = 0; i < this.size; i++) {
      const r = rowAt[i];
      if (r >= 0) this.rowPosition[r] = i;
      else this.others.set(others[-1 - r], i);
    }
  }

  // Whether the positions still are the outline's items in order.
  isCurrent() {
    return this.outline.structureVersion === this.structureVersion;
  }

  // The item's position, or -1 for an item the snapshot never saw.
  positionOf(item) {
    const rows = this.rows;
    if (rows !== null && item._rows === rows) return this.rowPosition === null ? item._row : this.rowPosition[item._row];
    return this.others.get(item) ?? -1;
  }

  // The row at position i, or -1 for an item that is no row.
  rowOf(i) {
    const rowAt = this.rowAt;
    return rowAt === null ? (i === 0 ? -1 : i) : rowAt[i];
  }

  // The item at position i (made now for a row that has none).
  itemAt(i) {
    const rowAt = this.rowAt;
    const r = rowAt === null ? (i === 0 ? -1 : i) : rowAt[i];
    return r >= 0 ? this.rows.item(r) : this.items[rowAt === null ? 0 : -1 - r];
  }

  // Writes into `walk` (a LineWalk), after the lines it holds, the positions and levels of the
  // shown descendants of `item` in order, at `level` and below, as a walk of the items does
  // (display.js): below items `collapsed` (a Set or null) has not. Only while isCurrent().
  // (With a filter, walkVisibleLines: each is compiled for its own case.)
  walkLines(item, level, collapsed, walk) {
    const from = this.positionOf(item);
    const { parent, end } = this;
    const { at, levels } = walk;
    const depth = depthsFor(this.size);
    let n = walk.count;
    depth[from] = level - 1;
    for (let i = from + 1, stop = end[from]; i < stop;) {
      at[n] = i;
      levels[n++] = depth[i] = depth[parent[i]] + 1;
      i = collapsed !== null && end[i] > i + 1 && collapsed.has(this.itemAt(i)) ? end[i] : i + 1;
    }
    walk.count = n;
  }

  // walkLines of the items a filter (FilterState) leaves visible: a hidden item's branch is
  // passed in one step.
  walkVisibleLines(item, level, collapsed, filter, walk) {
    const from = this.positionOf(item);
    const { parent, end } = this;
    const { at, levels } = walk;
    const revealed = filter.revealed;
    const depth = depthsFor(this.size);
    let n = walk.count;
    depth[from] = level - 1;
    for (let i = from + 1, stop = end[from]; i < stop;) {
      if (filter.hiddenAt(i) && (revealed === null || !revealed.has(this.itemAt(i)))) {
        i = end[i];
        continue;
      }
      at[n] = i;
      levels[n++] = depth[i] = depth[parent[i]] + 1;
      i = collapsed !== null && end[i] > i + 1 && collapsed.has(this.itemAt(i)) ? end[i] : i + 1;
    }
    walk.count = n;
  }
}

// The lines of a walk by position, in order: line k shows the item at position at[k], at
// levels[k], in chars[k] characters (its "\n" included, written by the rebuild). The display
// keeps the walk that made its lines, while they stay as it made them (LineList#walked), and
// the next rebuild keeps each line at a position both walks have without reading its item
// (Rebuild#walked).
export class LineWalk {
  constructor() {
    this.at = new Int32Array(0);
    this.levels = new Int32Array(0);
    this.chars = new Int32Array(0);
    this.count = 0;
    // What the lines were made of: the outline's version, the focused and hoisted items.
    this.version = -1;
    this.focused = null;
    this.hoisted = null;
  }

  // Empties the walk, with room for `size` lines.
  reset(size) {
    if (this.at.length < size) {
      this.at = new Int32Array(size);
      this.levels = new Int32Array(size);
      this.chars = new Int32Array(size);
    }
    this.count = 0;
  }

  push(position, level) {
    this.at[this.count] = position;
    this.levels[this.count++] = level;
  }
}

// The depths of the walks' positions, kept for the next walk: a walk of a large outline at
// every filter keystroke would otherwise take fresh memory each time.
let depths = new Int32Array(0);

function depthsFor(size) {
  if (depths.length < size) depths = new Int32Array(size);
  return depths;
}
