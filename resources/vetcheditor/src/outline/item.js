import {
  parseLine, withTag, withoutTag, withBody, withType, plainTextOf, isValidTagName, tagValueIn, lastEditStart, TYPES,
} from '../format/line.js';
import { convertAttribute, attributeValueText } from './attributes.js';

// One line of an outline. An item is kept small: its line text (without indentation) is the
// only content, and type and attributes are read from it on demand and cached until the
// text changes. Siblings form a doubly linked list so that inserting, removing and moving
// cost O(1) whatever the number of siblings. The items of a text read into an outline are
// made one by one when first asked for, and read their fields from the text's rows until
// they are set (rows.js, RowItem).
//
// Fields starting with "_" belong to the outline model (src/outline/, src/format/); other
// code may read them, and only linkBefore and unlink below write an item's links.
export class Item {
  constructor(outline, text, extraTabs = 0) {
    this._outline = outline;
    this._id = null; // given on first read; see Outline#_assignID
    this._text = text;
    this._parent = null;
    this._first = null;
    this._last = null;
    this._prev = null;
    this._next = null;
    this._extraTabs = extraTabs; // tabs read beyond one more than the parent's line (odd indentation)
    this._crlf = false; // read from a file of mixed line endings, the line ended with "\r\n"
    this._info = null; // LineInfo cache
    this._style = null; // an editor's style entry (editor/styles.js)
    this._nodes = null; // the map of lines whose node of this item is _node (editor/line-list.js)
    this._node = null;
  }

  get outline() { return this._outline; }

  get id() { return this._id ?? this._outline._assignID(this); }

  get isRoot() { return this._outline.root === this; }

  // ---- Tree

  get parent() { return this._parent ?? undefined; }
  get firstChild() { return this._first ?? undefined; }
  get lastChild() { return this._last ?? undefined; }
  get previousSibling() { return this._prev ?? undefined; }
  get nextSibling() { return this._next ?? undefined; }
  get hasChildren() { return this._first !== null; }

  get children() {
    const result = [];
    for (let c = this._first; c; c = c._next) result.push(c);
    return result;
  }

  // Root = 0, its children 1, and so on. A detached item counts from the top of its branch.
  get depth() {
    let depth = 0;
    for (let p = this._parent; p; p = p._parent) depth++;
    return this._outline.root === this || this.isInOutline ? depth : depth + 1;
  }

  // Outermost first; the root is included for an item in the outline.
  get ancestors() {
    const result = [];
    for (let p = this._parent; p; p = p._parent) result.push(p);
    return result.reverse();
  }

  get descendants() {
    const result = [];
    const end = this._branchEnd();
    for (let item = this._first; item && item !== end; item = item._nextInOrder()) result.push(item);
    return result;
  }

  get lastDescendant() {
    let item = this._last;
    if (!item) return undefined;
    while (item._last) item = item._last;
    return item;
  }

  // Document order: the next item after this one (its first child first), or undefined.
  get nextItem() {
    return this._nextInOrder() ?? undefined;
  }

  get previousItem() {
    if (this._prev) {
      let item = this._prev;
      while (item._last) item = item._last;
      return item;
    }
    const parent = this._parent;
    return parent && parent !== this._outline.root ? parent : undefined;
  }

  // Attached to its outline's root (the root itself too).
  get isInOutline() {
    return linkedToRoot(this, this._outline, 0);
  }

  isAncestorOf(item) {
    if (!item) return false;
    for (let p = item._parent; p; p = p._parent) if (p === this) return true;
    return false;
  }

  _nextInOrder() {
    if (this._first) return this._first;
    for (let item = this; item; item = item._parent) {
      if (item._next) return item._next;
    }
    return null;
  }

  // The first item after this branch in document order (null at the end of the outline).
  _branchEnd() {
    for (let item = this; item; item = item._parent) {
      if (item._next) return item._next;
    }
    return null;
  }

  insertChildren(items, beforeSibling) {
    this._outline._insertChildren(this, items, beforeSibling);
  }

  appendChildren(items) {
    this._outline._insertChildren(this, items, undefined);
  }

