import { Item, linkedToRoot } from './item.js';
import {
  holdsAt, scanLine, scanLineForTag, scannedBodyEnd, scannedNameStart, scannedNameEnd, scannedTagCount, scannedValueStart, scannedValueEnd,
  unescapeValue, queryTextIn, PROJECT_CODE, TASK_CODE, NOTE_CODE,
} from '../format/line.js';

// The lines of a text read into an outline, kept as they lie in the text until something
// asks for them as items.
//
// Reading a file makes no item: each line is a row, a few numbers in typed arrays (where its
// text starts and ends in the file's text, its parent row, the row after its branch), and the
// rows hang below their holder (the outline's root, or nothing for pasted text) the way the
// lines nest. Rows are numbered from 1 in text order; 0 stands for the holder, so that the
// arrays are those of a query snapshot of the unchanged outline (itempath/snapshot.js).
//
// An item is made for a row the first time one is asked for (rows.item(r)), and the same one
// every time after. Such an item (a RowItem) reads its text and its links from the rows until
// they are set: the model changes links only through linkBefore and unlink (item.js), which
// write the links of both ends, so a link that was never written is still the row's. Every
// write is noted per row (markChanged), so that the branches no change reached are known.
// So the items of a large file cost nothing until they are visited, and the lines that no
// edit touched stay slices of the one file text.
//
// Queries and the writer walk rows without making items: a walk's node is an item, or the
// number of a row of the outline's own rows (outline._rows) that has no item yet (see
// firstChildNode, nextSiblingNode). Queries read the type and the tags of a row from its
// place in the text; the values are cached per row, and stay good while the row's text is
// unchanged.

// How much text a column read ahead reads by default between looks at the clock, and how many
// lines likelyTagNames looks at.
const AHEAD_STRETCH = 1 << 18;
const LIKELY_SAMPLE = 4096;
// How many values a column read ahead may hold.
const AHEAD_VALUES = 1 << 14;

// What changed of a row's item (Rows#markChanged).
export const LINKS = 1;
export const TEXT = 2;

export class Rows {
  // The arrays have count + 1 slots, slot 0 the holder's.
  constructor(outline, text, count, starts, ends, parents, branchEnds, crlf, extraTabs) {
    this.outline = outline;
    this.text = text;
    this.count = count;
    this.starts = starts; // where each line's text begins (after its indentation)
    this.ends = ends; // where it ends (before "\r\n" or "\n")
    this.parents = parents; // the parent row, 0 for a top-level line (and -1 for the holder)
    this.branchEnds = branchEnds; // the row after the line's branch (count + 1 for the holder)
    this.crlf = crlf; // Uint8Array: 1 for a line that ended with "\r\n" in a file of mixed endings; or null
    this.extraTabs = extraTabs; // Map row → tabs beyond one more than the parent's line; or null
    this.holder = null; // the item the top-level rows are children of (null: they are detached)
    this.holderVersion = -1; // the holder outline's structureVersion when the rows became its items
    this.changes = null; // Uint8Array: what changed of each row's item (LINKS, TEXT), once something has
    this.changedRows = []; // the rows with changes, sorted when changedSorted
    this.changedSorted = true;
    this.textChanges = 0; // how many rows' items had their text set
    this.items = null; // row → its item, once made
    this.nextAtFrom = 0; // the last search for an "@": where it started, and what it found
    this.nextAt = -1;
    this.types = null; // row → type code, 0 while unknown
    this.tagNames = []; // the tags queries asked for, and beside each its values
    this.tagColumns = []; // (row → value, null when the line lacks it)
    this.reading = null; // a column read part of the way ahead of the queries (see readColumnsAhead)
    this.columnSource = null; // columns the host read from the same text (see useColumnSource)
    this.aheadNames = null; // the tags whose columns are read ahead, once chosen
    this.queryTexts = null; // row → its text as queries see it
    this.folding = undefined; // foldingMarks(), once asked
    this.queryTextShapes = null; // see queryTextBeforeAt
    this.firstAts = null; // see firstAt
  }

  // Whether the holder's children are still exactly the rows, as read.
  get unchanged() {
    return this.holder !== null && this.holder._outline.structureVersion === this.holderVersion;
  }

  // Whether, besides, every line is as read.
  get untouched() {
    return this.textChanges === 0 && this.unchanged;
  }

