// The script StyleSheet: one compiled sheet, asked by the host and the editor for the key
// path of an element and for the computed style of a key path.
//
// Key paths. An element's key path lists, for the element and each element it inherits
// from (outermost first, joined by ">"), the element name and the indexes of the rules
// that match it in cascade order: "editor:0>item:5.9>run:12". A computed style depends on
// nothing else, so elements that match the same rules share one key path however their
// attributes differ (two tasks with different due dates and no rule about the date have
// the same path), and the host's cache of converted styles stays small. Key paths belong
// to the sheet that made them.
//
// Computed styles are plain objects in the host's value forms (values.js), with inherited
// properties filled in, frozen and cached per key path.
//
// Nothing here throws to its caller. A text that does not compile leaves `error` set and
// the sheet working with the base sheet carried in the script.

import { compileLess } from './less-compiler.js';
import { RuleSet } from './rule-set.js';
import { StyleElement } from './element.js';
import { BASE_STYLE_SHEET } from './base-sheet.js';
import { DEFAULT_FONT_SIZE } from './values.js';

const SEGMENT = /^([a-z0-9_-]*)(?::(\d+(?:\.\d+)*))?$/;

function errorOf(e) {
  return { message: String(e?.message ?? e), line: null, column: null };
}

let unclassed = 0;

const fallbackRuleSets = new Map(); // font size → RuleSet of the carried base sheet

// The carried base sheet at the font size the host put into the text it gave us.
function fallbackRules(text) {
  const match = /@user-font-size\s*:\s*(\d+(?:\.\d+)?)/.exec(typeof text === 'string' ? text : '');
  const size = match ? match[1] : String(DEFAULT_FONT_SIZE);
  let rules = fallbackRuleSets.get(size);
  if (!rules) {
    const compiled = compileLess(BASE_STYLE_SHEET.replaceAll('$USER_FONT_SIZE', size));
    rules = new RuleSet(compiled.css ?? '');
    fallbackRuleSets.set(size, rules);
  }
  return rules;
}

export class StyleSheet {
  #rules;
  #elementKeyPaths = new WeakMap();
  #styles = new Map();

  // lessText: the complete sheet (the base sheet, then the user's sheet), with
  // "$USER_FONT_SIZE" already replaced.
  constructor(lessText) {
    // {message, line, column} of the compile error (line and column from 1, in lessText,
    // null when unknown), or null when the text compiled.
    this.error = null;
    let rules = null;
    try {
      const compiled = typeof lessText === 'string' ? compileLess(lessText)
        : { error: errorOf('the style sheet text is not a string') };
      if (compiled.error) this.error = compiled.error;
      else rules = new RuleSet(compiled.css);
    } catch (e) {
      this.error = errorOf(e);
    }
    if (!rules) {
      try {
        rules = fallbackRules(lessText);
      } catch {
        rules = new RuleSet('');
      }
    }
    this.#rules = rules;
  }

  // True when the sheet answers with the carried base sheet because lessText did not compile.
  get isFallback() {
    return this.error !== null;
  }

  // element: "window", "sidebar", "searchbar", "editor", a StyleElement or a description
  // {name, attributes, parent}. Always a string.
  getComputedStyleKeyPathForElement(element) {
    try {
      return this.#keyPath(StyleElement.from(element));
    } catch {
      return '';
    }
  }

  // A name for what the element, as the parent of others, decides of the rules that match
  // them and their descendants: elements with one name are interchangeable as parents, so a
  // line nested deep can share its element with lines alike under other ancestors alike.
  parentClassOf(element) {
    try {
      return this.#rules.parentClass(StyleElement.from(element));
    } catch {
      return `\u0000${++unclassed}`; // a class of its own: shared with no other element
    }
  }

  // Whether a selector of the sheet tests the attribute (a lowercase name).
  testsAttribute(name) {
    return this.#rules.testedAttributes.has(name);
  }

  // The computed style of a key path of this sheet; null for text that is no such key path.
  getComputedStyleForKeyPath(keyPath) {
    try {
      return this.#style(String(keyPath));
    } catch {
      return null;
    }
  }

  getComputedStyleForElement(element) {
    return this.getComputedStyleForKeyPath(this.getComputedStyleKeyPathForElement(element));
  }

  #keyPath(element) {
    let path = this.#elementKeyPaths.get(element);
    if (path !== undefined) return path;
    const indexes = this.#rules.match(element);
    const name = element.name.replace(/[^a-z0-9_-]/g, '_');
    const own = indexes.length > 0 ? `${name}:${indexes.join('.')}` : name;
    const parent = element.inheritanceParent;
    path = parent ? `${this.#keyPath(parent)}>${own}` : own;
    this.#elementKeyPaths.set(element, path);
    return path;
  }

  #style(path) {
    const cached = this.#styles.get(path);
    if (cached !== undefined) return cached;
    const split = path.lastIndexOf('>');
    const segment = SEGMENT.exec(path.slice(split + 1));
    if (!segment) return null;
    const indexes = segment[2] ? segment[2].split('.').map(Number) : [];
    if (indexes.some((i) => i >= this.#rules.rules.length)) return null;
    let parent = null;
    let rootFontSize;
    if (split >= 0) {
      parent = this.#style(path.slice(0, split));
      if (!parent) return null;
      const root = path.indexOf('>');
      rootFontSize = this.#style(path.slice(0, root))?.['font-size'];
    }
    const style = this.#rules.compute(indexes, parent, rootFontSize);
    this.#styles.set(path, style);
    return style;
  }
}
