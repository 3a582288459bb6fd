// CSS selectors over style elements (element.js): parsing, specificity and matching.
//
// Supported: type and universal selectors, #id, .class, attribute selectors with
// = ~= |= ^= $= *= and the "i"/"s" flags, the descendant (" ") and child (">")
// combinators, :not(), :is(), :where() and :root. Sibling combinators and every other
// pseudo-class or pseudo-element parse but never match: elements have no siblings and
// no dynamic state (state comes as attributes instead).

const WHITESPACE = /\s/;
const IDENT_CHAR = /[A-Za-z0-9_\-\u0080-\uffff]/;

class SelectorSyntaxError extends Error {}

class Reader {
  constructor(text) {
    this.text = text;
    this.i = 0;
  }

  peek(offset = 0) {
    return this.text[this.i + offset];
  }

  atEnd() {
    return this.i >= this.text.length;
  }

  skipSpace() {
    const from = this.i;
    while (!this.atEnd() && WHITESPACE.test(this.peek())) this.i++;
    return this.i > from;
  }

  expect(c) {
    if (this.peek() !== c) throw new SelectorSyntaxError(`expected "${c}"`);
    this.i++;
  }

  escape() {
    this.i++; // the backslash
    const hex = /^[0-9a-fA-F]{1,6}/.exec(this.text.slice(this.i));
    if (hex) {
      this.i += hex[0].length;
      if (WHITESPACE.test(this.peek() ?? '')) this.i++;
      const code = parseInt(hex[0], 16);
      return code > 0 && code <= 0x10ffff ? String.fromCodePoint(code) : '\ufffd';
    }
    if (this.atEnd()) throw new SelectorSyntaxError('escape at end');
    return this.text[this.i++];
  }

  ident() {
    let out = '';
    while (!this.atEnd()) {
      const c = this.peek();
      if (c === '\\') out += this.escape();
      else if (IDENT_CHAR.test(c)) out += this.text[this.i++];
      else break;
    }
    if (!out) throw new SelectorSyntaxError('expected a name');
    return out;
  }

  quoted() {
    const quote = this.text[this.i++];
    let out = '';
    while (!this.atEnd() && this.peek() !== quote) {
      out += this.peek() === '\\' ? this.escape() : this.text[this.i++];
    }
    this.expect(quote);
    return out;
  }
}

const ATTRIBUTE_OPERATORS = ['~=', '|=', '^=', '$=', '*=', '='];

function parseAttribute(r) {
  r.expect('[');
  r.skipSpace();
  const name = r.ident().toLowerCase();
  r.skipSpace();
  let op = null;
  let value = '';
  let insensitive = false;
  if (r.peek() !== ']') {
    op = ATTRIBUTE_OPERATORS.find((o) => r.text.startsWith(o, r.i));
    if (!op) throw new SelectorSyntaxError('bad attribute operator');
    r.i += op.length;
    r.skipSpace();
    if (r.peek() === '"' || r.peek() === "'") {
      value = r.quoted();
    } else {
      // Lenient: numbers and other bare words are accepted as values, e.g. [data-priority=1].
      const from = r.i;
      while (!r.atEnd() && !WHITESPACE.test(r.peek()) && r.peek() !== ']') {
        if (r.peek() === '\\') r.escape();
        else r.i++;
      }
      value = r.text.slice(from, r.i).replace(/\\(.)/g, '$1');
      if (!value) throw new SelectorSyntaxError('missing attribute value');
    }
    r.skipSpace();
    if (/[is]/i.test(r.peek() ?? '') && (r.peek(1) === ']' || WHITESPACE.test(r.peek(1) ?? ''))) {
      insensitive = r.peek().toLowerCase() === 'i';
      r.i++;
      r.skipSpace();
    }
  }
  r.expect(']');
  if (insensitive) value = value.toLowerCase();
  return { name, op, value, insensitive };
}

const LIST_PSEUDOS = new Set(['not', 'is', 'where', 'matches']);

