// Style records of displayed lines, in the flat form the native text storage reads:
//
//   id, type, indentLevel, styleKeyPath, runCount, then per run: styleKeyPath, link, length
//
// An item's style element nests in its ancestors' elements, as the outline does. Elements
// are cached per item with a signature of what they were built from (attributes, level,
// folding, filter context, the day for due marks, the parent's element), so the sheet's
// own per-element caches keep working across calls, and run key paths are cached per
// element. Items whose elements would be equal (the same attributes under the same parent
// element, or under parents the sheet cannot tell apart) share one element object, so the
// sheet matches its rules once per distinct element instead of once per item: in a large
// outline most lines repeat a few shapes.
// The pointer over a line (hover) gives that line a variant of its element; its children
// nest in the plain one, so hovering restyles the one line only.

import { itemStyleElement, runStyleElement, dueState, EDITOR_ELEMENT } from '../style/item-elements.js';
import { DateTime } from '../dates/datetime.js';
import { today } from '../dates/today.js';
import { kindsOf, packedRuns } from './runs.js';
import { reportError } from '../app/report.js';
import { scanLine, scannedTag, scannedTagCount, scannedTagName, scannedTagValue, typeOfCode } from '../format/line.js';

const parseDate = (text) => DateTime.parse(text);

// The elements kept for the children of one parent (or class of parents) at most: past it they
// are made again as asked (a tag value typed a character at a time makes one per character).
const SHARED_LIMIT = 4096;

export function attributesOf(item) {
  const info = item.lineInfo;
  const attributes = new Map([['data-type', info.type]]);
  for (const tag of info.tags) {
    const name = `data-${tag.name}`;
    if (!attributes.has(name)) attributes.set(name, tag.value);
  }
  return attributes;
}

// A line's type and tags as one string, kept on its parse when it has one. A line without
// one (an ancestor of the lines shown, which no record reads) is scanned for them without
// making one: the records of the deepest lines of a deep outline would otherwise keep a parse
// of every ancestor.
function attributesKey(item) {
  const info = item._info;
  if (info === null) return scannedKey(item._text);
  let key = info.styleKey;
  if (key === undefined) {
    const tags = info.tags;
    for (let k = 0; k < tags.length; k++) {
      keyNames[k] = tags[k].name;
      keyValues[k] = tags[k].value;
    }
    info.styleKey = key = sharedKey(info.type, tags.length);
  }
  return key;
}

function scannedKey(text) {
  const type = typeOfCode(scanLine(text, 0, text.length));
  const count = scannedTagCount();
  for (let k = 0; k < count; k++) {
    keyNames[k] = scannedTagName(text, k);
    keyValues[k] = scannedTagValue(text, k);
  }
  return sharedKey(type, count);
}

// Whether the item's line has a "due" tag, read as attributesKey reads its tags. A line without
// "@due" (most ancestors of a deep line, just scanned for their key) is not scanned again.
function hasDueTag(item) {
  const info = item._info;
  if (info !== null) return info.findTag('due') !== undefined;
  const text = item._text;
  if (!text.includes('@due')) return false;
  scanLine(text, 0, text.length);
  return scannedTag(text, 'due') !== -1;
}

// The attributes keys, one string for each: found through the line's type, then each tag's
// name and value (strings the parse and the scan share, format/line.js, so that looking them up
// hashes nothing anew), where a key joined for every line would be a string of its own, hashed
// again where it is looked up. A node: { key, next: null or tag name → (value → node) }. Past
// SHARED_KEYS keys the table starts again.
const SHARED_KEYS = 4096;
let sharedKeys = new Map(); // type → node
let sharedKeyCount = 0;
// The names and values of the line's tags, in order, for sharedKey.
const keyNames = [];
const keyValues = [];

function sharedKey(type, count) {
  if (count === 0) return type;
  let node = sharedKeys.get(type);
  if (node === undefined) sharedKeys.set(type, (node = { key: type, next: null }));
  for (let k = 0; k < count; k++) {
    const name = keyNames[k];
    const value = keyValues[k];
    if (node.next === null) node.next = new Map();
    let values = node.next.get(name);
    if (values === undefined) node.next.set(name, (values = new Map()));
    let next = values.get(value);
    if (next === undefined) {
      if (++sharedKeyCount > SHARED_KEYS) {
        sharedKeys = new Map();
        sharedKeyCount = 0;
        return joinedKey(type, count);
      }
      values.set(value, (next = { key: `${node.key}\u0000${name}\u0001${value}`, next: null }));
    }
    node = next;
  }
  return node.key;
}

