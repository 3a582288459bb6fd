// Style elements: what the style sheet matches its rules against.
//
// An element has a name, string attributes and a parent, like an element of a document:
//
//   window, sidebar, searchbar, editor      top-level elements (the host names them by string)
//   editor > item > ... > item              an item line; its ancestor items come between
//   editor > ... > item > run               a run of text inside an item line
//
// Selectors see the whole chain: `item[data-type=project] > item` matches the children of a
// project, `item[data-done] run.tag` the tags inside a done item's branch. Inheritance follows
// the chain too, with one exception: an item line inherits from the nearest ancestor that is
// not an item (the editor), never from its parent item, so that a project's bold title does
// not turn its whole branch bold. Rules that should reach a branch say so with a combinator.
//
// Elements are immutable: the sheet caches what it learns about an element object, so
// the editor script can build an item's element once and hand it to its children as parent.

export class StyleElement {
  // attributes: a plain object or a Map of name → value. Names compare case-insensitively.
  // A value true, a number or a string is kept as a string (true → ""); false, null and
  // undefined leave the attribute out. parent: a StyleElement, an element description,
  // an element name, or null.
  constructor(name, attributes = null, parent = null, owned = null) {
    this.name = String(name ?? '').toLowerCase();
    const map = owned === OWNED ? attributes : addAttributes(new Map(), attributes);
    this.attributes = map;
    const cls = map.get('class');
    this.classes = cls ? new Set(cls.split(/\s+/).filter(Boolean)) : NO_CLASSES;
    this.parent = parent === null || parent === undefined ? null : StyleElement.from(parent);
    // The element this one inherits computed values from (see above): found once, from the
    // parent's, so that a line nested ever so deep costs no walk up its ancestors.
    const p = this.parent;
    this.inheritanceParent = this.name === 'item' && p !== null && p.name === 'item' ? p.inheritanceParent : p;
    Object.freeze(this);
  }

  attribute(name) {
    return this.attributes.get(name);
  }

  // Any value the host or a script may pass: a StyleElement, a description
  // {name, attributes, parent} (parent may again be any of these), or an element name.
  static from(value) {
    if (value instanceof StyleElement) return value;
    if (value && typeof value === 'object') {
      return new StyleElement(value.name, value.attributes, value.parent ?? null);
    }
    if (typeof value === 'string') return StyleElement.named(value);
    return new StyleElement(value === undefined || value === null ? '' : String(value));
  }

  // One shared element per top-level name ("editor", "window", ...).
  static named(name) {
    const key = String(name).toLowerCase();
    let element = NAMED.get(key);
    if (!element) {
      element = new StyleElement(key);
      NAMED.set(key, element);
    }
    return element;
  }
}

const NAMED = new Map();
const NO_CLASSES = new Set();

// Passed as the constructor's fourth argument, says that `attributes` is a Map made by
// addAttributes and handed over, so that it is kept without a copy.
export const OWNED = Symbol('owned attributes');

// Adds attributes (a plain object or a Map) to a Map the way elements keep them, and
// answers the Map.
export function addAttributes(map, attributes) {
  const entries = attributes instanceof Map ? attributes.entries()
    : attributes && typeof attributes === 'object' ? Object.entries(attributes) : [];
  for (const [key, value] of entries) {
    if (value === false || value === null || value === undefined) continue;
    map.set(String(key).toLowerCase(), value === true ? '' : String(value));
  }
  return map;
}
