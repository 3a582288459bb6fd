// A flat, read-only picture of an outline branch that queries run on: items in
// document order, so that a set of items is a sorted list of numbers, a branch is a
// range (i, end[i]) and document order, deduplication and set operations are cheap.
// It is taken when a query finds the outline's structure changed since the last one (a
// change of text leaves it good), and is walked without making items: a position holds
// an item or the number of a row of the outline's rows that has none yet
// (outline/rows.js). Types, tags and texts are read from where each line lies, and cached
// there: per row for rows whose text is unchanged, per line info for items.

import { firstChildNode, nextSiblingNode, LINKS, TEXT } from '../outline/rows.js';
import { queryTextIn, typeOfCode } from '../format/line.js';

// An item's text as queries see it: its line without type marks and tags, trimmed.
// Tags inside the text go with one space beside them, so "call @bob today" reads
// "call today".
export function itemText(item) {
  const text = item.text;
  return queryTextIn(text, 0, text.length);
}

function grown(array, capacity) {
  const larger = new Int32Array(capacity);
  larger.set(array);
  return larger;
}

// Positions are kept in typed arrays, and a new snapshot reuses the arrays of the
// last one of the same outline: an outline has up to millions of items, and
// allocating arrays of that size costs more than the walk itself. A position's line
// is a row of the outline's rows (rowAt ≥ 0; its item, if made, is the row's), or an
// item of the short list `others` (rowAt = -1 - its index there). While the outline's
// items are still the rows it read, as read, the snapshot is the rows' own arrays
// (position i is row i, and rowAt is null).
export class Snapshot {
  // `old`: the last snapshot of the same outline, no longer used.
  constructor(root, old = undefined) {
    const rows = root._outline._rows;
    this.rows = rows;
    this.buffers = old ? old.buffers : null;
    this.spareMarks = [];
    if (rows !== null && rows.holder === root && rows.unchanged) {
      this.size = rows.count + 1;
      this.others = [root];
      this.rowAt = null;
      this.parent = rows.parents;
      this.end = rows.branchEnds;
      this.depthColumn = null;
      this.previousColumn = null;
      if (old && old.size === this.size) this.spareMarks = old.spareMarks;
      return;
    }
    this.walk(root, rows, old);
  }

  walk(root, rows, old) {
    // Room for the items of the rows read last, and some.
    let capacity = Math.max(old?.buffers ? old.buffers.parents.length : 1024, rows === null ? 0 : rows.count + 1024);
    let { parents, ends, rowAt } = old?.buffers && old.buffers.parents.length === capacity ? old.buffers : {
      parents: new Int32Array(capacity), ends: new Int32Array(capacity), rowAt: new Int32Array(capacity),
    };
    const grow = (size) => {
      while (capacity < size) capacity *= 2;
      if (parents.length < capacity) {
        parents = grown(parents, capacity);
        ends = grown(ends, capacity);
        rowAt = grown(rowAt, capacity);
      }
    };
    const others = [];
    // Iterative preorder: outlines can be deeper than the call stack.
    let index = 0;
    let node = root;
    let parent = -1;
    for (;;) {
      grow(index + 1);
      let r = -1;
      if (typeof node === 'number') r = node;
      else if (rows !== null && node._rows === rows) r = node._row;
      rowAt[index] = r >= 0 ? r : -1 - (others.push(node) - 1);
      parents[index] = parent;
      if (r >= 0 && rows.branchEnds[r] > r + 1 && rows.intact(r, LINKS)) {
        // A branch no change of links reached is the rows below it, as they lie: copied,
        // not walked; the walk goes on from its last row.
        const last = rows.branchEnds[r] - 1;
        const shift = index - r;
        grow(last + shift + 1);
        for (let x = r + 1; x <= last; x++) {
          rowAt[x + shift] = x;
          parents[x + shift] = rows.parents[x] + shift;
          ends[x + shift] = rows.branchEnds[x] + shift;
        }
        index = last + shift;
        node = this.nodeAt(index, rowAt, others, rows);
      } else {
        const first = firstChildNode(node, rows);
        if (first !== null) {
          parent = index;
          node = first;
          index++;
          continue;
        }
      }
      // Close finished branches up to the first ancestor with a next sibling.
      let closing = index;
      let next = node;
      ends[closing] = index + 1;
      while (closing !== 0 && (next = nextSiblingNode(next, rows)) === null) {
        closing = parents[closing];
        ends[closing] = index + 1;
        next = this.nodeAt(closing, rowAt, others, rows);
      }
      if (closing === 0) break;
      node = next;
      parent = parents[closing];
      index++;
    }
    const size = index + 1;
    this.size = size;
    this.others = others;
    this.buffers = { parents, ends, rowAt };
    this.rowAt = rowAt.subarray(0, size);
    this.parent = parents.subarray(0, size);
    this.end = ends.subarray(0, size);
    this.depthColumn = null;
    this.previousColumn = null;
    if (old && old.size === size) this.spareMarks = old.spareMarks;
  }

