import { ProjectTree } from './project-tree.js';
import { walkNodes, DESCEND, STOP } from './nodes.js';
import { LINKS } from '../outline/rows.js';
import {
  scanLine, scannedTagCount, scannedNameStart, scannedNameEnd, PROJECT_CODE,
} from '../format/line.js';

// Records and their lists are shared, and never changed. (Not frozen: the engine reads and
// iterates frozen arrays on slow paths, and a command over every line reads thousands.)
const NO_TAGS = [];

// What the sidebar needs to know of one item, or null when it is none of these.
//   project  the item is a project
//   tags     the names of its tags, each once
//   search   whether it has a "search" tag (a saved search)
//   number   its place among the shared records (Records#list), or -1
//   plus     the records of its lines with one tag more, or one tag less, by its name
//   minus    (Records#plus and #minus), or null
const PROJECT_RECORD = { project: true, tags: NO_TAGS, search: false, number: -1, plus: null, minus: null };

// The records of lines, one for each set of tag names (in the order of their first places) and
// project or not: a command that tags every line of a large outline makes no record per line.
// A line's record is found by a hash of its names, read where they lie in the line (nothing is
// sliced to find it). Past a number of sets (a document of ever new tag names), a record is made
// for each line that has a set not kept.
const SHARED_RECORDS = 1 << 14;

// A row's record as read, kept from the build as a number: not kept (read the row again),
// none, the bare project's, or shared record n (BUILT_SHARED + n).
const BUILT_NOT = 0;
const BUILT_NONE = 1;
const BUILT_PROJECT = 2;
const BUILT_SHARED = 3;

class Records {
  constructor() {
    this.byHash = new Map(); // hash → the records of that hash
    this.count = 0;
    this.list = []; // the records kept, by number
    this.plusNone = null; // Records#plus of no record
    this.plusProject = null; // and of the bare project's (one record for every index)
  }

  // The record of the line text[from, to). `at`: its first "@", when known.
  of(text, from, to, at) {
    return this.scanned(text, scanLine(text, from, to, at) === PROJECT_CODE);
  }

  // The record of the line scanLine scanned last, in `text`; `project`: it is one.
  scanned(text, project) {
    const count = scannedTagCount();
    if (count === 0) return project ? PROJECT_RECORD : null;
    let h = project ? FNV_OFFSET ^ 1 : FNV_OFFSET;
    for (let k = 0; k < count; k++) {
      const start = scannedNameStart(k);
      const end = scannedNameEnd(k);
      if (namedBefore(text, k, start, end)) continue;
      for (let i = start; i < end; i++) h = Math.imul(h ^ text.charCodeAt(i), FNV_PRIME);
      h = Math.imul(h ^ 0x10000, FNV_PRIME);
    }
    const bucket = this.byHash.get(h);
    if (bucket !== undefined) {
      for (const record of bucket) if (record.project === project && hasNames(record.tags, text, count)) return record;
    }
    const tags = [];
    for (let k = 0; k < count; k++) {
      const name = text.slice(scannedNameStart(k), scannedNameEnd(k));
      if (!tags.includes(name)) tags.push(name);
    }
    return this.#made(h, bucket, project, tags);
  }

  // The record of a line that reads as `record` (null: none) with the tag `name` after its tags,
  // as scanned() finds it: a tag put at the end of many lines (done toggled) is looked up once per
  // record, not read in each line.
  plus(record, name) {
    if (record !== null && record.tags.includes(name)) return record;
    const memo = record === null ? (this.plusNone ??= new Map())
      : record === PROJECT_RECORD ? (this.plusProject ??= new Map()) : (record.plus ??= new Map());
    let found = memo.get(name);
    if (found === undefined) {
      found = record === null ? this.#find(false, [name]) : this.#find(record.project, [...record.tags, name]);
      memo.set(name, found);
    }
    return found;
  }

  // The same, for a line without its tag `name` (the only one of that name).
  minus(record, name) {
    if (record === null || !record.tags.includes(name)) return record;
    const memo = (record.minus ??= new Map());
    let found = memo.get(name);
    if (found === undefined) {
      const tags = record.tags.filter((tag) => tag !== name);
      found = tags.length > 0 ? this.#find(record.project, tags) : record.project ? PROJECT_RECORD : null;
      memo.set(name, found);
    }
    return found;
  }

