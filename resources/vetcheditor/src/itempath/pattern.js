// The regular expressions of "matches". They are written in JavaScript's syntax but run by a
// linear-time engine (re2js), so that no pattern can make a test take long, whatever the text:
// a backtracking engine takes minutes on "(\w+\s?)+$" against a line of fifty characters.
// What only backtracking can do (backreferences, lookaround) is refused by name.

import { RE2JS, RE2JSException } from 're2js';

export class PatternError extends Error {}

// JavaScript's \s: its white space (every space separator of Unicode, U+FEFF and the ASCII
// controls) and its line terminators. The engine's own \s is ASCII only.
const SPACE = '\\t\\n\\v\\f\\r\\x{2028}\\x{2029}\\x{feff}\\p{Zs}';
// The same set's complement as ranges, for a \S inside a character class.
const NOT_SPACE = [[0x0, 0x8], [0xe, 0x1f], [0x21, 0x9f], [0xa1, 0x167f], [0x1681, 0x1fff], [0x200b, 0x2027],
  [0x202a, 0x202e], [0x2030, 0x205e], [0x2060, 0x2fff], [0x3001, 0xfefe], [0xff00, 0x10ffff]]
  .map(([from, to]) => `\\x{${from.toString(16)}}-\\x{${to.toString(16)}}`).join('');
// JavaScript's "." stops at every line terminator, the engine's only at "\n".
const ANY_BUT_TERMINATOR = '[^\\n\\r\\x{2028}\\x{2029}]';

const LOOKAROUND = [
  ['(?<=', 'lookbehind'],
  ['(?<!', 'negative lookbehind'],
  ['(?=', 'lookahead'],
  ['(?!', 'negative lookahead'],
];

// What follows the letter of an escape as part of it: "\x41", "\u{1F600}", "\cI", "\p{L}".
const ESCAPE_TAILS = {
  x: /^(?:[0-9a-fA-F]{2}|\{[0-9a-fA-F]+\})/,
  u: /^(?:[0-9a-fA-F]{4}|\{[0-9a-fA-F]+\})/,
  c: /^[A-Za-z]/,
  p: /^\{[^}]*\}/,
  P: /^\{[^}]*\}/,
};

function unsupported(what, text) {
  return new PatternError(`"matches" does not support ${what} ("${text}")`);
}

// The longest run of plain characters, upper-cased, that every match holds: read only at
// the top level of a pattern without alternatives ("|"); a group, class, escape, anchor or
// "." ends a run, and a quantifier that may skip the character before it takes it off.
class RequiredLiteral {
  constructor() {
    this.best = '';
    this.run = '';
    this.depth = 0;
    this.alternatives = false;
    this.lastWasPlain = false;
  }

  plain(c) {
    if (this.depth === 0) this.run += c;
    this.lastWasPlain = this.depth === 0;
  }

  other() {
    if (this.run.length > this.best.length) this.best = this.run;
    this.run = '';
    this.lastWasPlain = false;
  }

  quantifier(c) {
    if (this.lastWasPlain && c !== '+') this.run = this.run.slice(0, -1);
    this.other();
  }

  get value() {
    this.other();
    return this.alternatives ? '' : this.best.toUpperCase();
  }
}

