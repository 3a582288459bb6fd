import { Disposable } from '../app/disposable.js';
import { Item, commonAncestors, linkBefore, linksChanged } from './item.js';
import { TextChange, MarkPairChange, InsertChange, RemoveChange, loadChange } from './changes.js';
import { UndoHistory } from './undo.js';
import { ChangeKind } from './changekind.js';
import { randomID } from './registry.js';
import { firstChildNode, nextSiblingNode, nodeItem } from './rows.js';
import { readOutlineText } from '../format/reader.js';
import { writeOutline } from '../format/writer.js';
import * as transfer from '../format/transfer.js';
import { reportError } from '../app/report.js';

export const ROOT_ID = 'Vetch';

// The item-path evaluator, installed by the item-path module:
// (outline, path, contextItem, options) → item[].
let itemPathEvaluator = null;
export function setItemPathEvaluator(evaluate) {
  itemPathEvaluator = typeof evaluate === 'function' ? evaluate : null;
}

// An outline: a root item whose descendants are the lines of a document. The lines of the
// text it read last are its rows (rows.js): items are made of them as they are asked for.
//
// Every change goes through one path: a change value (changes.js) is applied, recorded in
// the open undo entry and queued for the change listeners. Changes of items that are not
// in the outline (created, cloned or removed ones) are recorded but not announced: they are
// not part of the document until inserted, yet undo must find such an item as it left it.
//
// Two independent nestings group changes. groupUndo makes one undo step of everything
// inside; groupChanges makes one change event of everything inside. Each public mutation
// is implicitly both. Undo and redo, and steps shared with another outline: undo.js.
export class Outline {
  constructor(type) {
    this.type = typeof type === 'string' ? type : '';
    this.id = randomID(8);
    this._ids = new Map();
    this.root = new Item(this, '');
    this.root._id = ROOT_ID;
    this._ids.set(ROOT_ID, this.root);
    this._format = { newline: '\n', finalNewline: true, bom: false };
    this._metadataText = '';
    this._history = new UndoHistory(this);
    this._changeDepth = 0;
    this._pending = [];
    this._pendingDone = 0;
    this._changeListeners = [];
    this._countListeners = [];
    this.changeCount = 0;
    // Raised by every applied change, so readers can keep derived data until it moves;
    // structureVersion only by those that insert or remove items.
    this.version = 0;
    this.structureVersion = 0;
    // The rows of the text last read (outline/rows.js): lines not made into items yet.
    this._rows = null;
    // Whether items along deep branches are in the outline, while links stay as they were
    // (item.js, linkedToRoot).
    this._inOutlineMarks = null;
    this._inOutlineEpoch = -1;
    // The editor whose style entries are kept on the items (editor/styles.js).
    this._styleEntriesOwner = null;
  }

  // ---- Items and ids

  getItemForID(id) {
    const item = this._ids.get(id);
    return item && item._outline === this && item.isInOutline ? item : undefined;
  }

  _assignID(item) {
    let id;
    do id = randomID(6); while (this._ids.has(id));
    item._id = id;
    this._ids.set(id, item);
    return id;
  }

  // Every item of the outline in document order, the root excluded.
  get items() {
    return this.root.descendants;
  }

  // A new detached item; the text is one line (line breaks become spaces).
  createItem(text) {
    return new Item(this, sanitizeLine(String(text ?? '')));
  }

  cloneItem(item, deep) {
    const copy = new Item(this, item._text);
    copy._info = item._info;
    if (!deep || !item._first) return copy;
    // Walk the source branch in document order, mirroring it under the copy.
    const copies = new Map([[item, copy]]);
    const end = item._branchEnd();
    for (let source = item._first; source && source !== end; source = source._nextInOrder()) {
      const clone = new Item(this, source._text);
      clone._info = source._info;
      linkBefore(copies.get(source._parent), clone, null);
      if (source._first) copies.set(source, clone);
    }
    return copy;
  }

  cloneItems(items, deep) {
    return (Array.isArray(items) ? items : []).filter(Boolean).map((item) => this.cloneItem(item, deep));
  }

  // ---- Mutations (Item's methods come here)

