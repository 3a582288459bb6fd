// The displayed lines of one editor: a blocked list of line nodes.
//
// A node is one displayed item: its line text (as pushed to the native buffer), its indent
// level and the item. Nodes sit in blocks of a few hundred; each block knows its line and
// character counts and, once asked, where it starts (line index and character offset). A
// change in a block makes the starts of the blocks after it stale; they are counted again
// from the first stale block when next asked, so lookups in ascending or descending order
// after a run of changes cost about one walk over the blocks in all, and a local edit
// touches one block. The list never rebuilds the whole text for a local change.
//
// Every splice is reported to `onSplice(charStart, removedNodes, insertedNodes, charsBefore)`
// so that the native mirror can follow; a change of many places reports one splice per
// place, in ascending order, each in the offsets left by the ones before it.

const BLOCK = 64;

export class LineNode {
  constructor(item, level, text) {
    this.item = item;
    this.level = level;
    this.text = text;
    this.block = null;
    this.moving = false; // removed and inserted again by the splice under way
    this.mapped = false; // LineList#nodes has it (shown, or kept for reuse)
    this.answered = undefined; // the style element its record was last answered with
    this.answeredGap = undefined; // the trailing gap type last answered for it
  }

  get length() {
    return this.text.length + 1;
  }
}

class Block {
  constructor(nodes) {
    this.nodes = nodes;
    this.chars = 0;
    this.index = 0;
    this.startIndex = 0; // valid for blocks below LineList#settled
    this.startChar = 0;
    for (const node of nodes) {
      node.block = this;
      this.chars += node.text.length + 1;
    }
  }
}

const NONE = Object.freeze([]); // the inserted lines of a stretch that only removes

// A rebuild's stretch, as numbers: its new lines [FRESH_FROM, FRESH_TO) (in `fresh`), its old
// ones [OLD_FROM, OLD_TO) (in the rebuild's `removed`), where those start in the old text
// (OFFSET), and the characters of its old and of its new lines.
const STRETCH = 7;
const FRESH_FROM = 0;
const FRESH_TO = 1;
const OLD_FROM = 2;
const OLD_TO = 3;
const OFFSET = 4;
const OLD_CHARS = 5;
const FRESH_CHARS = 6;

// (Small functions for the loops over every line of a rebuild, which the engine compiles
// well apart.)

function detach(nodes) {
  for (let k = 0; k < nodes.length; k++) nodes[k].block = null;
}

// The characters of lines, each with its "\n".
export function charsOf(nodes) {
  let chars = 0;
  for (let k = 0; k < nodes.length; k++) chars += nodes[k].text.length + 1;
  return chars;
}

function blocksOf(nodes) {
  const blocks = [];
  for (let k = 0; k < nodes.length; k += BLOCK) blocks.push(new Block(nodes.slice(k, k + BLOCK)));
  return blocks;
}

// Item → node, with the methods of a Map that the list uses. The items of one set of rows
// (those of the first row item it gets: a document's lines as read) are kept by row number in
// an array, the others in a Map: a document's hundreds of thousands of lines cost array
// writes and reads, not hashing. The key is always the node's item.
class NodeMap {
  constructor() {
    this.rows = null;
    this.byRow = null;
    this.rowCount = 0; // the entries of byRow
    this.others = new Map();
  }

  get size() {
    return this.rowCount + this.others.size;
  }

  // As a Map's, get and delete take any key (null answers undefined, false).
  get(item) {
    return this.rows !== null && item?._rows === this.rows ? this.byRow[item._row] : this.others.get(item);
  }

  set(item, node) {
    const rows = item._rows;
    if (rows !== undefined && rows !== null && rows !== this.rows && this.size === 0) {
      this.rows = rows;
      this.byRow = new Array(rows.count + 1).fill(undefined);
    }
    if (this.rows !== null && rows === this.rows) {
      if (this.byRow[item._row] === undefined) this.rowCount++;
      this.byRow[item._row] = node;
    } else this.others.set(item, node);
    return this;
  }