// Refuses what the engine cannot run and rewrites where its meaning differs from
// JavaScript's (\s, \S, ".", [\b]); the rest of the syntax is the engine's translator's.
// Answers the rewritten pattern and its required literal.
function rewrite(source) {
  let out = '';
  let inClass = false;
  const literal = new RequiredLiteral();
  for (let i = 0; i < source.length; i++) {
    const c = source[i];
    if (c === '\\') {
      const next = source[i + 1];
      if (!inClass && next >= '1' && next <= '9') throw unsupported('backreferences', `\\${next}`);
      if (!inClass && next === 'k' && source[i + 2] === '<') {
        const end = source.indexOf('>', i);
        throw unsupported('backreferences', end < 0 ? '\\k<' : source.slice(i, end + 1));
      }
      if (next === 's') out += inClass ? SPACE : `[${SPACE}]`;
      else if (next === 'S') out += inClass ? NOT_SPACE : `[^${SPACE}]`;
      else if (next === 'b' && inClass) out += '\\x{8}';
      else out += source.slice(i, i + 2);
      i++;
      if (inClass) continue;
      if (next !== undefined && !/[0-9A-Za-z]/.test(next)) {
        literal.plain(next);
      } else {
        const tail = ESCAPE_TAILS[next]?.exec(source.slice(i + 1))?.[0] ?? '';
        out += tail;
        i += tail.length;
        literal.other();
      }
    } else if (inClass) {
      if (c === ']') inClass = false;
      out += c;
    } else if (c === '[') {
      // In JavaScript a "]" right after "[" or "[^" closes the class ("[]" matches nothing,
      // "[^]" anything), so it is copied here without ending it.
      inClass = true;
      out += c;
      if (source[i + 1] === '^') out += source[++i];
      if (source[i + 1] === ']') {
        out += source[++i];
        inClass = false;
      }
      literal.other();
    } else if (c === '(') {
      const found = LOOKAROUND.find(([opening]) => source.startsWith(opening, i));
      if (found) throw unsupported(found[1], found[0]);
      out += c;
      literal.other();
      literal.depth++;
    } else {
      out += c === '.' ? ANY_BUT_TERMINATOR : c;
      if (c === ')') {
        literal.depth = Math.max(0, literal.depth - 1);
        literal.other();
      } else if (c === '?' || c === '*' || c === '+') {
        literal.quantifier(c);
      } else if (c === '{') {
        // A count, or plain characters where it is not one: neither is read as a literal.
        literal.quantifier(c);
        while (/[0-9,}]/.test(source[i + 1] ?? '') && source[i] !== '}') out += source[++i];
      } else if (c === '|') {
        if (literal.depth === 0) literal.alternatives = true;
        literal.other();
      } else if (c === '.' || c === '^' || c === '$') {
        literal.other();
      } else {
        literal.plain(c);
      }
    }
  }
  return { rewritten: out, literal: literal.value };
}

function describe(error) {
  const what = error.error ?? String(error.message ?? error).replace(/^error parsing regexp: /, '');
  if (what === 'invalid repeat count') return `Invalid repeat count ${error.input}: counts go up to 1000, smallest first`;
  return `Invalid regular expression: ${what}${error.input ? ` "${error.input}"` : ''}`;
}

// Compiled patterns by flags and source: a filter tests the same few over and over. Each
// keeps its own automaton cache (a few megabytes at most), hence the small limit.
const compiled = new Map();
const COMPILED_LIMIT = 16;

// { test(text) → boolean } for the pattern, case-insensitive unless `caseSensitive`.
// Throws a PatternError with a message for the user when the pattern is malformed or
// uses what the engine does not support.
export function compilePattern(source, caseSensitive = false) {
  const key = (caseSensitive ? 's' : 'i') + source;
  let pattern = compiled.get(key);
  if (pattern) return pattern;
  const { rewritten, literal } = rewrite(source);
  let engine;
  try {
    engine = RE2JS.compile(RE2JS.translateRegExp(rewritten), caseSensitive ? 0 : RE2JS.CASE_INSENSITIVE);
  } catch (e) {
    if (e instanceof RE2JSException) throw new PatternError(describe(e));
    throw e;
  }
  // Each call of the engine costs far more than looking for a literal of two characters or
  // more, which most texts lack. Upper case folds as JavaScript's "i" does, and finds the
  // literal in any case when "s" asks for one case only.
  pattern = literal.length < 2
    ? { test: (text) => engine.test(text) }
    : { test: (text) => text.toUpperCase().includes(literal) && engine.test(text) };
  if (compiled.size >= COMPILED_LIMIT) compiled.clear();
  compiled.set(key, pattern);
  return pattern;
}
