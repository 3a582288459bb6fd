// The rules of one compiled sheet and the cascade over them.
//
// match(element) answers the rules whose selectors match the element, in cascade order
// (specificity, then source order). Two elements with the same answer have the same
// declared values, so that list, together with the lists of the elements the element
// inherits from, is all a computed style depends on: it is what key paths are made of.

import { parseCss } from './css-parser.js';
import { parseSelectorList, matchesSelector, subjectTag, addSelectorShape, prefixState } from './selector.js';
import { INHERITED, DEFAULT_FONT_SIZE, computeValue } from './values.js';

export class RuleSet {
  constructor(css) {
    this.rules = [];
    this.byTag = new Map(); // subject element name (or "*") → [{rule index, selector}] in source order
    this.ancestorPrefixes = []; // see parentClass
    this.testedAttributes = new Set();
    for (const { selectorText, declarations } of parseCss(css)) {
      const selectors = parseSelectorList(selectorText);
      if (selectors.length === 0 || declarations.length === 0) continue;
      const index = this.rules.length;
      this.rules.push({ selectorText, declarations });
      for (const selector of selectors) {
        const tag = subjectTag(selector) ?? '*';
        if (!this.byTag.has(tag)) this.byTag.set(tag, []);
        this.byTag.get(tag).push({ index, selector });
        addSelectorShape(selector, this.ancestorPrefixes, this.testedAttributes);
      }
    }
  }

  // Indexes of the matching rules, least important first.
  match(element) {
    const found = new Map(); // rule index → highest matching specificity
    for (const tag of [element.name, '*']) {
      for (const { index, selector } of this.byTag.get(tag) ?? []) {
        if ((found.get(index) ?? -1) < selector.specificity && matchesSelector(selector, element)) {
          found.set(index, selector.specificity);
        }
      }
    }
    return [...found.keys()].sort((a, b) => found.get(a) - found.get(b) || a - b);
  }

  // What an element, as a parent, decides of the rules that match its children and their
  // descendants, as a string: elements with one string are interchangeable as parents (a
  // selector sees an element's ancestors only through the prefixes that end before its
  // combinators, and items do not inherit from their parent items).
  parentClass(element) {
    let state = '';
    for (const [selector, index] of this.ancestorPrefixes) state += prefixState(selector, index, element);
    return state;
  }

  // The computed style of an element whose matching rules are `indexes`, given the computed
  // style of the element it inherits from (null for a top-level element) and the font size of
  // the outermost element of its chain (for rem).
  compute(indexes, parent, rootFontSize) {
    const normal = new Map();
    const important = new Map();
    for (const index of indexes) {
      const rule = this.rules[index];
      if (!rule) continue;
      for (const d of rule.declarations) (d.important ? important : normal).set(d.name, d.value);
    }
    for (const [name, value] of important) normal.set(name, value);

    const style = {};
    if (parent) for (const name of INHERITED) if (name in parent) style[name] = parent[name];
    const parentFontSize = parent?.['font-size'] ?? DEFAULT_FONT_SIZE;
    const context = {
      parentFontSize,
      fontSize: parentFontSize,
      rootFontSize: rootFontSize ?? parentFontSize,
      color: style.color ?? null,
    };
    // Font size and colour first: other values may be given in em or as currentColor.
    const order = [...normal.keys()].sort((a, b) => rank(a) - rank(b));
    for (const name of order) {
      const text = normal.get(name);
      const keyword = text.toLowerCase();
      if (keyword === 'inherit' || (keyword === 'unset' && INHERITED.has(name))) {
        if (parent && name in parent) style[name] = parent[name];
        else delete style[name];
      } else if (keyword === 'initial' || keyword === 'unset') {
        delete style[name];
      } else {
        const value = computeValue(name, text, context);
        if (value === undefined) delete style[name];
        else style[name] = value;
      }
      if (name === 'font-size') context.fontSize = style['font-size'] ?? parentFontSize;
      if (name === 'color') context.color = style.color ?? null;
    }
    for (const value of Object.values(style)) if (Array.isArray(value)) Object.freeze(value);
    return Object.freeze(style);
  }
}

const rank = (name) => (name === 'font-size' ? 0 : name === 'color' ? 1 : 2);
