import { linkBefore, unlink } from './item.js';
import { marksKeepTypeAndTags, endsForTag, appendedTagName, cutTagName } from '../format/line.js';

// Every change of an outline is one of these values. apply() performs it on the items;
// invert() answers the change that undoes it; subject is the item whose line or children it
// changes; fits(outlines) tells whether undo or redo can
// apply it as recorded, touching no document but those of `outlines` (a Set). Undo steps and
// change events hold them.
//
//   text    item, location, removed, inserted   (a splice of the item's line text), or
//           item, first, second, mark, remove  (a pair of marks put in or taken out)
//   insert  parent, nextSibling, items          (items are contiguous siblings, in order)
//   remove  parent, nextSibling, items          (nextSibling: the item after them when removed)

export class TextChange {
  constructor(item, location, removed, inserted) {
    this.item = item;
    this.location = location;
    this.removedText = removed;
    this.insertedText = inserted;
    // From between: the whole lines before and after, and how many characters at their ends
    // the change leaves; `removed` and `inserted` are cut from them when first asked for. A
    // command over every line of a large outline makes a change per line, and most are never
    // undone.
    this.before = null;
    this.after = null;
    this.tail = 0;
    // Once applied: whether it put short text after the end of a line (format/line.js,
    // endsForTag), and the name of the tag it took from the end of one (cutTagName) or null.
    this.appends = false;
    this.cutTagName = null;
  }

  get type() { return 'text'; }
  get subject() { return this.item; }

  // The name of the tag that the change, as applied, put after the end of its line, where the
  // line's type and its other tags stay; null for any other change. With cutTagName, a listener
  // that keeps those need not read the line again (done toggled over many lines).
  get appendedTagName() {
    return this.appends ? appendedTagName(this.insertedText) : null;
  }

  get removed() {
    if (this.removedText === null) this.removedText = this.before.slice(this.location, this.before.length - this.tail);
    return this.removedText;
  }

  get inserted() {
    if (this.insertedText === null) this.insertedText = this.after.slice(this.location, this.after.length - this.tail);
    return this.insertedText;
  }

  // `result`: the line this change makes, when the caller has it (the text it was made from,
  // see between): taken as it stands instead of joined again from pieces.
  apply(result) {
    const item = this.item;
    const text = item._text;
    // Changes that keep their texts (between's short ones, undo's): a tag's name is short.
    const short = this.before === null;
    this.appends = short && this.location === text.length && endsForTag(text);
    item._text = result ?? text.slice(0, this.location) + this.inserted + text.slice(this.location + this.removed.length);
    item._info = null;
    this.cutTagName = short && this.insertedText === '' && this.location + this.removedText.length === text.length
      ? cutTagName(item._text, this.removedText) : null;
  }

  invert() {
    return new TextChange(this.item, this.location, this.inserted, this.removed);
  }

  fits(outlines) {
    const text = this.item._text;
    return this.location <= text.length && text.startsWith(this.removed, this.location) &&
      isOpenTo(this.item, outlines);
  }

  // A change from `before` to `after` that covers only the characters that differ. The first
  // `same` characters are known to be equal.
  static between(item, before, after, same = 0) {
    const max = Math.min(before.length, after.length);
    let start = Math.min(same, max);
    while (start < max && before.charCodeAt(start) === after.charCodeAt(start)) start++;
    let end = 0;
    while (end < max - start &&
      before.charCodeAt(before.length - 1 - end) === after.charCodeAt(after.length - 1 - end)) end++;
    const removedTo = before.length - end;
    const insertedTo = after.length - end;
    if (removedTo - start <= SHARED_UP_TO && insertedTo - start <= SHARED_UP_TO) {
      return new TextChange(item, start, sharedSlice(before, start, removedTo), sharedSlice(after, start, insertedTo));
    }
    const change = new TextChange(item, start, null, null);
    change.before = before;
    change.after = after;
    change.tail = end;
    return change;
  }
}

// The short texts of changes, each kept once: a command over many lines (done toggled, a tag
// set) takes the same few characters out of or into every line, and a change that keeps its
// own piece of each line's text (a piece holds on to the text it was cut from) would keep every
// line as it was for its undo.
const SHARED_UP_TO = 32;
const SHARED_TEXTS_LIMIT = 4096;
let sharedTexts = new Map();

let lastShared = '';

// text.slice(from, to), kept once: the text the last call answered when the slice holds it
// (read in place: a command over many lines asks the same of each), else as shared() has it.
function sharedSlice(text, from, to) {
  const length = to - from;
  if (length < 2) return text.slice(from, to);
  const last = lastShared;
  if (last.length === length) {
    let k = 0;
    while (k < length && text.charCodeAt(from + k) === last.charCodeAt(k)) k++;
    if (k === length) return last;
  }
  lastShared = shared(text.slice(from, to));
  return lastShared;
}