  // `same`: a count of leading characters the caller knows `text` shares with the item's.
  _setText(item, text, same = 0) {
    if (item === this.root) return;
    const given = text;
    text = sanitizeLine(text, item._text, same);
    if (text === item._text) return;
    this._begin();
    try {
      this._perform(TextChange.between(item, item._text, text, text === given ? same : 0), item.isInOutline, text);
    } finally {
      this._end();
    }
  }

  // Marks put around [first, second) of the item's line, or the marks starting at first and
  // second taken out (MarkPairChange). A line that the marks would leave otherwise than
  // _setText leaves it (a tab that comes first once a mark goes) is set as _setText sets it.
  // That is told from the line before and the mark: the line after is not read here (a toggle
  // over every line of a large outline would scan each of them once more).
  _setMarkPair(item, first, second, mark, remove) {
    if (item === this.root) return;
    const change = new MarkPairChange(item, first, second, mark, remove);
    const before = item._text;
    const text = change.applied(before);
    if (holdsLineBreak(mark) || firstCodeWithMarkPair(before, first, second, mark, remove) === TAB) {
      this._setText(item, text, first);
      return;
    }
    this._begin();
    try {
      this._perform(change, item.isInOutline, text);
    } finally {
      this._end();
    }
  }

  // Inserts before `before` (a child of parent; anything else appends). Items that are still
  // in place elsewhere are moved; items from another outline join this one, and that
  // outline's part of the move (a removal from its document) is the same undo step as this
  // one's. An item that is the parent or one of its ancestors, or a root, is skipped.
  _insertChildren(parent, items, before) {
    // An item listed with one of its ancestors goes along in that ancestor's branch.
    const list = commonAncestors(uniqueItems(Array.isArray(items) ? items : [items]))
      .filter((item) => item !== parent && !item.isAncestorOf(parent) && !item.isRoot);
    if (list.length === 0) return;
    const moving = new Set(list);
    let next = before && before._parent === parent ? before : null;
    while (next && moving.has(next)) next = next._next;
    const sources = [];
    for (const item of list) if (item._outline !== this && !sources.includes(item._outline)) sources.push(item._outline);
    this._begin();
    for (const source of sources) {
      source._begin();
      this._history.share(source._history);
    }
    try {
      const placed = list.filter((item) => item._parent);
      if (placed.length > 0) {
        for (const item of placed) item._outline._removeBranches([item]);
      }
      for (const item of list) if (item._outline !== this) this._adopt(item);
      this._perform(new InsertChange(parent, next, list), parent.isInOutline);
    } finally {
      for (const source of sources) source._end();
      this._end();
    }
  }

  _removeBranches(items) {
    const list = commonAncestors(items).filter((item) => item._parent);
    if (list.length === 0) return;
    this._begin();
    try {
      for (const item of list) {
        const parent = item._parent;
        this._perform(new RemoveChange(parent, item._next, [item]), parent.isInOutline);
      }
    } finally {
      this._end();
    }
  }

  // Moves the branches of `items` (their top-most ones) under parent, before nextSibling
  // (undefined: after the last child). Nothing happens when parent lies in a moved branch.
  moveBranches(items, parent, nextSibling) {
    const list = commonAncestors(uniqueItems(Array.isArray(items) ? items : [items]));
    if (!(parent instanceof Item) || list.some((item) => item === parent || item.isAncestorOf(parent))) return;
    parent._outline._insertChildren(parent, list, nextSibling);
  }

  // Items of another outline become this outline's, keeping their ids where they are free.
  _adopt(top) {
    const end = top._branchEnd();
    for (let item = top; item && item !== end; item = item._nextInOrder()) {
      item._outline = this;
      if (item._id !== null) {
        const owner = this._ids.get(item._id);
        if (owner === undefined) this._ids.set(item._id, item);
        else if (owner !== item) item._id = null;
      }
    }
  }

  // `result`: for a text change, the line it makes (see TextChange#apply).
  _perform(change, attached, result) {
    change.apply(result);
    this.version++;
    if (change.type !== 'text') this.structureVersion++;
    this._history.record(change, attached);
    if (attached) this._pending.push(change);
  }

  _begin(coalesceKey) {
    this._history.begin(coalesceKey);
    this._changeDepth++;
  }

