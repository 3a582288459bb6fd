// Style records of displayed lines, in the flat form the native text storage reads:
//
//   id, type, indentLevel, styleKeyPath, runCount, then per run: styleKeyPath, link, length
//
// An item's style element nests in its ancestors' elements, as the outline does. Elements
// are cached per item with a signature of what they were built from (attributes, level,
// folding, filter context, hover, the day for due marks, the parent's element), so the sheet's
// own per-element caches keep working across calls, and run key paths are cached on the
// line's entry.

import { itemStyleElement, runStyleElement, EDITOR_ELEMENT } from '../style/item-elements.js';
import { DateTime } from '../dates/datetime.js';
import { lineRuns } from './runs.js';

const parseDate = (text) => DateTime.parse(text);

export function attributesOf(item) {
  const info = item.lineInfo;
  const attributes = new Map([['data-type', info.type]]);
  for (const tag of info.tags) {
    const name = `data-${tag.name}`;
    if (!attributes.has(name)) attributes.set(name, tag.value);
  }
  return attributes;
}

function attributesKey(item) {
  const info = item.lineInfo;
  let key = info.type;
  for (const tag of info.tags) key += `\u0000${tag.name}\u0001${tag.value}`;
  return key;
}

export class StyleRecords {
  constructor(editor) {
    this.editor = editor;
    this.entries = new WeakMap(); // item → { key, parent, element, runPaths }
    this.sheet = null;
  }

  setSheet(sheet) {
    this.sheet = sheet ?? null;
    this.entries = new WeakMap();
  }

  // After a text change: forgets the item's element when its attributes changed, so that
  // its descendants' lines (whose elements nest in it) must be restyled. Answers whether.
  forgetIfAttributesChanged(item) {
    const entry = this.entries.get(item);
    if (!entry || entry.attributes === attributesKey(item)) return false;
    this.entries.delete(item);
    return true;
  }

  elementOf(item, day) {
    const outline = this.editor.outline;
    if (!item || item === outline.root || !item._parent) return EDITOR_ELEMENT;
    const display = this.editor.display;
    const parent = this.elementOf(item._parent, day);
    const node = this.editor.lines.nodeOf(item);
    const level = node ? node.level : null;
    const collapsed = display.isCollapsed(item);
    const context = display.context?.has(item) ?? false;
    const hover = (this.editor.hover.item === item ? 1 : 0) | (this.editor.hover.handle === item ? 2 : 0);
    const attributes = attributesKey(item);
    const entry = this.entries.get(item);
    if (entry && entry.parent === parent && entry.attributes === attributes && entry.level === level &&
      entry.collapsed === collapsed && entry.context === context && entry.day === day && entry.hover === hover) {
      return entry.element;
    }
    const map = attributesOf(item);
    if (hover & 1) map.set('hover', '');
    if (hover & 2) map.set('handle-hover', '');
    const element = itemStyleElement(map, { parent, depth: level, collapsed, context, parseDate });
    this.entries.set(item, { parent, attributes, level, collapsed, context, day, hover, element, runPaths: new Map() });
    return element;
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
    const day = new Date().toDateString();
    for (const id of list) {
      try {
        this.#append(out, String(id), day);
      } catch (error) {
        console.error(`style record for ${id} failed: ${error?.message ?? error}`);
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
    const element = this.elementOf(item, day);
    const entry = this.entries.get(item);
    const runs = lineRuns(item._text, item.lineInfo);
    out.push(id, item.type, node.level, this.keyPath(element), runs.length);
    for (const run of runs) {
      const tagName = run.tag ? run.tag.name : '';
      const tagValue = run.tag ? run.tag.value : '';
      const cacheKey = `${run.kinds.join(' ')}\u0000${tagName}\u0001${tagValue}\u0002${run.link ?? ''}`;
      let path = entry.runPaths.get(cacheKey);
      if (path === undefined) {
        const attributes = {};
        if (run.tag) {
          attributes['data-tag'] = tagName;
          attributes['data-value'] = tagValue;
        }
        if (run.link) attributes['data-link'] = run.link;
        path = this.keyPath(runStyleElement(element, run.kinds, attributes));
        entry.runPaths.set(cacheKey, path);
      }
      out.push(path, run.link ?? '', run.length);
    }
  }
}