  // The record of the names `tags` (each once, in the order of their first places).
  #find(project, tags) {
    let h = project ? FNV_OFFSET ^ 1 : FNV_OFFSET;
    for (const tag of tags) {
      for (let i = 0; i < tag.length; i++) h = Math.imul(h ^ tag.charCodeAt(i), FNV_PRIME);
      h = Math.imul(h ^ 0x10000, FNV_PRIME);
    }
    const bucket = this.byHash.get(h);
    return bucket?.find((r) => r.project === project && sameList(r.tags, tags)) ?? this.#made(h, bucket, project, tags);
  }

  // A new record of the hash h (whose records are `bucket`), shared while there are fewer than
  // SHARED_RECORDS.
  #made(h, bucket, project, tags) {
    const record = { project, tags, search: tags.includes('search'), number: -1, plus: null, minus: null };
    if (this.count < SHARED_RECORDS) {
      if (bucket !== undefined) bucket.push(record);
      else this.byHash.set(h, [record]);
      record.number = this.count++;
      this.list.push(record);
    }
    return record;
  }
}

const FNV_OFFSET = 0x811c9dc5;
const FNV_PRIME = 0x01000193;

// Whether a tag before tag k of the line scanned last has the name text[start, end).
function namedBefore(text, k, start, end) {
  for (let j = 0; j < k; j++) {
    const other = scannedNameStart(j);
    if (scannedNameEnd(j) - other === end - start && sameCodes(text, other, start, end - start)) return true;
  }
  return false;
}

function sameCodes(text, a, b, length) {
  for (let i = 0; i < length; i++) if (text.charCodeAt(a + i) !== text.charCodeAt(b + i)) return false;
  return true;
}

// Whether `names` are the names of the line scanned last (`count` tags), each once, in the
// order of their first places.
function hasNames(names, text, count) {
  let n = 0;
  for (let k = 0; k < count; k++) {
    const start = scannedNameStart(k);
    const end = scannedNameEnd(k);
    if (namedBefore(text, k, start, end)) continue;
    if (n === names.length) return false;
    const name = names[n++];
    if (name.length !== end - start || !text.startsWith(name, start)) return false;
  }
  return n === names.length;
}

// Whether a line's record (or none) is counted by number while an update runs: none, a record
// without tags, or a shared one.
function countedByNumber(record) {
  return record === null || record.tags.length === 0 || record.number >= 0;
}

function sameList(a, b) {
  if (a === b) return true;
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}

// The sidebar's index of one outline: its projects (as the projects group's tree), how many
// items carry each tag, and its saved searches. Then kept up to date from the outline's change
// events: only the items a change touched are looked at again (the changed item, or the
// branch that was inserted or removed).
//
// An outline still as it was read is indexed from its rows (outline/rows.js): the tags are
// read where they lie in the file's text and no item is made but for projects and saved
// searches. What the index counted for each line is then the line's text in the rows, so a
// record is kept only for the items a change has touched since; an item without one counts as
// its row was read (`_baseline`). Those of the rows are kept by row number (a command over
// every line of a large outline sets an array's places, not a map's keys), the others by item.
export class OutlineCatalog {
  constructor(outline, projectsGroup) {
    this.outline = outline;
    this._baseline = null; // the rows the index was built from, or null
    this._rowRecords = null; // row → record (null: nothing to count) for rows touched since
    this._records = new Map(); // item → record, for other items touched since
    this._keptCount = 0; // records kept in either
    this._searchRows = new Set(); // the rows of the build that read as saved searches
    this._builtRecords = null; // row → its record as read, as a number (BUILT_*)
    this._shared = new Records();
    // While an update runs, the lines that change records are counted per shared record (see
    // #moveCount), and the tag counts follow once at its end.
    this._moving = false;
    this._moved = null; // shared record number → lines come (less lines gone) in this update
    this._movedNumbers = []; // the numbers counted there, in no order, some more than once
    this.tagCounts = new Map(); // tag name → number of items that carry it
    this.searchItems = new Set(); // items with "data-search", in no order
    this.projects = new ProjectTree(projectsGroup, outline, (item) => this._recordFor(item)?.project === true);
    // What the last update changed; the sidebar reads and clears these.
    this.tagNamesChanged = false;
    this.searchListChanged = false; // membership or order of the saved searches
    this.searchesTouched = new Set(); // saved searches whose label or query may have changed
  }