  // Each position's depth (the root's is 0), worked out when first asked for.
  get depth() {
    let depths = this.depthColumn;
    if (depths === null) {
      depths = this.depthColumn = new Int32Array(this.size);
      const parents = this.parent;
      for (let i = 1; i < this.size; i++) depths[i] = depths[parents[i]] + 1;
    }
    return depths;
  }

  // Each position's previous sibling (-1: none), worked out when first asked for.
  get previous() {
    let previous = this.previousColumn;
    if (previous === null) {
      previous = this.previousColumn = new Int32Array(this.size);
      const lastChild = new Int32Array(this.size).fill(-1);
      const parents = this.parent;
      previous[0] = -1;
      for (let i = 1; i < this.size; i++) {
        previous[i] = lastChild[parents[i]];
        lastChild[parents[i]] = i;
      }
    }
    return previous;
  }

  // The row at a position (-1: an item of `others`).
  rowOf(i) {
    const rowAt = this.rowAt;
    return rowAt !== null ? rowAt[i] : i === 0 ? -1 : i;
  }

  // The walk's node at a position: the row's item when it has one (its links are the item's).
  nodeAt(i, rowAt = this.rowAt, others = this.others, rows = this.rows) {
    const r = rowAt[i];
    if (r < 0) return others[-1 - r];
    const item = rows.madeItem(r);
    return item === undefined ? r : item;
  }

  // The item at a position (made now for a row that has none).
  item(i) {
    const r = this.rowOf(i);
    return r < 0 ? this.others[-1 - r] : this.rows.item(r);
  }

  indexOf(item) {
    const { rows, rowAt } = this;
    if (rowAt === null) return item === this.others[0] ? 0 : item._rows === rows ? item._row : -1;
    if (rows !== null && item._rows === rows) return rowAt.indexOf(item._row);
    const k = this.others.indexOf(item);
    return k < 0 ? -1 : rowAt.indexOf(-1 - k);
  }

  // The row whose cached values are the line's at a position, or -1 (read from its item).
  valueRow(i) {
    const r = this.rowOf(i);
    return r < 0 || this.rows.isEdited(r) ? -1 : r;
  }

  text(i) {
    const r = this.valueRow(i);
    if (r >= 0) return this.rows.queryText(r);
    const item = this.item(i);
    const info = item.lineInfo;
    return info.queryText ??= itemText(item);
  }

  // (lo, hi, marks, sel, yes, no) → `holds` of the text at each position of [lo, hi) marked
  // `sel` (a refiner, itempath/predicate.js). A word typed in the search field is tested on
  // every line of the outline: the rows' texts are read in the loop.
  textRefiner(holds) {
    const { rows, rowAt } = this;
    return (lo, hi, marks, sel, yes, no) => {
      if (rows === null) {
        for (let i = lo; i < hi; i++) if (marks[i] === sel) marks[i] = holds(this.text(i)) ? yes : no;
        return;
      }
      const texts = rows.queryTextValues();
      for (let i = lo; i < hi; i++) {
        if (marks[i] !== sel) continue;
        let text;
        const r = rowAt === null ? i : rowAt[i];
        if (r <= 0 || rows.isEdited(r)) text = this.text(i);
        else {
          text = texts.values[texts.indexes[r]];
          if (text === undefined) text = rows.queryText(r);
        }
        marks[i] = holds(text) ? yes : no;
      }
    };
  }

  // textRefiner for a word of ASCII letters and digits, looked for ignoring case as `holds` does
  // (the search field's query): the word is looked for in the whole text, from line to line
  // where it is, not in each line made its query text. Such a word takes no part of a space, an
  // "@" or a mark, so it is in a line's query text only where it is in the line; and found
  // before the line's first "@", it is in the body (a task's "- " holds no letter, and tags
  // start at an "@"). Found first after the "@", it is in the query text only where that goes
  // on past the "@" (Rows#queryTextBeforeAt): such lines, and lines with a character whose
  // lower case holds an "i" or a "k" when the word has one (see containsFolded), are tested on
  // their query text. So a search of a large outline makes no text per line, and a line
  // without the word costs nothing.
  wordRefiner(word, holds) {
    const { rows, rowAt } = this;
    if (rows === null) return this.textRefiner(holds);
    const pattern = new RegExp(word, 'gi');
    // The same, from where it starts to the line's end at most: for lines few and far between
    // (after a test of their type, say), which a search onward would read all the text between.
    const inLine = new RegExp(`[^\\n]*?${word}`, 'iy');
    const length = word.length;
    const folding = /[ik]/i.test(word) ? rows.foldingMarks() : null;
    return (lo, hi, marks, sel, yes, no) => {
      const { text, starts, ends } = rows;
      // Whether one in eight of the range is to be tested, at least.
      let dense = false;
      for (let i = lo, count = 0; i < hi && !dense; i++) if (marks[i] === sel) dense = 8 * ++count >= hi - lo;
      // Where the word is next in the text from `from` (Infinity: nowhere; with inLine, nowhere
      // up to the end of that line).
      let from = Infinity;
      let next = -1;
      for (let i = lo; i < hi; i++) {
        if (marks[i] !== sel) continue;
        const r = rowAt === null ? i : rowAt[i];
        let found;
        if (r <= 0 || rows.isEdited(r)) found = holds(this.text(i));
        else if (folding !== null && folding[r] === 1) found = holds(rows.queryText(r));
        else {
          const start = starts[r];
          if (start < from || next < start || (next === Infinity && !dense)) {
            from = start;
            if (dense) {
              pattern.lastIndex = start;
              next = pattern.test(text) ? pattern.lastIndex - length : Infinity;
            } else {
              inLine.lastIndex = start;
              next = inLine.test(text) ? inLine.lastIndex - length : Infinity;
            }
          }
          if (next >= ends[r]) found = false;
          else {
            const at = rows.firstAt(r);
            found = at === -1 || next < at || (!rows.queryTextBeforeAt(r) && holds(rows.queryText(r)));
          }
        }
        marks[i] = found ? yes : no;
      }
    };
  }

