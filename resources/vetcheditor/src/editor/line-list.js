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

import { LineNode } from './line-node.js';
import { Rebuild, RebuildStretches, NONE, STRETCH, FRESH_FROM, FRESH_TO, OLD_FROM, OLD_TO, OFFSET, OLD_CHARS, FRESH_CHARS } from './rebuild.js';

const BLOCK = 64;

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

  // Makes source[from, to) the block's nodes, written over its array (`lengths`, when not
  // null: the characters of each, by the same index).
  take(source, from, to, lengths) {
    const nodes = this.nodes;
    let chars = 0;
    for (let k = from; k < to; k++) {
      const node = source[k];
      nodes[k - from] = node;
      node.block = this;
      chars += lengths === null ? node.text.length + 1 : lengths[k];
    }
    if (nodes.length !== to - from) nodes.length = to - from;
    this.chars = chars;
  }
}

// (Small functions for the loops over every line of a rebuild, which the engine compiles
// well apart.)

function detach(nodes, count) {
  for (let k = 0; k < count; k++) nodes[k].block = null;
}

// Whether a line is shown and the native side has a record of it.
function isAnswered(node) {
  return node.block !== null && (node.answered !== undefined || node.answeredGap !== undefined);
}

// The characters of lines, each with its "\n".
export function charsOf(nodes) {
  let chars = 0;
  for (let k = 0; k < nodes.length; k++) chars += nodes[k].text.length + 1;
  return chars;
}

// The blocks of nodes[0, count), made in the blocks and the arrays of `old` (whose nodes are
// all in `nodes` or detached) and of `spare`, the blocks a rebuild before had left over (to
// which those left over now go): a rebuild of a large outline would otherwise fill fresh memory
// with a block array per 64 lines at every filter keystroke.
function blocksOf(nodes, count, old, spare, lengths) {
  let b = 0;
  for (let k = 0; k < count; k += BLOCK, b++) {
    let block = old[b];
    if (block === undefined) old[b] = block = spare.length > 0 ? spare.pop() : new Block([]);
    block.take(nodes, k, Math.min(k + BLOCK, count), lengths);
  }
  for (let k = b; k < old.length; k++) spare.push(old[k]);
  if (old.length !== b) old.length = b;
  return old;
}

// Item → node, with the methods of a Map that the list uses. The items of one set of rows
// (those of the first row item it gets: a document's lines as read) are kept by row number in
// an array. An item made otherwise (typed, pasted, made by a script) keeps its node on itself
// (item._node, with item._nodes naming the map) unless another map (a further window's) does
// already: a lookup is then a field read, where hashing took some 100 ns an item (the ancestors
// of the deepest lines of an outline nested 100,000 deep are all looked up to style them).
// Those items are also listed in `held`, each once, to be swept (retain) and let go (release);
// one deleted stays listed, without a node, until then or until such items are half the list.
// Any other items are kept in a Map. The key is always the node's item.
class NodeMap {
  #emptied = 0; // the items of `held` without a node
  #released = false;

  constructor() {
    this.rows = null;
    this.byRow = null;
    this.rowCount = 0; // the entries of byRow
    this.held = [];
    this.others = new Map();
  }

  get size() {
    return this.rowCount + this.held.length - this.#emptied + this.others.size;
  }

  // As a Map's, get and delete take any key (null answers undefined, false).
  get(item) {
    if (this.rows !== null && item?._rows === this.rows) return this.byRow[item._row];
    if (item?._nodes === this) return item._node ?? undefined;
    return this.others.get(item);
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
    } else if (item._nodes === this) {
      if (item._node === null) this.#emptied--;
      item._node = node;
    } else if (item._nodes === null && !this.#released) {
      if (this.others.size > 0) this.others.delete(item);
      item._nodes = this;
      item._node = node;
      this.held.push(item);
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
    if (item?._nodes === this) {
      if (item._node === null) return false;
      item._node = null;
      // Items gone from the outline are let go of once they are half the list.
      if (++this.#emptied > 1024 && 2 * this.#emptied > this.held.length) this.#retainHeld(() => true);
      return true;
    }
    return this.others.delete(item);
  }

  // Keeps the entries for which keep(node, item) answers true, drops the others.
  retain(keep) {
    const byRow = this.byRow;
    if (byRow !== null) {
      for (let r = 0; r < byRow.length; r++) {
        const node = byRow[r];
        if (node !== undefined && !keep(node, node.item)) {
          byRow[r] = undefined;
          this.rowCount--;
        }
      }
      if (this.rowCount === 0) {
        this.rows = null;
        this.byRow = null;
      }
    }
    this.#retainHeld(keep);
    const others = new Map();
    this.others.forEach((node, item) => {
      if (keep(node, item)) others.set(item, node);
    });
    this.others = others;
  }

  #retainHeld(keep) {
    const held = [];
    for (const item of this.held) {
      if (item._node !== null && keep(item._node, item)) held.push(item);
      else item._nodes = item._node = null;
    }
    this.held = held;
    this.#emptied = 0;
  }

  // The list is done with: the nodes its items keep go to the Map, and the items are free to
  // keep another map's.
  release() {
    this.#released = true;
    for (const item of this.held) {
      if (item._node !== null) this.others.set(item, item._node);
      item._nodes = item._node = null;
    }
    this.held = [];
    this.#emptied = 0;
  }
}

