// Parses an item-path query into a syntax tree and the labelled spans the search bar
// colours. Never throws: a syntax error ends parsing and is reported with its offset.
//
// Syntax tree:
//   query  { kind: "set", op: "union" | "intersect" | "except", left, right }
//        | { kind: "path", absolute, steps: [step] }
//   step   { separator: "/" | "//", axis, type, predicate, filters: [filter] }
//   filter { kind: "slice", start, end, index } | { kind: "predicate", expr }
//   expr   { kind: "or" | "and", items } | { kind: "not", expr }
//        | { kind: "has", attribute } | { kind: "compare", attribute, relation, modifiers, value, offset }
// attribute is a lower-case built-in ("text", "type", "id", "level") as { builtin }
// or a tag as { tag }; a comparison without one compares the text.

import { tokenize } from './tokenizer.js';
import { DateTime } from '../dates/datetime.js';
import { compilePattern, PatternError } from './pattern.js';

export const AXES = new Set(['ancestor-or-self', 'ancestor', 'parent', 'self', 'child', 'descendant-or-self',
  'descendant', 'following-sibling', 'preceding-sibling', 'following', 'preceding']);
export const TYPES = new Set(['project', 'task', 'note']);
const SET_OPERATORS = new Set(['union', 'intersect', 'except']);
const BOOLEANS = new Set(['and', 'or', 'not']);
const AND = new Set(['and']);
const OR = new Set(['or']);
const NOT = new Set(['not']);
const RELATION_WORDS = new Set(['contains', 'beginswith', 'endswith', 'matches']);
const BUILTINS = new Set(['text', 'type', 'id', 'level']);
const MODIFIERS = new Set(['i', 's', 'n', 'd', 'l']);
const SLICE = /^(?:(-?\d+)|(-?\d+)?:(-?\d+)?)$/;
const NUMBER = /^\s*[+-]?(?:\d+(?:\.\d*)?|\.\d+)(?:e[+-]?\d+)?\s*$/i;

// Span labels: the five structural ones are coloured by the search bar; the others
// keep the text colour.
export const Label = Object.freeze({
  SET: 'keyword.set',
  BOOLEAN: 'keyword.boolean',
  RELATION: 'keyword.operator.relation',
  MODIFIER: 'keyword.operator.modifier',
  AXIS: 'entity.other.axis',
  TYPE: 'entity.name.type',
  TAG: 'entity.other.tag',
  ATTRIBUTE: 'entity.other.attribute-name',
  QUOTED: 'string.quoted',
  UNQUOTED: 'string.unquoted',
  SLICE: 'constant.other.slice',
  PUNCTUATION: 'punctuation',
});

export const isNumberText = (text) => NUMBER.test(text);

class QuerySyntaxError {
  constructor(offset, message) {
    this.offset = offset;
    this.message = message;
  }
}

const lower = (token) => token.text.toLowerCase();
const quote = (text) => `"${text}"`;

class Parser {
  constructor(text) {
    this.text = text;
    this.tokens = tokenize(text);
    this.pos = 0;
    this.keywords = [];
  }

  peek(ahead = 0) {
    return this.tokens[Math.min(this.pos + ahead, this.tokens.length - 1)];
  }

  next() {
    const token = this.peek();
    if (token.kind === 'error') throw new QuerySyntaxError(token.offset, token.message);
    if (token.kind !== 'eof') this.pos++;
    return token;
  }

  span(label, start, end) {
    this.keywords.push({ label, text: this.text.slice(start, end), offset: start });
  }

  take(label) {
    const token = this.next();
    this.span(label, token.offset, token.end);
    return token;
  }

  fail(token, message) {
    if (token.kind === 'error') throw new QuerySyntaxError(token.offset, token.message);
    throw new QuerySyntaxError(token.offset, message ?? (token.kind === 'eof' ? 'Unexpected end of query' : `Unexpected ${quote(token.text)}`));
  }

  expect(kind, what) {
    const token = this.peek();
    if (token.kind !== kind) this.fail(token, `Expected ${quote(what)}`);
    return this.take(Label.PUNCTUATION);
  }

  isWord(token, set) {
    return token.kind === 'word' && set.has(lower(token));
  }

  // A word that is a keyword wherever it stands inside a predicate.
  isReserved(token) {
    return this.isWord(token, SET_OPERATORS) || this.isWord(token, BOOLEANS) || this.isWord(token, RELATION_WORDS);
  }

  isRelation(token) {
    return token.kind === 'op' || this.isWord(token, RELATION_WORDS);
  }

  parseQuery() {
    let left = this.parsePath();
    while (this.isWord(this.peek(), SET_OPERATORS)) {
      const op = lower(this.take(Label.SET));
      left = { kind: 'set', op, left, right: this.parsePath() };
    }
    const token = this.peek();
    if (token.kind !== 'eof') this.fail(token);
    return left;
  }