  delete(item) {
    if (this.rows !== null && item?._rows === this.rows) {
      if (this.byRow[item._row] === undefined) return false;
      this.byRow[item._row] = undefined;
      // The last of them: the rows (a whole document's text) are not held for nothing.
      if (--this.rowCount === 0) {
        this.rows = null;
        this.byRow = null;
      }
      return true;
    }
    return this.others.delete(item);
  }

  forEach(fn) {
    const byRow = this.byRow;
    if (byRow !== null) {
      for (let r = 0; r < byRow.length; r++) {
        const node = byRow[r];
        if (node !== undefined) fn(node, node.item);
      }
    }
    this.others.forEach(fn);
  }
}

export class LineList {
  #settled = 0; // blocks [0, settled) know their start
  #sweepAt = 1024; // the size of `nodes` past which kept nodes of items gone are dropped

  constructor() {
    this.blocks = [];
    this.count = 0;
    this.chars = 0;
    this.nodes = new NodeMap(); // item → node (see nodeOf)
    this.onSplice = null;
    this.onStretches = null; // when set, a rebuild reports its splices here at once (see Stretch)
  }

  // The node of a shown item. (`nodes` may also keep the nodes of lines a rebuild took out,
  // so that showing them again reuses them: those have no block.)
  nodeOf(item) {
    const node = this.nodes.get(item);
    return node !== undefined && node.block !== null ? node : undefined;
  }

  // ---- Block starts

  // Blocks from b on have stale starts.
  #stale(b) {
    if (b < this.#settled) this.#settled = b;
  }