function parsePseudo(r, compound) {
  r.expect(':');
  if (r.peek() === ':') {
    r.i++;
    r.ident();
    compound.never = true; // pseudo-elements: nothing to match
    compound.c++;
    return;
  }
  const name = r.ident().toLowerCase();
  if (r.peek() === '(') {
    r.i++;
    const start = r.i;
    let depth = 1;
    while (!r.atEnd() && depth > 0) {
      const c = r.peek();
      if (c === '"' || c === "'") r.quoted();
      else {
        if (c === '(') depth++;
        else if (c === ')') depth--;
        r.i++;
      }
    }
    if (depth !== 0) throw new SelectorSyntaxError('unclosed "("');
    const inner = r.text.slice(start, r.i - 1);
    if (LIST_PSEUDOS.has(name)) {
      const list = parseSelectorList(inner);
      if (list.length === 0) throw new SelectorSyntaxError(`empty :${name}()`);
      const kind = name === 'matches' ? 'is' : name;
      compound.pseudos.push({ kind, list });
      if (kind !== 'where') {
        const s = Math.max(...list.map((x) => x.specificity));
        compound.a += Math.floor(s / 1e8);
        compound.b += Math.floor(s / 1e4) % 1e4;
        compound.c += s % 1e4;
      }
      return;
    }
    compound.never = true;
    compound.b++;
    return;
  }
  if (LEGACY_PSEUDO_ELEMENTS.has(name)) {
    compound.never = true;
    compound.c++;
    return;
  }
  if (name === 'root') compound.pseudos.push({ kind: 'root' });
  else compound.never = true; // :hover, :first-child ...: no such state or siblings here
  compound.b++;
}

const LEGACY_PSEUDO_ELEMENTS = new Set(['before', 'after', 'first-line', 'first-letter']);

function parseCompound(r) {
  const compound = { tag: null, ids: [], classes: [], attrs: [], pseudos: [], never: false, a: 0, b: 0, c: 0, reached: null };
  let any = false;
  if (r.peek() === '*') {
    r.i++;
    any = true;
  } else if (r.peek() === '\\' || IDENT_CHAR.test(r.peek() ?? '')) {
    compound.tag = r.ident().toLowerCase();
    compound.c++;
    any = true;
  }
  for (;;) {
    const c = r.peek();
    if (c === '#') {
      r.i++;
      compound.ids.push(r.ident());
      compound.a++;
    } else if (c === '.') {
      r.i++;
      compound.classes.push(r.ident());
      compound.b++;
    } else if (c === '[') {
      compound.attrs.push(parseAttribute(r));
      compound.b++;
    } else if (c === ':') {
      parsePseudo(r, compound);
    } else {
      break;
    }
    any = true;
  }
  if (!any) throw new SelectorSyntaxError('expected a selector');
  return compound;
}

function parseComplex(text) {
  const r = new Reader(text.trim());
  const compounds = [parseCompound(r)];
  const combinators = [];
  while (!r.atEnd()) {
    const spaced = r.skipSpace();
    let combinator = spaced ? ' ' : null;
    if ('>+~'.includes(r.peek())) {
      combinator = r.text[r.i++];
      r.skipSpace();
    }
    if (r.atEnd()) break;
    if (!combinator) throw new SelectorSyntaxError(`unexpected "${r.peek()}"`);
    combinators.push(combinator);
    compounds.push(parseCompound(r));
  }
  let a = 0, b = 0, c = 0;
  for (const x of compounds) {
    a += x.a;
    b += x.b;
    c += x.c;
  }
  return { text: r.text, compounds, combinators, specificity: a * 1e8 + b * 1e4 + c };
}

// Splits at commas outside (), [] and strings.
function splitList(text) {
  const parts = [];
  let depth = 0, from = 0, quote = null;
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (quote) {
      if (c === '\\') i++;
      else if (c === quote) quote = null;
    } else if (c === '"' || c === "'") quote = c;
    else if (c === '(' || c === '[') depth++;
    else if (c === ')' || c === ']') depth--;
    else if (c === ',' && depth === 0) {
      parts.push(text.slice(from, i));
      from = i + 1;
    }
  }
  parts.push(text.slice(from));
  return parts;
}