  // Reads the whole outline (once, when the sidebar is made).
  build() {
    const rows = this.outline._rows;
    if (rows !== null && rows.holder === this.outline.root && rows.untouched) this._buildFromRows(rows);
    else for (let item = this.outline.root.firstChild; item; item = item.nextItem) this._reconcile(item, true, true);
    this.projects.rebuild();
    this.searchListChanged = true;
  }

  // Counts the tags of every line with an "@", in text order (so that each "@" of the text is
  // found once), without making its item. Each such row's record as read is kept: a command over
  // every line compares each line with it instead of reading the row again.
  _buildFromRows(rows) {
    this._baseline = rows;
    const { text, starts, ends, count } = rows;
    const shared = this._shared;
    // Two bytes a row (see #rowRecord): a large outline's rows would take an array of pointers
    // four times the size, in fresh memory, as the sidebar is made.
    const built = new Uint16Array(count + 1);
    const lines = new Map(); // record → how many rows read as it
    for (let r = 1; r <= count; r++) {
      const at = rows.atIn(r);
      if (at === -1) continue;
      const record = shared.of(text, starts[r], ends[r], at);
      // Past the shared records, one may be made for this row alone: it is not kept (the row is
      // read again when asked for).
      if (record === null) built[r] = BUILT_NONE;
      else if (record === PROJECT_RECORD) built[r] = BUILT_PROJECT;
      else if (record.number >= 0) built[r] = BUILT_SHARED + record.number;
      if (record === null || record.tags.length === 0) continue;
      lines.set(record, (lines.get(record) ?? 0) + 1);
      if (record.search) {
        this.searchItems.add(rows.item(r));
        this._searchRows.add(r);
      }
    }
    this._builtRecords = built;
    const counts = this.tagCounts;
    for (const [record, n] of lines) for (const name of record.tags) counts.set(name, (counts.get(name) ?? 0) + n);
    if (counts.size > 0) this.tagNamesChanged = true;
  }