  // The value of a tag, or null when the item lacks it.
  tag(i, name) {
    return this.tagReader(name)(i);
  }

  // The value of the tag read from the item's line (for positions that are no unedited row).
  #itemTagValue(i, name) {
    return this.item(i).lineInfo.findTag(name)?.value ?? null;
  }

  // (i) → the value of the tag at position i, or null when the item lacks it.
  tagReader(name) {
    const { rows } = this;
    const fromItem = (i) => this.#itemTagValue(i, name);
    if (rows === null) return fromItem;
    const values = rows.tagColumn(name);
    return (i) => {
      const r = this.valueRow(i);
      return r < 0 ? fromItem(i) : values.get(r);
    };
  }

  // (i) → whether `holds` of the tag's value at position i (null when the item lacks it). The
  // rows of a column share their values: it is asked once per value, not once per row (a
  // large outline holds thousands of lines due on the same few hundred days).
  tagTest(name, holds) {
    const fromItem = (i) => holds(this.#itemTagValue(i, name));
    if (this.rows === null) return fromItem;
    const holdsOnRow = this.#rowVerdicts(name, holds);
    return (i) => {
      const r = this.valueRow(i);
      return r < 0 ? fromItem(i) : holdsOnRow(r);
    };
  }

  // tagTest as a refiner (itempath/predicate.js): the positions of a range tested in one loop.
  // A query's terms are tested on every line of a large outline, most often in a fresh process,
  // before the engine has compiled the loop: the rows' values and verdicts are read in it, not
  // through a call per position.
  tagRefiner(name, holds) {
    const { rows, rowAt } = this;
    const fromItem = (i) => holds(this.#itemTagValue(i, name));
    if (rows === null) {
      return (lo, hi, marks, sel, yes, no) => {
        for (let i = lo; i < hi; i++) if (marks[i] === sel) marks[i] = fromItem(i) ? yes : no;
      };
    }
    const column = rows.tagColumn(name);
    const verdicts = column.verdicts(); // per value: 0 not asked yet, 1 holds, 2 does not
    return (lo, hi, marks, sel, yes, no) => {
      const { indexes, values } = column;
      const changes = rows.changes;
      for (let i = lo; i < hi; i++) {
        if (marks[i] !== sel) continue;
        const r = rowAt === null ? (i === 0 ? -1 : i) : rowAt[i];
        if (r < 0 || (changes !== null && (changes[r] & TEXT) !== 0)) {
          marks[i] = fromItem(i) ? yes : no;
          continue;
        }
        const k = indexes[r];
        let verdict = verdicts[k];
        if (verdict === 0) verdicts[k] = verdict = holds(values[k]) ? 1 : 2;
        marks[i] = verdict === 1 ? yes : no;
      }
    };
  }

  // (r) → whether `holds` of row r's value of the tag, asked once per value of the column.
  #rowVerdicts(name, holds) {
    const column = this.rows.tagColumn(name);
    const verdicts = column.verdicts(); // per value: 0 not asked yet, 1 holds, 2 does not
    return (r) => {
      const k = column.indexes[r];
      let verdict = verdicts[k];
      if (verdict === 0) verdicts[k] = verdict = holds(column.values[k]) ? 1 : 2;
      return verdict === 1;
    };
  }

  type(i) {
    const r = this.valueRow(i);
    return r >= 0 ? typeOfCode(this.rows.typeCode(r)) : this.item(i).type;
  }

  // A zeroed byte per item, for marking sets; give it back with releaseMarks.
  marks() {
    const marks = this.spareMarks.pop();
    return marks ? marks.fill(0) : new Uint8Array(this.size);
  }

  releaseMarks(marks) {
    this.spareMarks.push(marks);
  }

  // A number per item, all `value`; give it back with releaseNumbers.
  numbers(value) {
    const numbers = (this.spareNumbers ??= []).pop();
    return (numbers ?? new Int32Array(this.size)).fill(value);
  }

  releaseNumbers(numbers) {
    this.spareNumbers.push(numbers);
  }

  firstChild(i) {
    return i + 1 < this.end[i] ? i + 1 : -1;
  }

  nextSibling(i) {
    const p = this.parent[i];
    return p >= 0 && this.end[i] < this.end[p] ? this.end[i] : -1;
  }

  previousSibling(i) {
    return this.previous[i];
  }
}