function joinedKey(type, count) {
  let key = type;
  for (let k = 0; k < count; k++) key += `\u0000${keyNames[k]}\u0001${keyValues[k]}`;
  return key;
}

// An editor's entries, item → entry, kept on the items themselves (item._style, the entry
// naming the table it belongs to): a field read and written in place, where a weak map pays an
// insertion and the collector's weak-table work per item, a large part of styling the deepest
// lines of a chain 100,000 deep. One editor of an outline keeps its entries there; the
// outline's further windows keep theirs in weak maps (see StyleRecords#newEntries). Entries of
// an earlier sheet stay on their items until replaced: one per item at most.
class ItemEntries {
  get(item) {
    const entry = item._style;
    return entry !== null && entry.table === this ? entry : undefined;
  }

  set(item, entry) {
    entry.table = this;
    item._style = entry;
  }

  delete(item) {
    if (this.get(item) !== undefined) item._style = null;
  }
}

export class StyleRecords {
  constructor(editor) {
    this.editor = editor;
    this.entries = this.#newEntries(); // item → { signature…, element, hovered, hoverBits }
    this.runPaths = new WeakMap(); // line element → Map of run key → key path
    this.sheet = null;
    this.#forgetShared();
  }

  setSheet(sheet) {
    this.sheet = sheet ?? null;
    this.entries = this.#newEntries();
    this.runPaths = new WeakMap();
    this.#forgetShared();
  }