  item(r) {
    const items = this.items ?? (this.items = new RowValues(this.count + 1));
    const item = items.get(r);
    return item !== undefined ? item : items.set(r, new RowItem(this, r));
  }

  // The item of row r when one was made, else undefined.
  madeItem(r) {
    return this.items === null ? undefined : this.items.get(r);
  }

  // Whether row r's item had its text set (then the row's cached values are not the line's).
  isEdited(r) {
    return this.changes !== null && (this.changes[r] & TEXT) !== 0;
  }

  // Row r's item had a link (LINKS) or its text (TEXT) set.
  markChanged(r, kind) {
    const changes = this.changes ?? (this.changes = new Uint8Array(this.count + 1));
    if (changes[r] === 0) {
      this.changedRows.push(r);
      this.changedSorted = false;
    }
    if (kind === TEXT && (changes[r] & TEXT) === 0) this.textChanges++;
    changes[r] |= kind;
  }

  // Whether no row of the branch of row r had a change of the kinds (LINKS, TEXT, or both):
  // with LINKS, the branch is still exactly the rows below r.
  intact(r, kinds) {
    if (this.changes === null) return true;
    const rows = this.changedRows;
    if (!this.changedSorted) {
      rows.sort((a, b) => a - b);
      this.changedSorted = true;
    }
    const end = this.branchEnds[r];
    let lo = 0;
    let hi = rows.length;
    while (lo < hi) {
      const mid = (lo + hi) >>> 1;
      if (rows[mid] < r) lo = mid + 1;
      else hi = mid;
    }
    for (let k = lo; k < rows.length && rows[k] < end; k++) if ((this.changes[rows[k]] & kinds) !== 0) return false;
    return true;
  }

  // The items of the top-level rows, in order.
  topItems() {
    const items = [];
    for (let r = 1; r <= this.count; r = this.branchEnds[r]) items.push(this.item(r));
    return items;
  }

  textOf(r) {
    return this.text.slice(this.starts[r], this.ends[r]);
  }

  // The offset of the line's first character (its indentation included).
  lineStart(r) {
    if (r === 1) return 0;
    // Whatever ends the previous line ("\r\n" is two characters) ends right before it.
    const end = this.ends[r - 1];
    return end + (this.text.charCodeAt(end) === 13 ? 2 : 1);
  }

  lastChildRow(r) {
    const end = this.branchEnds[r];
    if (end === r + 1) return -1;
    let j = end - 1;
    while (this.parents[j] !== r) j = this.parents[j];
    return j;
  }

  // Top-level rows are siblings only below a holder: detached items have no siblings.
  previousSiblingRow(r) {
    const p = this.parents[r];
    if (p === 0 && this.holder === null) return -1;
    let j = r - 1;
    if (j === p) return -1;
    while (this.parents[j] !== p) j = this.parents[j];
    return j;
  }

  nextSiblingRow(r) {
    const p = this.parents[r];
    if (p === 0 && this.holder === null) return -1;
    const next = this.branchEnds[r];
    return next <= this.count && this.parents[next] === p ? next : -1;
  }

  // ---- Line values for queries; cached per row.

  // The first "@" of row r's text, or -1. The search runs in the whole text, so it keeps its
  // last answer: rows asked in text order find each "@" once, not once per line before it.
  atIn(r) {
    const start = this.starts[r];
    let at = this.nextAt;
    if (start < this.nextAtFrom || start > at) {
      at = this.text.indexOf('@', start);
      if (at === -1) at = this.text.length;
      this.nextAtFrom = start;
      this.nextAt = at;
    }
    return at < this.ends[r] ? at : -1;
  }

  // atIn(r), kept per row once asked (a search asks it of every line that holds its word).
  firstAt(r) {
    const known = this.firstAts ?? (this.firstAts = new Int32Array(this.count + 1));
    const k = known[r]; // 0: not asked yet; 1: none; else 2 past its offset in the line
    if (k !== 0) return k === 1 ? -1 : this.starts[r] + k - 2;
    const at = this.atIn(r);
    known[r] = at === -1 ? 1 : at - this.starts[r] + 2;
    return at;
  }