  // Counts block starts up to block b (included).
  #settle(b) {
    const blocks = this.blocks;
    let k = this.#settled;
    if (k > b) return;
    let index = 0;
    let chars = 0;
    if (k > 0) {
      const previous = blocks[k - 1];
      index = previous.startIndex + previous.nodes.length;
      chars = previous.startChar + previous.chars;
    }
    for (; k <= b && k < blocks.length; k++) {
      const block = blocks[k];
      block.startIndex = index;
      block.startChar = chars;
      index += block.nodes.length;
      chars += block.chars;
    }
    this.#settled = k;
  }

  // The block holding line `index` (0 ≤ index < count), or of character `offset` (0 ≤ offset
  // < chars) when byChar.
  #blockAt(value, byChar) {
    const blocks = this.blocks;
    const startOf = (block) => (byChar ? block.startChar : block.startIndex);
    const sizeOf = (block) => (byChar ? block.chars : block.nodes.length);
    // Settle forward until the block is found, or search the settled ones.
    let last = this.#settled - 1;
    if (last < 0 || startOf(blocks[last]) + sizeOf(blocks[last]) <= value) {
      for (let b = Math.max(0, last); b < blocks.length; b++) {
        this.#settle(b);
        if (value < startOf(blocks[b]) + sizeOf(blocks[b])) return blocks[b];
      }
      return null;
    }
    let low = 0;
    while (low < last) {
      const mid = (low + last) >> 1;
      if (value < startOf(blocks[mid]) + sizeOf(blocks[mid])) last = mid;
      else low = mid + 1;
    }
    return blocks[low];
  }

  // ---- Lookups

  // { block, i } of line `index` (0 ≤ index < count).
  #locate(index) {
    const block = this.#blockAt(index, false);
    return block ? { block, i: index - block.startIndex } : null;
  }

  nodeAt(index) {
    if (index < 0 || index >= this.count) return undefined;
    const { block, i } = this.#locate(index);
    return block.nodes[i];
  }

  indexOf(node) {
    const block = node.block;
    this.#settle(block.index);
    return block.startIndex + block.nodes.indexOf(node);
  }

  offsetOf(node) {
    const block = node.block;
    this.#settle(block.index);
    let offset = block.startChar;
    for (const other of block.nodes) {
      if (other === node) break;
      offset += other.text.length + 1;
    }
    return offset;
  }

  // Character offset where line `index` starts (index = count: the text length).
  offsetOfIndex(index) {
    if (index >= this.count) return this.chars;
    const { block, i } = this.#locate(index);
    let offset = block.startChar;
    for (let k = 0; k < i; k++) offset += block.nodes[k].text.length + 1;
    return offset;
  }

  // { node, index, start } of the line holding character `offset` (its "\n" included);
  // undefined at or past the end of the text.
  lineAtOffset(offset) {
    if (offset < 0 || offset >= this.chars) return undefined;
    const block = this.#blockAt(offset, true);
    if (!block) return undefined;
    let start = block.startChar;
    let index = block.startIndex;
    for (const node of block.nodes) {
      const end = start + node.text.length + 1;
      if (offset < end) return { node, index, start };
      start = end;
      index++;
    }
    return undefined;
  }

  // Calls fn(node, index) for lines [from, to); fn may answer false to stop.
  forEach(from, to, fn) {
    from = Math.max(0, from);
    to = Math.min(to, this.count);
    if (from >= to) return;
    const first = this.#locate(from);
    let index = from;
    for (let b = first.block.index, i = first.i; b < this.blocks.length; b++, i = 0) {
      const nodes = this.blocks[b].nodes;
      for (; i < nodes.length; i++, index++) {
        if (index >= to || fn(nodes[i], index) === false) return;
      }
    }
  }

  // The text of lines [from, to), each with its "\n".
  textOf(from, to) {
    let text = '';
    this.forEach(from, to, (node) => {
      text += node.text + '\n';
    });
    return text;
  }

  toText() {
    return this.textOf(0, this.count);
  }

  items() {
    const result = [];
    for (const block of this.blocks) for (const node of block.nodes) result.push(node.item);
    return result;
  }

  all() {
    const result = [];
    for (const block of this.blocks) for (const node of block.nodes) result.push(node);
    return result;
  }

  // ---- Changes

  // Replaces `removeCount` lines at `index` with `inserted` nodes; answers the removed nodes.
  splice(index, removeCount, inserted = []) {
    removeCount = Math.max(0, Math.min(removeCount, this.count - index));
    if (removeCount === 0 && inserted.length === 0) return [];
    const charStart = this.offsetOfIndex(index);
    const charsBefore = this.chars;
    // A node may leave and come back in one splice.
    for (const node of inserted) node.moving = node.block !== null;
    let removed;
    const first = index < this.count ? this.#locate(index) : null;
    if (first && first.i + removeCount <= first.block.nodes.length && first.block.nodes.length - removeCount + inserted.length <= 2 * BLOCK) {
      removed = this.#spliceInBlock(first.block, first.i, removeCount, inserted);
    } else {
      removed = this.#spliceAcross(index, removeCount, inserted);
    }
    this.#forget(removed);
    this.#remember(inserted);
    this.count += inserted.length - removed.length;
    this.onSplice?.(charStart, removed, inserted, charsBefore);
    return removed;
  }

  #forget(removed) {
    if (removed.length > 1024 && 2 * removed.length > this.nodes.size) {
      this.#forgetMost(removed);
      return;
    }
    for (const node of removed) {
      if (node.moving) continue;
      if (this.nodes.get(node.item) === node) this.nodes.delete(node.item);
      node.block = null;
      node.mapped = false;
    }
  }

  // Most of the map goes (a selection of everything deleted): it is made again from the nodes
  // that stay, which costs less than deleting each. A node the map holds is marked mapped.
  #forgetMost(removed) {
    for (let k = 0; k < removed.length; k++) {
      const node = removed[k];
      if (node.moving) continue;
      node.block = null;
      node.mapped = false;
    }
    const nodes = new NodeMap();
    this.nodes.forEach((node, item) => {
      if (node.mapped) nodes.set(item, node);
    });
    this.nodes = nodes;
  }

  #remember(inserted) {
    for (const node of inserted) {
      if (node.moving) node.moving = false;
      else {
        this.nodes.set(node.item, node);
        node.mapped = true;
      }
    }
  }

  replaceAll(nodes) {
    return this.splice(0, this.count, nodes);
  }

  // A rebuild that gives the new lines one by one, in order (see Rebuild): the diff with the
  // lines is made as they come, and a line that stays is found where the last one was.
  rebuild() {
    return new Rebuild(this);
  }

  // Makes `fresh` the lines, given where they differ (a Rebuild's `count` stretches, each
  // STRETCH numbers of `stretches`, their old lines in `removed`); answers `kept`.
  replaceRuns(fresh, kept, stretches, count, removed) {
    if (count === 0) return kept;
    const charsBefore = this.chars;
    // Nodes taken out stay in `nodes` (without a block) for the next rebuild to reuse; the
    // blocks made below give those of `fresh` theirs again.
    detach(removed);
    for (let s = 0; s < count * STRETCH; s += STRETCH) this.#map(fresh, stretches[s + FRESH_FROM], stretches[s + FRESH_TO]);
    if (this.nodes.size > this.#sweepAt && this.nodes.size > 2 * fresh.length) this.#sweep();
    this.blocks = blocksOf(fresh);
    this.#renumber(0);
    this.chars = 0;
    for (let b = 0; b < this.blocks.length; b++) this.chars += this.blocks[b].chars;
    this.count = fresh.length;
    // One splice per stretch, each at its offset once the ones before it are made; or all
    // the stretches at once to onStretches, as numbers, each offset made its place in the new
    // text.
    const direct = this.onStretches !== null;
    let delta = 0; // what the stretches before have added
    for (let k = 0; k < count; k++) {
      const s = k * STRETCH;
      const removedChars = stretches[s + OLD_CHARS];
      const insertedChars = stretches[s + FRESH_CHARS];
      const start = stretches[s + OFFSET] + delta;
      if (direct) stretches[s + OFFSET] = start;
      else {
        const freshFrom = stretches[s + FRESH_FROM];
        const freshTo = stretches[s + FRESH_TO];
        const inserted = freshFrom === freshTo ? NONE : fresh.slice(freshFrom, freshTo);
        this.onSplice?.(start, removed.slice(stretches[s + OLD_FROM], stretches[s + OLD_TO]), inserted, charsBefore + delta);
      }
      delta += insertedChars - removedChars;
    }
    if (direct) this.onStretches(new RebuildStretches(fresh, removed, stretches, count));
    return kept;
  }

  // The nodes fresh[from, to) are shown: each is in `nodes`, and one shown again has no
  // native record yet.
  #map(fresh, from, to) {
    for (let k = from; k < to; k++) {
      const node = fresh[k];
      if (node.block === null) node.answered = node.answeredGap = undefined;
      if (!node.mapped) {
        this.nodes.set(node.item, node);
        node.mapped = true;
      }
    }
  }

  // Drops the kept nodes of items no longer in their outline. Run when `nodes` has doubled
  // since the last time and holds more kept nodes than shown ones, it costs O(1) per node
  // added.
  #sweep() {
    const gone = [];
    this.nodes.forEach((node, item) => {
      if (node.block === null && !item.isInOutline) gone.push(item);
    });
    for (const item of gone) {
      this.nodes.get(item).mapped = false;
      this.nodes.delete(item);
    }
    this.#sweepAt = Math.max(1024, 2 * this.nodes.size);
  }

  #spliceInBlock(block, i, removeCount, inserted) {
    const removed = block.nodes.splice(i, removeCount, ...inserted);
    for (const node of removed) block.chars -= node.text.length + 1;
    for (const node of inserted) {
      node.block = block;
      block.chars += node.text.length + 1;
    }
    this.chars += this.#delta(removed, inserted);
    if (block.nodes.length === 0) {
      this.blocks.splice(block.index, 1);
      this.#renumber(block.index);
    } else this.#stale(block.index + 1);
    return removed;
  }

  // Splices across the blocks the splice touches: the nodes kept before and after it and the
  // inserted ones are cut into new blocks; the blocks in between only give their nodes.
  #spliceAcross(index, removeCount, inserted) {
    const blocks = this.blocks;
    let b = 0;
    let start = 0;
    if (index > 0 && blocks.length > 0) {
      const block = index < this.count ? this.#blockAt(index, false) : blocks[blocks.length - 1];
      this.#settle(block.index);
      b = block.index;
      start = block.startIndex;
    }
    const end = index + removeCount;
    const removed = [];
    const result = [];
    let pending = inserted; // null once placed
    let e = b;
    let at = start; // the index of blocks[e]'s first line
    while (e < blocks.length && (e === b || at < end)) {
      const nodes = blocks[e].nodes;
      for (let i = 0; i < nodes.length; i++) {
        const line = at + i;
        if (line < index) result.push(nodes[i]);
        else if (line < end) removed.push(nodes[i]);
        else break;
      }
      if (at + nodes.length > end) {
        // No spread: inserted may hold more nodes than a call takes arguments.
        for (let k = 0; k < pending.length; k++) result.push(pending[k]);
        for (let i = Math.max(0, end - at); i < nodes.length; i++) result.push(nodes[i]);
        pending = null;
      }
      at += nodes.length;
      e++;
    }
    if (pending !== null) for (let k = 0; k < pending.length; k++) result.push(pending[k]);
    const fresh = [];
    for (let i = 0; i < result.length; i += BLOCK) fresh.push(new Block(result.slice(i, i + BLOCK)));
    if (fresh.length < 65536) blocks.splice(b, e - b, ...fresh);
    else this.blocks = blocks.slice(0, b).concat(fresh, blocks.slice(e));
    this.#renumber(b);
    this.chars += this.#delta(removed, inserted);
    return removed;
  }

  #delta(removed, inserted) {
    let delta = 0;
    for (const node of inserted) delta += node.text.length + 1;
    for (const node of removed) delta -= node.text.length + 1;
    return delta;
  }

  #renumber(from) {
    for (let b = from; b < this.blocks.length; b++) this.blocks[b].index = b;
    this.#stale(from);
  }

  // Gives the shown lines of `items` their items' texts, in place (each keeps its item and
  // level). Lines that follow one another go out in one splice, so that a command over many
  // lines costs a splice per stretch of them, and no line's offset is counted from its block's
  // start again. An item listed twice, or whose line already says its text, is passed over.
  setTexts(items) {
    let removed = null; // the old nodes of the stretch under way
    let inserted = null;
    let charStart = 0;
    let charsBefore = 0;
    let block = null; // where the stretch's last line is
    let k = 0;
    for (const item of items) {
      const node = this.nodeOf(item);
      const text = item._text;
      if (node === undefined || node.text === text) continue;
      if (removed !== null && !this.#follows(block, k, node)) {
        this.onSplice?.(charStart, removed, inserted, charsBefore);
        removed = null;
      }
      if (removed === null) {
        charStart = this.offsetOf(node);
        charsBefore = this.chars;
        removed = [];
        inserted = [];
        block = node.block;
        k = block.nodes.indexOf(node);
      } else if (node.block === block) k++;
      else {
        block = node.block;
        k = 0;
      }
      const fresh = new LineNode(item, node.level, text);
      fresh.block = block;
      block.nodes[k] = fresh;
      const delta = text.length - node.text.length;
      block.chars += delta;
      this.chars += delta;
      this.#stale(block.index + 1);
      node.block = null;
      node.mapped = false;
      this.nodes.set(item, fresh);
      fresh.mapped = true;
      removed.push(node);
      inserted.push(fresh);
    }
    if (removed !== null) this.onSplice?.(charStart, removed, inserted, charsBefore);
  }

  // Whether `node` is the line right after line k of `block`.
  #follows(block, k, node) {
    if (k + 1 < block.nodes.length) return block.nodes[k + 1] === node;
    const next = this.blocks[block.index + 1];
    return next !== undefined && next.nodes[0] === node;
  }
}