  // The entries on the items when no other editor of the outline keeps its own there.
  #newEntries() {
    const outline = this.editor.outline;
    if (outline._styleEntriesOwner !== null && outline._styleEntriesOwner !== this) return new WeakMap();
    outline._styleEntriesOwner = this;
    return new ItemEntries();
  }

  // The editor is done with: another editor of the outline may keep its entries on the items.
  release() {
    const outline = this.editor.outline;
    if (outline._styleEntriesOwner === this) outline._styleEntriesOwner = null;
    this.entries = new WeakMap();
  }

  #forgetShared() {
    this.shared = new WeakMap(); // parent (an element, or its class) → Map of key → the element
    // With a sheet that names them: parent element → its class, and class name → class.
    this.classOf = new WeakMap();
    this.classes = new Map();
    const sheet = this.sheet;
    this.byClass = typeof sheet?.parentClassOf === 'function' && typeof sheet.testsAttribute === 'function';
    // Lines that differ in their depth alone match alike unless a selector tests it.
    this.keepsDepth = !this.byClass || sheet.testsAttribute('depth');
  }

  // After a text change: forgets the item's element when its attributes changed, so that
  // its descendants' lines (whose elements nest in it) must be restyled. Answers whether.
  forgetIfAttributesChanged(item) {
    const entry = this.entries.get(item);
    if (!entry || entry.attributes === attributesKey(item)) return false;
    this.entries.delete(item);
    return true;
  }

  // Has the item's element built again when it is next asked for.
  forget(item) {
    this.entries.delete(item);
  }

  // Forgets the elements of the items of a branch, at most `budget` items; answers the
  // budget left, below 0 when it ran out.
  forgetBranch(item, budget) {
    const entries = this.entries;
    let at = item;
    for (;;) {
      if (--budget < 0) return budget;
      entries.delete(at);
      if (at._first) {
        at = at._first;
        continue;
      }
      while (at !== item && !at._next) at = at._parent;
      if (at === item) return budget;
      at = at._next;
    }
  }

  // The element of an item's line: its plain element, or with the pointer over the line or
  // its handle, a variant that says so.
  elementOf(item, day) {
    const element = this.#plainElementOf(item, day);
    if (element === EDITOR_ELEMENT) return element;
    const hover = (this.editor.hover.item === item ? 1 : 0) | (this.editor.hover.handle === item ? 2 : 0);
    if (hover === 0) return element;
    const entry = this.entries.get(item);
    if (entry.hovered && entry.hoverBits === hover) return entry.hovered;
    const map = attributesOf(item);
    if (hover & 1) map.set('hover', '');
    if (hover & 2) map.set('handle-hover', '');
    const { parent, level: depth, collapsed, context } = entry;
    entry.hovered = itemStyleElement(map, { parent, depth, collapsed, context, parseDate });
    entry.hoverBits = hover;
    return entry.hovered;
  }

  // An item's element nests in its ancestors' elements: the ancestors not checked since the
  // display last changed are checked first, outermost first, without recursion (an outline
  // may nest deeper than the stack goes).
  #plainElementOf(item, day) {
    const root = this.editor.outline.root;
    const version = this.editor.display.version;
    const chain = [];
    let top = item;
    for (; top && top !== root && top._parent; top = top._parent) {
      const entry = this.entries.get(top);
      if (entry && entry.version === version && entry.day === day) break;
      chain.push(top);
    }
    let element = top && top !== root && top._parent ? this.entries.get(top).element : EDITOR_ELEMENT;
    const now = chain.length > 0 ? new Date() : null; // one moment for the whole chain's due marks
    for (let k = chain.length - 1; k >= 0; k--) element = this.#check(chain[k], element, day, version, now);
    return element;
  }

  // The element of an item whose parent's element is `parent`: its entry's when that was
  // built from the same things.
  #check(item, parent, day, version, now) {
    const display = this.editor.display;
    const node = this.editor.lines.nodeOf(item);
    const level = node ? node.level : null;
    // Folding means something for shown lines only (an item above a hoist may be folded).
    const collapsed = level !== null && display.isCollapsed(item);
    const context = display.isContext(item);
    const attributes = attributesKey(item);
    const entry = this.entries.get(item);
    if (entry && entry.parent === parent && entry.attributes === attributes && entry.level === level &&
      entry.collapsed === collapsed && entry.context === context && entry.day === day) {
      entry.version = version;
      return entry.element;
    }
    const element = this.#shared(item, attributes, parent, level, collapsed, context, now);
    this.entries.set(item, { parent, attributes, level, collapsed, context, day, version, element, hovered: null, hoverBits: 0, table: null });
    return element;
  }

  // The element of an item line built from these things, shared by every line built alike
  // (elements are immutable, and equal ones match the same rules): built on the first ask.
  // With a sheet that names the classes of parents, lines alike under parents of one class
  // share it too: in an outline nested deep, the ancestors of its deepest lines take a few
  // elements, not one each.
  #shared(item, attributes, parent, depth, collapsed, context, now) {
    const holder = this.byClass ? this.#classOf(parent) : parent;
    let siblings = this.shared.get(holder); // attributes key → the rest of the key → element
    if (!siblings || siblings.size >= SHARED_LIMIT) this.shared.set(holder, (siblings = new Map()));
    let alike = siblings.get(attributes);
    if (!alike) siblings.set(attributes, (alike = new Map()));
    // The options of dueState and itemStyleElement, made only when one is called.
    let options = null;
    // The due mark is the one part of an element that its attributes key does not hold.
    let due = null;
    if (hasDueTag(item)) {
      options = { parent, depth, collapsed, context, parseDate, now };
      due = dueState(attributesOf(item), options);
    }
    const flags = (collapsed ? 1 : 0) + (context ? 2 : 0);
    const rest = due === null && !this.keepsDepth ? flags : `${this.keepsDepth ? depth : ''}\u0002${flags}${due ?? ''}`;
    let element = alike.get(rest);
    if (!element) {
      if (alike.size >= SHARED_LIMIT) alike.clear();
      alike.set(rest, (element = itemStyleElement(attributesOf(item), options ?? { parent, depth, collapsed, context, parseDate, now })));
    }
    return element;
  }

  // The class of a parent element, one object per class name.
  #classOf(element) {
    let found = this.classOf.get(element);
    if (found === undefined) {
      const name = this.sheet.parentClassOf(element);
      found = this.classes.get(name);
      if (found === undefined) this.classes.set(name, (found = { name }));
      this.classOf.set(element, found);
    }
    return found;
  }

  keyPath(element) {
    const sheet = this.sheet;
    if (!sheet || typeof sheet.getComputedStyleKeyPathForElement !== 'function') return '';
    const path = sheet.getComputedStyleKeyPathForElement(element);
    return typeof path === 'string' ? path : '';
  }

  // The flat records of the given ids (unknown or hidden ids get a plain record).
  recordsFor(ids) {
    const out = [];
    const list = Array.isArray(ids) ? ids : [];
    const day = today();
    for (const id of list) {
      try {
        this.#append(out, String(id), day);
      } catch (error) {
        reportError(`style record for ${id} failed`, error);
        out.push(String(id), 'note', 1, '', 0);
      }
    }
    return out;
  }

  #append(out, id, day) {
    const item = this.editor.outline.getItemForID(id);
    const node = item && this.editor.lines.nodeOf(item);
    if (!node) {
      out.push(id, item ? item.type : 'note', 1, this.keyPath(EDITOR_ELEMENT), 0);
      return;
    }
    this.#appendShown(out, id, item, node, day);
  }

  // Whether a shown line's record would differ from the one last answered for it, its text
  // and level being the same: the line remembers the element it was answered with, and an
  // element is rebuilt whenever anything it depends on changed (Display.rebuild asks).
  answerChanged(node, day = today()) {
    return node.answered !== undefined && node.answered !== this.elementOf(node.item, day);
  }

  #appendShown(out, id, item, node, day) {
    const element = this.elementOf(item, day);
    node.answered = element;
    this.editor.lines.noteAnswered(node);
    let runPaths = this.runPaths.get(element);
    if (!runPaths) this.runPaths.set(element, (runPaths = new Map()));
    const { count, data, tags, links } = packedRuns(item._text, item.lineInfo);
    out.push(id, item.type, node.level, this.keyPath(element), count);
    // A long line repeats a few runs (a tag, the text between): a run like one of the two before
    // it takes its path, with no key made and looked up.
    let last = -1;
    let lastPath = '';
    let before = -1;
    let beforePath = '';
    for (let k = 0; k < 4 * count; k += 4) {
      const link = data[k + 2] === 0 ? null : links[data[k + 2] - 1];
      let path;
      if (last !== -1 && sameRunKey(data, k, last, tags, links)) path = lastPath;
      else if (before !== -1 && sameRunKey(data, k, before, tags, links)) path = beforePath;
      else path = this.#runPath(runPaths, element, data[k], data[k + 1] === 0 ? null : tags[data[k + 1] - 1], link);
      out.push(path, link ?? '', data[k + 3]);
      before = last;
      beforePath = lastPath;
      last = k;
      lastPath = path;
    }
  }

  #runPath(runPaths, element, bits, tag, link) {
    const tagName = tag ? tag.name : '';
    const tagValue = tag ? tag.value : '';
    const cacheKey = `${bits}\u0000${tagName}\u0001${tagValue}\u0002${link ?? ''}`;
    let path = runPaths.get(cacheKey);
    if (path === undefined) {
      const attributes = {};
      if (tag) {
        attributes['data-tag'] = tagName;
        attributes['data-value'] = tagValue;
      }
      if (link) attributes['data-link'] = link;
      path = this.keyPath(runStyleElement(element, kindsOf(bits), attributes));
      runPaths.set(cacheKey, path);
    }
    return path;
  }
}

// Whether the runs at j and k of packedRuns' data have the same key path: the same kinds, tag
// name and value, and link (a tag's name is never empty, nor is a link).
function sameRunKey(data, j, k, tags, links) {
  if (data[j] !== data[k]) return false;
  const lj = data[j + 2];
  const lk = data[k + 2];
  if (lj !== lk && (lj === 0 || lk === 0 || links[lj - 1] !== links[lk - 1])) return false;
  const tj = data[j + 1];
  const tk = data[k + 1];
  if (tj === tk) return true;
  if (tj === 0 || tk === 0) return false;
  const x = tags[tj - 1];
  const y = tags[tk - 1];
  return x.name === y.name && x.value === y.value;
}