  _end() {
    this._history.end();
    if (--this._changeDepth === 0) this._flush();
  }

  // A step entered the history (it may close inside another outline's group): counted once
  // this outline's change group is over.
  _didAddStep() {
    this._pendingDone++;
    if (this._changeDepth === 0) this._flush();
  }

  // ---- Groups, undo and redo

  groupUndo(fn, coalesceKey) {
    this._history.begin(coalesceKey);
    try {
      return fn();
    } finally {
      this._history.end();
      if (this._changeDepth === 0) this._flush();
    }
  }

  groupChanges(fn) {
    this._changeDepth++;
    try {
      return fn();
    } finally {
      if (--this._changeDepth === 0) this._flush();
    }
  }

  // False also while the last step is shared with an outline that has steps after it.
  get canUndo() { return this._history.canUndo; }
  get canRedo() { return this._history.canRedo; }

  breakUndoCoalescing() {
    this._history.breakCoalescing();
  }

  // Undoes the last undo step, in every outline that holds it. Answers false, changing
  // nothing, when there is none, a group is still open, the step waits for another outline
  // or it no longer fits (undo.js).
  undo() {
    return this._announce(this._history.undo(), ChangeKind.UNDONE);
  }

  redo() {
    return this._announce(this._history.redo(), ChangeKind.REDONE);
  }

  // Tells the listeners of each document that an undo or redo changed, and counts the step
  // in every outline holding it. Changes of items out of every document stay silent, as
  // when they were made.
  _announce(done, kind) {
    if (!done) return false;
    const changed = new Set(done.holders);
    const restructured = new Set();
    for (const change of done.heard) {
      const outline = change.subject._outline;
      outline._pending.push(change);
      changed.add(outline);
      if (change.type !== 'text') restructured.add(outline);
    }
    for (const outline of changed) {
      outline.version++;
      if (restructured.has(outline)) outline.structureVersion++;
      if (outline._changeDepth === 0) outline._flush();
    }
    for (const outline of done.holders) outline.updateChangeCount(kind);
    return true;
  }

  // ---- Change events and change count

  // fn({ outline, changes }) after every change group; changes are the values applied.
  onDidChange(fn) {
    return addListener(this._changeListeners, fn);
  }

  onDidUpdateChangeCount(fn) {
    return addListener(this._countListeners, fn);
  }

  _flush() {
    while (this._pending.length > 0) {
      const changes = this._pending;
      this._pending = [];
      callAll(this._changeListeners, { outline: this, changes });
    }
    while (this._pendingDone > 0) {
      this._pendingDone--;
      this.updateChangeCount(ChangeKind.DONE);
    }
  }

  updateChangeCount(kind) {
    switch (kind) {
      case ChangeKind.DONE: case ChangeKind.REDONE: this.changeCount++; break;
      case ChangeKind.UNDONE: this.changeCount--; break;
      case ChangeKind.CLEARED:
        this.changeCount = 0;
        this._history.breakCoalescing();
        break;
      default: return;
    }
    callAll(this._countListeners, kind);
  }

  get metadataText() { return this._metadataText; }
  set metadataText(text) {
    if (typeof text === 'string') this._metadataText = text;
  }

  // ---- Text

  serialize() {
    return writeOutline(this);
  }

  // The text serialize() answers, as a list of strings to write one after another: a host
  // saving a large changed document need not have it joined into one string first.
  serializePieces() {
    return writeOutline(this, true);
  }

