// A rebuild of the displayed lines (LineList#rebuild): the new lines diffed against the shown
// ones as they come, and the stretches where the two differ, as numbers.

import { LineNode } from './line-node.js';

export const NONE = Object.freeze([]); // the inserted lines of a stretch that only removes

// A rebuild's stretch, as numbers: its new lines [FRESH_FROM, FRESH_TO) (in `fresh`), its old
// ones [OLD_FROM, OLD_TO) (in the rebuild's `removed`), where those start in the old text
// (OFFSET), and the characters of its old and of its new lines.
export const STRETCH = 7;
export const FRESH_FROM = 0;
export const FRESH_TO = 1;
export const OLD_FROM = 2;
export const OLD_TO = 3;
export const OFFSET = 4;
export const OLD_CHARS = 5;
export const FRESH_CHARS = 6;

// A rebuild's stretches as onStretches gets them: numbers, not an object per stretch (a filter
// change on a large outline makes tens of thousands, most of them lines that only go or only
// come). Stretch k stands at start(k) of the new text; the old text had there the lines
// `removed`[oldFrom, oldTo), removedChars(k) characters, and the new one has fresh[freshFrom(k),
// freshTo(k)), insertedChars(k) characters. release() gives the numbers to the next rebuild,
// once read.
export class RebuildStretches {
  constructor(list, fresh, removed, numbers, count) {
    this.list = list;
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
    if (this.numbers === null) return;
    if (spareStretches === null || spareStretches.length < this.numbers.length) spareStretches = this.numbers;
    this.list.spareNodes = { fresh: this.fresh, removed: this.removed };
    this.numbers = this.fresh = this.removed = null;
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

// A line list keeps the node arrays of its last rebuild for the next (LineList#spareNodes):
// written by index (up to a count), they keep their memory, where arrays pushed anew would take
// a large outline's worth of fresh memory at every filter keystroke. Kept by the list, not
// shared, they hold no nodes of another document (a closed one among them); past the count,
// they hold nodes of an earlier rebuild of the same list until written over.

// The new lines of a rebuild, given in order with line(item, level, text); finish() makes
// them the lines and answers the kept lines that have a native record. The lines that stay
// (the same item, level and text, in the same order) keep their nodes; the others are removed
// or inserted around them, one splice per stretch of change. Both lists are in outline order,
// so the old line of an item that stays shown is at the cursor, or ahead of it past lines
// that go: the old lines are read once, and the items' nodes looked up only where the two
// differ. An old node behind the cursor (never the case for lines of one outline, in order)
// is replaced by a new one.
export class Rebuild {
  constructor(list) {
    this.list = list;
    // The new lines, fresh[0, freshCount): each node line() answers.
    const spare = list.spareNodes;
    list.spareNodes = null;
    this.fresh = spare?.fresh ?? [];
    this.freshCount = 0;
    // Per stretch, STRETCH numbers (see the indexes below): in a typed array that doubles when
    // full, as a rebuild of a large outline makes tens of thousands of stretches. The array of
    // the last rebuild is taken again: a filter change on a large outline would otherwise fill
    // fresh memory with its stretches at every keystroke.
    this.stretches = spareStretches ?? new Int32Array(64 * STRETCH);
    spareStretches = null;
    this.count = 0; // the stretches closed; the open one (if any) is the next
    this.removed = spare?.removed ?? []; // [0, removedCount): the old nodes of every stretch, in order
    this.removedCount = 0;
    this.open = false; // whether a stretch is open (the next)
    this.inserting = 0; // the characters of the open stretch's new lines
    this.blocks = list.blocks;
    // The characters of each new line (its "\n" included), when the walk knows them, else null.
    this.lengths = null;
    this.b = 0;
    this.k = 0;
    this.o = this.blocks.length > 0 ? this.blocks[0].nodes[0] : undefined; // the old node at the cursor
    this.chars = 0; // where it starts in the old text
  }

  // The node of the next line: the old one when it stays as it was.
  line(item, level, text) {
    const kept = this.#kept(item, level, text);
    if (kept !== undefined) {
      this.fresh[this.freshCount++] = kept;
      return kept;
    }
    const node = this.#made(item, level, text);
    this.#insert(node, text.length + 1);
    return node;
  }

  // The new lines as a walk by position gives them (`walk`, a LineWalk of `positions`). When
  // `previous` is the walk that made the lines and neither they nor the outline have changed
  // since, a line at a position both walks have is the same line: it is kept without its item
  // being read, and the lines of positions only one walk has are taken out or made. (A filter
  // change on a large outline keeps most lines: reading their items cost more than the rest.)
  walked(positions, walk, previous) {
    const { at, levels, chars, count } = walk;
    this.lengths = chars;
    if (previous === null) {
      for (let k = 0; k < count; k++) {
        const item = positions.itemAt(at[k]);
        chars[k] = this.line(item, levels[k], item._text).text.length + 1;
      }
      return;
    }
    // The old lines' characters are read from the walk that made them, not from their nodes.
    const old = previous.at;
    const oldChars = previous.chars;
    const oldCount = previous.count;
    // A line of a row as read, taken out before, is shown again without its item being read
    // (where the line list keeps nodes by row): the node says the row's text, whose length
    // the row gives.
    const nodes = this.list.nodes;
    const rows = positions.rows !== null && positions.rows === nodes.rows ? positions.rows : null;
    let i = 0;
    for (let k = 0; k < count; k++) {
      const p = at[k];
      while (i < oldCount && old[i] < p) this.#takeOut(oldChars[i++]);
      if (i < oldCount && old[i] === p) {
        const node = this.#stays(oldChars[i]);
        this.fresh[this.freshCount++] = node;
        chars[k] = oldChars[i++];
        continue;
      }
      const r = rows === null ? -1 : positions.rowOf(p);
      const node = r > 0 && !rows.isEdited(r) ? nodes.byRow[r] : undefined;
      if (node !== undefined && node.block === null && node.level === levels[k]) {
        chars[k] = this.#insert(node, rows.ends[r] - rows.starts[r] + 1);
      } else {
        const item = positions.itemAt(p);
        const text = item._text;
        chars[k] = this.#insert(this.#made(item, levels[k], text), text.length + 1);
      }
    }
  }

  // The item's old line when it stays as it was (the old lines before it taken out), else
  // undefined (its old line, if at the cursor, taken out).
  #kept(item, level, text) {
    let o = this.o;
    if (o === undefined) return undefined;
    if (o.item !== item) {
      const n = this.list.nodes.get(item);
      if (n === undefined || n.block === null || !this.#ahead(n)) return undefined;
      while (this.o !== n) this.#takeOut();
      o = n;
    }
    if (o.level === level && o.text === text) return this.#stays();
    this.#takeOut();
    return undefined;
  }

  // The old line at the cursor stays: answered, and the cursor moved past it. Given its
  // `length` (its characters), the line is not read.
  #stays(length = this.o.text.length + 1) {
    const n = this.o;
    if (this.open) this.#close();
    this.#advance(length);
    return n;
  }

  // A new line that is no old one at the cursor, of `length` characters; answers the length.
  #insert(node, length) {
    this.#open();
    this.inserting += length;
    this.fresh[this.freshCount++] = node;
    return length;
  }