  typeCode(r) {
    const types = this.types ?? (this.types = new Uint8Array(this.count + 1));
    let type = types[r];
    if (type === 0) {
      const { text } = this;
      const start = this.starts[r];
      const end = this.ends[r];
      // "- " makes a task, whatever follows. A last ":" makes a project (no tag ends with
      // one); without an "@" the line has no tags to end with, and is a note.
      if (end - start >= 2 && text.charCodeAt(start) === 45 && text.charCodeAt(start + 1) === 32) type = TASK_CODE;
      else if (end > start && text.charCodeAt(end - 1) === 58) type = PROJECT_CODE;
      else {
        const at = this.atIn(r);
        type = at === -1 ? NOTE_CODE : scanLine(text, start, end, at);
      }
      types[r] = type;
    }
    return type;
  }

  // row → value of the tag (null: the line has none). All rows' values of a tag are read at
  // once, from the places of "@name" in the text: a tag's lines cost, not every line.
  tagColumn(name) {
    if (!this.tagNames.includes(name)) this.readTagColumns([name]);
    return this.tagColumns[this.tagNames.indexOf(name)];
  }

  // Reads the columns of the tags named that are not read yet, a pass over the places of
  // "@name" in the text for each (the engine's search skips the other tags of the lines). On
  // each row, the first "@name" tells its value (scanLineForTag).
  readTagColumns(names) {
    for (const name of names) {
      if (this.tagNames.includes(name) || this.#takeHostColumn(name)) continue;
      const read = this.#columnRead(name);
      this.#readColumnPart(read, Infinity);
      this.#completeColumn(read);
    }
  }

  // Reads on in the columns of the tags named, a stretch of text at a time, until they are all
  // read (true) or Date.now() passes `deadline` (false: a later call goes on where this one
  // stopped). For the idle turns after opening a document: a query then finds its columns read.
  // `stretch`: how many characters of text are read between looks at the clock.
  // A tag whose values pass AHEAD_VALUES (an id, a time of day) is dropped from `names`: its
  // column would hold much memory, and a first query is not likely to name it.
  readColumnsAhead(names, deadline, stretch = AHEAD_STRETCH) {
    for (let k = 0; k < names.length; k++) {
      const name = names[k];
      if (this.tagNames.includes(name) || this.#takeHostColumn(name)) continue;
      const read = this.#columnRead(name);
      this.reading = read;
      // A stretch at least a call, so that the reading ends however short the turns are.
      while (!this.#readColumnPart(read, read.at + stretch) && read.values.values.length <= AHEAD_VALUES) {
        if (Date.now() >= deadline) return false;
      }
      if (read.values.values.length > AHEAD_VALUES) {
        this.reading = null;
        names.splice(k--, 1);
      } else this.#completeColumn(read);
      if (Date.now() >= deadline) return names.every((n) => this.tagNames.includes(n));
    }
    return true;
  }

  // Columns the host read from the text these rows were read from, on a thread of its own
  // while they were read: source(name) answers [indexes, values, lineCount, textLength], or
  // null for a tag it did not read. indexes: a typed array, row → index in values; values:
  // [null, null, the values...] (see RowValues). A source whose text was another (another count
  // of lines or length) is let go of at its first answer.
  useColumnSource(source) {
    this.columnSource = typeof source === 'function' ? source : null;
  }

  // Whether the host had the column of `name`, now the rows' own.
  #takeHostColumn(name) {
    const source = this.columnSource;
    if (source === null) return false;
    const found = source(name);
    if (found == null) return false;
    const [indexes, values, lineCount, textLength] = found;
    if (lineCount !== this.count || textLength !== this.text.length || indexes.length !== this.count + 1) {
      this.columnSource = null;
      return false;
    }
    if (this.reading !== null && this.reading.name === name) this.reading = null;
    const column = new RowValues(0, indexes);
    column.values = values;
    this.tagNames.push(name);
    this.tagColumns.push(column);
    return true;
  }

  // The read of the column of `name`: the one read part of the way ahead, or a new one.
  #columnRead(name) {
    if (this.reading !== null && this.reading.name === name) return this.reading;
    const needle = `@${name}`;
    return { name, needle, values: new TagValues(this.count + 1), at: this.text.indexOf(needle), row: 1, readOn: 0 };
  }