// A rebuild's stretches as onStretches gets them: numbers, not an object per stretch (a filter
// change on a large outline makes tens of thousands, most of them lines that only go or only
// come). Stretch k stands at start(k) of the new text; the old text had there the lines
// `removed`[oldFrom, oldTo), removedChars(k) characters, and the new one has fresh[freshFrom(k),
// freshTo(k)), insertedChars(k) characters. release() gives the numbers to the next rebuild,
// once read.
export class RebuildStretches {
  constructor(fresh, removed, numbers, count) {
    this.fresh = fresh;
    this.removed = removed;
    this.numbers = numbers;
    this.count = count;
  }

  start(k) {
    return this.numbers[k * STRETCH + OFFSET];
  }

  removedChars(k) {
    return this.numbers[k * STRETCH + OLD_CHARS];
  }

  insertedChars(k) {
    return this.numbers[k * STRETCH + FRESH_CHARS];
  }

  freshFrom(k) {
    return this.numbers[k * STRETCH + FRESH_FROM];
  }

  freshTo(k) {
    return this.numbers[k * STRETCH + FRESH_TO];
  }

  // Stretch k as an object (see Stretch).
  stretch(k) {
    const s = k * STRETCH;
    const n = this.numbers;
    const inserted = n[s + FRESH_FROM] === n[s + FRESH_TO] ? NONE : this.fresh.slice(n[s + FRESH_FROM], n[s + FRESH_TO]);
    return new Stretch(n[s + OFFSET], this.removed, n[s + OLD_FROM], n[s + OLD_TO], inserted, n[s + OLD_CHARS], n[s + FRESH_CHARS]);
  }