  // A path without a leading slash searches at every depth, like one with "//".
  parsePath() {
    const steps = [];
    const first = this.peek();
    const absolute = first.kind === 'slash' || first.kind === 'dslash';
    let separator = '//';
    for (;;) {
      const token = this.peek();
      if (token.kind === 'slash' || token.kind === 'dslash') {
        separator = token.kind === 'slash' ? '/' : '//';
        this.take(Label.PUNCTUATION);
      } else if (steps.length > 0) {
        break;
      }
      steps.push(this.parseStep(separator));
    }
    return { kind: 'path', absolute, steps };
  }

  parseStep(separator) {
    const step = { separator, axis: 'child', type: undefined, predicate: undefined, filters: [] };
    const startPos = this.pos;
    const start = this.peek();
    if (start.kind === 'word' && this.peek(1).kind === 'dcolon') {
      if (!AXES.has(lower(start))) this.fail(start, `Unknown axis ${quote(start.text)}`);
      step.axis = lower(this.take(Label.AXIS));
      this.take(Label.PUNCTUATION);
    }
    const typeToken = this.peek();
    if (typeToken.kind === 'word' && (typeToken.text === '*' || TYPES.has(lower(typeToken)))) {
      step.type = typeToken.text === '*' ? '*' : lower(typeToken);
      this.take(Label.TYPE);
    }
    if (this.startsPredicate(this.peek())) step.predicate = this.parseOr();
    while (this.peek().kind === 'lbracket') step.filters.push(this.parseBracket());
    if (this.pos === startPos) {
      const token = this.peek();
      this.fail(token, token.kind === 'eof' || token.kind === 'slash' || token.kind === 'dslash' || this.isWord(token, SET_OPERATORS)
        ? 'Expected a step' : undefined);
    }
    return step;
  }

  startsPredicate(token) {
    switch (token.kind) {
      case 'attribute': case 'string': case 'op': case 'lparen': return true;
      case 'word': return !this.isReserved(token) || this.isWord(token, RELATION_WORDS) || lower(token) === 'not';
      default: return false;
    }
  }

  parseBracket() {
    const open = this.peek();
    const inner = this.peek(1);
    const m = inner.kind === 'word' && this.peek(2).kind === 'rbracket' ? SLICE.exec(inner.text) : null;
    if (m) {
      this.pos += 3;
      const close = this.tokens[this.pos - 1];
      this.span(Label.SLICE, open.offset, close.end);
      if (m[1] !== undefined) return { kind: 'slice', index: Number(m[1]) };
      return { kind: 'slice', start: m[2] === undefined ? undefined : Number(m[2]), end: m[3] === undefined ? undefined : Number(m[3]) };
    }
    this.take(Label.PUNCTUATION);
    if (!this.startsPredicate(this.peek())) this.fail(this.peek(), 'Expected a predicate or a slice');
    const expr = this.parseOr();
    this.expect('rbracket', ']');
    return { kind: 'predicate', expr };
  }

  // A predicate: comparisons joined by "and" (or written side by side, "inbox @today": both
  // must hold), "or", "not" and parentheses; "and" binds closer than "or". Parsed with a stack
  // of open parentheses rather than by recursion, so that no nesting is too deep for it.
  parseOr() {
    // One frame per open parenthesis: the or-terms, the and-terms of the last one, and how
    // many "not"s wait for the next operand.
    const frames = [{ ors: [], ands: [], nots: 0 }];
    for (;;) {
      // An operand: "not"s and "(" before it, then a comparison.
      let frame = frames[frames.length - 1];
      let token = this.peek();
      if (this.isWord(token, NOT)) {
        this.take(Label.BOOLEAN);
        frame.nots++;
        continue;
      }
      if (token.kind === 'lparen') {
        this.take(Label.PUNCTUATION);
        frames.push({ ors: [], ands: [], nots: 0 });
        continue;
      }
      let operand = this.parseComparison();
      // Then what follows it: the closing parentheses, and a joining word or not.
      for (;;) {
        for (; frame.nots > 0; frame.nots--) operand = { kind: 'not', expr: operand };
        frame.ands.push(operand);
        token = this.peek();
        if (frames.length === 1 || token.kind !== 'rparen') break;
        this.take(Label.PUNCTUATION);
        operand = closeFrame(frames.pop());
        frame = frames[frames.length - 1];
      }
      if (this.isWord(token, OR)) {
        this.take(Label.BOOLEAN);
        frame.ors.push(group('and', frame.ands));
        frame.ands = [];
      } else if (this.isWord(token, AND)) {
        this.take(Label.BOOLEAN);
      } else if (!this.startsPredicate(token)) {
        if (frames.length > 1) this.expect('rparen', ')');
        return closeFrame(frame);
      }
    }
  }