  #isBaselineRow(item) {
    return this._baseline !== null && item._rows === this._baseline;
  }

  // The record kept for the item since the build; undefined when none is.
  _keptFor(item) {
    if (this._keptCount === 0) return undefined;
    if (this.#isBaselineRow(item)) return this._rowRecords === null ? undefined : this._rowRecords[item._row];
    return this._records.get(item);
  }

  // What the index holds for the item now: its record when a change touched it since the
  // build, else its row as read (items that are no row of the build's were never counted).
  _recordFor(item) {
    const record = this._keptFor(item);
    if (record !== undefined) return record;
    return this.#isBaselineRow(item) ? this.#rowRecord(item._row) : null;
  }

  // The record of row r as read: the build's, else read now.
  #rowRecord(r) {
    const built = this._builtRecords[r];
    if (built === BUILT_NONE) return null;
    if (built === BUILT_PROJECT) return PROJECT_RECORD;
    if (built !== BUILT_NOT) return this._shared.list[built - BUILT_SHARED];
    const rows = this._baseline;
    const at = rows.atIn(r);
    if (at === -1) return rows.typeCode(r) === PROJECT_CODE ? PROJECT_RECORD : null;
    return this._shared.of(rows.text, rows.starts[r], rows.ends[r], at);
  }

  // Applies the changes of one change group (the values of outline.onDidChange). The tree is
  // in its final state: each touched item is compared against what was recorded for it.
  update(changes) {
    this._moving = true;
    try {
      this.#update(changes);
    } finally {
      this._moving = false;
      this.#countMoved();
    }
  }

  #update(changes) {
    const outline = this.outline;
    const seen = new Set();
    const texts = [];
    const isIn = inDocument(outline);
    let removal = false;
    for (const change of changes) {
      if (change.type === 'text') {
        // Marks put in or taken out where the line's type and tags stay (bold over many lines)
        // leave nothing to count; a project's or a saved search's title follows its text.
        if (change.keepsTypeAndTags === true && this.#untitled(change.item)) continue;
        texts.push(change);
        continue;
      }
      if (change.type === 'remove') removal = true;
      for (const top of change.items) {
        if (seen.has(top)) continue;
        const attached = top.outline === outline && isIn(top);
        // The tree is as the group left it: an item seen before had its whole branch seen then
        // (a group that moves item after item into the one before would otherwise walk the
        // moved branches again at each change).
        for (let item = top; item; ) {
          if (seen.has(item)) {
            item = nextInBranch(item, top, false);
            continue;
          }
          seen.add(item);
          this._reconcile(item, attached, true);
          // A branch no change of links reached is the rows below the item's, as they lie.
          const descend = !this.#reconcileRowsBelow(item, attached);
          item = nextInBranch(item, top, descend);
        }
      }
    }
    // An item changed twice is reconciled twice, to the same effect: a set of every item of a
    // command over a large outline would cost more.
    // A text change is heard only of an item in the document: without a removal after it, the
    // item is still there (not looked up through every ancestor of every line of a command).
    // In the order made: a tag put at the end of a line or taken from there (done toggled) changes
    // the record the line had before, which those before have left. (A line read whole takes its
    // record from its text as the group left it, where every such change after it still stands.)
    for (const change of texts) {
      const item = change.item;
      if (seen.has(item)) continue;
      const attached = item.outline === outline && (!removal || item.isInOutline);
      if (attached && this.#tagEdited(item, change)) continue;
      this._reconcile(item, attached, false);
    }
    this.projects.flush();
  }

  // Counts the tag a text change put at the end of the item's line or took from there
  // (TextChange#appendedTagName, #cutTagName); answers false, doing nothing, for any other.
  // Such a change leaves the line's body as it was: a project's title stays.
  #tagEdited(item, change) {
    const added = change.appendedTagName;
    const cut = typeof added === 'string' ? null : change.cutTagName;
    if (typeof added !== 'string' && typeof cut !== 'string') return false;
    const old = this._recordFor(item);
    this.#take(item, old, cut === null ? this._shared.plus(old, added) : this._shared.minus(old, cut), false, true);
    return true;
  }

  // Whether the index holds the item as neither a project nor a saved search.
  #untitled(item) {
    const record = this._recordFor(item);
    return record === null || (!record.project && !record.search);
  }

  // Reconciles the branch below a row of the build, moved or removed with it, by row number when
  // no change of links reached it (a command that indents or deletes every line would otherwise
  // walk every item through its links): a row whose line and record are as read and that is
  // neither a project nor a saved search has nothing to count or note. Answers whether it did.
  #reconcileRowsBelow(item, attached) {
    const rows = this._baseline;
    if (!this.#isBaselineRow(item) || this.outline._rows !== rows) return false;
    const r = item._row;
    const end = rows.branchEnds[r];
    if (end === r + 1 || !rows.intact(r, LINKS)) return false;
    const kept = this._rowRecords;
    for (let x = r + 1; x < end; x++) {
      if (attached && !rows.isEdited(x) && (kept === null || kept[x] === undefined) && rows.typeCode(x) !== PROJECT_CODE &&
        !this._searchRows.has(x)) continue;
      this._reconcile(rows.item(x), attached, true);
    }
    return true;
  }

  _reconcile(item, attached, moved) {
    let record = null;
    if (attached) {
      const text = item._text;
      record = this._shared.of(text, 0, text.length);
    }
    this.#take(item, this._recordFor(item), record, moved);
  }

  // The item's record is now `record`, where the index held `old`. `titleStays`: the change
  // left the line's body as it was (a project that stays one keeps its title).
  #take(item, old, record, moved, titleStays = false) {
    // The same tags (lines share their records), and neither a project nor a saved search (whose
    // titles follow the text): nothing to count or note. Most lines of a command over a large
    // outline.
    if (old === record && (record === null || (!record.project && !record.search))) return;
    // A row of the build that has nothing to count now must say so; any other item need not.
    if (this.#isBaselineRow(item)) {
      const records = (this._rowRecords ??= new Array(this._baseline.count + 1).fill(undefined));
      if (records[item._row] === undefined) this._keptCount++;
      records[item._row] = record;
    } else if (record !== null) {
      if (!this._records.has(item)) this._keptCount++;
      this._records.set(item, record);
    } else if (this._records.delete(item)) this._keptCount--;

    const oldTags = old?.tags ?? NO_TAGS;
    const newTags = record?.tags ?? NO_TAGS;
    if (!sameList(oldTags, newTags)) {
      if (this._moving && countedByNumber(old) && countedByNumber(record)) {
        this.#moveCount(old, -1);
        this.#moveCount(record, 1);
      } else {
        for (const name of oldTags) if (!newTags.includes(name)) this._count(name, -1);
        for (const name of newTags) if (!oldTags.includes(name)) this._count(name, 1);
      }
    }

    const wasSearch = old?.search === true;
    const isSearch = record?.search === true;
    if (wasSearch !== isSearch || (isSearch && moved)) this.searchListChanged = true;
    if (isSearch) {
      this.searchItems.add(item);
      this.searchesTouched.add(item);
    } else if (wasSearch) {
      this.searchItems.delete(item);
    }

    const wasProject = old?.project === true;
    const isProject = record?.project === true;
    if ((wasProject || isProject) && !(titleStays && wasProject === isProject)) this.projects.note(item, moved, isProject);
  }

  // Counts a line as gone from (-1) or come to (1) a shared record (or none), during an update:
  // a command over every line of a large outline moves most of them between a few records, and
  // counting each line's tags by name was a lookup by name per line and tag.
  #moveCount(record, delta) {
    if (record === null || record.tags.length === 0) return;
    const moved = (this._moved ??= new Int32Array(SHARED_RECORDS));
    const n = record.number;
    if (moved[n] === 0) this._movedNumbers.push(n);
    moved[n] += delta;
  }

  // The tag counts of the lines the update moved between records, by name.
  #countMoved() {
    const numbers = this._movedNumbers;
    if (numbers.length === 0) return;
    const moved = this._moved;
    const byName = new Map();
    for (const n of numbers) {
      const delta = moved[n];
      moved[n] = 0;
      if (delta === 0) continue;
      for (const name of this._shared.list[n].tags) byName.set(name, (byName.get(name) ?? 0) + delta);
    }
    numbers.length = 0;
    for (const [name, delta] of byName) if (delta !== 0) this._count(name, delta);
  }

  _count(name, delta) {
    const count = (this.tagCounts.get(name) ?? 0) + delta;
    if (count > 0) {
      if (!this.tagCounts.has(name)) this.tagNamesChanged = true;
      this.tagCounts.set(name, count);
    } else {
      this.tagCounts.delete(name);
      this.tagNamesChanged = true;
    }
  }

  // The saved searches of the outline in document order. Walks the outline (rows without an
  // item are none of them), so it is asked only when searchListChanged says the order may differ.
  orderedSearchItems() {
    const wanted = this.searchItems;
    const result = [];
    if (wanted.size === 0) return result;
    walkNodes(this.outline, this.outline.root, (node) => {
      if (typeof node !== 'number' && wanted.has(node)) result.push(node);
      return result.length < wanted.size ? DESCEND : STOP;
    });
    return result;
  }
}

// (item) → whether the item is in the outline's document, for the items of one change group:
// each item on the way up is asked once (a group that moves item after item into the one before
// puts each a level deeper than the last).
function inDocument(outline) {
  const root = outline.root;
  const known = new Map();
  return (item) => {
    const path = [];
    let answer;
    for (let node = item; ; node = node._parent) {
      if (node === root) answer = true;
      else if (node === null || node === undefined) answer = false;
      else answer = known.get(node);
      if (answer !== undefined) break;
      path.push(node);
    }
    for (const node of path) known.set(node, answer);
    return answer;
  };
}

// Document order inside the branch of `top` (top included); undefined after its last item.
// Without `descend`, the item after the item's own branch.
function nextInBranch(item, top, descend) {
  if (descend && item.firstChild) return item.firstChild;
  for (let node = item; node && node !== top; node = node.parent) {
    if (node.nextSibling) return node.nextSibling;
  }
  return undefined;
}