  release() {
    if (this.numbers !== null && (spareStretches === null || spareStretches.length < this.numbers.length)) spareStretches = this.numbers;
    this.numbers = null;
  }
}

// One stretch of a rebuild, at its place in the new text: `length` characters (the lines
// `inserted`) where the old text had `baseLength` (the lines `removed`: those of all the
// rebuild's stretches are one list, each stretch's a range of it, made a list of its own only
// when asked for).
class Stretch {
  constructor(start, all, from, to, inserted, removedChars, insertedChars) {
    this.start = start;
    this.length = insertedChars;
    this.baseLength = removedChars;
    this.all = all;
    this.from = from;
    this.to = to;
    this.inserted = inserted;
  }

  get removed() {
    return this.all.slice(this.from, this.to);
  }

  base() {
    const all = this.all;
    let text = '';
    for (let k = this.from; k < this.to; k++) text += all[k].text + '\n';
    return text;
  }
}

// The stretches array of the last rebuild, for the next (see Rebuild).
let spareStretches = null;

// The new lines of a rebuild, given in order with line(item, level, text); finish() makes
// them the lines and answers the kept lines that have a native record. The lines that stay
// (the same item, level and text, in the same order) keep their nodes; the others are removed
// or inserted around them, one splice per stretch of change. Both lists are in outline order,
// so the old line of an item that stays shown is at the cursor, or ahead of it past lines
// that go: the old lines are read once, and the items' nodes looked up only where the two
// differ. An old node behind the cursor (never the case for lines of one outline, in order)
// is replaced by a new one.
class Rebuild {
  constructor(list) {
    this.list = list;
    this.fresh = []; // the new lines: the caller pushes each node line() answers
    this.kept = [];
    // Per stretch, STRETCH numbers (see the indexes below): in a typed array that doubles when
    // full, as a rebuild of a large outline makes tens of thousands of stretches. The array of
    // the last rebuild is taken again: a filter change on a large outline would otherwise fill
    // fresh memory with its stretches at every keystroke.
    this.stretches = spareStretches ?? new Int32Array(64 * STRETCH);
    spareStretches = null;
    this.count = 0; // the stretches closed; the open one (if any) is the next
    this.removed = []; // the old nodes of every stretch, in order
    this.open = false; // whether a stretch is open (the next)
    this.inserting = 0; // the characters of the open stretch's new lines
    this.blocks = list.blocks;
    this.b = 0;
    this.k = 0;
    this.o = this.blocks.length > 0 ? this.blocks[0].nodes[0] : undefined; // the old node at the cursor
    this.chars = 0; // where it starts in the old text
  }