  parseComparison() {
    const token = this.peek();
    let attribute;
    if (token.kind === 'attribute') {
      const name = token.value;
      const builtin = BUILTINS.has(name.toLowerCase());
      this.take(builtin ? Label.ATTRIBUTE : Label.TAG);
      attribute = builtin ? { builtin: name.toLowerCase() } : { tag: name };
      if (!this.isRelation(this.peek())) return { kind: 'has', attribute };
    } else if (!this.isRelation(token) && !this.startsValue(token)) {
      this.fail(token, 'Expected a predicate');
    }
    let relation;
    let modifiers = {};
    if (this.isRelation(this.peek())) {
      relation = lower(this.take(Label.RELATION));
      if (this.peek().kind === 'lbracket') modifiers = this.parseModifiers();
    }
    const value = this.parseValue();
    const compare = { kind: 'compare', attribute: attribute ?? { builtin: 'text' }, relation: relation ?? 'contains', modifiers, ...value };
    this.check(compare);
    return compare;
  }

  startsValue(token) {
    return token.kind === 'string' || (token.kind === 'word' && !this.isReserved(token));
  }

  // A quoted string, or bare words up to the next keyword or punctuation, so that
  // "@due < next week" compares with "next week".
  parseValue() {
    const token = this.peek();
    if (token.kind === 'string') {
      this.take(Label.QUOTED);
      return { value: token.value, offset: token.offset };
    }
    if (!this.startsValue(token)) this.fail(token, 'Expected a value');
    let end = token.end;
    this.next();
    while (this.startsValue(this.peek()) && this.peek().kind === 'word') end = this.next().end;
    this.span(Label.UNQUOTED, token.offset, end);
    return { value: this.text.slice(token.offset, end), offset: token.offset };
  }

  parseModifiers() {
    const open = this.next();
    const modifiers = {};
    for (;;) {
      const token = this.peek();
      if (token.kind === 'rbracket') break;
      if (token.kind !== 'word') this.fail(token, 'Expected a modifier (i, s, n, d or l)');
      let offset = token.offset;
      for (const part of token.text.split(',')) {
        const name = part.toLowerCase();
        if (name.length > 0 && !MODIFIERS.has(name)) throw new QuerySyntaxError(offset, `Unknown modifier ${quote(part)}`);
        if (name.length > 0) modifiers[name] = offset;
        offset += part.length + 1;
      }
      this.next();
    }
    const close = this.next();
    this.span(Label.MODIFIER, open.offset, close.end);
    if (Object.keys(modifiers).length === 0) throw new QuerySyntaxError(open.offset, 'Expected a modifier (i, s, n, d or l)');
    if ('n' in modifiers && 'd' in modifiers) throw new QuerySyntaxError(Math.max(modifiers.n, modifiers.d), 'Modifiers "n" and "d" exclude each other');
    if ('i' in modifiers && 's' in modifiers) throw new QuerySyntaxError(Math.max(modifiers.i, modifiers.s), 'Modifiers "i" and "s" exclude each other');
    return modifiers;
  }

  // Values that can never match are errors at the value: a bad regular expression,
  // or a value that is not a number or a date where the modifier asks for one.
  check({ relation, modifiers, value, offset }) {
    const parts = 'l' in modifiers ? value.split(',').map((s) => s.trim()) : [value];
    for (const part of parts) {
      if (relation === 'matches') {
        try {
          compilePattern(part, 's' in modifiers);
        } catch (e) {
          if (!(e instanceof PatternError)) throw e;
          throw new QuerySyntaxError(offset, e.message);
        }
      } else if ('n' in modifiers && !RELATION_WORDS.has(relation) && !isNumberText(part)) {
        throw new QuerySyntaxError(offset, `${quote(part)} is not a number`);
      } else if ('d' in modifiers && !RELATION_WORDS.has(relation) && DateTime.parse(part) === null) {
        throw new QuerySyntaxError(offset, `${quote(part)} is not a date`);
      }
    }
  }
}

// The terms as one node: the term itself when it is alone.
function group(kind, items) {
  return items.length === 1 ? items[0] : { kind, items };
}

function closeFrame(frame) {
  frame.ors.push(group('and', frame.ands));
  return group('or', frame.ors);
}

// { keywords, error?, query? }: query is the syntax tree, absent for an empty or
// malformed query.
export function parseItemPath(text) {
  if (typeof text !== 'string') text = text == null ? '' : String(text);
  const parser = new Parser(text);
  if (parser.peek().kind === 'eof') return { keywords: [] };
  try {
    const query = parser.parseQuery();
    return { keywords: parser.keywords, query };
  } catch (e) {
    // Anything but a syntax error is a fault of this parser; it still must not reach the host.
    const error = e instanceof QuerySyntaxError ? e : new QuerySyntaxError(parser.peek().offset, String(e?.message ?? e));
    return { keywords: parser.keywords, error: { location: { start: { offset: error.offset } }, message: error.message } };
  }
}
