// Turns a predicate's syntax tree into a test on snapshot positions. Query values
// (numbers, dates, regular expressions, case-folded text) are prepared once here;
// item values that parse as dates are read once per distinct text.

import { DateTime } from '../dates/datetime.js';
import { startOfDay } from '../dates/calendar.js';
import { dayOfText } from '../dates/phrase.js';
import { isNumberText } from './parser.js';
import { compilePattern } from './pattern.js';

const ORDERING = new Set(['<', '<=', '>', '>=']);

// Numbers, day or minute counts, or case-folded text.
function compare(relation, a, b) {
  switch (relation) {
    case '=': return a === b;
    case '!=': return a !== b;
    case '<': return a < b;
    case '<=': return a <= b;
    case '>': return a > b;
    case '>=': return a >= b;
    default: return false;
  }
}

// Two dates compare by the minute when both name a time of day, else by the day, so
// that "@due <= today" holds for "today 17:00".
function compareDates(relation, a, b) {
  const byTime = a.hasTime && b.hasTime;
  return compare(relation, byTime ? a.time : a.day, byTime ? b.time : b.day);
}

function dateInfo(detail) {
  return detail && { time: detail.date.getTime(), day: startOfDay(detail.date).getTime(), hasTime: detail.hasTime };
}

const splitList = (text) => text.split(',').map((s) => s.trim()).filter((s) => s.length > 0);

// Whether a text holds `value` (case-folded) once folded itself. An ASCII value is looked for
// with a case-blind pattern, which folds no copy of each text: there a character beyond ASCII
// never matches an ASCII one, as under toLowerCase, but for the dotted capital I (U+0130) and
// the Kelvin sign (U+212A), whose lower cases hold "i" and "k": a text with either is folded,
// when the value has an "i" or a "k" for them to give (else the pattern's answer stands, and a
// text it does not match is not read again).
export function containsFolded(value) {
  if (value === '' || !/^[\x00-\x7f]*$/.test(value)) return (s) => s.toLowerCase().includes(value);
  const pattern = new RegExp(value.replace(/[\\^$.*+?()[\]{}|]/g, '\\$&'), 'i');
  if (!/[ik]/.test(value)) return (s) => pattern.test(s);
  return (s) => pattern.test(s) || (FOLDS_TO_ASCII.test(s) && s.toLowerCase().includes(value));
}

const FOLDS_TO_ASCII = /[\u0130\u212a]/;

// A test of one value against the query's value, for one relation and modifiers.
function scalarTest(relation, modifiers, raw, env) {
  const sensitive = 's' in modifiers;
  const fold = sensitive ? (s) => s : (s) => s.toLowerCase();
  const value = fold(raw);
  switch (relation) {
    case 'contains': return sensitive ? (s) => s.includes(value) : containsFolded(value);
    case 'beginswith': return (s) => fold(s).startsWith(value);
    case 'endswith': return (s) => fold(s).endsWith(value);
    case 'matches': {
      const pattern = compilePattern(raw, sensitive);
      return (s) => {
        env.checkTime();
        return pattern.test(s);
      };
    }
    default: break;
  }
  const asNumber = isNumberText(raw) ? Number(raw) : NaN;
  const asDate = dateInfo(DateTime.parseDetail(raw, env.now));
  const number = (s) => (isNumberText(s) ? Number(s) : NaN);
  if ('n' in modifiers) {
    return (s) => {
      const n = number(s);
      return !Number.isNaN(n) && compare(relation, n, asNumber);
    };
  }
  if ('d' in modifiers) {
    if (!asDate) return () => false;
    return (s) => {
      const date = env.date(s);
      return date !== null && compareDates(relation, date, asDate);
    };
  }
  const text = (s) => compare(relation, fold(s), value);
  if (!ORDERING.has(relation)) return text;
  // Without a modifier an ordering compares numbers when both sides are numbers,
  // dates when both are dates, and text otherwise.
  return (s) => {
    if (!Number.isNaN(asNumber)) {
      const n = number(s);
      if (!Number.isNaN(n)) return compare(relation, n, asNumber);
    }
    if (asDate) {
      const date = env.date(s);
      if (date !== null) return compareDates(relation, date, asDate);
    }
    return text(s);
  };
}

// Lists (modifier "l"): "=" holds when the lists share an element, "!=" when they
// share none, "contains" when the item's list holds every element of the query's,
// "beginswith"/"endswith" compare the lists' ends, and the other relations hold
// when some pair of elements satisfies them.
function listTest(relation, modifiers, raw, env) {
  const wanted = splitList(raw);
  const some = (items, test) => items.some(test);
  const equal = wanted.map((w) => scalarTest('=', modifiers, w, env));
  switch (relation) {
    case '=': return (s) => some(splitList(s), (x) => equal.some((eq) => eq(x)));
    case '!=': return (s) => !splitList(s).some((x) => equal.some((eq) => eq(x)));
    case 'contains': return (s) => {
      const items = splitList(s);
      return equal.every((eq) => items.some(eq));
    };
    case 'beginswith': return (s) => {
      const items = splitList(s);
      return items.length >= equal.length && equal.every((eq, k) => eq(items[k]));
    };
    case 'endswith': return (s) => {
      const items = splitList(s);
      const skip = items.length - equal.length;
      return skip >= 0 && equal.every((eq, k) => eq(items[skip + k]));
    };
    default: {
      const tests = wanted.map((w) => scalarTest(relation, modifiers, w, env));
      return (s) => some(splitList(s), (x) => tests.some((t) => t(x)));
    }
  }
}