  #completeColumn(read) {
    if (this.reading === read) this.reading = null;
    read.values.complete();
    this.tagNames.push(read.name);
    this.tagColumns.push(read.values);
  }

  // Reads the places of "@name" before `until` into the column; true when none is left.
  #readColumnPart(read, until) {
    const { text, starts, ends, count } = this;
    const { name, needle, values } = read;
    // Rows come in text order: a later "@name" of the row last read is not its first.
    let { at, row, readOn } = read;
    for (; at !== -1 && at < until; at = text.indexOf(needle, at + 1)) {
      while (row <= count && ends[row] <= at) row++;
      if (row > count) {
        at = -1;
        break;
      }
      if (at < starts[row] || readOn === row) continue;
      readOn = row;
      const tag = scanLineForTag(text, starts[row], ends[row], at, name);
      if (tag >= 0) values.setSlice(row, text, scannedValueStart(tag), scannedValueEnd(tag));
      else values.set(row, null);
    }
    read.at = at;
    read.row = row;
    read.readOn = readOn;
    return at === -1;
  }

  // The tags a first query most likely names: those on many of the lines. From a sample of
  // lines spread over the text, the names on at least one in 50 of them, the most frequent
  // first, `max` at most.
  likelyTagNames(max) {
    const { text, starts, ends, count } = this;
    const step = Math.max(1, count / LIKELY_SAMPLE);
    const counts = new Map(); // name → tags of that name in the sample
    let sampled = 0;
    for (let x = 1; x <= count; x += step) {
      const r = Math.floor(x);
      sampled++;
      const at = this.atIn(r);
      if (at === -1) continue;
      scanLine(text, starts[r], ends[r], at);
      for (let k = scannedTagCount() - 1; k >= 0; k--) {
        const name = text.slice(scannedNameStart(k), scannedNameEnd(k));
        counts.set(name, (counts.get(name) ?? 0) + 1);
      }
    }
    return [...counts].filter(([, n]) => n * 50 >= sampled).sort((a, b) => b[1] - a[1]).slice(0, max).map(([name]) => name);
  }

  tagValue(r, name) {
    return this.tagColumn(name).get(r);
  }

  // A byte per row, 1 where the line has a character whose lower case holds an ASCII letter it
  // is not (U+0130, U+212A: see containsFolded); or null when no line has one.
  foldingMarks() {
    if (this.folding === undefined) {
      let marks = null;
      for (const c of ['\u0130', '\u212a']) {
        let row = 1;
        for (let at = this.text.indexOf(c); at !== -1; at = this.text.indexOf(c, at + 1)) {
          while (row <= this.count && this.ends[row] <= at) row++;
          if (row > this.count) break;
          (marks ??= new Uint8Array(this.count + 1))[row] = 1;
        }
      }
      this.folding = marks;
    }
    return this.folding;
  }

  // Whether row r's query text lies wholly before its line's first "@" (as when the line's tags
  // all come last, or it has no "@"); worked out when first asked, and kept.
  queryTextBeforeAt(r) {
    const shapes = this.queryTextShapes ?? (this.queryTextShapes = new Uint8Array(this.count + 1));
    let shape = shapes[r]; // 0 not asked yet, 1 before the "@", 2 not
    if (shape === 0) {
      const at = this.firstAt(r);
      if (at === -1) shape = 1;
      else {
        scanLine(this.text, this.starts[r], this.ends[r], at);
        shape = scannedBodyEnd() <= at ? 1 : 2;
      }
      shapes[r] = shape;
    }
    return shape === 1;
  }

  // The texts read so far, row → text (undefined until read: see queryText).
  queryTextValues() {
    return this.queryTexts ?? (this.queryTexts = new RowValues(this.count + 1));
  }

  queryText(r) {
    const texts = this.queryTextValues();
    const text = texts.get(r);
    return text !== undefined ? text : texts.set(r, queryTextIn(this.text, this.starts[r], this.ends[r], this.atIn(r)));
  }
}

// A value per row, undefined until set. Kept as a typed array of indexes into a list of the
// values set: a plain array of millions of empty slots is slow in some engines.
export class RowValues {
  constructor(size, indexes = new Int32Array(size)) {
    this.indexes = indexes; // 0: unset, 1: null
    this.values = [undefined, null];
  }

  get(r) {
    return this.values[this.indexes[r]];
  }

  // Every row's value is set: the rows left unset have none.
  complete() {
    this.values[0] = null;
  }

  // A byte per value, zeroed, for a caller to keep an answer per value in (values[indexes[r]]
  // is row r's): only for a complete list, whose values stay as they are.
  verdicts() {
    return new Uint8Array(this.values.length);
  }