  // Replaces every item with what the text describes: a load or revert, so the undo history
  // is cleared and no change kind is reported; change listeners hear of it. The lines become
  // rows (rows.js), not items: the change events list the items only when a listener reads
  // them.
  replaceContentsWithSerialization(text) {
    const { rows, newline, finalNewline, bom } = readOutlineText(this, typeof text === 'string' ? text : '');
    const root = this.root;
    const oldRows = this._rows;
    this._changeDepth++;
    try {
      // The items there were leave all at once (not one by one through unlink): the top-level
      // rows go with their holder (rows without one are detached and have no siblings), the
      // other top-level items are told so.
      linksChanged();
      const removed = [];
      for (let node = firstChildNode(root, oldRows); node !== null; node = nextSiblingNode(node, oldRows)) removed.push(node);
      for (const node of removed) {
        if (typeof node !== 'number') node._parent = node._prev = node._next = null;
      }
      if (oldRows) oldRows.holder = null;
      rows.holder = root;
      this._rows = rows;
      root._first = rows.count > 0 ? rows.item(1) : null;
      root._last = rows.count > 0 ? rows.item(rows.lastChildRow(0)) : null;
      if (removed.length > 0) {
        this._pending.push(loadChange(RemoveChange, root, () => removed.map((node) => nodeItem(node, oldRows))));
      }
      if (rows.count > 0) this._pending.push(loadChange(InsertChange, root, () => rows.topItems()));
      this.version++;
      rows.holderVersion = ++this.structureVersion;
      this._format = { newline, finalNewline, bom };
      this._history.clear();
      this._ids = new Map([[ROOT_ID, root]]);
      this._pendingDone = 0;
      this.changeCount = 0;
    } finally {
      this._changeDepth--;
    }
    if (this._changeDepth === 0) this._flush();
  }

  serializeItems(items, options) {
    return transfer.serializeItems(this, items, options);
  }

  deserializeItems(text, options) {
    return transfer.deserializeItems(this, text, options);
  }

  evaluateItemPath(path, contextItem, options) {
    return itemPathEvaluator ? itemPathEvaluator(this, path, contextItem, options) : [];
  }
}

const TAB = 9;

// Whether a mark holds a line break. A command over many lines puts in one mark: the last one
// asked is remembered.
let lastMark = '';
let lastMarkBreaks = false;
function holdsLineBreak(mark) {
  if (mark !== lastMark) {
    lastMark = mark;
    lastMarkBreaks = LINE_BREAK.test(mark);
  }
  return lastMarkBreaks;
}

// The first code unit of withMarkPair(text, first, second, mark, remove), read from `text`.
function firstCodeWithMarkPair(text, first, second, mark, remove) {
  if (first > 0) return text.charCodeAt(0);
  if (!remove) return mark.length > 0 ? mark.charCodeAt(0) : text.charCodeAt(0);
  return second > mark.length ? text.charCodeAt(mark.length) : text.charCodeAt(second + mark.length);
}

// One line: the line breaks that `text` brings in where it differs from `previous` become
// spaces ("\r\n" one space) and leading tabs (indentation) are dropped. What `previous` already
// held stays: a line read from a file may hold a "\r", U+2029 or U+0085 as text, and an edit
// elsewhere in it must not rewrite it.
// The first `same` characters, being `previous`'s, are not looked at again.
const LINE_BREAK = /[\r\n\u2029\u0085]/;
const LINE_BREAK_AFTER = /[\r\n\u2029\u0085]/g;
function sanitizeLine(text, previous = '', same = 0) {
  LINE_BREAK_AFTER.lastIndex = same;
  if (LINE_BREAK_AFTER.test(text)) {
    const max = Math.min(text.length, previous.length);
    let head = 0;
    while (head < max && text.charCodeAt(head) === previous.charCodeAt(head)) head++;
    let tail = 0;
    while (tail < max - head && text.charCodeAt(text.length - 1 - tail) === previous.charCodeAt(previous.length - 1 - tail)) tail++;
    const inserted = text.slice(head, text.length - tail);
    if (LINE_BREAK.test(inserted)) {
      text = text.slice(0, head) + inserted.replace(/\r\n|[\r\n\u2029\u0085]/g, ' ') + text.slice(text.length - tail);
    }
  }
  if (text.charCodeAt(0) === 9) text = text.replace(/^\t+/, '');
  return text;
}

function uniqueItems(items) {
  return [...new Set(items)].filter((item) => item instanceof Item);
}

function addListener(list, fn) {
  if (typeof fn !== 'function') return new Disposable(null);
  list.push(fn);
  return new Disposable(() => {
    const index = list.indexOf(fn);
    if (index >= 0) list.splice(index, 1);
  });
}

// Listeners run in subscription order; one that throws does not stop the others, and one
// disposed by an earlier listener is not called.
function callAll(list, argument) {
  for (const fn of [...list]) {
    if (!list.includes(fn)) continue;
    try {
      fn(argument);
    } catch (error) {
      reportError('outline listener failed', error);
    }
  }
}