// The reader of an attribute: a string, or null when the item lacks it.
function attributeReader(attribute, snapshot) {
  switch (attribute.builtin) {
    case 'text': return (i) => snapshot.text(i);
    case 'type': return (i) => snapshot.type(i);
    case 'id': return (i) => snapshot.item(i).id;
    case 'level': return (i) => String(snapshot.depth[i]);
    default: return snapshot.tagReader(attribute.tag);
  }
}

// A test of one comparison or "has".
function compileTerm(expr, env) {
  switch (expr.kind) {
    case 'has': {
      const { attribute } = expr;
      if (attribute.builtin === 'text') return (i) => env.snapshot.text(i).length > 0;
      if (attribute.builtin) return () => true;
      const read = env.snapshot.tagReader(attribute.tag);
      return (i) => read(i) !== null;
    }
    case 'compare': {
      const holds = comparison(expr, env);
      if (!expr.attribute.builtin) return env.snapshot.tagTest(expr.attribute.tag, holds);
      const read = attributeReader(expr.attribute, env.snapshot);
      return (i) => holds(read(i));
    }
    default:
      throw new Error(`unknown predicate ${expr.kind}`);
  }
}

// Whether a value satisfies a comparison. An item without the attribute satisfies none,
// "!=" included.
function comparison(expr, env) {
  const make = 'l' in expr.modifiers ? listTest : scalarTest;
  const test = make(expr.relation, expr.modifiers, expr.value, env);
  return (value) => value !== undefined && value !== null && test(String(value));
}

// ---- Tests of a whole range of positions at once
//
// A query's "//" step tests every position of a range; a test per position, through the
// closures of its terms, costs more than the terms' own work. A refiner tests a term on every
// position of [lo, hi) whose mark is `sel`, and marks it `yes` when the term holds, `no` when
// not; a tag's term reads its column in the loop (Snapshot#tagRefiner).

// A refiner for any test of a position.
export function refinerOf(test) {
  return (lo, hi, marks, sel, yes, no) => {
    for (let i = lo; i < hi; i++) if (marks[i] === sel) marks[i] = test(i) ? yes : no;
  };
}

function termRefiner(expr, env) {
  const { attribute } = expr;
  if (expr.kind === 'compare' && !attribute.builtin) return env.snapshot.tagRefiner(attribute.tag, comparison(expr, env));
  if (expr.kind === 'has' && !attribute.builtin) return env.snapshot.tagRefiner(attribute.tag, (value) => value !== null);
  if (expr.kind === 'compare' && attribute.builtin === 'text' && !('l' in expr.modifiers)) {
    const holds = scalarTest(expr.relation, expr.modifiers, expr.value, env);
    if (expr.relation === 'contains' && !('s' in expr.modifiers) && typeof expr.value === 'string' && /^[A-Za-z0-9]+$/.test(expr.value)) {
      return env.snapshot.wordRefiner(expr.value, holds);
    }
    return env.snapshot.textRefiner(holds);
  }
  return refinerOf(compileTerm(expr, env));
}

// A term, or "not" a term: { term, flip }; null for anything else.
function simpleTerm(node) {
  if (node.kind === 'not') return node.expr.kind === 'has' || node.expr.kind === 'compare' ? { term: node.expr, flip: true } : null;
  return node.kind === 'has' || node.kind === 'compare' ? { term: node, flip: false } : null;
}

// The predicate as (lo, hi, marks) → each position of [lo, hi) marked 1 keeps its mark when the
// predicate holds there and gets another when not; null for a predicate not of these shapes:
// a term, "not" a term, or "and" or "or" of such. Terms are tested as compilePredicate tests
// them, in the same order and only where the ones before left the answer open.
export function compileRefiner(expr, env) {
  const one = simpleTerm(expr);
  if (one !== null) {
    const refine = termRefiner(one.term, env);
    const [yes, no] = one.flip ? [0, 1] : [1, 0];
    return (lo, hi, marks) => refine(lo, hi, marks, 1, yes, no);
  }
  if (expr.kind !== 'and' && expr.kind !== 'or') return null;
  const parts = expr.items.map(simpleTerm);
  if (parts.some((part) => part === null)) return null;
  const refiners = parts.map(({ term, flip }) => ({ refine: termRefiner(term, env), flip }));
  if (expr.kind === 'and') {
    return (lo, hi, marks) => {
      for (const { refine, flip } of refiners) refine(lo, hi, marks, 1, flip ? 0 : 1, flip ? 1 : 0);
    };
  }
  // "or": the open positions are marked 2 until a term answers them; those left held none.
  return (lo, hi, marks) => {
    for (let i = lo; i < hi; i++) if (marks[i] === 1) marks[i] = 2;
    for (const { refine, flip } of refiners) refine(lo, hi, marks, 2, flip ? 2 : 1, flip ? 1 : 2);
  };
}