  set(r, value) {
    if (value === null) {
      this.indexes[r] = 1;
    } else {
      this.indexes[r] = this.values.length;
      this.values.push(value);
    }
    return value;
  }
}

// Tag values per row. Rows share their values: a value is kept once, however many rows hold
// it (a date is on thousands of lines of a large outline), and read from the text without a
// copy when it is one kept already.
class TagValues extends RowValues {
  constructor(size) {
    // A tag has few values: the indexes start a byte wide and widen as the values grow, so a
    // column of a large outline takes a quarter of the memory (and of the fresh pages).
    super(size, new Uint8Array(size));
    // The values read from the text, by the hash of the value as written: an open-addressed
    // table of their indexes (0: an empty slot) and beside each its hash. A query's first
    // read looks up a value per tag of its tags' lines, tens of thousands of times.
    this.slots = new Int32Array(64);
    this.hashes = new Int32Array(64);
    this.slotted = 0;
    this.unescaped = new Map(); // a value that had escapes in the text → its index
  }

  // The index of a value about to be pushed, once the indexes can hold it.
  #nextIndex() {
    const index = this.values.length;
    const indexes = this.indexes;
    if (index === 256 && indexes instanceof Uint8Array) this.indexes = new Uint16Array(indexes);
    else if (index === 65536 && indexes instanceof Uint16Array) this.indexes = new Int32Array(indexes);
    return index;
  }

  set(r, value) {
    if (value !== null) this.#nextIndex();
    return super.set(r, value);
  }

  // The value text[from, to), as written in a tag (escapes undone).
  setSlice(r, text, from, to) {
    let hash = to - from;
    let escaped = false;
    for (let i = from; i < to; i++) {
      const c = text.charCodeAt(i);
      hash = (Math.imul(hash, 31) + c) | 0;
      if (c === 92) escaped = true;
    }
    if (escaped) {
      const value = unescapeValue(text.slice(from, to));
      let index = this.unescaped.get(value);
      if (index === undefined) {
        index = this.#nextIndex();
        this.values.push(value);
        this.unescaped.set(value, index);
      }
      this.indexes[r] = index;
      return;
    }
    const { slots, hashes, values } = this;
    const mask = slots.length - 1;
    let s = slotOf(hash, mask);
    for (let index = slots[s]; index !== 0; index = slots[s = (s + 1) & mask]) {
      if (hashes[s] !== hash) continue;
      const value = values[index];
      if (value.length === to - from && holdsAt(text, value, from)) {
        this.indexes[r] = index;
        return;
      }
    }
    const index = this.#nextIndex();
    this.indexes[r] = index;
    values.push(text.slice(from, to));
    slots[s] = index;
    hashes[s] = hash;
    if (2 * ++this.slotted > slots.length) this.#widen();
  }

  // Doubles the table, at half full, so that a probe stays short.
  #widen() {
    const { slots, hashes } = this;
    const size = 2 * slots.length;
    const mask = size - 1;
    this.slots = new Int32Array(size);
    this.hashes = new Int32Array(size);
    for (let k = 0; k < slots.length; k++) {
      if (slots[k] === 0) continue;
      let s = slotOf(hashes[k], mask);
      while (this.slots[s] !== 0) s = (s + 1) & mask;
      this.slots[s] = slots[k];
      this.hashes[s] = hashes[k];
    }
  }
}

// Where a hash goes in a table of mask + 1 slots: its high bits folded in, as values that
// differ in their first characters differ in those only.
function slotOf(hash, mask) {
  return (hash ^ (hash >>> 16)) & mask;
}

// An item made for a row: its text and its links are the row's until they are set (see the
// top of this file). Its fields are the item's (item.js), those with an "F" kept behind
// accessors of the same name without it; undefined there means "as in the rows". Whether its
// text was set is the rows' to say (isEdited): the engine keeps an object of up to twelve
// fields in 112 bytes, and one of thirteen in 160 (a large document's editor makes an item per
// line as it opens).
export function RowItem(rows, row) {
  this._outline = rows.outline;
  this._id = null;
  this._rows = rows;
  this._row = row;
  this._textF = undefined;
  this._parentF = undefined;
  this._firstF = undefined;
  this._lastF = undefined;
  this._prevF = undefined;
  this._nextF = undefined;
  this._info = null;
  this._style = null;
}

function rowItem(rows, r) {
  return r < 0 ? null : rows.item(r);
}