// The selectors of a list, each {text, compounds, combinators, specificity}. A selector
// that does not parse is left out (the others of its list still apply).
export function parseSelectorList(text) {
  const selectors = [];
  for (const part of splitList(String(text))) {
    try {
      selectors.push(parseComplex(part));
    } catch (e) {
      if (!(e instanceof SelectorSyntaxError)) throw e;
    }
  }
  return selectors;
}

function matchesAttribute(test, element) {
  let value = element.attribute(test.name);
  if (value === undefined) return false;
  if (test.op === null) return true;
  if (test.insensitive) value = value.toLowerCase();
  const want = test.value;
  switch (test.op) {
    case '=': return value === want;
    case '~=': return want !== '' && !/\s/.test(want) && value.split(/\s+/).includes(want);
    case '|=': return value === want || value.startsWith(want + '-');
    case '^=': return want !== '' && value.startsWith(want);
    case '$=': return want !== '' && value.endsWith(want);
    case '*=': return want !== '' && value.includes(want);
    default: return false;
  }
}

function matchesCompound(compound, element) {
  if (compound.never) return false;
  if (compound.tag !== null && compound.tag !== element.name) return false;
  for (const id of compound.ids) if (element.attribute('id') !== id) return false;
  for (const cls of compound.classes) if (!element.classes.has(cls)) return false;
  for (const attr of compound.attrs) if (!matchesAttribute(attr, element)) return false;
  for (const pseudo of compound.pseudos) {
    if (pseudo.kind === 'root') {
      if (element.parent) return false;
    } else {
      const any = pseudo.list.some((s) => matchesSelector(s, element));
      if (any === (pseudo.kind === 'not')) return false;
    }
  }
  return true;
}

function matchesFrom(selector, index, element) {
  if (!matchesCompound(selector.compounds[index], element)) return false;
  if (index === 0) return true;
  const combinator = selector.combinators[index - 1];
  if (combinator === '>') return !!element.parent && matchesFrom(selector, index - 1, element.parent);
  if (combinator === ' ') return !!element.parent && reaches(selector, index - 1, element.parent);
  return false;
}

// Whether the selector matches from `index` at the element or one of its ancestors. The
// answer is kept per element for the compound at `index` (elements are immutable, ancestors
// included), so the lines of a deep branch walk their shared ancestors once, not once each.
function reaches(selector, index, element) {
  const compound = selector.compounds[index];
  const known = (compound.reached ??= new WeakMap());
  const walked = [];
  let answer = false;
  for (let e = element; e; e = e.parent) {
    const kept = known.get(e);
    if (kept !== undefined) {
      answer = kept;
      break;
    }
    walked.push(e);
    if (matchesFrom(selector, index, e)) {
      answer = true;
      break;
    }
  }
  for (const e of walked) known.set(e, answer);
  return answer;
}

// Whether the selector's compounds up to `index` match at the element (1), plus whether they
// match at the element or one of its ancestors (2).
export function prefixState(selector, index, element) {
  if (matchesFrom(selector, index, element)) return 3;
  return element.parent && reaches(selector, index, element.parent) ? 2 : 0;
}

// Adds to `prefixes` the [selector, index] of each compound of the selector that a combinator
// follows, its own and those of the selectors in its :is(), :not() and :where(), and to
// `attributes` the names of the attributes its compounds test ("id" and "class" among them).
// Whether an element matches the selector depends on its ancestors only through the
// prefixStates of those prefixes at its parent.
export function addSelectorShape(selector, prefixes, attributes) {
  const { compounds } = selector;
  for (let index = 0; index < compounds.length; index++) {
    const compound = compounds[index];
    if (compound.ids.length > 0) attributes.add('id');
    if (compound.classes.length > 0) attributes.add('class');
    for (const test of compound.attrs) attributes.add(test.name);
    for (const pseudo of compound.pseudos) {
      for (const inner of pseudo.list ?? []) addSelectorShape(inner, prefixes, attributes);
    }
    if (index < compounds.length - 1) prefixes.push([selector, index]);
  }
}

export function matchesSelector(selector, element) {
  return matchesFrom(selector, selector.compounds.length - 1, element);
}

// The element name a selector's subject must have, or null for any.
export function subjectTag(selector) {
  return selector.compounds[selector.compounds.length - 1].tag;
}