  // The node of a line that is no old one at the cursor: the item's that a rebuild before took
  // out when it says the same, else a new one.
  #made(item, level, text) {
    const n = this.list.nodes.get(item);
    return n !== undefined && n.block === null && n.level === level && n.text === text ? n : new LineNode(item, level, text);
  }

  finish() {
    while (this.o !== undefined) this.#takeOut();
    if (this.open) this.#close();
    // Given to onStretches, the numbers are given back when read (RebuildStretches#release);
    // else replaceRuns reads them whole, and the next rebuild may write over them.
    if (!this.list.replaceRuns(this)) {
      spareStretches = this.stretches;
      this.list.spareNodes = { fresh: this.fresh, removed: this.removed };
    }
    // Only a line the native side has a record of can have a stale one.
    return this.list.keptAnswered();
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
    stretches[s + FRESH_FROM] = this.freshCount;
    stretches[s + OLD_FROM] = this.removedCount;
    stretches[s + OFFSET] = this.chars;
    this.inserting = 0;
  }

  #close() {
    const stretches = this.stretches;
    const s = this.count * STRETCH;
    stretches[s + FRESH_TO] = this.freshCount;
    stretches[s + OLD_TO] = this.removedCount;
    stretches[s + OLD_CHARS] = this.chars - stretches[s + OFFSET];
    stretches[s + FRESH_CHARS] = this.inserting;
    this.count++;
    this.open = false;
  }

  #takeOut(length = this.o.text.length + 1) {
    this.#open();
    this.removed[this.removedCount++] = this.o;
    this.#advance(length);
  }

  // Moves the cursor past the old line there, of `length` characters.
  #advance(length) {
    this.chars += length;
    const blocks = this.blocks;
    if (++this.k === blocks[this.b].nodes.length) {
      this.b++;
      this.k = 0;
    }
    this.o = this.b < blocks.length ? blocks[this.b].nodes[this.k] : undefined;
  }
}