function shared(text) {
  const known = sharedTexts.get(text);
  if (known !== undefined) return known;
  if (sharedTexts.size >= SHARED_TEXTS_LIMIT) sharedTexts = new Map();
  // A copy of its own, so that the one kept holds no line either.
  const own = [...text].join('');
  sharedTexts.set(own, own);
  return own;
}

// `text` with `mark` put in at first and at second, or (remove) with the marks that start
// there taken out.
export function withMarkPair(text, first, second, mark, remove) {
  if (remove) return text.slice(0, first) + text.slice(first + mark.length, second) + text.slice(second + mark.length);
  return text.slice(0, first) + mark + text.slice(first, second) + mark + text.slice(second);
}

// A pair of marks put into a line, or taken out of it: a toggle of markup over many lines. It
// keeps the places and the mark, not the line's texts, so that the undo step of a toggle over
// a large outline holds a few numbers per line, not a copy of every line. `first` and `second`
// are places in the text before: where the marks go in, or where the marks taken out start
// (second at least a mark's length after first).
export class MarkPairChange {
  constructor(item, first, second, mark, remove) {
    this.item = item;
    this.first = first;
    this.second = second;
    this.mark = mark;
    this.remove = remove;
    // Once applied, the line without the marks, until keepsTypeAndTags reads it: a toggle over
    // many lines that no listener asks about checks none.
    this.plain = null;
    this.keeps = false;
  }

  get type() { return 'text'; }
  get subject() { return this.item; }

  // The line after the change, from the line before.
  applied(text) {
    return withMarkPair(text, this.first, this.second, this.mark, this.remove);
  }

  apply(result) {
    const item = this.item;
    const before = item._text;
    item._text = result ?? this.applied(before);
    item._info = null;
    this.plain = this.remove ? item._text : before;
  }

  // Whether, as applied, the change left the line's type and the names of its tags as they were
  // (a listener that keeps those need not read the line again).
  get keepsTypeAndTags() {
    const plain = this.plain;
    if (plain !== null) {
      this.plain = null;
      const { first, second, mark } = this;
      this.keeps = marksKeepTypeAndTags(plain, first, this.remove ? second - mark.length : second);
    }
    return this.keeps;
  }

  invert() {
    const { item, first, second, mark } = this;
    return this.remove
      ? new MarkPairChange(item, first, second - mark.length, mark, false)
      : new MarkPairChange(item, first, second + mark.length, mark, true);
  }

  fits(outlines) {
    const text = this.item._text;
    const { first, second, mark } = this;
    const placed = this.remove
      ? first + mark.length <= second && text.startsWith(mark, first) && text.startsWith(mark, second)
      : first <= second && second <= text.length;
    return placed && isOpenTo(this.item, outlines);
  }
}

// An undo step keeps a run of this many changes of one kind or more as one ChangeRun.
const RUN_FROM = 64;

// Changes of one kind in the order they were made, as an undo step keeps them: in arrays, where
// a command over a large outline would keep an object per line. Undo and redo take the run apart
// again (at).
class ChangeRun {
  constructor(changes, from, to) {
    const items = new Array(to - from);
    for (let k = from; k < to; k++) items[k - from] = changes[k].item;
    this.items = items;
  }

  get count() { return this.items.length; }
}

// Room for `count` places in a line, up to `furthest`, in the narrowest array that holds them:
// most lines are shorter than 256 characters, nearly all shorter than 65,536. An undo step of
// a toggle over a large outline takes its arrays in fresh memory, which costs more than
// filling them on a machine where a fresh page costs tens of microseconds.
function placesUpTo(furthest, count) {
  if (furthest < 256) return new Uint8Array(count);
  return furthest < 65536 ? new Uint16Array(count) : new Int32Array(count);
}

// Pair changes of one mark, all putting marks in or all taking them out.
class MarkPairRun extends ChangeRun {
  constructor(changes, from, to) {
    super(changes, from, to);
    const head = changes[from];
    this.mark = head.mark;
    this.remove = head.remove;
    let firstMost = 0;
    let secondMost = 0;
    for (let k = from; k < to; k++) {
      const change = changes[k];
      if (change.first > firstMost) firstMost = change.first;
      if (change.second > secondMost) secondMost = change.second;
    }
    const firsts = placesUpTo(firstMost, to - from);
    const seconds = placesUpTo(secondMost, to - from);
    for (let k = from; k < to; k++) {
      const change = changes[k];
      firsts[k - from] = change.first;
      seconds[k - from] = change.second;
    }
    this.firsts = firsts;
    this.seconds = seconds;
  }