  // The node of the next line: the old one when it stays as it was.
  line(item, level, text) {
    let o = this.o;
    let n = o;
    if (o === undefined || o.item !== item) {
      n = this.list.nodes.get(item);
      if (n !== undefined && n.block !== null) {
        if (o !== undefined && this.#ahead(n)) {
          while (this.o !== n) this.#takeOut();
          o = n;
        } else n = undefined;
      }
    }
    if (n !== undefined && n === o) {
      if (n.level === level && n.text === text) {
        if (this.open) this.#close();
        // Only a line the native side has a record of can have a stale one.
        if (n.answered !== undefined || n.answeredGap !== undefined) this.kept.push(n);
        this.#advance();
        return n;
      }
      this.#takeOut();
      n = undefined;
    }
    this.#open();
    this.inserting += text.length + 1;
    return n !== undefined && n.level === level && n.text === text ? n : new LineNode(item, level, text);
  }

  finish() {
    while (this.o !== undefined) this.#takeOut();
    if (this.open) this.#close();
    // Given to onStretches, the numbers are given back when read (RebuildStretches#release);
    // else replaceRuns reads them whole, and the next rebuild may write over them.
    const handed = this.count > 0 && this.list.onStretches !== null;
    const kept = this.list.replaceRuns(this.fresh, this.kept, this.stretches, this.count, this.removed);
    if (!handed) spareStretches = this.stretches;
    return kept;
  }