  removeFromParent() {
    this._outline._removeBranches([this]);
  }

  // ---- Text

  // The line as shown: type syntax and tags included, without indentation.
  get text() { return this._text; }
  set text(value) { this._outline._setText(this, String(value ?? '')); }

  replaceTextInRange(location, length, text) {
    const current = this._text;
    const from = clamp(location, 0, current.length);
    const to = clamp(from + (length | 0), from, current.length);
    this._outline._setText(this, current.slice(0, from) + String(text ?? '') + current.slice(to), from);
  }

  get lineInfo() {
    return this._info ?? (this._info = parseLine(this._text));
  }

  get type() { return this.lineInfo.type; }

  get plainText() { return plainTextOf(this._text, this.lineInfo); }

  get body() {
    const info = this.lineInfo;
    return this._text.slice(info.bodyStart, info.bodyEnd);
  }

  set body(value) {
    this._outline._setText(this, withBody(this._text, this.lineInfo, String(value ?? '')));
  }

  // ---- Attributes: "data-" + tag name, and "data-type"

  get attributeNames() {
    const names = ['data-type'];
    for (const tag of this.lineInfo.tags) {
      const name = `data-${tag.name}`;
      if (!names.includes(name)) names.push(name);
    }
    return names;
  }

  hasAttribute(name) {
    return this.getAttribute(name) !== undefined;
  }

  // A tag is read from the line itself while its LineInfo is not made: a command over many
  // lines asks each for a tag once, and most have none.
  getAttribute(name, className) {
    const tagName = tagOfAttribute(name);
    if (tagName === null) return undefined;
    const info = this._info;
    let value;
    if (name === 'data-type') value = this.lineInfo.type;
    else if (info) value = info.findTag(tagName)?.value;
    else value = tagValueIn(this._text, tagName);
    if (value === undefined || className === undefined || className === null) return value;
    return convertAttribute(value, className);
  }

  // "" writes a tag without a value; null or undefined removes the attribute.
  setAttribute(name, value) {
    if (value === undefined || value === null) {
      this.removeAttribute(name);
      return;
    }
    const tagName = tagOfAttribute(name);
    if (tagName === null) return;
    const text = attributeValueText(value);
    if (name === 'data-type') {
      if (TYPES.includes(text)) this._outline._setText(this, withType(this._text, this.lineInfo, text));
      return;
    }
    if (!attributeIsTag) return;
    this._outline._setText(this, withTag(this._text, this._info, tagName, text), lastEditStart());
  }

  removeAttribute(name) {
    const text = this.textWithoutAttribute(name);
    if (text !== this._text) this._outline._setText(this, text, lastEditStart());
  }

  // The line's text without the attribute's tag (its own text when it has none), and in
  // lastEditStart() the characters the two share at their start: removeAttribute's edit, read
  // without making it.
  textWithoutAttribute(name) {
    const tagName = tagOfAttribute(name);
    if (tagName === null || name === 'data-type') return this._text;
    return withoutTag(this._text, this._info, tagName);
  }
}

// The tag name of a "data-" attribute name, or null for any other name; attributeIsTag then
// says whether it is a valid tag name. The last name asked is kept: a command over many lines
// asks the same name of each.
let attributeName = 'data-';
let attributeTag = '';
let attributeIsTag = false;
function tagOfAttribute(name) {
  if (name === attributeName) return attributeTag;
  if (typeof name !== 'string' || !name.startsWith('data-')) return null;
  attributeName = name;
  attributeTag = name.slice(5);
  attributeIsTag = isValidTagName(attributeTag);
  return attributeTag;
}

function clamp(value, low, high) {
  const n = Number.isFinite(value) ? Math.trunc(value) : low;
  return n < low ? low : n > high ? high : n;
}

// ---- Whether an item is in its outline, remembered along a deep branch