// A line's item onto a list (LineList#itemsOf): module-level, as a loop over many lines makes
// no function (see toggleTag in commands/tagging.js).
function pushItem(node, index, items) {
  items.push(node.item);
}

export class LineList {
  #settled = 0; // blocks [0, settled) know their start
  #sweepAt = 1024; // the size of `nodes` past which kept nodes of items gone are dropped
  #answeredAt = 1024; // the size of `answered` past which lines no longer answered are dropped

  constructor() {
    this.blocks = [];
    this.count = 0;
    this.chars = 0;
    this.nodes = new NodeMap(); // item → node (see nodeOf)
    this.onSplice = null;
    this.onStretches = null; // when set, a rebuild reports its splices here at once (see Stretch)
    // The arrays of the last rebuild, for the next: { fresh, removed } (rebuild.js), and blocks
    // it left over (blocksOf). Their nodes are this list's.
    this.spareNodes = null;
    this.spareBlocks = [];
    // The walk by position that made the lines (positions.js, LineWalk), set by the display
    // after a rebuild; any other change of the lines drops it.
    this.walked = null;
    // The lines the native side has a record of (their `answered` or `answeredGap` set), noted
    // as they are answered (noteAnswered): a rebuild restyles those it kept without reading
    // every line it keeps. Lines taken out or no longer answered since are dropped at the next
    // rebuild, or when the set has doubled.
    this.answered = new Set();
  }

  // The editor is done with the list: the items it shows keep no node of it (see NodeMap).
  release() {
    this.nodes.release();
    this.answered.clear();
  }

  // The native side was answered a record of the line (node).
  noteAnswered(node) {
    const answered = this.answered;
    if (answered.size >= this.#answeredAt) {
      this.keptAnswered();
      this.#answeredAt = Math.max(1024, 2 * answered.size);
    }
    answered.add(node);
  }

  // The lines shown that the native side has a record of (after a rebuild: those it kept, as
  // the lines it shows again have none); the others noted are dropped.
  keptAnswered() {
    const kept = [];
    for (const node of this.answered) {
      if (isAnswered(node)) kept.push(node);
      else this.answered.delete(node);
    }
    return kept;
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

  // Calls fn(node, index, state) for lines [from, to); fn may answer false to stop.
  forEach(from, to, fn, state) {
    from = Math.max(0, from);
    to = Math.min(to, this.count);
    if (from >= to) return;
    const first = this.#locate(from);
    let index = from;
    for (let b = first.block.index, i = first.i; b < this.blocks.length; b++, i = 0) {
      const nodes = this.blocks[b].nodes;
      for (; i < nodes.length; i++, index++) {
        if (index >= to || fn(nodes[i], index, state) === false) return;
      }
    }
  }

  // The items of lines [from, to).
  itemsOf(from, to) {
    const items = [];
    this.forEach(from, to, pushItem, items);
    return items;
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
    this.walked = null;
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
    this.nodes.retain((node) => node.mapped);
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

  // Makes a Rebuild's new lines (fresh[0, freshCount)) the lines, given where they differ (its
  // `count` stretches, each STRETCH numbers of `stretches`, their old lines in `removed`);
  // answers whether the stretches went to onStretches, which then holds the arrays.
  replaceRuns({ fresh, freshCount, lengths, stretches, count, removed, removedCount }) {
    if (count === 0) return false;
    this.walked = null;
    const charsBefore = this.chars;
    // Nodes taken out stay in `nodes` (without a block) for the next rebuild to reuse; the
    // blocks made below give those of `fresh` theirs again.
    detach(removed, removedCount);
    for (let s = 0; s < count * STRETCH; s += STRETCH) this.#map(fresh, stretches[s + FRESH_FROM], stretches[s + FRESH_TO]);
    if (this.nodes.size > this.#sweepAt && this.nodes.size > 2 * freshCount) this.#sweep();
    this.blocks = blocksOf(fresh, freshCount, this.blocks, this.spareBlocks, lengths);
    this.#renumber(0);
    this.chars = 0;
    for (let b = 0; b < this.blocks.length; b++) this.chars += this.blocks[b].chars;
    this.count = freshCount;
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
    if (direct) this.onStretches(new RebuildStretches(this, fresh, removed, stretches, count));
    return direct;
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

  // Drops the kept nodes of items no longer in their outline (and the items `nodes` lists
  // without a node). Run when `nodes` has doubled since the last time and holds more kept nodes
  // than shown ones, it costs O(1) per node added.
  #sweep() {
    this.nodes.retain((node, item) => {
      if (node.block !== null || item.isInOutline) return true;
      node.mapped = false;
      return false;
    });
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

  // Gives the shown lines `nodes` their items' texts, in place (each keeps its item and
  // level). Lines that follow one another go out in one splice, so that a command over many
  // lines costs a splice per stretch of them, and no line's offset is counted from its block's
  // start again. A line listed twice, or that already says its item's text, is passed over.
  setTexts(nodes) {
    let removed = null; // the old nodes of the stretch under way
    let inserted = null;
    let charStart = 0;
    let charsBefore = 0;
    let block = null; // where the stretch's last line is
    let k = 0;
    for (let n = 0; n < nodes.length; n++) {
      const node = nodes[n];
      const item = node.item;
      const text = item._text;
      if (node.block === null || node.text === text) continue;
      this.walked = null;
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