// The steps of a compiled predicate: a term's test sets the value; "not" flips it; the
// jumps skip the rest of an "and" (the value is false) or of an "or" (it is true).
const TERM = 0;
const NOT = 1;
const JUMP_IF_FALSE = 2;
const JUMP_IF_TRUE = 3;

// env: { snapshot, now, date(text) → { time, day, hasTime } | null }. The predicate becomes
// a list of steps run in a loop, not nested functions: however deep its nesting, testing an
// item calls no deeper than one term.
export function compilePredicate(expr, env) {
  const ops = [];
  const args = []; // a term's index, or a jump's target
  const terms = [];
  // Work left to do, last first: a node to compile, a step to add, or jumps to aim here.
  const work = [{ node: expr }];
  while (work.length > 0) {
    const { node, op, jumps, target } = work.pop();
    if (target) {
      for (const at of target) args[at] = ops.length;
    } else if (op !== undefined) {
      jumps?.push(ops.length);
      ops.push(op);
      args.push(-1);
    } else if (node.kind === 'not') {
      work.push({ op: NOT }, { node: node.expr });
    } else if (node.kind === 'and' || node.kind === 'or') {
      const jump = node.kind === 'and' ? JUMP_IF_FALSE : JUMP_IF_TRUE;
      const pending = [];
      work.push({ target: pending });
      for (let k = node.items.length - 1; k >= 0; k--) {
        if (k < node.items.length - 1) work.push({ op: jump, jumps: pending });
        work.push({ node: node.items[k] });
      }
    } else {
      ops.push(TERM);
      args.push(terms.length);
      terms.push(compileTerm(node, env));
    }
  }
  if (ops.length === 1) return terms[0];
  const codes = Int32Array.from(ops);
  const values = Int32Array.from(args);
  const count = codes.length;
  return (i) => {
    let value = false;
    for (let pc = 0; pc < count; pc++) {
      switch (codes[pc]) {
        case TERM: value = terms[values[pc]](i); break;
        case NOT: value = !value; break;
        case JUMP_IF_FALSE: if (!value) pc = values[pc] - 1; break;
        default: if (value) pc = values[pc] - 1; break;
      }
    }
    return value;
  };
}

// Each regular-expression test takes time in proportion to its text (see pattern.js), but a
// heavy pattern over a very large outline still adds up: the tests of one query share a time
// budget, after which the query fails instead of holding up the editor. It is wall-clock time,
// so it leaves room for a busy machine and a garbage collection: an ordinary pattern over
// 100,000 items takes a few tens of milliseconds, the heaviest about a hundred.
export const REGEX_BUDGET_MS = 1000;

export class QueryTooSlowError extends Error {}

// Day texts ("2026-12-20", as the outline writes dates) name the same day whatever the time of
// the query: their readings are kept from one query to the next while the time zone stays the
// same. A large outline holds hundreds of distinct ones, each read through several local-time
// conversions, which a repeated query would otherwise pay again.
const KEPT_DAYS = 10000;
let keptDays = { zone: null, infos: new Map() };

// The time zone as local dates show it: the offsets and zone names of both halves of the year
// (a hundredth of what asking the zone's name costs, which every query on dates would pay).
function zoneSignature() {
  const year = new Date().getFullYear();
  return `${new Date(year, 0, 1)}|${new Date(year, 6, 1)}`;
}

// The kept readings for the time zone now.
function daysOfZone() {
  const zone = zoneSignature();
  if (keptDays.zone !== zone || keptDays.infos.size >= KEPT_DAYS) keptDays = { zone, infos: new Map() };
  return keptDays.infos;
}

// A text's date as comparisons read it; a day text's is kept in `days`.
function readDate(text, now, days) {
  let info = days.get(text);
  if (info !== undefined) return info;
  const day = dayOfText(text);
  if (day === undefined) return dateInfo(DateTime.parseDetail(text, now)) ?? null;
  // A day's start is its own start of day.
  const time = day.getTime();
  info = { time, day: time, hasTime: false };
  days.set(text, info);
  return info;
}

export function makeEnvironment(snapshot, now, clock = Date.now, budget = REGEX_BUDGET_MS) {
  const dates = new Map();
  let days;
  const deadline = clock() + budget;
  return {
    snapshot,
    now,
    checkTime() {
      if (clock() > deadline) throw new QueryTooSlowError('The "matches" pattern takes too long to test; try a simpler one');
    },
    date(text) {
      let info = dates.get(text);
      if (info === undefined) {
        if (days === undefined) days = daysOfZone();
        info = readDate(text, now, days);
        dates.set(text, info);
      }
      return info;
    },
  };
}