  // Whether an old node lies after the cursor (the blocks are the old lines', in order).
  #ahead(node) {
    const b = node.block.index;
    return b !== this.b ? b > this.b : node.block.nodes.indexOf(node, this.k + 1) !== -1;
  }

  #open() {
    if (this.open) return;
    this.open = true;
    let stretches = this.stretches;
    const s = this.count * STRETCH;
    if (s === stretches.length) {
      stretches = new Int32Array(2 * s);
      stretches.set(this.stretches);
      this.stretches = stretches;
    }
    stretches[s + FRESH_FROM] = this.fresh.length;
    stretches[s + OLD_FROM] = this.removed.length;
    stretches[s + OFFSET] = this.chars;
    this.inserting = 0;
  }

  #close() {
    const stretches = this.stretches;
    const s = this.count * STRETCH;
    stretches[s + FRESH_TO] = this.fresh.length;
    stretches[s + OLD_TO] = this.removed.length;
    stretches[s + OLD_CHARS] = this.chars - stretches[s + OFFSET];
    stretches[s + FRESH_CHARS] = this.inserting;
    this.count++;
    this.open = false;
  }

  #takeOut() {
    this.#open();
    this.removed.push(this.o);
    this.#advance();
  }

  #advance() {
    this.chars += this.o.text.length + 1;
    const blocks = this.blocks;
    if (++this.k === blocks[this.b].nodes.length) {
      this.b++;
      this.k = 0;
    }
    this.o = this.b < blocks.length ? blocks[this.b].nodes[this.k] : undefined;
  }
}