RowItem.prototype = Object.create(Item.prototype, {
  constructor: { value: RowItem, writable: true, configurable: true },
  _text: {
    get() {
      const text = this._textF;
      return text !== undefined ? text : (this._textF = this._rows.textOf(this._row));
    },
    set(text) {
      this._textF = text;
      // The row's cached values are not this item's from now on.
      if (!this._rows.isEdited(this._row)) this._rows.markChanged(this._row, TEXT);
    },
  },
  // Up the rows while each line's parent is still its row's: no item is made on the way.
  isInOutline: {
    get() {
      const rows = this._rows;
      let r = this._row;
      let item = this;
      let steps = 0;
      for (; item === undefined || item._parentF === undefined; steps++) {
        const p = rows.parents[r];
        if (p === 0) {
          item = rows.holder;
          break;
        }
        r = p;
        item = rows.madeItem(r);
      }
      if (item === null) return false;
      return linkedToRoot(item, this._outline, steps);
    },
  },
  _parent: {
    get() {
      const parent = this._parentF;
      if (parent !== undefined) return parent;
      const p = this._rows.parents[this._row];
      return p === 0 ? this._rows.holder : this._rows.item(p);
    },
    set(parent) {
      this._parentF = parent;
      this._rows.markChanged(this._row, LINKS);
    },
  },
  _first: {
    get() {
      const first = this._firstF;
      if (first !== undefined) return first;
      const r = this._row;
      return r + 1 < this._rows.branchEnds[r] ? this._rows.item(r + 1) : null;
    },
    set(first) {
      this._firstF = first;
      this._rows.markChanged(this._row, LINKS);
    },
  },
  _last: {
    get() {
      const last = this._lastF;
      return last !== undefined ? last : rowItem(this._rows, this._rows.lastChildRow(this._row));
    },
    set(last) {
      this._lastF = last;
      this._rows.markChanged(this._row, LINKS);
    },
  },
  _prev: {
    get() {
      const prev = this._prevF;
      return prev !== undefined ? prev : rowItem(this._rows, this._rows.previousSiblingRow(this._row));
    },
    set(prev) {
      this._prevF = prev;
      this._rows.markChanged(this._row, LINKS);
    },
  },
  _next: {
    get() {
      const next = this._nextF;
      return next !== undefined ? next : rowItem(this._rows, this._rows.nextSiblingRow(this._row));
    },
    set(next) {
      this._nextF = next;
      this._rows.markChanged(this._row, LINKS);
    },
  },
  _extraTabs: {
    get() {
      const extraTabs = this._rows.extraTabs;
      return extraTabs === null ? 0 : (extraTabs.get(this._row) ?? 0);
    },
    set(extra) {
      if (extra !== this._extraTabs) throw new Error('a row item keeps the indentation it was read with');
    },
  },
  _crlf: {
    get() { return this._rows.crlf !== null && this._rows.crlf[this._row] === 1; },
    set(crlf) { if (crlf !== this._crlf) throw new Error('a row item keeps the line ending it was read with'); },
  },
});

// ---- Walking items and unmade rows alike.
//
// A node is an item, or the number of a row of `rows` (an outline's own rows) that had no item
// when the walk reached it: such a row was never changed, so its links are the rows'.

// The node of row r: its item when it has one (an item's links may have been changed).
function rowNode(rows, r) {
  if (r < 0) return null;
  const item = rows.madeItem(r);
  return item === undefined ? r : item;
}

export function firstChildNode(node, rows) {
  let r;
  if (typeof node === 'number') r = node;
  else if (node._rows === rows && node._firstF === undefined) r = node._row;
  else return node._first;
  return r + 1 < rows.branchEnds[r] ? rowNode(rows, r + 1) : null;
}

export function nextSiblingNode(node, rows) {
  let r;
  if (typeof node === 'number') r = node;
  else if (node._rows === rows && node._nextF === undefined) r = node._row;
  else return node._next;
  return rowNode(rows, rows.nextSiblingRow(r));
}

// The row whose text a node shows, when that text was never changed (-1 otherwise).
export function textRow(node, rows) {
  if (typeof node === 'number') return rows.isEdited(node) ? -1 : node;
  return node._rows === rows && !rows.isEdited(node._row) ? node._row : -1;
}

export function nodeItem(node, rows) {
  return typeof node === 'number' ? rows.item(node) : node;
}