// isInOutline walks up every parent, and a change asks it of its item several times (the
// model, the editor, the sidebar), as the style records ask it of every line they answer:
// in an outline thousands of levels deep, each would walk them all. A walk longer than DEEP
// marks every MARK_EVERY-th item it passes with the answer, so a later walk from anywhere
// in that branch stops at a mark soon. The marks are kept by the outline (not here, where
// they would keep a closed document's items) and hold until any links change (linkBefore
// and unlink, which every move, insertion and removal goes through, also into another
// outline; linksChanged for a text read into an outline), which a text change never does.
const DEEP = 64; // parents walked before marks are looked for
const MARK_EVERY = 256; // a mark costs far more than a step, so they are sparse
let linkEpoch = 0;

export function linksChanged() {
  linkEpoch++;
}

// Whether `item`, reached `steps` parents up from where the walk began, hangs from the
// root of `outline`.
export function linkedToRoot(item, outline, steps) {
  for (; item._parent; steps++) {
    if (steps >= DEEP) return deepLinkedToRoot(item, outline);
    item = item._parent;
  }
  return item === outline.root;
}

function deepLinkedToRoot(from, outline) {
  // The first walk since links changed has no marks to look for.
  const fresh = outline._inOutlineEpoch !== linkEpoch;
  if (fresh) {
    outline._inOutlineEpoch = linkEpoch;
    outline._inOutlineMarks = new WeakMap();
  }
  const marks = outline._inOutlineMarks;
  const passed = [];
  let answer;
  let item = from;
  for (let steps = 0; ; steps++) {
    if (!fresh) {
      answer = marks.get(item);
      if (answer !== undefined) break;
    }
    if (!item._parent) {
      answer = item === outline.root;
      break;
    }
    if (steps % MARK_EVERY === 0) passed.push(item);
    item = item._parent;
  }
  for (const p of passed) marks.set(p, answer);
  return answer;
}

// ---- Raw tree links, used by change steps and the reader. They record nothing.

export function linkBefore(parent, item, next) {
  linkEpoch++;
  item._parent = parent;
  if (next) {
    item._next = next;
    item._prev = next._prev;
    if (next._prev) next._prev._next = item;
    else parent._first = item;
    next._prev = item;
  } else {
    item._next = null;
    item._prev = parent._last;
    if (parent._last) parent._last._next = item;
    else parent._first = item;
    parent._last = item;
  }
}

export function unlink(item) {
  const parent = item._parent;
  if (!parent) return;
  linkEpoch++;
  if (item._prev) item._prev._next = item._next;
  else parent._first = item._next;
  if (item._next) item._next._prev = item._prev;
  else parent._last = item._prev;
  item._parent = item._prev = item._next = null;
}

// Top-most of `items`: those with no ancestor among the others, in input order, each once.
// Each ancestor is visited once, however many of the items lie below it.
export function commonAncestors(items) {
  if (items.length < 2) return items.filter(Boolean);
  const set = new Set(items);
  const seen = new Set();
  const covered = new Map(); // an item → whether it has an ancestor in the set
  const result = [];
  const chain = [];
  for (const item of items) {
    if (!item || seen.has(item)) continue;
    seen.add(item);
    let answer = false;
    for (let p = item._parent; p; p = p._parent) {
      if (set.has(p)) {
        answer = true;
        break;
      }
      const known = covered.get(p);
      if (known !== undefined) {
        answer = known;
        break;
      }
      chain.push(p);
    }
    for (const p of chain) covered.set(p, answer);
    chain.length = 0;
    if (!answer) result.push(item);
  }
  return result;
}

// The depth of each item (as Item#depth), each ancestor visited once, however many of the
// items lie below it.
export function depthsOf(items) {
  const ancestorCounts = new Map();
  const tops = new Map(); // an item → the top of its branch
  const chain = [];
  return items.map((item) => {
    let p = item;
    while (p && !ancestorCounts.has(p)) {
      chain.push(p);
      p = p._parent;
    }
    let count = p ? ancestorCounts.get(p) : -1;
    const top = p ? tops.get(p) : chain[chain.length - 1];
    for (let k = chain.length - 1; k >= 0; k--) {
      ancestorCounts.set(chain[k], ++count);
      tops.set(chain[k], top);
    }
    chain.length = 0;
    const depth = ancestorCounts.get(item);
    return top === item._outline.root ? depth : depth + 1;
  });
}