  // The k-th change of the run.
  at(k) {
    return new MarkPairChange(this.items[k], this.firsts[k], this.seconds[k], this.mark, this.remove);
  }

  static holds(head, change) {
    return change instanceof MarkPairChange && change.mark === head.mark && change.remove === head.remove;
  }
}

// Text changes that keep their short texts (TextChange.between), not the lines. The texts
// taken out and put in are each one string when every change of the run has the same (done
// toggled over many lines), else a list.
class TextChangeRun extends ChangeRun {
  constructor(changes, from, to) {
    super(changes, from, to);
    this.locations = new Int32Array(to - from);
    for (let k = from; k < to; k++) this.locations[k - from] = changes[k].location;
    this.removed = textsOf(changes, from, to, 'removedText');
    this.inserted = textsOf(changes, from, to, 'insertedText');
  }

  at(k) {
    const { removed, inserted } = this;
    return new TextChange(this.items[k], this.locations[k], typeof removed === 'string' ? removed : removed[k],
      typeof inserted === 'string' ? inserted : inserted[k]);
  }

  static holds(head, change) {
    return change instanceof TextChange && change.before === null;
  }
}

// The texts of one field of changes [from, to): one string when all are the same, else a list.
function textsOf(changes, from, to, field) {
  const first = changes[from][field];
  let k = from + 1;
  while (k < to && changes[k][field] === first) k++;
  if (k === to) return first;
  const texts = [];
  for (let i = from; i < to; i++) texts.push(changes[i][field]);
  return texts;
}

const RUN_KINDS = [MarkPairRun, TextChangeRun];

// Whether an undo step's entry is a run, to be taken apart when replayed.
export function isChangeRun(change) {
  return change instanceof ChangeRun;
}

// The changes of an undo step with its long runs of one kind made ChangeRuns; `loose` (a Set,
// or null) lists changes that stay as they are.
export function foldRuns(changes, loose) {
  let out = null;
  let k = 0;
  while (k < changes.length) {
    const head = changes[k];
    const Run = RUN_KINDS.find((kind) => kind.holds(head, head));
    let end = k;
    if (Run !== undefined && !loose?.has(head)) {
      end = k + 1;
      while (end < changes.length && Run.holds(head, changes[end]) && !loose?.has(changes[end])) end++;
      if (end - k < RUN_FROM) end = k;
    }
    if (end > k) {
      out ??= changes.slice(0, k);
      out.push(new Run(changes, k, end));
      k = end;
    } else {
      out?.push(head);
      k++;
    }
  }
  return out ?? changes;
}

export class InsertChange {
  constructor(parent, nextSibling, items) {
    this.parent = parent;
    this.nextSibling = nextSibling ?? null;
    this.items = items;
  }

  get type() { return 'insert'; }
  get subject() { return this.parent; }

  apply() {
    const parent = this.parent;
    const next = this.nextSibling && this.nextSibling._parent === parent ? this.nextSibling : null;
    for (const item of this.items) {
      if (item._parent !== null) continue;
      // Undo brings back an item that left for another outline and is free again there.
      if (item._outline !== parent._outline) parent._outline._adopt(item);
      linkBefore(parent, item, next);
    }
  }

  invert() {
    return new RemoveChange(this.parent, this.nextSibling, this.items);
  }

  // The items are free (in no parent, no root) and the parent lies outside their branches:
  // linking an item under its own descendant would make a cycle.
  fits(outlines) {
    const parent = this.parent;
    if (!isOpenTo(parent, outlines)) return false;
    for (const item of this.items) {
      if (item._parent !== null || item.isRoot || item === parent || item.isAncestorOf(parent)) return false;
    }
    return true;
  }
}

export class RemoveChange {
  constructor(parent, nextSibling, items) {
    this.parent = parent;
    this.nextSibling = nextSibling ?? null;
    this.items = items;
  }

  get type() { return 'remove'; }
  get subject() { return this.parent; }

  apply() {
    for (const item of this.items) {
      if (item._parent === this.parent) unlink(item);
    }
  }

  invert() {
    return new InsertChange(this.parent, this.nextSibling, this.items);
  }

  fits(outlines) {
    return isOpenTo(this.parent, outlines) && this.items.every((item) => item._parent === this.parent);
  }
}

// An item out of every document may be changed; one in a document only by that outline.
function isOpenTo(item, outlines) {
  return outlines.has(item._outline) || !item.isInOutline;
}

// A change that a load reports: the items it lists are made only when a listener reads them
// (a load of a large file makes none itself). `listItems()` answers them.
export function loadChange(Change, parent, listItems) {
  const change = new Change(parent, null, []);
  let items = null;
  Object.defineProperty(change, 'items', { get: () => (items ??= listItems()), enumerable: true });
  return change;
}
